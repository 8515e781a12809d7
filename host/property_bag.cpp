// Conversions of stored values, as the host's variants make them.
//
// A store may give back a value of another kind than the one that was written (a person may
// have edited a file, another host may have written it), so the control converts every value it
// reads. The rules are narrow on purpose:
//  - a colour comes from a number or from a text that reads as a decimal number; a number that
//    does not fit 32 bits is an overflow (6), anything else a type mismatch (13);
//  - a Boolean comes from a stored Boolean (kept as its 16 bits, whatever they are), from the
//    numbers -1 and 0, or from the texts "True", "False", "-1" and "0"; any other number or text
//    is a type mismatch, because the value does not read as true or false;
//  - a picture or a font comes only from an object of its own kind or from "no object";
//  - an unset value (Empty) reads as 0 and as false, as an unset variant does.
#include "clb/host/property_bag.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "clb/core/errors.h"

namespace clb {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string_view TrimSpaces(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// True when the text is a decimal number: an optional sign, digits with an optional fraction
// (at least one digit in all), and an optional exponent. No hexadecimal, no "inf" or "nan".
bool IsDecimalNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t whole_end = SkipDigits(text, at);
  std::size_t digits = whole_end - at;
  at = whole_end;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_end = SkipDigits(text, at + 1);
    digits += fraction_end - (at + 1);
    at = fraction_end;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent_end = SkipDigits(text, at);
    if (exponent_end == at) return false;
    at = exponent_end;
  }
  return at == text.size();
}

// The number a text reads as, or nothing when it does not read as a number.
std::optional<double> NumberOfText(const std::string& text) {
  const std::string trimmed(TrimSpaces(text));
  if (!IsDecimalNumber(trimmed)) return std::nullopt;
  // Read in the "C" locale, so that the decimal point is '.' whatever the host's locale is. A
  // number too large for a double reads as infinity, which leaves every range; one too small
  // reads as 0.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(trimmed.c_str(), nullptr, c_locale);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// -1 and 0 read as a Boolean; every other number does not.
Boolean BooleanOfNumber(double number) {
  if (number == -1.0) return kTrue;
  if (number == 0.0) return kFalse;
  RaiseTypeMismatch();
}

Boolean BooleanOfText(const std::string& text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (EqualsIgnoringCase(trimmed, "True")) return kTrue;
  if (EqualsIgnoringCase(trimmed, "False")) return kFalse;
  const std::optional<double> number = NumberOfText(text);
  if (!number) RaiseTypeMismatch();
  return BooleanOfNumber(*number);
}

}  // namespace

Long ToLongValue(const PropertyValue& value) {
  return std::visit(Overloaded{
                        [](std::monostate) -> Long { return 0; },
                        [](const BooleanValue& b) -> Long { return b.Value; },
                        [](Integer i) -> Long { return i; },
                        [](Long l) -> Long { return l; },
                        [](double d) -> Long { return ToLong(d); },
                        [](const std::string& text) -> Long {
                          const std::optional<double> number = NumberOfText(text);
                          if (!number) RaiseTypeMismatch();
                          return ToLong(*number);
                        },
                        [](const auto&) -> Long { RaiseTypeMismatch(); },
                    },
                    value);
}

Boolean ToBooleanValue(const PropertyValue& value) {
  return std::visit(Overloaded{
                        [](std::monostate) -> Boolean { return kFalse; },
                        [](const BooleanValue& b) -> Boolean { return b.Value; },
                        [](Integer i) -> Boolean { return BooleanOfNumber(i); },
                        [](Long l) -> Boolean { return BooleanOfNumber(l); },
                        [](double d) -> Boolean { return BooleanOfNumber(d); },
                        [](const std::string& text) -> Boolean { return BooleanOfText(text); },
                        [](const auto&) -> Boolean { RaiseTypeMismatch(); },
                    },
                    value);
}

PictureRef ToPictureValue(const PropertyValue& value) {
  if (std::holds_alternative<NothingValue>(value)) return nullptr;
  if (const auto* picture = std::get_if<PictureRef>(&value)) return *picture;
  RaiseTypeMismatch();
}

FontRef ToFontValue(const PropertyValue& value) {
  if (std::holds_alternative<NothingValue>(value)) return nullptr;
  if (const auto* font = std::get_if<FontRef>(&value)) return *font;
  RaiseTypeMismatch();
}

}  // namespace clb
