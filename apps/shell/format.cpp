// Formatting of the shell's answers. Singles go through std::to_chars in fixed notation, which
// gives the shortest digits that read back as the same value without ever switching to an
// exponent. The JSON writer is our own so that texts keep every code unit (nlohmann's dump
// would refuse an unpaired surrogate) and so that singles print as singles.
#include "apps/shell/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "apps/shell/lexer.h"

namespace shell {
namespace {

template <typename T>
std::string FormatFloating(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::u16string TextFromUtf8(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto continuation = [&](std::size_t k) { return k < s.size() && (at(k) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const unsigned char lead = at(i);
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
      c = ((lead & 0x1F) << 6) | (at(i + 1) & 0x3F);
      length = 2;
      if (c < 0x80) c = 0xFFFD;
    } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      c = ((lead & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
      length = 3;
      if (c < 0x800) c = 0xFFFD;
    } else if ((lead & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) &&
               continuation(i + 3)) {
      c = ((lead & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
          (at(i + 3) & 0x3F);
      length = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    i += length;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

namespace {

void WriteJsonTo(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += QuoteText(TextFromUtf8(key));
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
      out += QuoteText(TextFromUtf8(value.get_ref<const std::string&>()));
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

std::string JsonText(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) {
      out += Utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out += Utf16ToUtf8(text.substr(i, 1));
    }
  }
  return out;
}

std::string WriteJson(const Json& value) {
  std::string out;
  WriteJsonTo(value, out);
  return out;
}

std::string OneLine(std::string_view message) {
  std::u16string text = TextFromUtf8(message);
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
