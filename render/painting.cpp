// Item painting and the full redraw.
//
// A redraw paints every row, in view or not, so that scrolling afterwards only moves the canvas.
// To make that cost the same for ten rows as for 32,767, a canvas that offers deferred drawing
// gets the rows as one entry: a painter holding snapshots of the texts, their picture indices and
// the pictures, which draws, whenever a part of the canvas is rasterized, just the rows of that
// part. It also names the few texts whose ink may reach rows far from their own (tall_texts.h).
// A canvas that does not offer it gets every row with its own calls.
//
// Both ways paint a row with the same routine, PaintRow, over two small targets: the canvas's
// own calls, or the drawing a painter is handed. So a deferred row is drawn with the very steps
// of PaintItem, and its pixels are those of a row painted at once.
//
// A painter runs long after the redraw and must not fail, while a redraw raises its errors at the
// row that causes them. The items can only hold picture indices of -1, below -1 or at most
// LastImage, pictures are never removed, and every row has its slot in both arrays, so a row can
// fail only when its row height puts the text beside a picture past 32,767: a font that tall
// makes the redraw paint the rows at once, where the overflow rises at the first row with a
// picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "clb/control/CustomListBox.h"
#include "tall_texts.h"

namespace clb {
namespace {

constexpr Integer kInset = 3;  // pictures, and texts without one, start three pixels in
constexpr Integer kGap = 3;    // between a picture and its text

Long RowTop(Long index, Long RowHeight) {
  return CheckedMul32(index, RowHeight);
}

// The picture's square: the row less one free pixel above it and one below.
Integer PictureSize(Long RowHeight) {
  return ToInteger(CheckedSub32(RowHeight, 2));
}

// The text x beside a picture: 3 + size + 3, two 16-bit additions.
Integer TextBeside(Integer size) {
  return CheckedAdd16(CheckedAdd16(kInset, size), kGap);
}

// Whether that text x stays within 16 bits.
bool TextBesideAPictureFits(Long RowHeight) {
  return int{kInset} + int{PictureSize(RowHeight)} + int{kGap} <= INT16_MAX;
}

// An empty picture, or no object in the slot, paints as no picture at all.
bool ShowsPicture(const PictureRef& picture) {
  return picture && picture->HasImage();
}

// The picture's top: one pixel under the row's top.
Single BelowTop(Single top) {
  return ToSingle(double(top) + 1);
}

// A row's picture and text: set the position to the row's start, stretch the picture into its
// square, then print the text at the top of the row, beside the picture when there is one. An
// index of -1, or any below it, is no picture. `rows` gives what a row holds; `target` draws.
template <class Rows, class Target>
void PaintRow(const Rows& rows, Target& target, Long RowHeight, Integer index) {
  const Integer image = rows.ImageIndex(index);
  const Single top = ToSingle(RowTop(index, RowHeight));
  Integer textX = kInset;
  if (image >= 0) {
    target.MoveTo(kInset, top);
    const Integer size = PictureSize(RowHeight);
    const PictureRef& picture = rows.PictureAt(image);
    if (ShowsPicture(picture)) {
      target.PaintPictureHere(picture, size);
      textX = TextBeside(size);
    }
  }
  target.MoveTo(textX, top);
  target.PrintHere(rows.Text(index));
}

// The rows as the control holds them now; a slot outside the arrays raises error 9.
struct StateRows {
  const ControlState& s;
  Integer ImageIndex(Integer index) const { return s.ItemImages.At(index); }
  const PictureRef& PictureAt(Integer image) const { return s.Images.At(image); }
  const std::u16string& Text(Integer index) const { return s.Items.At(index); }
};

// The canvas's own calls, its current position included.
struct CanvasTarget {
  PictureBox& canvas;
  void MoveTo(Single x, Single y) {
    canvas.SetCurrentX(x);
    canvas.SetCurrentY(y);
  }
  void PaintPictureHere(const PictureRef& picture, Integer size) {
    canvas.PaintPicture(picture, canvas.CurrentX(), BelowTop(canvas.CurrentY()), size, size);
  }
  void PrintHere(const std::u16string& text) { canvas.Print(text); }
};

// The drawing a painter is handed, with a position of its own.
struct DrawingTarget {
  DeferredDrawing& drawing;
  Single x = 0, y = 0;
  void MoveTo(Single to_x, Single to_y) {
    x = to_x;
    y = to_y;
  }
  void PaintPictureHere(const PictureRef& picture, Integer size) {
    drawing.PaintPictureStretched(*picture, x, BelowTop(y), size, size);
  }
  void PrintHere(const std::u16string& text) { drawing.PrintAt(x, y, text); }
};

// The rows 0 to last of one redraw, painted when the canvas is rasterized.
class RowsPainter final : public DeferredPainter {
 public:
  RowsPainter(const ControlState& s, TextSnapshot items, TallTextCounts::Shared tall, Integer last)
      : rows_{std::move(items), s.ItemImages.Snap(), s.Images.Snap()},
        tall_(std::move(tall)),
        row_height_(s.RowHeight),
        last_(last) {}

  // Holds another redraw's rows instead, as a painter made for them would; only while no canvas
  // holds it. Each field is taken on its own, so that no copy waits to be destroyed meanwhile.
  void Retake(const ControlState& s, TextSnapshot&& items, TallTextCounts::Shared&& tall,
              Integer last) noexcept {
    rows_.items = std::move(items);
    rows_.item_images = s.ItemImages.Snap();
    rows_.images = s.Images.Snap();
    tall_ = std::move(tall);
    row_height_ = s.RowHeight;
    last_ = last;
  }

  // The rows that meet y0 <= y < y1, and one more on each side for letters that reach a little
  // past their own row, merged in row order with the far rows the canvas names.
  void Paint(DeferredDrawing& drawing, Long y0, Long y1, std::span<const Long> far) const override {
    DrawingTarget target{drawing};
    const auto paint = [&](std::int64_t row) {
      PaintRow(rows_, target, row_height_, Integer(row));
    };
    const double height = std::max<Long>(row_height_, 1);
    const auto near = std::max<std::int64_t>(0, std::int64_t(std::floor(y0 / height)) - 1);
    const auto to =
        y0 < y1 ? std::min<std::int64_t>(last_, std::int64_t(std::floor((y1 - 1.0) / height)) + 1)
                : near - 1;
    auto next = near;
    for (const Long row : far) {
      if (row < 0 || row > last_) continue;
      // The near rows up to this far one, then the far one unless it is among them.
      for (; next <= to && next <= row; ++next) paint(next);
      if (row < near || row > to) paint(row);
    }
    for (; next <= to; ++next) paint(next);
  }

  void ForEachTallText(const TextVisitor& visit) const override {
    ForEachTallRow(rows_.items, *tall_, last_, [&](Integer row) {
      const bool beside = ShowsPicture(rows_.PictureAt(rows_.ImageIndex(row)));
      const Integer x = beside ? TextBeside(PictureSize(row_height_)) : kInset;
      visit(row, x, ToSingle(RowTop(row, row_height_)), rows_.Text(row));
    });
  }

 private:
  // The rows as the snapshots hold them; an index that names no picture shows none.
  struct SnapshotRows {
    TextSnapshot items;
    SharedArray<Integer>::Snapshot item_images;
    SharedArray<PictureRef>::Snapshot images;
    Integer ImageIndex(Integer index) const { return item_images[index]; }
    const PictureRef& PictureAt(Integer image) const {
      static const PictureRef kNone;
      return image >= 0 && std::size_t(image) < images.Size() ? images[image] : kNone;
    }
    const std::u16string& Text(Integer index) const { return items[index]; }
  };

  SnapshotRows rows_;
  TallTextCounts::Shared tall_;
  Long row_height_;
  Integer last_;
};

// Whether rows 0 to last can go into one deferred entry, which must not fail when it is painted:
// every row has its slot in both arrays, and the text beside a picture stays within 16 bits.
bool RowsCannotFail(const ControlState& s, Integer last) {
  const Long stored = std::min(s.Items.UpperBound(), s.ItemImages.UpperBound());
  return last <= stored && TextBesideAPictureFits(s.RowHeight);
}

// Counts the tall texts where the texts changed, so that the counts follow the list as it is,
// and keeps in `kept` the painter of rows 0 to last when they go into one entry, else none, so
// that it keeps no rows alive. The painter is the one kept from the last redraw when nothing
// else holds it any more (the canvas let go of it at the clearing), else a new one; it is kept
// as the canvas takes it, read-only, so that handing it over makes no converted copy, and, made
// here as a RowsPainter that may change, it is changed only while nobody else holds it.
//
// A call of its own, whose snapshots are gone before the canvas is called, and whose usual way
// holds them only over calls that cannot fail: where exceptions are caught in the page's
// JavaScript, a call that may fail made while something waits to be destroyed is a round trip
// through it.
[[gnu::noinline]] void CountAndKeepRows(std::shared_ptr<const DeferredPainter>& kept,
                                        const ControlState& s, TallTextCounts& tall_texts,
                                        Integer last, bool one_entry) {
  TallTextCounts::Shared tall = tall_texts.Update(s.Items);
  if (!one_entry || last < 0) {
    kept.reset();
  } else if (kept && kept.use_count() == 1) {
    auto& painter = const_cast<RowsPainter&>(static_cast<const RowsPainter&>(*kept));
    painter.Retake(s, s.Items.Snap(), std::move(tall), last);
  } else {
    kept = std::make_shared<RowsPainter>(s, s.Items.Snap(), std::move(tall), last);
  }
}

// Rows 0 to last: as one deferred entry when the canvas offers that and no row can fail, else
// row by row with the canvas's own calls, where an error stops at its row. A painter handed over
// is kept in `kept`; without one, `kept` holds none.
void PaintEveryRow(PictureBox& canvas, const ControlState& s, TallTextCounts& tall_texts,
                   std::shared_ptr<const DeferredPainter>& kept, Integer last) {
  // Whether the canvas draws later; asked first, while nothing is held that a failure would have
  // to let go of.
  DeferredCanvas* deferred = canvas.Deferred();
  const bool one_entry = deferred && RowsCannotFail(s, last);
  const Single bottom = one_entry ? ToSingle(RowTop(Long(last) + 1, s.RowHeight)) : Single(0);
  CountAndKeepRows(kept, s, tall_texts, last, one_entry);

  // All rows as one entry, drawn when the canvas is rasterized.
  if (one_entry) {
    if (kept) deferred->PaintDeferred(0, bottom, kept);
    return;
  }

  // Or each row with the canvas's own calls.
  CanvasTarget target{canvas};
  for (Long i = 0; i <= last; ++i) PaintRow(StateRows{s}, target, s.RowHeight, Integer(i));
}

}  // namespace

void CustomListBox::PaintItem(Integer index) {
  // Measure the rows.
  MeasureRows();

  // Paint the row's picture and text over what is there.
  CanvasTarget canvas{TheList};
  PaintRow(StateRows{state_}, canvas, state_.RowHeight, index);
}

void CustomListBox::Redraw() {
  // Measure the rows once, for the whole redraw.
  MeasureRows();

  // Clear the image to BackColor, and any selection box with it.
  TheList.Cls();

  // Tile the background in graphical mode.
  if (IsTrue(state_.Graphical)) TileBackground();

  // Paint every row, LastItem read once.
  if (!tall_texts_) tall_texts_ = std::make_shared<TallTextCounts>();
  PaintEveryRow(TheList, state_, *tall_texts_, rows_painter_, state_.LastItem);

  // No row carries the box now: the clearing wiped it.
  state_.ShownIndex = -1;

  // Box the selected row and paint it again over the box.
  UpdateSelection();
}

}  // namespace clb
