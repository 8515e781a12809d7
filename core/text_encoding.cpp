// One decoder and one encoder: each conversion differs from the others only in what it does with
// the sequences that the decoder or the encoder flags.
#include "clb/core/text_encoding.h"

namespace clb {
namespace {

constexpr char32_t kLargestCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// What the bytes at one position of a UTF-8 string are.
enum class Sequence {
  kWellFormed,
  kEncodedSurrogate,  // complete, but the value is a surrogate's (well-formed only in WTF-8)
  kOutOfRange,        // complete, but overlong or above U+10FFFF
  kBroken,            // a byte that cannot lead, a missing or cut continuation: one byte long
};

struct Decoded {
  Sequence kind;
  char32_t value;
  std::size_t length;
};

// The sequence at `pos`, read as far as its lead byte says.
Decoded DecodeAt(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {Sequence::kWellFormed, lead, 1};
  // Take the length and the first bits from the lead byte.
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return {Sequence::kBroken, 0, 1};
  }
  // Add the continuation bytes' bits.
  if (pos + length > s.size()) return {Sequence::kBroken, 0, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return {Sequence::kBroken, 0, 1};
    value = (value << 6) | (next & 0x3F);
  }
  // Flag the values that no well-formed sequence of this length has.
  if (value < smallest || value > kLargestCodePoint) return {Sequence::kOutOfRange, value, length};
  if (IsSurrogate(value)) return {Sequence::kEncodedSurrogate, value, length};
  return {Sequence::kWellFormed, value, length};
}

struct CodePoint {
  char32_t value;
  bool unpaired;  // a surrogate without its partner, `value` being the code unit
};

// The code point that starts at `i`, moving `i` past it: a surrogate pair is one code point.
CodePoint NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t unit = text[i++];
  if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i])) {
    const char32_t low = text[i++];
    return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), false};
  }
  return {unit, IsSurrogate(unit)};
}

// How many bytes a code point takes in UTF-8; a surrogate's own value takes three.
std::size_t Utf8Length(char32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Writes a code point's UTF-8 bytes at `out`, giving the end of what it wrote.
char* WriteUtf8(char* out, char32_t code_point) {
  const auto put = [&](char32_t byte) { *out++ = static_cast<char>(byte); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return out;
}

// Whether every unit is ASCII other than NUL, which every conversion keeps as the one byte it is:
// the texts of most rows. Looked at as a whole (no early exit), which is one quick pass.
bool IsPlainAscii(std::u16string_view text) {
  bool plain = true;
  for (const char16_t unit : text) plain &= unsigned(unit) - 1u < 0x7Fu;
  return plain;
}

// A text of plain ASCII narrowed byte for byte.
std::string NarrowedAscii(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
  return out;
}

// The text's code points in UTF-8, each as `pick` gives it; nothing when `pick` gives nothing for
// one. Plain ASCII is narrowed without looking at code points. Otherwise the length is counted
// first and the bytes written into the string made at that size: one call into the string for the
// whole text, not one for each byte (each such call is a round trip through JavaScript where
// exceptions are caught there).
template <typename Pick>
std::optional<std::string> EncodeUtf8(std::u16string_view text, Pick pick) {
  if (IsPlainAscii(text)) return NarrowedAscii(text);
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = pick(NextCodePoint(text, i));
    if (!c) return std::nullopt;
    length += Utf8Length(*c);
  }
  std::string out(length, '\0');
  char* end = out.data();
  for (std::size_t i = 0; i < text.size();) end = WriteUtf8(end, *pick(NextCodePoint(text, i)));
  return out;
}

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& pos) {
  const Decoded decoded = DecodeAt(bytes, pos);
  if (decoded.kind != Sequence::kWellFormed) return std::nullopt;
  pos += decoded.length;
  return decoded.value;
}

bool IsUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!DecodeUtf8(bytes, pos)) return false;
  }
  return true;
}

void AppendUtf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    code_point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t code_point) {
  char bytes[4];
  out.append(bytes, std::size_t(WriteUtf8(bytes, code_point) - bytes));
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto code_point = DecodeUtf8(bytes, pos);
    if (!code_point) return std::nullopt;
    AppendUtf16(out, *code_point);
  }
  return out;
}

std::u16string Utf16FromWtf8(std::string_view bytes) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const Decoded decoded = DecodeAt(bytes, pos);
    const bool kept =
        decoded.kind == Sequence::kWellFormed || decoded.kind == Sequence::kEncodedSurrogate;
    AppendUtf16(out, kept ? decoded.value : kReplacementCharacter);
    pos += decoded.length;
  }
  return out;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view text) {
  return EncodeUtf8(text, [](CodePoint c) -> std::optional<char32_t> {
    if (c.unpaired) return std::nullopt;
    return c.value;
  });
}

std::string Wtf8FromUtf16(std::u16string_view text) {
  return *EncodeUtf8(text, [](CodePoint c) -> std::optional<char32_t> { return c.value; });
}

std::string DrawableUtf8FromUtf16(std::u16string_view text) {
  return *EncodeUtf8(text, [](CodePoint c) -> std::optional<char32_t> {
    return c.unpaired || c.value == 0 ? kReplacementCharacter : c.value;
  });
}

}  // namespace clb
