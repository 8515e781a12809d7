// The shell's lexer and argument readers from arbitrary bytes. Each line of the input is split
// into arguments, and every reader is tried on every argument: each either gives a value or
// raises ShellFailure, and nothing else may happen (no other exception, no crash, no read past
// an argument). A text that a reader gives back as UTF-8 must read again as the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/shell/arguments.h"
#include "apps/shell/failure.h"
#include "apps/shell/lexer.h"

namespace {

using shell::Arguments;
using shell::ShellFailure;

template <typename Read>
void Try(Read&& read) {
  try {
    read();
  } catch (const ShellFailure&) {
    // A refusal with a message is what a bad argument gets.
  }
}

// A quoted text that UTF-8 can carry reads back as the same text once written out.
void CheckTextRoundTrip(const shell::Token& token) {
  if (!token.quoted) return;
  std::string utf8;
  try {
    utf8 = shell::Utf16ToUtf8(token.text);
  } catch (const ShellFailure&) {
    return;  // an unpaired surrogate
  }
  std::string line = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') line += '\\';
    if (c == '\n') {
      line += "\\n";
      continue;
    }
    line += c;
  }
  line += '"';
  const auto again = shell::Tokenize(line);
  if (again.size() != 1 || again[0].text != token.text) {
    std::fprintf(stderr, "a text did not read back as written\n");
    std::abort();
  }
}

// Every reader on every argument of the line.
void ReadEveryArgument(std::string_view line) {
  std::vector<shell::Token> tokens;
  try {
    tokens = shell::Tokenize(line);
  } catch (const ShellFailure&) {
    return;
  }
  for (const auto& token : tokens) CheckTextRoundTrip(token);
  const Arguments args(line, tokens, "COMMAND ARGS");
  for (std::size_t i = 0; i <= args.Count(); ++i) {
    Try([&] { args.Integer(i, "N"); });
    Try([&] { args.Long(i, "N"); });
    Try([&] { args.Colour(i, "C"); });
    Try([&] { args.Key(i, "K"); });
    Try([&] { args.Boolean(i, "B"); });
    Try([&] { args.Single(i, "S"); });
    Try([&] { args.Double(i, "D"); });
    Try([&] { args.Text(i, "T"); });
    Try([&] { args.File(i, "F"); });
    Try([&] { args.Word(i, "W"); });
    Try([&] { args.ExpectCount(i, i + 1, "usage"); });
    (void)args.Rest(i);
    if (i < args.Count()) {
      std::int64_t value = 0;
      shell::ParseWholeNumber(tokens[i].raw, value);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    (void)shell::IsSilentLine(line);
    ReadEveryArgument(line);
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  return 0;
}
