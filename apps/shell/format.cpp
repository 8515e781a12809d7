// Formatting of the shell's answers. A single prints as the fewest decimals that read back as
// the same single, never with an exponent; among the texts of that length the one nearest the
// value wins, so a whole number prints exactly (1e30 as all its 31 digits). The digits come from
// snprintf and the check from strtof/strtod, which every C library has, so the shell answers the
// same wherever it is built. The JSON writer is our own so that texts keep every code unit
// (nlohmann's dump would refuse an unpaired surrogate) and so that singles print as singles.
#include "apps/shell/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "clb/core/text_encoding.h"

namespace shell {
namespace {

// The value with `decimals` digits after the point, correctly rounded.
template <typename T>
std::string Fixed(T value, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, double(value));
  std::string text(std::size_t(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, double(value));
  text.pop_back();
  return text;
}

template <typename T>
T ReadBack(const std::string& text) {
  if constexpr (sizeof(T) == sizeof(float)) {
    return std::strtof(text.c_str(), nullptr);
  } else {
    return std::strtod(text.c_str(), nullptr);
  }
}

// The text one unit of its last digit further from zero: 0.19 -> 0.20, 9.9 -> 10.0.
std::string OneFurtherFromZero(std::string text) {
  std::size_t i = text.size();
  while (i > 0) {
    char& c = text[--i];
    if (c == '.') continue;
    if (c == '-') break;
    if (c != '9') {
      ++c;
      return text;
    }
    c = '0';
  }
  text.insert(text[0] == '-' ? 1 : 0, 1, '1');
  return text;
}

// The fewest decimals that read back as the value, nearest first. Beside a power of two the
// values below lie closer than those above, so when the nearest text at a length falls short
// towards zero, the next one out may still read back.
template <typename T>
std::string ShortestFraction(T value) {
  for (int decimals = 1;; ++decimals) {
    const std::string nearest = Fixed(value, decimals);
    const T back = ReadBack<T>(nearest);
    if (back == value) return nearest;
    if (std::fabs(back) < std::fabs(value)) {
      const std::string further = OneFurtherFromZero(nearest);
      if (ReadBack<T>(further) == value) return further;
    }
  }
}

template <typename T>
std::string FormatFloating(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";
  // A whole number has no shorter text than its own digits, and those are exact.
  if (std::trunc(value) == value) return Fixed(value, 0);
  return ShortestFraction(value);
}

void WriteJsonTo(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += QuoteText(clb::Utf16FromWtf8(key));
        out += ": ";
        WriteJsonTo(member, out);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ", ";
        first = false;
        WriteJsonTo(element, out);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      out += QuoteText(clb::Utf16FromWtf8(value.get_ref<const std::string&>()));
      break;
    case Json::value_t::number_float: {
      const float single = static_cast<float>(value.get<double>());
      out += std::isfinite(single) ? FormatSingle(single) : "null";
      break;
    }
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    default:
      out += "null";
      break;
  }
}

}  // namespace

std::string FormatSingle(float value) {
  return FormatFloating(value);
}

std::string FormatDouble(double value) {
  return FormatFloating(value);
}

std::string FormatColour(clb::Colour colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(colour));
  return buffer;
}

std::string FormatPixel(std::uint32_t pixel) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(pixel & 0xFFFFFF));
  return buffer;
}

std::string EscapeText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out.push_back(char(c));
        } else {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
          out += buffer;
        }
    }
  }
  return out;
}

std::string QuoteText(std::u16string_view text) {
  return '"' + EscapeText(text) + '"';
}

std::string DescribePicture(const clb::PictureRef& picture) {
  if (!picture) return "nothing";
  if (!picture->HasImage()) return "empty";
  return std::to_string(picture->Width()) + "x" + std::to_string(picture->Height());
}

std::string WriteJson(const Json& value) {
  std::string out;
  WriteJsonTo(value, out);
  return out;
}

std::string OneLine(std::string_view message) {
  std::u16string text = clb::Utf16FromWtf8(message);
  for (char16_t& c : text) {
    if (c < 0x20 || c == 0x7F) c = u' ';
  }
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x7F) {
      out.push_back(char(c));
    } else {
      out += EscapeText(std::u16string_view(&c, 1));
    }
  }
  return out;
}

}  // namespace shell
