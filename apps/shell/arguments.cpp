// Typed reading of command arguments. A decimal is checked against the written form first and
// only then handed to strtod, so that nothing strtod takes beyond it (blanks in front, hexadecimal
// fractions, inf and nan) gets in; the form is the one the shell has always read.
#include "apps/shell/arguments.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "apps/shell/failure.h"
#include "apps/shell/key_names.h"

namespace shell {
namespace {

// The name becomes a std::string so that the failure messages can be joined with +, which a
// string_view does not take.
std::string Named(std::string_view name) {
  return std::string(name);
}

// #RRGGBB as the colour value it stands for, 0x00BBGGRR; nothing unless it is written so.
std::optional<clb::Colour> HashColour(std::string_view text) {
  // The length check makes sure of exactly six digits after the #, so short forms such as #FFF are
  // refused here.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data() + 1, end, rgb, 16);
  // from_chars stops at the first character that is no hexadecimal digit, so #12G456 ends early
  // and is refused although its start was read.
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  // Red is written first but belongs in the lowest byte: #FF8000 splits into FF, 80 and 00 and
  // comes back as 0x000080FF.
  const std::uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return clb::Colour(red | (green << 8) | (blue << 16));
}

// The digits from `i` on; true when there was at least one.
bool SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t first = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i > first;
}

// -12, 3.5, .5, 5., 1e-3: an optional minus, digits with an optional point (a digit on at least
// one side), and an optional exponent with an optional sign.
bool IsDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  bool digits = SkipDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    // SkipDigits has to stand left of the ||. The other way round, the digits before the point in
    // 3.5 would keep it from running, the 5 would stay unread and the last check would refuse the
    // number.
    digits = SkipDigits(text, i) || digits;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent without digits (1e, 1e+) is refused here; strtod would read just the 1 and stop.
    if (!SkipDigits(text, i)) return false;
  }
  return i == text.size();
}

// The decimal's nearest double; nothing for another form, or one beyond the doubles' range
// either way (1e400, 1e-400; a value among the smallest doubles is kept).
std::optional<double> ParseDecimal(std::string_view text) {
  if (!IsDecimal(text)) return std::nullopt;
  // strtod needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  // strtod sets errno on a failure but does not reset it on success, so an old ERANGE would
  // otherwise be taken for this number's.
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // ERANGE alone does not decide, since strtod may also set it for a subnormal result; only a zero
  // or an infinity means that the value was lost.
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return std::nullopt;
  return value;
}

// The mapping that SetFileMapping set; empty for the paths as written.
FileMapping& FileMappingInForce() {
  static FileMapping mapping;
  return mapping;
}

}  // namespace

// Reads an optional sign, an optional 0x and then digits to the end of the text, so -0x10 gives
// -16. `value` is written only when the result is Whole.
WholeNumberForm ParseWholeNumber(std::string_view text, std::int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare 0x keeps base 10, where reading stops at the x and the text counts as no number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // The sign and prefix are gone by now, so this refuses a lone sign, a second sign (--5) and a
  // sign after the prefix (0x-5).
  if (text.empty() || text[0] == '-' || text[0] == '+') return WholeNumberForm::NotANumber;
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, magnitude, base);
  // This comes before the range check because from_chars passes over all matching digits even on
  // overflow: a long row of digits with a letter behind it is NotANumber, not TooLarge.
  if (result.ptr != end) return WholeNumberForm::NotANumber;
  if (result.ec == std::errc::result_out_of_range) return WholeNumberForm::TooLarge;
  if (result.ec != std::errc()) return WholeNumberForm::NotANumber;
  const std::uint64_t most = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is allowed with a minus and too
  // large without.
  if (magnitude > most + (negative ? 1 : 0)) return WholeNumberForm::TooLarge;
  // The negation is done unsigned, where it wraps; negating the lowest value's magnitude as a
  // signed number would overflow.
  value = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
  return WholeNumberForm::Whole;
}

// Each token's `begin` must be an offset into this same line, as Rest cuts the line there.
Arguments::Arguments(std::string_view line, std::vector<Token> tokens, std::string_view usage)
    : line_(line), tokens_(std::move(tokens)), usage_(usage) {}

void Arguments::ExpectCount(std::size_t least, std::size_t most, std::string_view usage) const {
  if (tokens_.size() < least || tokens_.size() > most) {
    throw ShellFailure("usage: " + std::string(usage));
  }
}

void Arguments::ExpectCount(std::size_t least, std::size_t most) const {
  ExpectCount(least, most, usage_);
}

void Arguments::FailUsage() const {
  throw ShellFailure("usage: " + usage_);
}

// The typed readers fetch their token through here, so a missing argument fails by name rather
// than reading past the end. The reference points into tokens_.
const Token& Arguments::At(std::size_t i, std::string_view name) const {
  if (i >= tokens_.size()) throw ShellFailure(Named(name) + " is missing");
  return tokens_[i];
}

// Both bounds are inclusive, and `type` only serves the message. A quoted token is refused even if
// it holds digits.
std::int64_t Arguments::WholeNumber(std::size_t i, std::string_view name, std::int64_t least,
                                    std::int64_t most, std::string_view type) const {
  const Token& token = At(i, name);
  std::int64_t value = 0;
  const WholeNumberForm form =
      token.quoted ? WholeNumberForm::NotANumber : ParseWholeNumber(token.raw, value);
  // This is for numbers beyond 64 bits; one that merely misses the caller's range, such as 40000
  // for Integer, gets the message below with the bounds.
  if (form == WholeNumberForm::TooLarge) {
    throw ShellFailure(Named(name) + " is far too large: " + token.raw);
  }
  if (form == WholeNumberForm::NotANumber) {
    throw ShellFailure(Named(name) + " must be a whole number, not " + token.raw);
  }
  if (value < least || value > most) {
    throw ShellFailure(Named(name) + " " + token.raw + " does not fit " + std::string(type) + " (" +
                       std::to_string(least) + " to " + std::to_string(most) + ")");
  }
  return value;
}

clb::Integer Arguments::Integer(std::size_t i, std::string_view name) const {
  return clb::Integer(WholeNumber(i, name, -32768, 32767, "a 16-bit integer"));
}

clb::Long Arguments::Long(std::size_t i, std::string_view name) const {
  return clb::Long(WholeNumber(i, name, std::numeric_limits<clb::Long>::min(),
                               std::numeric_limits<clb::Long>::max(), "a 32-bit long"));
}

// A leading # settles the form, so a malformed one fails here and is not tried as a number.
// #FF0000 and 255 give the same colour.
clb::Colour Arguments::Colour(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  if (!token.quoted && !token.raw.empty() && token.raw[0] == '#') {
    if (const std::optional<clb::Colour> colour = HashColour(token.raw)) return *colour;
    throw ShellFailure(Named(name) + " must be a number or #RRGGBB, not " + token.raw);
  }
  return clb::Colour(WholeNumber(i, name, 0, 0xFFFFFFFFll, "a colour"));
}

clb::Integer Arguments::Key(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  std::int64_t ignored = 0;
  // Whatever has the form of a number goes to Integer, even when too large, so the failure speaks
  // of the range and not of an unknown key name. The digit 1 is thus a key code.
  if (token.quoted || ParseWholeNumber(token.raw, ignored) != WholeNumberForm::NotANumber) {
    return Integer(i, name);
  }
  if (const std::optional<clb::Integer> code = KeyCodeByName(token.raw)) return *code;
  throw ShellFailure(Named(name) +
                     " must be a key code or a key name (Up, Down, A, F1, ...), not " + token.raw);
}

clb::Boolean Arguments::Boolean(std::size_t i, std::string_view name) const {
  return clb::Boolean(WholeNumber(i, name, -32768, 32767, "a 16-bit Boolean"));
}

double Arguments::Double(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  std::int64_t whole = 0;
  // Whole numbers go first, which lets hexadecimal in: 0x10 gives 16. One too large for 64 bits
  // falls through and is read as a decimal.
  if (!token.quoted && ParseWholeNumber(token.raw, whole) == WholeNumberForm::Whole) {
    return double(whole);
  }
  const std::string& text = token.raw;
  std::string_view digits = text;
  // IsDecimal knows only a minus, so the plus of +1.5 is dropped first.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  const std::optional<double> value = token.quoted ? std::nullopt : ParseDecimal(digits);
  if (!value) {
    throw ShellFailure(Named(name) + " must be a finite number, not " + text);
  }
  return *value;
}

clb::Single Arguments::Single(std::size_t i, std::string_view name) const {
  const double value = Double(i, name);
  // The check precedes the cast because converting a double beyond the float range is undefined;
  // 1e39 fails here.
  if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
    throw ShellFailure(Named(name) + " " + tokens_[i].raw + " does not fit a single");
  }
  return static_cast<clb::Single>(value);
}

std::u16string Arguments::Text(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  if (!token.quoted) throw ShellFailure(Named(name) + " must be a text in double quotes");
  return token.text;
}

// The checks apply to the path as written; what the mapping returns is handed on unchecked.
std::string Arguments::File(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  if (token.raw.find('\0') != std::string::npos || token.text.find(u'\0') != std::u16string::npos) {
    throw ShellFailure(Named(name) + " must not hold a NUL character");
  }
  if (token.raw.empty() && !token.quoted) throw ShellFailure(Named(name) + " is missing");
  if (token.quoted && token.text.empty()) throw ShellFailure(Named(name) + " is an empty path");
  std::string path = token.quoted ? Utf16ToUtf8(token.text) : token.raw;
  // With no mapping set the path is returned unchanged.
  return FileMappingInForce() ? FileMappingInForce()(path) : path;
}

std::string Arguments::Word(std::size_t i, std::string_view name) const {
  const Token& token = At(i, name);
  if (token.quoted) throw ShellFailure(Named(name) + " must be a word without quotes");
  return token.raw;
}

// Cuts from the original line instead of joining tokens, so quotes and inner runs of blanks
// survive. An index past the last token gives an empty string, not a failure.
std::string Arguments::Rest(std::size_t i) const {
  if (i >= tokens_.size()) return {};
  std::string rest = line_.substr(tokens_[i].begin);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return rest;
}

// Replaces the mapping for every later File call in the process; an empty one brings back the
// paths as written.
void SetFileMapping(FileMapping mapping) {
  FileMappingInForce() = std::move(mapping);
}

}  // namespace shell
