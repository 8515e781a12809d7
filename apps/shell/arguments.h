// The arguments of one command line, read by type: each reader checks the argument's form and
// range and raises ShellFailure naming the argument, so a number that does not fit is refused
// instead of wrapped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/shell/lexer.h"
#include "clb/core/numbers.h"

namespace shell {

class Arguments {
 public:
  // The tokens of the line after the command's name, the line itself (for Rest) and how the
  // command is written, as its table entry has it (for the usage failures).
  Arguments(std::string_view line, std::vector<Token> tokens, std::string_view usage);

  std::size_t Count() const { return tokens_.size(); }
  // ShellFailure unless there are between `least` and `most` arguments: the usage given, or
  // else the command's own.
  void ExpectCount(std::size_t least, std::size_t most, std::string_view usage) const;
  void ExpectCount(std::size_t least, std::size_t most) const;
  // The ShellFailure that shows the command's own usage.
  [[noreturn]] void FailUsage() const;

  clb::Integer Integer(std::size_t i, std::string_view name) const;
  clb::Long Long(std::size_t i, std::string_view name) const;
  // A colour value as a number (0x00BBGGRR, or a system colour), or #RRGGBB.
  clb::Colour Colour(std::size_t i, std::string_view name) const;
  // A virtual-key code, or a key's name (Up, Down, A, F1, ...).
  clb::Integer Key(std::size_t i, std::string_view name) const;
  clb::Boolean Boolean(std::size_t i, std::string_view name) const;
  // Decimal with fraction or exponent, or a whole number; finite and within the single range.
  clb::Single Single(std::size_t i, std::string_view name) const;
  double Double(std::size_t i, std::string_view name) const;
  // A text in double quotes.
  std::u16string Text(std::size_t i, std::string_view name) const;
  // A path, quoted or not, as UTF-8.
  std::string File(std::size_t i, std::string_view name) const;
  // An unquoted word as written.
  std::string Word(std::size_t i, std::string_view name) const;
  bool IsQuoted(std::size_t i) const { return tokens_.at(i).quoted; }
  // The line from argument i to its end, as written.
  std::string Rest(std::size_t i) const;

 private:
  const Token& At(std::size_t i, std::string_view name) const;
  std::int64_t WholeNumber(std::size_t i, std::string_view name, std::int64_t least,
                           std::int64_t most, std::string_view type) const;

  std::string line_;
  std::vector<Token> tokens_;
  std::string usage_;
};

// Where the file arguments of every later line lead: the path as written until a mapping is set.
// A host that runs scripts it does not trust (the fuzzing harness) keeps every file inside a
// folder of its own this way; an empty mapping restores the paths as written.
using FileMapping = std::function<std::string(const std::string& path)>;
void SetFileMapping(FileMapping mapping);

enum class WholeNumberForm { Whole, NotANumber, TooLarge };

// A whole number written in decimal or after 0x in hexadecimal, with an optional sign, into
// `value`; TooLarge for one beyond 64 bits.
WholeNumberForm ParseWholeNumber(std::string_view text, std::int64_t& value);

}  // namespace shell
