// Line lexing and the UTF-8/UTF-16 conversions the shell needs; strict both ways, so that a
// script never feeds the control a text other than the one it shows.
#include "apps/shell/lexer.h"

#include <optional>

#include "apps/shell/failure.h"

namespace shell {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Decodes the code point at `pos` and moves past it; nothing for ill-formed bytes (overlong
// forms, encoded surrogates, values above U+10FFFF, cut sequences).
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + length > s.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return value;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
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
    const auto code = DecodeUtf8(line, pos);
    if (!code) throw ShellFailure("the line is not valid UTF-8");
    AppendUtf16(token.text, *code);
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

bool IsUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!DecodeUtf8(bytes, pos)) return false;
  }
  return true;
}

std::vector<Token> Tokenize(std::string_view line) {
  if (!IsUtf8(line)) throw ShellFailure("the line is not valid UTF-8");
  std::vector<Token> tokens;
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size()) break;
    tokens.push_back(line[pos] == '"' ? ReadQuoted(line, pos) : ReadBare(line, pos));
  }
  return tokens;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto code = DecodeUtf8(bytes, pos);
    if (!code) throw ShellFailure("not valid UTF-8");
    AppendUtf16(out, *code);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      throw ShellFailure("the text holds an unpaired surrogate");
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace shell
