#include "clb/hosts/web/canvas_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "clb/hosts/raster/canvas_geometry.h"
#include "clb/hosts/raster/picture_stretch.h"
#include "clb/hosts/raster/pixel_form.h"
#include "clb/hosts/raster/raster_picture.h"
#include "clb/hosts/web/web_text.h"

// The canvas side, in canvas.js.
extern "C" {
int clb_canvas_new(int width, int height);
void clb_canvas_free(int context);
void clb_canvas_set_transform(int context, double scale, double dx, double dy);
void clb_canvas_push_clip(int context, double x, double y, double width, double height);
void clb_canvas_pop_clip(int context);
void clb_canvas_fill(int context, double x, double y, double width, double height, int rgb);
void clb_canvas_replace(int context, double x, double y, double width, double height, int rgb);
void clb_canvas_draw_canvas(int context, int source, double x, double y, double width,
                            double height, int replace);
void clb_canvas_read(int context, int x, int y, int width, int height, std::uint8_t* rgba);
void clb_canvas_put(int context, int x, int y, int width, int height, const std::uint8_t* rgba);
void clb_canvas_settle(int context);
int clb_picture_known(int picture);
void clb_picture_put(int picture, int width, int height, const std::uint8_t* rgba);
void clb_canvas_draw_picture(int context, int picture, double sx, double sy, double sw, double sh,
                             double dx, double dy, double dw, double dh);
void clb_canvas_draw_pixels(int context, double x, double y, double width, double height,
                            int pixel_width, int pixel_height, const std::uint8_t* rgba);
}

namespace clb::web {
namespace {

using raster::PictureArea;
using raster::PixelRect;
using raster::VisiblePart;

int RgbOf(Rgb colour) {
  return (int(colour.Red) << 16) | (int(colour.Green) << 8) | int(colour.Blue);
}

// The most device pixels the memory kept for drawing and reading frames holds: a frame's strip
// fits many times over, and a larger one (a whole tall raster) takes memory of its own, which is
// given back when it is done.
constexpr std::int64_t kMostKeptPixels = 1 << 21;

// The canvas takes a rectangle given corner to corner either way round, so it is put right first.
PixelRect Upright(const PixelRect& rect) {
  return PixelRect{std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1),
                   std::max(rect.x0, rect.x1), std::max(rect.y0, rect.y1)};
}

// The smallest rectangle holding both; an empty one holds nothing.
PixelRect Joined(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                   std::max(a.y1, b.y1)};
}

// Farther than any coordinate a drawing reaches, so that it stands for the whole canvas.
constexpr std::int64_t kEverywhere = std::int64_t(1) << 40;

// The box a text at (x, y) may ink, or an empty one when it cannot touch the clip. The layout is
// let go here, so that drawing the text has nothing to undo when it fails.
PixelRect InkReach(const raster::FontSpec& font, const std::string& utf8, double x, double y,
                   const PixelRect& clip) {
  const std::shared_ptr<const raster::TextMetrics> layout = LayOutText(font, utf8);
  if (!raster::MayTouch(*layout, x, y, clip)) return {};
  return raster::TextBoxAt(*layout, x, y);
}

// Calls `draw` with the rectangle's corner and size, as the canvas takes them.
template <typename Draw>
void WithRect(const PixelRect& rect, Draw draw) {
  draw(double(rect.x0), double(rect.y0), double(rect.x1 - rect.x0), double(rect.y1 - rect.y0));
}

void FillCanvas(int context, const PixelRect& part, Rgb colour) {
  WithRect(part, [&](double x, double y, double w, double h) {
    clb_canvas_fill(context, x, y, w, h, RgbOf(colour));
  });
}

// The picture's handle on the canvas side, its pixels put there at the first draw.
int KeptPicture(const Picture& picture) {
  const int handle = picture.Handle();
  if (!clb_picture_known(handle)) {
    const std::vector<std::uint8_t> rgba = raster::StraightRgba(raster::PixelsOf(picture).Pixels());
    clb_picture_put(handle, picture.Width(), picture.Height(), rgba.data());
  }
  return handle;
}

// A scaled picture (stretched, or at a device scale other than 1) with the host's own stretcher's
// pixels, which are the native back end's: the canvas's smoothing matches none of its filters.
// The stretcher keeps to the clip's part of the landing and gives whole pixels, transparent
// beyond a fractional edge, which go over the canvas one device pixel to one.
void ScaledPictureForCanvas(int context, const Picture& picture, const PictureArea& area, int scale,
                            const PixelRect& clip, raster::CanvasPoint origin) {
  static raster::StretchedPicture stretched;  // reused, so its pixels are not reallocated
  if (!raster::StretchPicture(raster::PixelsOf(picture), area, scale, clip, stretched, origin)) {
    return;
  }
  const std::vector<std::uint8_t> rgba = raster::StraightRgba(stretched.pixels);
  WithRect(stretched.landing, [&](double x, double y, double w, double h) {
    clb_canvas_draw_pixels(context, x, y, w, h, int(stretched.Width()), int(stretched.Height()),
                           rgba.data());
  });
}

// An unscaled copy to whole pixels: the whole picture at its offset, each pixel as it is; the
// clip keeps it to the landing.
void CopyPicture(int context, const Picture& picture, const PictureArea& area) {
  clb_canvas_draw_picture(context, KeptPicture(picture), 0, 0, picture.Width(), picture.Height(),
                          area.x1 - area.x2, area.y1 - area.y2, picture.Width(), picture.Height());
}

// A kept raster: a context of its own, with its part of the canvas at its origin.
class CanvasRaster final : public raster::KeptRaster {
 public:
  CanvasRaster(const PixelRect& area, int scale)
      : area_(area),
        scale_(scale),
        context_(int(area.x1 - area.x0) * scale, int(area.y1 - area.y0) * scale) {
    clb_canvas_set_transform(context_.Handle(), scale, -double(area.x0) * scale,
                             -double(area.y0) * scale);
  }

  std::unique_ptr<raster::Drawing> Draw() override {
    return std::make_unique<CanvasDrawing>(context_.Handle(), scale_,
                                           raster::CanvasPoint{area_.x0, area_.y0});
  }
  std::vector<std::uint32_t> Pixels() override { return context_.Pixels(); }
  const PixelRect& Area() const { return area_; }

  // Draws the raster at its place on the canvas of `context`.
  void DrawOn(int context, bool replace) const {
    WithRect(area_, [&](double x, double y, double w, double h) {
      clb_canvas_draw_canvas(context, context_.Handle(), x, y, w, h, replace ? 1 : 0);
    });
  }

 private:
  PixelRect area_;
  int scale_;
  CanvasContext context_;
};

// The scratch context that drawings in the caller's memory go to, grown to the largest part asked
// for, up to kMostKeptPixels; a part larger than that, or one asked for while the scratch is in
// use, gets a raster of its own.
class Scratch {
 public:
  // The scratch with room for `width` x `height` device pixels, taken until Give; null when it
  // cannot be had.
  static Scratch* Take(std::int64_t width, std::int64_t height) {
    static Scratch scratch;
    if (scratch.taken_ || width * height > kMostKeptPixels) return nullptr;
    scratch.Fit(int(width), int(height));
    scratch.taken_ = true;
    return &scratch;
  }
  // Gives the scratch back with any clip its drawing left open closed.
  void Give() {
    clb_canvas_settle(context_->Handle());
    taken_ = false;
  }
  const CanvasContext& Context() const { return *context_; }

 private:
  // A larger canvas is a new one: resizing one would reset its state under the text code.
  void Fit(int width, int height) {
    if (context_ && context_->Width() >= width && context_->Height() >= height) return;
    const int w = std::max(width, context_ ? context_->Width() : 0);
    const int h = std::max(height, context_ ? context_->Height() : 0);
    context_.reset();
    context_ = std::make_unique<CanvasContext>(w, h);
  }

  std::unique_ptr<CanvasContext> context_;
  bool taken_ = false;
};

// The pixels of texts drawn on a background of one colour, by font, text, colours, device scale
// and where the text falls within a device pixel: a text so placed inks the same pixels at any
// whole device pixel, so a row drawn again is copied from here and asks the canvas nothing. When
// too many pixels are kept, all are forgotten.
class KeptTexts {
 public:
  struct Text {
    PixelRect box;  // in device pixels from the device pixel that holds the text's corner
    std::vector<std::uint32_t> pixels;
  };

  static KeptTexts& Instance() {
    static KeptTexts kept;
    return kept;
  }
  const Text* Find(const std::string& key) const {
    const auto found = texts_.find(key);
    return found == texts_.end() ? nullptr : &found->second;
  }
  // Keeps the pixels of `box` (device pixels from the text's own) from rows `stride` apart at
  // `from`.
  void Keep(const std::string& key, const PixelRect& box, const std::uint32_t* from,
            std::size_t stride) {
    const std::size_t width = std::size_t(box.x1 - box.x0), height = std::size_t(box.y1 - box.y0);
    if (pixels_ + width * height > kMostPixels) {
      texts_.clear();
      pixels_ = 0;
    }
    // Step: a text seen before is kept again only when more of it shows now.
    auto [place, added] = texts_.try_emplace(key);
    if (!added && (place->second.box == box || !box.Contains(place->second.box))) return;
    if (!added) pixels_ -= place->second.pixels.size();
    place->second.box = box;
    place->second.pixels.resize(width * height);
    for (std::size_t y = 0; y < height; ++y)
      std::copy_n(from + y * stride, width, place->second.pixels.data() + y * width);
    pixels_ += width * height;
  }

 private:
  static constexpr std::size_t kMostPixels = std::size_t(1) << 20;
  std::unordered_map<std::string, Text> texts_;
  std::size_t pixels_ = 0;
};

// A drawing on the scratch whose fills go into the caller's memory as they are drawn, and whose
// box of everything else is read into it when it ends. Until something needs the canvas, fills
// wait to be drawn there and a text kept on its background is copied into the memory alone; the
// canvas then gets the fills, and the memory's pixels of those texts, before it draws. The part
// that shows of a text the canvas drew on one colour, with nothing drawn over it since, is kept
// when it is read back.
class ScratchDrawing final : public CanvasDrawing {
 public:
  ScratchDrawing(Scratch& scratch, std::uint32_t* pixels, std::size_t stride, const PixelRect& area,
                 int scale)
      : CanvasDrawing(scratch.Context().Handle(), scale, raster::CanvasPoint{area.x0, area.y0}),
        scratch_(scratch),
        pixels_(pixels),
        stride_(stride),
        area_(area),
        scale_(scale) {
    clb_canvas_set_transform(scratch.Context().Handle(), scale, -double(area.x0) * scale,
                             -double(area.y0) * scale);
  }
  ~ScratchDrawing() override {
    scratch_.Give();
    if (drawn_.Empty()) return;
    const PixelRect device = Device(drawn_);
    scratch_.Context().ReadInto(int(device.x0), int(device.y0), int(device.x1 - device.x0),
                                int(device.y1 - device.y0), At(device), stride_);
    for (const Candidate& c : candidates_) {
      const PixelRect box = Device(c.box);
      key_.assign(candidate_keys_, c.key_at, c.key_size);
      KeptTexts::Instance().Keep(key_, Moved(box, -c.corner.x, -c.corner.y), At(box), stride_);
    }
  }
  ScratchDrawing(const ScratchDrawing&) = delete;
  ScratchDrawing& operator=(const ScratchDrawing&) = delete;

 protected:
  // The fill's opaque colour is its premultiplied pixel.
  bool TakeFill(const PixelRect& part, Rgb colour) override {
    const PixelRect inside = part.Intersect(area_);
    if (!inside.Empty()) {
      const PixelRect device = Device(inside);
      const std::uint32_t pixel = 0xFF000000u | std::uint32_t(RgbOf(colour));
      std::uint32_t* row = At(device);
      for (std::int64_t y = device.y0; y < device.y1; ++y, row += stride_)
        std::fill_n(row, device.x1 - device.x0, pixel);
    }
    Record(part, true, colour);
    if (live_) return false;
    waiting_fills_.push_back(Op{part, true, colour});
    return true;
  }

  // A text is kept by the part of its box that shows, which is all it can change.
  bool TakeText(const TextToDraw& text) override {
    const PixelRect shown = text.box.Intersect(area_);
    if (live_ || shown.Empty()) return false;
    const std::optional<Rgb> back = Background(shown);
    if (!back) return false;
    const Corner corner = Place(text, *back);
    const KeptTexts::Text* kept = KeptTexts::Instance().Find(key_);
    const PixelRect device = Device(shown);
    const PixelRect own = Moved(device, -corner.x, -corner.y);
    if (kept == nullptr || !kept->box.Contains(own)) return false;
    // Step: the kept pixels copied into the memory, which alone holds them for now.
    const std::size_t width = std::size_t(own.x1 - own.x0);
    const std::size_t kept_width = std::size_t(kept->box.x1 - kept->box.x0);
    const std::uint32_t* from = kept->pixels.data() +
                                std::size_t(own.y0 - kept->box.y0) * kept_width +
                                std::size_t(own.x0 - kept->box.x0);
    std::uint32_t* row = At(device);
    for (std::int64_t y = own.y0; y < own.y1; ++y, row += stride_, from += kept_width)
      std::copy_n(from, width, row);
    Record(shown, false, {});
    in_memory_only_.push_back(shown);
    return true;
  }

  void BeforeCanvas() override {
    if (live_) return;
    live_ = true;
    const int context = scratch_.Context().Handle();
    for (const Op& fill : waiting_fills_) FillCanvas(context, fill.box, fill.colour);
    for (const PixelRect& box : in_memory_only_) PutOnCanvas(box);
  }

  void Drew(const PixelRect& box) override {
    drawn_ = Joined(drawn_, box.Intersect(area_));
    Record(box, false, {});
  }

  void DrewText(const TextToDraw& text) override {
    const PixelRect shown = text.box.Intersect(area_);
    const std::optional<Rgb> back = shown.Empty() ? std::nullopt : Background(shown);
    Drew(text.box);
    if (!back) return;
    const Corner corner = Place(text, *back);
    candidates_.push_back(Candidate{candidate_keys_.size(), key_.size(), shown, corner});
    candidate_keys_.append(key_);
  }

 private:
  // Something drawn: a fill of one colour, or anything else.
  struct Op {
    PixelRect box;
    bool fill;
    Rgb colour;
  };
  // The device pixel that holds a text's corner.
  struct Corner {
    std::int64_t x, y;
  };
  // A text the canvas drew that is to be kept once read back, unless drawn over first: its key
  // among candidate_keys_, the part of its box that shows, and its corner.
  struct Candidate {
    std::size_t key_at, key_size;
    PixelRect box;
    Corner corner;
  };

  // What is drawn goes over every candidate it meets.
  void Record(const PixelRect& box, bool fill, Rgb colour) {
    ops_.push_back(Op{box, fill, colour});
    std::erase_if(candidates_, [&](const Candidate& c) { return c.box.Meets(box); });
  }

  // The one colour under all of `box`: that of the last thing drawn that meets it, when that is
  // a fill holding it all.
  std::optional<Rgb> Background(const PixelRect& box) const {
    for (auto op = ops_.rbegin(); op != ops_.rend(); ++op) {
      if (!op->box.Meets(box)) continue;
      if (op->fill && op->box.Contains(box)) return op->colour;
      return std::nullopt;
    }
    return std::nullopt;
  }

  // The text's key among the kept ones, in key_, and its corner.
  Corner Place(const TextToDraw& text, Rgb back) {
    const double dx = (text.x - double(area_.x0)) * double(scale_);
    const double dy = (text.y - double(area_.y0)) * double(scale_);
    struct {
      double fx, fy, size;
      std::int32_t scale, colour, back, flags;
    } fixed{dx - std::floor(dx),
            dy - std::floor(dy),
            text.font.Size,
            std::int32_t(scale_),
            RgbOf(text.colour),
            RgbOf(back),
            text.font.Bold | text.font.Italic << 1 | text.font.Underline << 2 |
                text.font.Strikethrough << 3};
    key_.assign(reinterpret_cast<const char*>(&fixed), sizeof fixed);
    key_.append(text.font.Name).push_back('\0');
    key_.append(text.utf8);
    return Corner{std::int64_t(std::floor(dx)), std::int64_t(std::floor(dy))};
  }

  // The memory's pixels of `box` put on the canvas as they are.
  void PutOnCanvas(const PixelRect& box) {
    const PixelRect device = Device(box);
    const std::size_t width = std::size_t(device.x1 - device.x0);
    const std::size_t height = std::size_t(device.y1 - device.y0);
    std::vector<std::uint8_t> rgba(width * height * 4);
    const std::uint32_t* row = At(device);
    for (std::size_t y = 0; y < height; ++y, row += stride_) {
      for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t* p = rgba.data() + (y * width + x) * 4;
        p[0] = std::uint8_t(row[x] >> 16), p[1] = std::uint8_t(row[x] >> 8);
        p[2] = std::uint8_t(row[x]), p[3] = 0xFF;
      }
    }
    clb_canvas_put(scratch_.Context().Handle(), int(device.x0), int(device.y0), int(width),
                   int(height), rgba.data());
  }

  static PixelRect Moved(const PixelRect& r, std::int64_t dx, std::int64_t dy) {
    return PixelRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
  }
  // A part of the area in device pixels from the area's corner.
  PixelRect Device(const PixelRect& part) const {
    return PixelRect{(part.x0 - area_.x0) * scale_, (part.y0 - area_.y0) * scale_,
                     (part.x1 - area_.x0) * scale_, (part.y1 - area_.y0) * scale_};
  }
  std::uint32_t* At(const PixelRect& device) const {
    return pixels_ + std::size_t(device.y0) * stride_ + std::size_t(device.x0);
  }

  Scratch& scratch_;
  std::uint32_t* pixels_;
  std::size_t stride_;
  PixelRect area_;
  std::int64_t scale_;
  PixelRect drawn_;    // what the canvas alone drew, to be read back
  bool live_ = false;  // whether the canvas has been drawn on
  std::vector<Op> ops_, waiting_fills_;
  std::vector<PixelRect> in_memory_only_;
  std::vector<Candidate> candidates_;
  std::string candidate_keys_;  // the candidates' keys one after another
  // A text's key, made again for each text, so that its room is kept.
  inline static std::string key_;
};

}  // namespace

CanvasContext::CanvasContext(int width, int height)
    : handle_(clb_canvas_new(width, height)), width_(width), height_(height) {}

CanvasContext::~CanvasContext() {
  clb_canvas_free(handle_);
}

std::vector<std::uint32_t> CanvasContext::Pixels() const {
  std::vector<std::uint32_t> pixels(std::size_t(width_) * std::size_t(height_));
  ReadInto(0, 0, width_, height_, pixels.data(), std::size_t(width_));
  return pixels;
}

// The canvas gives straight RGBA; each pixel is premultiplied again with the rounding pictures
// are decoded with, which gives back the canvas's own premultiplied value.
void CanvasContext::ReadInto(int x0, int y0, int width, int height, std::uint32_t* out,
                             std::size_t stride) const {
  const std::size_t w = std::size_t(width), h = std::size_t(height);
  if (w == 0 || h == 0) return;
  static std::vector<std::uint8_t> kept;  // reused, so a frame's read allocates nothing
  std::vector<std::uint8_t> own;
  std::vector<std::uint8_t>& rgba = w * h <= std::size_t(kMostKeptPixels) ? kept : own;
  rgba.resize(w * h * 4);
  clb_canvas_read(handle_, x0, y0, width, height, rgba.data());
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* p = rgba.data() + y * w * 4;
    std::uint32_t* row = out + y * stride;
    for (std::size_t x = 0; x < w; ++x, p += 4) {
      // Step: an opaque pixel (most of a frame) is its own premultiplied value.
      row[x] = p[3] == 255
                   ? 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]
                   : raster::Premultiply(p[0], p[1], p[2], p[3]);
    }
  }
}

void CanvasDrawing::PushClip(const PixelRect& clip) {
  clips_.push_back(clips_.empty() ? Upright(clip) : clips_.back().Intersect(Upright(clip)));
}

void CanvasDrawing::PopClip() {
  if (clips_.empty()) return;
  if (!clipped_.empty() && clipped_.back() == clips_.size()) {
    clb_canvas_pop_clip(context_);
    clipped_.pop_back();
  }
  clips_.pop_back();
}

void CanvasDrawing::ClipCanvas() {
  if (clips_.empty() || (!clipped_.empty() && clipped_.back() == clips_.size())) return;
  WithRect(clips_.back(), [&](double x, double y, double w, double h) {
    clb_canvas_push_clip(context_, x, y, std::max(w, 0.0), std::max(h, 0.0));
  });
  clipped_.push_back(clips_.size());
}

PixelRect CanvasDrawing::Clipped(const PixelRect& rect) const {
  return clips_.empty() ? Upright(rect) : Upright(rect).Intersect(clips_.back());
}

void CanvasDrawing::Fill(const PixelRect& rect, Rgb colour) {
  const PixelRect part = Clipped(rect);
  if (part.Empty() || TakeFill(part, colour)) return;
  FillCanvas(context_, part, colour);
}

void CanvasDrawing::Replace(const PixelRect& rect, Rgb colour) {
  const PixelRect part = Clipped(rect);
  if (part.Empty() || TakeFill(part, colour)) return;
  WithRect(part, [&](double x, double y, double w, double h) {
    clb_canvas_replace(context_, x, y, w, h, RgbOf(colour));
  });
}

// A text whose box misses the clip cannot change a pixel there, and is not drawn at all; one
// drawn inks nothing outside its box (as the record takes it) and the clips pushed.
void CanvasDrawing::Text(const raster::FontSpec& font, const std::string& utf8, Rgb colour,
                         double x, double y, const PixelRect& clip) {
  if (!raster::NearStrip(x, y, clip)) return;
  const PixelRect box = InkReach(font, utf8, x, y, clip);
  if (box.Empty()) return;
  if (!clips_.empty() && clips_.back().Empty()) return;
  const TextToDraw text{font, utf8, colour, x, y, Clipped(box)};
  if (TakeText(text)) return;
  BeforeCanvas();
  ClipCanvas();
  DrawText(context_, font, utf8, colour, x, y);
  DrewText(text);
}

// At device scale 1 an exact copy takes the picture's pixels as they are, kept to the landing's
// part inside the clip; any other is scaled by the host's stretcher.
void CanvasDrawing::PaintPicture(const Picture& picture, const PictureArea& area,
                                 const PixelRect& clip) {
  VisiblePart part;
  if (!raster::FindVisiblePart(picture, area, part)) return;
  BeforeCanvas();
  ClipCanvas();
  Drew(Clipped(clip));
  if (scale_ != 1 || !part.exact) {
    ScaledPictureForCanvas(context_, picture, area, scale_, clip, origin_);
    return;
  }
  const double rx0 = std::max(part.dx0, double(clip.x0));
  const double ry0 = std::max(part.dy0, double(clip.y0));
  const double rx1 = std::min(part.dx1, double(clip.x1));
  const double ry1 = std::min(part.dy1, double(clip.y1));
  if (rx1 <= rx0 || ry1 <= ry0) return;
  clb_canvas_push_clip(context_, rx0, ry0, rx1 - rx0, ry1 - ry0);
  CopyPicture(context_, picture, area);
  clb_canvas_pop_clip(context_);
}

// Rasters come from this back end only, so the raster is one of its canvases.
// One that replaces clears the whole clip around it.
void CanvasDrawing::Raster(const raster::KeptRaster& raster, bool replace) {
  BeforeCanvas();
  ClipCanvas();
  const auto& kept = static_cast<const CanvasRaster&>(raster);
  kept.DrawOn(context_, replace);
  Drew(Clipped(replace ? PixelRect{-kEverywhere, -kEverywhere, kEverywhere, kEverywhere}
                       : kept.Area()));
}

const CanvasBackEnd& CanvasBackEnd::Instance() {
  static const CanvasBackEnd instance;
  return instance;
}

std::unique_ptr<raster::Drawing> CanvasBackEnd::DrawInto(std::uint32_t* pixels, std::size_t stride,
                                                         const PixelRect& area, int scale) const {
  const std::int64_t width = (area.x1 - area.x0) * scale, height = (area.y1 - area.y0) * scale;
  Scratch* scratch = Scratch::Take(width, height);
  if (scratch == nullptr) return DrawingBackEnd::DrawInto(pixels, stride, area, scale);
  return std::make_unique<ScratchDrawing>(*scratch, pixels, stride, area, scale);
}

std::unique_ptr<raster::KeptRaster> CanvasBackEnd::MakeRaster(const PixelRect& area,
                                                              int scale) const {
  return std::make_unique<CanvasRaster>(area, scale);
}

}  // namespace clb::web
