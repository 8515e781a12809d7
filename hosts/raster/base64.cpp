// Base64 in groups: three bytes make four digits of six bits each, and a last group of one or two
// bytes is padded with "=" to four characters.
#include "clb/hosts/raster/base64.h"

#include <algorithm>
#include <string_view>

namespace clb::raster {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A digit's value is its position in the alphabet. "=" is not in it and gives -1, so the decoder
// refuses padding wherever it does not expect it.
int Base64Digit(char c) {
  const std::size_t at = kBase64Alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = std::uint32_t{bytes[at]} << 16;
    if (count > 1) group |= std::uint32_t{bytes[at + 1]} << 8;
    if (count > 2) group |= bytes[at + 2];
    for (std::size_t i = 0; i < 4; ++i) {
      // A group of count bytes fills count + 1 digits: the single byte 0x4D gives digits 19 and
      // 16, so "TQ==".
      text += i <= count ? kBase64Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return text;
}

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  // An empty text passes and decodes to no bytes.
  if (text.size() % 4 != 0) throw Base64Error("not valid base64 (its length)");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::size_t padding = 0;
    // Only the last group may be padded; "=" in its third place counts only when the fourth is "="
    // too.
    if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Padding adds zero bits, so the group is always 24 bits wide and the shifts below hold.
      const int digit = i < 4 - padding ? Base64Digit(text[at + i]) : 0;
      if (digit < 0) throw Base64Error("not valid base64 (a character outside its alphabet)");
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    for (std::size_t i = 0; i < 3 - padding; ++i) bytes.push_back((group >> (16 - 8 * i)) & 0xFF);
  }
  return bytes;
}

}  // namespace clb::raster
