// The entries of a list canvas's display list: one drawing call as recorded, or a grid of
// picture copies, each a case of a tagged union (std::variant) beside the box every entry has.
// An entry draws itself through a back end's primitives, clipped to its box, so that leaving it
// out where its box misses the rows asked for can never change a pixel.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clb/core/colours.h"
#include "clb/host/surfaces.h"
#include "clb/hosts/raster/canvas_geometry.h"
#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

struct FillEntry {
  Rgb colour;
};

struct TextEntry {
  double x = 0, y = 0;
  std::shared_ptr<const FontSpec> font;
  std::string text;
  Rgb colour;
};

struct PictureEntry {
  PicturePlacement placement;
};

// Copies of the picture at its own size, laid column by column from (left, top), each column
// `column_rows` copies (the first column, while it is the only one, and the last column so far,
// `last_rows`). A grid cut out of a picture (a band composed of pieces of the tile) lies over
// that picture's background colour, `under`, which fills its whole box first. A selection move
// keeps one grid for each row it gives its tiles back, so the grid holds just its numbers.
struct TileGrid {
  PictureRef picture;
  std::int64_t left = 0, top = 0;
  std::int64_t columns = 1, column_rows = 0, last_rows = 1;
  std::optional<Rgb> under;

  std::int64_t TileWidth() const { return picture->Width(); }
  std::int64_t TileHeight() const { return picture->Height(); }
  std::int64_t Left() const { return left; }
  std::int64_t Top() const { return top; }
  // Every pixel the grid's copies cover, before the canvas's bounds.
  PixelRect GridRect() const;
};

// How a picture that is all one grid was made: the grid in the picture's pixels, over its
// background colour. A canvas that is given the picture at its own size keeps the grid instead of
// the pixels.
struct TileCut : PictureOrigin {
  TileGrid grid;
};

// Rows that a painter draws when they are drawn. Its texts may ink rows far from their own (line
// breaks, marks stacked on a letter), so the ink of the ones its painter names as tall is
// measured when the entry is first drawn, and each drawing names those that meet it.
struct DeferredEntry {
  std::shared_ptr<const DeferredPainter> painter;
  std::shared_ptr<const FontSpec> font;
  Rgb colour;
  struct FarText {
    Long key = 0;
    PixelRect ink;
  };
  mutable std::optional<std::vector<FarText>> far_texts;
};

using EntryCall = std::variant<FillEntry, TextEntry, PictureEntry, TileGrid, DeferredEntry>;

struct CanvasEntry {
  std::uint64_t seq = 0;  // the recording order, from 1; 0 in a free slot
  PixelRect box;          // every pixel the entry may touch; it is clipped to this box
  EntryCall call;

  // Draws the entry's part within `strip`.
  void Draw(Drawing& drawing, const PixelRect& strip) const;
  // Whether drawing the entry leaves every pixel of its box opaque, whatever lay there: a fill,
  // a grid over its background colour, or a grid of an opaque picture without holes.
  bool HidesItsBox() const;
};

// The record's entries in slots that never move: blocks of 16, 32, 64, ... entries, each taken
// when the ones before are full and kept when the record is emptied. A growing vector would move
// every entry to its new room, a move and a destruction of each entry's tagged union (indirect
// calls, each a round trip through JavaScript where exceptions are caught there); here an entry
// stays where it was made until it goes, and growing costs one allocation.
class EntrySlots {
 public:
  EntrySlots() = default;
  EntrySlots(const EntrySlots&) = delete;
  EntrySlots& operator=(const EntrySlots&) = delete;
  ~EntrySlots();

  std::size_t Size() const noexcept { return size_; }
  bool Empty() const noexcept { return size_ == 0; }
  // The slots there is room for without taking another block.
  std::size_t Capacity() const noexcept { return capacity_; }
  CanvasEntry& operator[](std::size_t slot) noexcept { return *Address(slot); }
  const CanvasEntry& operator[](std::size_t slot) const noexcept { return *Address(slot); }

  // Room for one more entry: a new block when every slot is taken; std::bad_alloc leaves the
  // slots as they were.
  void RoomForOneMore();
  // A fresh entry in the next slot, within the room taken before.
  void AddOne() noexcept;
  // Every entry gone, the blocks kept.
  void Clear() noexcept;

 private:
  static constexpr std::size_t kFirstBlock = 16;

  // Block k starts at slot kFirstBlock * (2^k - 1); inline, as the index reads boxes often.
  CanvasEntry* Address(std::size_t slot) const noexcept {
    const std::size_t block = std::size_t(std::bit_width(slot / kFirstBlock + 1)) - 1;
    return blocks_[block] + (slot - kFirstBlock * ((std::size_t(1) << block) - 1));
  }

  std::vector<CanvasEntry*> blocks_;  // block k holds kFirstBlock << k slots
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace clb::raster
