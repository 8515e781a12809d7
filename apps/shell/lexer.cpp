// Line lexing, with the strict UTF-8 and UTF-16 readings both ways, so that a script never feeds
// the control a text other than the one it shows: a line must be well-formed UTF-8, and a text
// the shell hands on as UTF-8 must hold no unpaired surrogate.
#include "apps/shell/lexer.h"

#include "apps/shell/failure.h"
#include "clb/core/text_encoding.h"

namespace shell {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The escape after a backslash at `pos` (which points at the backslash); moves past it.
char16_t ReadEscape(std::string_view line, std::size_t& pos) {
  if (pos + 1 >= line.size()) throw ShellFailure("unterminated quoted text");
  const char kind = line[pos + 1];
  pos += 2;
  switch (kind) {
    case '"':
      return u'"';
    case '\\':
      return u'\\';
    case 'n':
      return u'\n';
    case 't':
      return u'\t';
    case 'u': {
      unsigned value = 0;
      for (int i = 0; i < 4; ++i) {
        const int digit = pos < line.size() ? HexDigit(line[pos]) : -1;
        if (digit < 0) throw ShellFailure("\\u needs four hexadecimal digits");
        value = value * 16 + unsigned(digit);
        ++pos;
      }
      return static_cast<char16_t>(value);
    }
    default:
      throw ShellFailure("unknown escape in quoted text (use \\\" \\\\ \\n \\t or \\uXXXX)");
  }
}

// The quoted argument whose opening quote is at `pos`; moves past the closing quote.
Token ReadQuoted(std::string_view line, std::size_t& pos) {
  Token token;
  token.quoted = true;
  token.begin = pos;
  ++pos;
  for (;;) {
    if (pos >= line.size()) throw ShellFailure("unterminated quoted text");
    const char c = line[pos];
    if (c == '"') break;
    if (c == '\\') {
      const std::size_t start = pos;
      token.text.push_back(ReadEscape(line, pos));
      token.raw.append(line.substr(start, pos - start));
      continue;
    }
    const std::size_t start = pos;
    const auto code = clb::DecodeUtf8(line, pos);
    if (!code) throw ShellFailure("the line is not valid UTF-8");
    clb::AppendUtf16(token.text, *code);
    token.raw.append(line.substr(start, pos - start));
  }
  ++pos;
  if (pos < line.size() && !IsBlank(line[pos])) {
    throw ShellFailure("a blank must follow the closing quote");
  }
  return token;
}

Token ReadBare(std::string_view line, std::size_t& pos) {
  Token token;
  token.begin = pos;
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  token.raw = std::string(line.substr(token.begin, pos - token.begin));
  return token;
}

}  // namespace

bool IsSilentLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

std::vector<Token> Tokenize(std::string_view line) {
  if (!clb::IsUtf8(line)) throw ShellFailure("the line is not valid UTF-8");
  std::vector<Token> tokens;
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size()) break;
    tokens.push_back(line[pos] == '"' ? ReadQuoted(line, pos) : ReadBare(line, pos));
  }
  return tokens;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::optional<std::string> bytes = clb::Utf8FromUtf16(text);
  if (!bytes) throw ShellFailure("the text holds an unpaired surrogate");
  return std::move(*bytes);
}

}  // namespace shell
