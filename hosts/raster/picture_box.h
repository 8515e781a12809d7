// The built-in host's picture box: its properties, its drawing calls turned into canvas entries,
// and its graphics device. What the box shows, from the bottom up: its BackColor, its Picture at
// (0, 0) at its own size, then its persistent drawing. The drawing is transparent until the first
// Cls; Cls makes all of it BackColor, which then hides the Picture as well.
//
// The form shows a box at every frame, while between two frames a list usually changes a row or
// two, or moves by a few rows. So the box keeps the pixels of the part it showed last (ShownRect)
// and redoes only the rows that may differ: the rows the canvas says its changes touched, and the
// rows that come into the part. The kept pixels are all forgotten when the box's pixel size, its
// BackColor (as resolved), its Picture object or the device scale changes, or the part's columns
// differ. Pixels are rasterized strip by strip with whole-pixel translations only, so redoing
// some rows gives exactly the pixels that rasterizing the whole part again would.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "clb/hosts/raster/canvas.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::raster {

class RasterPictureBoxImpl;

// The device on a box's persistent image: solid pens and brushes, and the rectangle. Objects are
// this device's own; a handle it did not make selects nothing and deletes nothing. A new device
// has a black one-pixel pen and a white brush selected, as a fresh device context has.
class BoxDevice : public DeviceContext {
 public:
  explicit BoxDevice(RasterPictureBoxImpl& box);

  Long CreatePen(Long style, Long width, Colour colour) override;
  Long CreateSolidBrush(Colour colour) override;
  Long SelectObject(Long object) override;
  Long Rectangle(Long left, Long top, Long right, Long bottom) override;
  Long DeleteObject(Long object) override;

 private:
  struct Object {
    bool pen = false;
    Long style = kPenSolid;
    Long width = 1;
    Colour colour = 0;
    bool stock = false;
  };
  // The objects by handle, in the order made (so by handle): the control makes a pen and a brush
  // for each row it draws and deletes them at once, which a list keeps without allocating.
  using Objects = std::vector<std::pair<Long, Object>>;
  Long Make(Object object);
  // The object of a handle, or the end.
  Objects::iterator Find(Long handle);

  RasterPictureBoxImpl& box_;
  Objects objects_;
  Long next_handle_ = 0x2000;
  Long pen_ = 0;
  Long brush_ = 0;
};

// Offers deferred drawing: a painter becomes one entry of the record, drawn when rasterized. Offers
// tiled painting: a grid of copies, or a band cut from one, becomes one entry too.
class RasterPictureBoxImpl final : public RasterPictureBox,
                                   public DeferredCanvas,
                                   public TiledCanvas {
 public:
  RasterPictureBoxImpl(FontRef font, ImageKeeping keeping);
  ~RasterPictureBoxImpl() override;

  Single Left() const noexcept override { return left_; }
  void SetLeft(Single value) override { left_ = value; }
  Single Top() const noexcept override { return top_; }
  void SetTop(Single value) override { top_ = value; }
  Single Width() const noexcept override { return width_; }
  void SetWidth(Single value) override;
  Single Height() const noexcept override { return height_; }
  void SetHeight(Single value) override;
  Single ScaleWidth() const override { return width_; }
  Single ScaleHeight() const override { return height_; }
  void SetScaleMode(Integer mode) override { scale_mode_ = mode; }
  void SetBorderStyle(Integer style) override { border_style_ = style; }

  Colour BackColor() const noexcept override { return back_colour_; }
  void SetBackColor(Colour colour) override {
    back_colour_ = colour;
    back_rgb_ = ResolveColour(colour);
  }
  Colour ForeColor() const noexcept override { return fore_colour_; }
  void SetForeColor(Colour colour) override {
    fore_colour_ = colour;
    fore_rgb_ = ResolveColour(colour);
  }
  FontRef Font() const override { return font_; }
  void SetFont(FontRef font) override { font_ = std::move(font); }

  Boolean Visible() const override { return visible_; }
  void SetVisible(Boolean value) override { visible_ = value; }
  Boolean AutoSize() const override { return auto_size_; }
  void SetAutoSize(Boolean value) override;
  Boolean AutoRedraw() const override { return auto_redraw_; }
  void SetAutoRedraw(Boolean value) override { auto_redraw_ = value; }
  PictureRef Picture() const override { return picture_; }
  void SetPicture(PictureRef picture) override;
  PictureRef Image() override;

  Single CurrentX() const noexcept override { return current_x_; }
  void SetCurrentX(Single value) override { current_x_ = value; }
  Single CurrentY() const noexcept override { return current_y_; }
  void SetCurrentY(Single value) override { current_y_ = value; }

  void Cls() override;
  void Print(const std::u16string& text) override;
  Single TextHeight(const std::u16string& text) override;
  void PaintPicture(const PictureRef& picture, Single x1, Single y1) override;
  void PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1, Single h1) override;
  void PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1, Single h1,
                    Single x2, Single y2, Single w2, Single h2) override;
  DeviceContext& hDC() override { return device_; }
  DeferredCanvas* Deferred() noexcept override { return this; }
  void PaintDeferred(Single top, Single bottom,
                     const std::shared_ptr<const DeferredPainter>& painter) override;
  TiledCanvas* Tiled() noexcept override { return this; }
  TilePaints PaintsOf(const PictureRef& picture) const override;
  void PaintTiles(const PictureRef& picture, const TileRun& run) override;

  raster::Image Rasterize(Long y0, Long y1) override;
  std::uint32_t PixelAt(Long x, Long y) override;
  std::size_t RecordCount() const override { return canvas_.RecordCount(); }
  std::size_t RecordBytes() const override { return canvas_.Bytes(); }

  // The box's size in whole pixels: Width and Height rounded half to even, 0 when not positive.
  std::int64_t PixelWidth() const;
  std::int64_t PixelHeight() const;
  // The pixels of a part of the box as it shows them (0x00RRGGBB); the part must lie in the box.
  // At a device scale (a whole number) each of the box's pixels is scale × scale pixels of the
  // image, drawn at that resolution.
  raster::Image RasterizeRect(const PixelRect& rect, int scale = 1);
  // The same pixels, kept for the next call, which redoes only the rows that may have changed.
  // The image stays valid until the next call.
  const raster::Image& ShownRect(const PixelRect& rect, int scale = 1);
  // The rows of the shown image (in box rows, from the part's top) that ShownRect drew or moved
  // since the last call; `all` when any row may have changed or none was shown yet.
  struct ShownChanges {
    bool all = true;
    std::vector<std::pair<std::size_t, std::size_t>> bands;
  };
  ShownChanges TakeShownChanges();
  // Whether ShownRect(rect, scale) would give the kept pixels with no row drawn or moved, its
  // changes taken already; if so, the canvas's changes since (all outside the part) are
  // forgotten, as ShownRect would forget them.
  bool ShowsKept(const PixelRect& rect, int scale);
  // A one-colour fill of the persistent image, as the device draws it.
  void FillRect(const PixelRect& rect, Colour colour);

 private:
  // The spec the box draws its font in; the same object for as long as the font draws the same.
  // Asked twice at every addition to a list, with the font nearly always as it was: that case is
  // told here, inline, and any other made or found by FreshFontSpec.
  const std::shared_ptr<const FontSpec>& CurrentFontSpec() {
    if (font_ && last_spec_ && font_->Size == last_asked_size_ && IsLastAsAsked(*font_)) {
      return last_spec_;
    }
    return FreshFontSpec();
  }
  // Whether the font, asked at the size last_spec_ was made for, has its attributes and name.
  bool IsLastAsAsked(const clb::Font& font) const {
    const FontSpec& spec = *last_spec_;
    return spec.Bold == font.Bold && spec.Italic == font.Italic &&
           spec.Underline == font.Underline && spec.Strikethrough == font.Strikethrough &&
           spec.Name == font.Name;
  }
  const std::shared_ptr<const FontSpec>& FreshFontSpec();
  bool IsSameFontAsLast(const clb::Font& font) const;
  void TakePictureSize();
  // The canvas told of the box's size: the same pixel size when `same`, else worked out anew.
  void KeepOrSetSize(bool same);
  // Draws the part `rect` into `out` at the device scale, rows `stride` device pixels apart.
  void RenderRect(const PixelRect& rect, int scale, std::uint32_t* out, std::size_t stride);
  void RenderTile(const PixelRect& tile, int scale, std::uint32_t* corner, std::size_t stride);

  // What the kept pixels were drawn with: a change in any of it changes every pixel.
  struct Looks {
    std::int64_t width = -1, height = -1;
    Rgb back;
    PictureRef picture;
    int scale = 1;
    bool operator==(const Looks&) const = default;
  };
  Looks CurrentLooks(int scale) const;
  // The pixels last shown, which of their rows are still right, and what they were drawn with.
  struct Kept {
    PixelRect rect;
    raster::Image image;
    std::vector<bool> right_rows;
    Looks looks;
    ShownChanges changes;  // what was drawn or moved since the form last took them
  };
  void ForgetChangedRows(Kept& kept, int scale);
  void MoveKeptTo(const PixelRect& rect, int scale);

  Single left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::int64_t pixel_width_ = 0;  // the width in whole pixels: the height changes far more often
  Integer scale_mode_ = 3;
  Integer border_style_ = 0;
  Colour back_colour_ = 0x8000000F;  // button face, as a new box has it
  Colour fore_colour_ = 0x80000012;  // button text
  // Both as they draw, resolved when they are set: every clearing and every recorded text of a
  // redraw needs them.
  Rgb back_rgb_ = ResolveColour(back_colour_);
  Rgb fore_rgb_ = ResolveColour(fore_colour_);
  FontRef font_;
  Boolean visible_ = kTrue;
  Boolean auto_size_ = kFalse;
  Boolean auto_redraw_ = kFalse;
  PictureRef picture_;
  Single current_x_ = 0, current_y_ = 0;
  Canvas canvas_;
  BoxDevice device_;
  std::shared_ptr<const FontSpec> last_spec_;  // shared by the entries recorded in one font
  double last_asked_size_ = 0;                 // the font size last_spec_ was made for
  Kept kept_;
  // The last text measured and its height in that font: the control measures "M" at every
  // redraw, and laying a text out costs far more than comparing the font.
  std::shared_ptr<const FontSpec> measured_spec_;
  std::u16string measured_text_;
  double measured_height_ = -1;
  // The text being printed, as bytes and laid out, while Print records it.
  std::string printed_utf8_;
  std::shared_ptr<const TextMetrics> printed_layout_;
};

}  // namespace clb::raster
