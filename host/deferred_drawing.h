/// \file
/// Deferred drawing: a capability that a host's picture box may offer beside the drawing calls
/// that every box gives. A box that offers it takes a painter for a band of its rows and calls the
/// painter only when that part of its image is rasterized, so that thousands of rows cost one
/// record entry and are drawn only where they are looked at. A box that does not offer it gets the
/// same drawing as direct calls; the pixels are the same either way.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "clb/core/numbers.h"
#include "clb/host/picture.h"

namespace clb {

/// What a deferred painter may draw with when its part of the canvas is rasterized: the canvas's
/// own text and picture calls, exactly as if they had been made at once, in the font and fore
/// colour that the canvas had when the entry was recorded.
class DeferredDrawing {
 public:
  virtual ~DeferredDrawing() = default;
  /// Prints the text with its top-left corner at (x, y).
  virtual void PrintAt(Single x, Single y, const std::u16string& text) = 0;
  /// Paints the whole picture stretched to w × h, with its top-left corner at (x, y).
  virtual void PaintPictureStretched(const Picture& picture, Single x, Single y, Single w,
                                     Single h) = 0;
};

/// Whether the ink of the text may reach well beyond the line it starts, to rows above or below
/// it: true for line breaks and other control characters, marks that stack on a letter, and the
/// scripts and planes whose glyphs (or the fonts standing in for them) may stand taller than a
/// line. Looks at the code units alone, so that finding the few such texts among many is cheap.
bool MayInkBeyondItsLine(std::u16string_view text);

/// A painter that stands for many drawing calls in one record of the canvas. It draws parts (the
/// rows of a list, say), each known by a key, in the order of their keys. It must draw the same
/// pixels whichever part of the canvas it is asked for, and must not fail.
///
/// A text of a single line of plain letters inks little beyond where it is printed, so the painter
/// itself finds the parts near the rows asked for. A text with line breaks or marks stacked on its
/// letters may ink rows far away; the painter names those texts (ForEachTallText), and the canvas
/// measures their ink and names to the painter the parts whose ink meets the rows asked for.
class DeferredPainter {
 public:
  virtual ~DeferredPainter() = default;
  /// Draws, once each and in the order of their keys, every part whose plain text or picture meets
  /// canvas rows y0 <= y < y1 (more is allowed; none when y0 >= y1), and the parts `far`: those
  /// whose tall text the canvas found inking those rows (keys in increasing order).
  virtual void Paint(DeferredDrawing& drawing, Long y0, Long y1,
                     std::span<const Long> far) const = 0;
  /// What ForEachTallText calls for each tall text: the key of its part, the place where it is
  /// printed (its top-left corner) and the text.
  using TextVisitor = std::function<void(Long key, Single x, Single y, const std::u16string& text)>;
  /// Calls `visit` with the key, the place and the text of every text the entry prints that may
  /// ink beyond its line (MayInkBeyondItsLine), in the order of their keys.
  virtual void ForEachTallText(const TextVisitor& visit) const = 0;
};

/// The capability itself, offered by a picture box through PictureBox::Deferred().
class DeferredCanvas {
 public:
  virtual ~DeferredCanvas() = default;
  /// Records a band of rows top <= y < bottom that the painter draws into when that part of the
  /// canvas is rasterized; the canvas keeps its own reference to the painter. The caller's stays
  /// the caller's, so that the call leaves no copy behind to destroy.
  virtual void PaintDeferred(Single top, Single bottom,
                             const std::shared_ptr<const DeferredPainter>& painter) = 0;
};

}  // namespace clb
