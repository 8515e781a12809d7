// A font file's bytes read big-endian, each read checked to lie inside the file: the web host
// reads a face's metrics, its glyphs' outlines and its ligatures from the file the page ships, and
// a damaged file must give a clear error, never a read past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace clb::web {

// A font file's bytes, read big-endian with every read inside the file.
class FontBytes {
 public:
  explicit FontBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t U32(std::size_t at) const { return std::uint32_t(U16(at)) << 16 | U16(at + 2); }
  std::uint16_t U16(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 2)
      throw std::invalid_argument("font file cut short at byte " + std::to_string(at));
    return std::uint16_t(bytes_[at] << 8 | bytes_[at + 1]);
  }
  int S16(std::size_t at) const { return std::int16_t(U16(at)); }
  std::uint8_t U8(std::size_t at) const {
    if (at >= bytes_.size())
      throw std::invalid_argument("font file cut short at byte " + std::to_string(at));
    return bytes_[at];
  }

  // Where the table with that tag begins, after checking that it holds `length` bytes.
  std::optional<std::size_t> Table(std::string_view tag, std::size_t length) const {
    const std::uint16_t tables = U16(4);
    for (std::size_t i = 0; i < tables; ++i) {
      const std::size_t record = 12 + 16 * i;
      if (!HasTag(record, tag)) continue;
      const std::size_t offset = U32(record + 8), size = U32(record + 12);
      if (size < length || offset > bytes_.size() || bytes_.size() - offset < size)
        throw std::invalid_argument("font file's " + std::string(tag) + " table is cut short");
      return offset;
    }
    return std::nullopt;
  }
  std::size_t NeedTable(std::string_view tag, std::size_t length) const {
    if (const auto offset = Table(tag, length)) return *offset;
    throw std::invalid_argument("font file has no " + std::string(tag) + " table");
  }

 private:
  bool HasTag(std::size_t record, std::string_view tag) const {
    U32(record + 12);  // the whole record is inside the file
    for (std::size_t k = 0; k < 4; ++k) {
      if (bytes_[record + k] != std::uint8_t(tag[k])) return false;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
};

}  // namespace clb::web
