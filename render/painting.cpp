// Item painting and the full redraw.
//
// A redraw paints every row, in view or not, so that scrolling afterwards only moves the canvas.
// To make that cost the same for ten rows as for 32,767, the rows go onto the canvas as one
// deferred entry: a painter holding snapshots of the texts, their picture indices and the
// pictures, which draws, whenever a part of the canvas is rasterized, just the rows of that part,
// with the very steps that PaintItem takes on the canvas. It names to the canvas the few texts
// whose ink may reach rows far from their own (line breaks, stacked marks), so that they are
// drawn wherever that ink lands; which chunks of texts hold any is remembered from redraw to
// redraw like the picture indices below, so that a redraw after one AddItem reads one chunk.
//
// A painter runs long after the redraw and must not fail, while a redraw must raise its errors
// at the row that causes them. So the redraw first finds the first row whose painting could fail
// (a picture index outside the pictures, a picture beside which the text position overflows, a
// row past the storage), puts only the rows before it into the entry, and paints that row and
// the rest with direct canvas calls: the error rises there, with the earlier rows painted, the
// later ones not, and neither ShownIndex nor the box touched.
//
// Finding that row stays cheap. The text position overflows only for a row height of 32,764 or
// more, and only then are the rows scanned for the first one showing a picture. Picture indices
// are checked chunk by chunk of the index array as stored: the largest index of each chunk is
// remembered with a snapshot of the array, and a full chunk that both snapshots hold unchanged is
// not read again. Only when some index names no picture are the rows read one by one to find it.
// A redraw after one AddItem thus reads one chunk of indices; one after a sort or a property
// change, none, since a sort only lays a new order over the stored indices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clb/control/CustomListBox.h"

namespace clb {
namespace {

constexpr Integer kInset = 3;  // pictures, and texts without one, start three pixels in
constexpr Integer kGap = 3;    // between a picture and its text

using IndexSnapshot = SharedArray<Integer>::Snapshot;
using TextSnapshot = SharedArray<std::u16string>::Snapshot;
constexpr std::size_t kChunk = SharedArray<Integer>::kChunk;
constexpr std::size_t kTextChunk = SharedArray<std::u16string>::kChunk;

Long RowTop(Long index, Long RowHeight) {
  return CheckedMul32(index, RowHeight);
}

// The picture's square: the row less one free pixel above it and one below.
Integer PictureSize(Long RowHeight) {
  return ToInteger(CheckedSub32(RowHeight, 2));
}

// The text x of an item with a picture, 3 + size + 3, when those 16-bit additions do not
// overflow. Only for checking ahead; painting does the additions themselves.
std::optional<Integer> PictureTextX(Integer size) {
  const int x = kInset + int{size} + kGap;
  if (x > INT16_MAX) return std::nullopt;
  return Integer(x);
}

// An empty picture, or no object in the slot, paints as no picture at all.
bool ShowsPicture(const PictureRef& picture) {
  return picture && picture->HasImage();
}

// The picture's top: one pixel under the row's top.
Single BelowTop(Single top) {
  return ToSingle(double(top) + 1);
}

// Steps 2 to 4 of PaintItem with direct canvas calls: the picture stretched into its square, then
// the text at the top of the row. An index of -1, or any below it, is no picture.
void PaintRowOnCanvas(PictureBox& canvas, const ControlState& s, Integer index) {
  Integer textX = kInset;
  const Integer image = s.ItemImages.At(index);
  if (image >= 0) {
    canvas.SetCurrentX(kInset);
    canvas.SetCurrentY(ToSingle(RowTop(index, s.RowHeight)));
    const Integer size = PictureSize(s.RowHeight);
    const PictureRef& picture = s.Images.At(image);
    if (ShowsPicture(picture)) {
      canvas.PaintPicture(picture, canvas.CurrentX(), BelowTop(canvas.CurrentY()), size, size);
      textX = CheckedAdd16(CheckedAdd16(kInset, size), kGap);
    }
  }
  canvas.SetCurrentX(textX);
  canvas.SetCurrentY(ToSingle(RowTop(index, s.RowHeight)));
  canvas.Print(s.Items.At(index));
}

// The rows first to last of one redraw, painted when the canvas is rasterized. Every row it holds
// was checked at the redraw, so nothing here can fail.
class RowsPainter final : public DeferredPainter {
 public:
  // `tall` holds, per stored chunk of the texts, how many of them may ink beyond their line.
  RowsPainter(const ControlState& s, TextSnapshot items, IndexSnapshot item_images,
              std::vector<std::uint16_t> tall, Integer first, Integer last)
      : items_(std::move(items)),
        item_images_(std::move(item_images)),
        tall_(std::move(tall)),
        images_(s.Images.Snap()),
        row_height_(s.RowHeight),
        size_(PictureSize(s.RowHeight)),
        picture_text_x_(PictureTextX(size_)),
        first_(first),
        last_(last) {}

  // The rows that meet y0 <= y < y1, and one more on each side for letters that reach a little
  // past their own row, merged in row order with the far rows the canvas names.
  void Paint(DeferredDrawing& drawing, Long y0, Long y1, std::span<const Long> far) const override {
    const double height = std::max<Long>(row_height_, 1);
    const auto near = std::max<std::int64_t>(first_, std::int64_t(std::floor(y0 / height)) - 1);
    const auto to =
        y0 < y1 ? std::min<std::int64_t>(last_, std::int64_t(std::floor((y1 - 1.0) / height)) + 1)
                : near - 1;
    auto next = near;
    for (const Long row : far) {
      if (row < first_ || row > last_) continue;
      // The near rows up to this far one, then the far one unless it is among them.
      for (; next <= to && next <= row; ++next) PaintRow(drawing, Integer(next));
      if (row < near || row > to) PaintRow(drawing, Integer(row));
    }
    for (; next <= to; ++next) PaintRow(drawing, Integer(next));
  }

  // Only the chunks that hold tall texts are read, unless a sort shows the texts in another order
  // than they are stored.
  void ForEachTallText(const TextVisitor& visit) const override {
    if (std::all_of(tall_.begin(), tall_.end(), [](std::uint16_t n) { return n == 0; })) return;
    if (items_.Arranged()) {
      for (std::int64_t i = first_; i <= last_; ++i) {
        if (MayInkBeyondItsLine(items_[i])) VisitText(visit, Integer(i));
      }
      return;
    }
    for (std::size_t c = 0; c < tall_.size(); ++c) {
      if (tall_[c] == 0) continue;
      const auto stored = items_.StoredIn(c);
      for (std::size_t k = 0; k < stored.size(); ++k) {
        const std::int64_t row = std::int64_t(c * kTextChunk + k);
        if (row >= first_ && row <= last_ && MayInkBeyondItsLine(stored[k])) {
          VisitText(visit, Integer(row));
        }
      }
    }
  }

 private:
  // The row's picture, or null when it shows none.
  const Picture* PictureOf(Integer index) const {
    const Integer image = item_images_[index];
    if (image < 0 || std::size_t(image) >= images_.Size() || !ShowsPicture(images_[image])) {
      return nullptr;
    }
    return images_[image].get();
  }

  Single TextX(Integer index) const {
    return PictureOf(index) ? picture_text_x_.value_or(kInset) : Single(kInset);
  }

  void VisitText(const TextVisitor& visit, Integer index) const {
    visit(index, TextX(index), ToSingle(RowTop(index, row_height_)), items_[index]);
  }

  void PaintRow(DeferredDrawing& drawing, Integer index) const {
    const Single top = ToSingle(RowTop(index, row_height_));
    if (const Picture* picture = PictureOf(index)) {
      drawing.PaintPictureStretched(*picture, kInset, BelowTop(top), size_, size_);
    }
    drawing.PrintAt(TextX(index), top, items_[index]);
  }

  TextSnapshot items_;
  IndexSnapshot item_images_;
  std::vector<std::uint16_t> tall_;
  SharedArray<PictureRef>::Snapshot images_;
  Long row_height_;
  Integer size_;
  std::optional<Integer> picture_text_x_;
  Integer first_;
  Integer last_;
};

// For every stored chunk of texts, how many may ink beyond their line, reading only the slots that
// have changed since the memo's snapshot: after one AddItem, the one new slot.
void UpdateTallPerChunk(const TextSnapshot& texts, const TextSnapshot& seen,
                        std::vector<std::uint16_t>& tall) {
  const std::size_t same = texts.SameSlots(seen);
  const std::size_t first = same / kTextChunk;
  // The chunk that `same` falls in keeps its count when everything the memo read is the same.
  const bool grown = same == seen.Size() && first < tall.size();
  tall.resize(texts.ChunkCount());
  for (std::size_t c = first; c < tall.size(); ++c) {
    const auto stored = texts.StoredIn(c);
    const std::size_t from = c == first && grown ? same - c * kTextChunk : 0;
    std::uint16_t count = from > 0 ? tall[c] : 0;
    for (std::size_t k = from; k < stored.size(); ++k) count += MayInkBeyondItsLine(stored[k]);
    tall[c] = count;
  }
}

// For every stored chunk, the largest picture index in it and all chunks before it, reading only
// the slots that have changed since the memo's snapshot: after one AddItem, the one new slot.
void UpdateLargestUpToChunk(const IndexSnapshot& indices, const IndexSnapshot& seen,
                            std::vector<Integer>& largest) {
  const std::size_t same = indices.SameSlots(seen);
  const std::size_t first = same / kChunk;
  // The chunk that `same` falls in keeps its figure when everything the memo read is the same.
  const bool grown = same == seen.Size() && first < largest.size();
  largest.resize(indices.ChunkCount());
  for (std::size_t c = first; c < largest.size(); ++c) {
    const auto stored = indices.StoredIn(c);
    const std::size_t from = c == first && grown ? same - c * kChunk : 0;
    Integer most = from > 0 ? largest[c] : c > 0 ? largest[c - 1] : INT16_MIN;
    for (std::size_t k = from; k < stored.size(); ++k) most = std::max(most, stored[k]);
    largest[c] = most;
  }
}

// The first row in from..to whose picture index names no picture, or to + 1. The chunks hold the
// indices of all rows in whatever order they are shown, so rows are read only when one does.
Long FirstBadIndexRow(const IndexSnapshot& indices, const std::vector<Integer>& largest,
                      Long lastPicture, Long from, Long to) {
  if (largest.empty() || largest.back() <= lastPicture) return to + 1;
  for (Long row = from; row <= to; ++row) {
    if (indices[std::size_t(row)] > lastPicture) return row;
  }
  return to + 1;
}

// The first row in from..to that shows a picture, or to + 1. Only needed when the text position
// beside a picture overflows, that is for rows 32,764 pixels high or more.
Long FirstPictureRow(const ControlState& s, const IndexSnapshot& indices, Long from, Long to) {
  for (Long row = from; row <= to; ++row) {
    const Integer image = indices[row];
    if (image >= 0 && s.Images.InBounds(image) && ShowsPicture(s.Images.At(image))) return row;
  }
  return to + 1;
}

// The first row of 0..last whose painting could fail, or last + 1 when none can. Brings the
// memo (the indices last seen and the largest index per chunk) up to date first.
Long FirstDoubtfulRow(const ControlState& s, const IndexSnapshot& indices, Integer last,
                      IndexSnapshot& seen, std::vector<Integer>& largest) {
  UpdateLargestUpToChunk(indices, seen, largest);
  seen = indices;
  // Rows past the end of either storage fail on their index or their text.
  const Long stored = std::min(s.Items.UpperBound(), s.ItemImages.UpperBound());
  Long doubtful = std::min<Long>(last, stored) + 1;
  doubtful = FirstBadIndexRow(indices, largest, s.Images.UpperBound(), 0, doubtful - 1);
  if (!PictureTextX(PictureSize(s.RowHeight))) {
    doubtful = FirstPictureRow(s, indices, 0, doubtful - 1);
  }
  return doubtful;
}

}  // namespace

struct CustomListBox::RowCheckMemo {
  IndexSnapshot seen;
  std::vector<Integer> largest;  // per chunk of `seen`: the largest index up to its end
  TextSnapshot seen_texts;
  std::vector<std::uint16_t> tall;  // per chunk of `seen_texts`: how many texts may ink far
};

void CustomListBox::PaintItem(Integer index) {
  MeasureRows();
  PaintRowOnCanvas(TheList, state_, index);
}

void CustomListBox::Redraw() {
  // 1. Rows measured once, for the whole redraw.
  MeasureRows();

  // 2. The whole image becomes BackColor, and any selection box goes with it.
  TheList.Cls();

  // 3. The tiles, in graphical mode.
  if (IsTrue(state_.Graphical)) TileBackground();

  // 4. Every row, LastItem read once: the rows that cannot fail as one deferred entry, then the
  // first row that can, and any after it, painted at once so that the error rises at its row.
  const Integer last = state_.LastItem;
  IndexSnapshot indices = state_.ItemImages.Snap();
  if (!row_checks_) row_checks_ = std::make_shared<RowCheckMemo>();
  const Long doubtful =
      FirstDoubtfulRow(state_, indices, last, row_checks_->seen, row_checks_->largest);
  // The memo always follows the texts as they are now, so that it keeps no texts alive that the
  // list has dropped.
  TextSnapshot texts = state_.Items.Snap();
  UpdateTallPerChunk(texts, row_checks_->seen_texts, row_checks_->tall);
  row_checks_->seen_texts = texts;
  if (doubtful > 0) {
    const Integer lastSure = Integer(doubtful - 1);
    TheList.PaintDeferred(
        0, ToSingle(RowTop(Long(lastSure) + 1, state_.RowHeight)),
        std::make_shared<RowsPainter>(state_, std::move(texts), std::move(indices),
                                      row_checks_->tall, 0, lastSure));
  }
  for (Long i = doubtful; i <= last; ++i) PaintRowOnCanvas(TheList, state_, Integer(i));

  // 5. The clearing removed the box.
  state_.ShownIndex = -1;

  // 6. The box on the selected row, and that row painted over it.
  UpdateSelection();
}

}  // namespace clb
