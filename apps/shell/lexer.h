// Turns one script line into its arguments. Blanks (spaces and tabs) separate arguments; an
// argument in double quotes is a text and may hold blanks and the escapes \" \\ \n \t \uXXXX
// (one 16-bit code unit, so a text may hold an unpaired surrogate or a NUL). UTF-8 outside the
// escapes becomes UTF-16. Each argument remembers where it starts, so that a command can take the
// rest of the line as it was written (post LINE, on EVENT LINE).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Token {
  bool quoted = false;
  std::string raw;        // the argument as written, without the quotes (UTF-8)
  std::u16string text;    // a quoted argument's text, escapes resolved
  std::size_t begin = 0;  // offset of the argument's first byte in the line
};

// True for a line that prints nothing: empty, only blanks, or a comment starting with '#'.
bool IsSilentLine(std::string_view line);

// The arguments of the line; ShellFailure for an unterminated quote, an unknown escape or bytes
// that are not UTF-8.
std::vector<Token> Tokenize(std::string_view line);

// UTF-16 to UTF-8; ShellFailure for an unpaired surrogate, which UTF-8 cannot carry.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace shell
