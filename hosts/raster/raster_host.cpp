// The built-in host's services and its form. The services are plain and deterministic where a
// test needs them to be: the host's clock can stand still and move on by a fixed step at each
// yield, and the yield runs exactly the events that were pending when it was called. Each picture
// decoded here is held against the host's picture budget until its last reference goes. The form
// composes what it shows from the surfaces' own rasterizing, asking each box only for the part in
// view. A HiDPI frame is the same composition at a whole device scale: every place is the
// control's pixel times the scale, so boxes and shapes meet on whole device pixels and the boxes'
// kept rows stay whole rows.
#include "clb/hosts/raster/raster_host.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/picture_box.h"
#include "clb/hosts/raster/picture_budget.h"
#include "clb/hosts/raster/picture_io.h"
#include "clb/hosts/raster/platform.h"

namespace clb::raster {
namespace {

constexpr std::int64_t kMaxCompositePixels = 64ll * 1024 * 1024;

// A place rounded to a whole pixel, halves to the even neighbour; false for NaN or a place so far
// away that nothing of the surface could show.
bool WholePlace(Single value, std::int64_t& place) {
  constexpr double kFar = double(1ll << 40);
  if (!std::isfinite(value) || std::fabs(double(value)) > kFar) return false;
  place = std::int64_t(RoundHalfEven(value));
  return true;
}

std::uint32_t Packed(Colour colour) {
  const Rgb rgb = ResolveColour(colour);
  return (std::uint32_t(rgb.Red) << 16) | (std::uint32_t(rgb.Green) << 8) | rgb.Blue;
}

void CheckDeviceScale(int scale) {
  if (scale < kLeastDeviceScale || scale > kMostDeviceScale) {
    throw std::invalid_argument(
        "the device scale must be a whole number from " + std::to_string(kLeastDeviceScale) +
        " to " + std::to_string(kMostDeviceScale) + ", not " + std::to_string(scale));
  }
}

// A rectangle of the control's pixels as the device pixels that show it.
PixelRect Scaled(const PixelRect& rect, int scale) {
  return PixelRect{rect.x0 * scale, rect.y0 * scale, rect.x1 * scale, rect.y1 * scale};
}

// A shape's side is a column one pixel wide, set pixel by pixel rather than as a run a row.
void FillImage(Image& image, const PixelRect& rect, std::uint32_t pixel) {
  const PixelRect r = rect.Intersect(PixelRect{0, 0, image.Width, image.Height});
  if (r.x1 - r.x0 == 1) {
    for (std::int64_t y = r.y0; y < r.y1; ++y)
      image.Pixels[std::size_t(y * image.Width + r.x0)] = pixel;
    return;
  }
  for (std::int64_t y = r.y0; y < r.y1; ++y) {
    std::fill(image.Pixels.begin() + y * image.Width + r.x0,
              image.Pixels.begin() + y * image.Width + r.x1, pixel);
  }
}

class ShapeImpl final : public RasterShape {
 public:
  Single Left() const noexcept override { return left_; }
  void SetLeft(Single value) override { left_ = value; }
  Single Top() const noexcept override { return top_; }
  void SetTop(Single value) override { top_ = value; }
  Single Width() const noexcept override { return width_; }
  void SetWidth(Single value) override { width_ = value; }
  Single Height() const noexcept override { return height_; }
  void SetHeight(Single value) override { height_ = value; }
  Integer BackStyle() const override { return back_style_; }
  void SetBackStyle(Integer style) override { back_style_ = style; }
  Colour BackColor() const noexcept override { return back_colour_; }
  void SetBackColor(Colour colour) override { back_colour_ = colour; }
  Colour BorderColor() const noexcept override { return border_colour_; }
  void SetBorderColor(Colour colour) override { border_colour_ = colour; }

  // What the shape draws: where, filled or not, in which colours (resolved).
  struct Looks {
    bool placed = false;
    PixelRect rect;
    Integer back_style = 0;
    std::uint32_t back = 0, border = 0;
    bool operator==(const Looks&) const = default;
  };
  Looks CurrentLooks() const {
    std::int64_t x = 0, y = 0;
    if (!WholePlace(left_, x) || !WholePlace(top_, y)) return Looks{};
    const PixelRect r{x, y, x + WholePixels(width_), y + WholePixels(height_)};
    return Looks{true, r, back_style_, Packed(back_colour_), Packed(border_colour_)};
  }

  // Filled with BackColor when opaque, then a one-pixel border in BorderColor; at a device scale
  // every pixel of it is scale × scale pixels of the image.
  void DrawOnto(Image& image, int scale) const {
    std::int64_t x = 0, y = 0;
    if (!WholePlace(left_, x) || !WholePlace(top_, y)) return;
    const PixelRect r =
        Scaled(PixelRect{x, y, x + WholePixels(width_), y + WholePixels(height_)}, scale);
    if (r.Empty()) return;
    if (back_style_ == 1) FillImage(image, r, Packed(back_colour_));
    const std::uint32_t border = Packed(border_colour_);
    FillImage(image, PixelRect{r.x0, r.y0, r.x1, r.y0 + scale}, border);
    FillImage(image, PixelRect{r.x0, r.y1 - scale, r.x1, r.y1}, border);
    FillImage(image, PixelRect{r.x0, r.y0, r.x0 + scale, r.y1}, border);
    FillImage(image, PixelRect{r.x1 - scale, r.y0, r.x1, r.y1}, border);
  }

 private:
  Single left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Integer back_style_ = 0;  // transparent, as a new shape is
  Colour back_colour_ = kSystemWindowColour;
  Colour border_colour_ = kSystemWindowTextColour;
};

// A shown box: which one, its part inside the control, and the part's corner in the frame.
struct BoxPlace {
  std::size_t index = 0;
  PixelRect part;
  PixelRect at;
  bool operator==(const BoxPlace&) const = default;
};

// Where everything of a frame goes: its size and scale, the shapes as they draw, the shown boxes.
struct FrameLayout {
  std::int64_t width = -1, height = -1;
  int scale = 0;
  std::vector<ShapeImpl::Looks> shapes;
  std::vector<BoxPlace> boxes;
  bool operator==(const FrameLayout&) const = default;
};

using Shapes = std::vector<std::pair<std::string, std::unique_ptr<ShapeImpl>>>;
using Boxes = std::vector<std::pair<std::string, std::unique_ptr<RasterPictureBoxImpl>>>;

void CheckComposedSize(std::int64_t width, std::int64_t height, int scale) {
  if (width * height * scale * scale > kMaxCompositePixels) {
    throw RuntimeError(kOutOfMemory, "Out of memory: a control of " + std::to_string(width) +
                                         " x " + std::to_string(height) + " pixels at scale " +
                                         std::to_string(scale) + " is too large to show");
  }
}

// The layout written into `layout`, whose lists keep their room: a frame lays itself out at every
// composite, mostly as it was.
void LayOut(FrameLayout& layout, std::int64_t width, std::int64_t height, const Shapes& shapes,
            const Boxes& boxes, int scale) {
  layout.width = width;
  layout.height = height;
  layout.scale = scale;
  layout.shapes.clear();
  layout.boxes.clear();
  for (const auto& [name, shape] : shapes) layout.shapes.push_back(shape->CurrentLooks());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const RasterPictureBoxImpl& box = *boxes[i].second;
    std::int64_t x = 0, y = 0;
    if (!IsTrue(box.Visible()) || !WholePlace(box.Left(), x) || !WholePlace(box.Top(), y)) {
      continue;
    }
    const PixelRect part = PixelRect{0, 0, box.PixelWidth(), box.PixelHeight()}.Intersect(
        PixelRect{-x, -y, width - x, height - y});
    if (part.Empty()) continue;
    const PixelRect at = Scaled(PixelRect{x + part.x0, y + part.y0, 0, 0}, scale);
    layout.boxes.push_back(BoxPlace{i, part, at});
  }
}

// Device rows [y0, y1) of a box's shown pixels into the frame, the box's corner at `at`.
void CopyRows(const Image& shown, std::size_t y0, std::size_t y1, const PixelRect& at,
              Image& image) {
  const std::size_t width = std::size_t(shown.Width);
  for (std::size_t row = y0; row < y1; ++row) {
    std::copy_n(shown.Pixels.begin() + row * width, width,
                image.Pixels.begin() + (std::size_t(at.y0) + row) * std::size_t(image.Width) +
                    std::size_t(at.x0));
  }
}

// The frame's pixels black where no box lies. A box's part is copied over every pixel under it,
// so those are not cleared first when the frame keeps its size: a frame whose list scrolled
// (the box moves) clears only the strips beside and between the boxes. The rows where a box
// starts or ends cut the frame into bands whose rows all meet the same boxes, so the boxes'
// columns are found once a band.
void ClearBesideBoxes(Image& image, const FrameLayout& layout) {
  const std::size_t width = std::size_t(image.Width), height = std::size_t(image.Height);
  if (image.Pixels.size() != width * height) {
    image.Pixels.assign(width * height, 0x000000);
    return;
  }
  const std::size_t scale = std::size_t(layout.scale);
  const auto rows_of = [&](const BoxPlace& place) {
    const auto top = std::size_t(place.at.y0);
    return std::pair{top, top + std::size_t(place.part.y1 - place.part.y0) * scale};
  };
  std::vector<std::size_t> edges{0, height};
  for (const BoxPlace& place : layout.boxes) {
    const auto [top, bottom] = rows_of(place);
    edges.push_back(std::min(top, height));
    edges.push_back(std::min(bottom, height));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // the boxes' columns on a band's rows
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const std::size_t y0 = edges[band], y1 = edges[band + 1];
    spans.clear();
    for (const BoxPlace& place : layout.boxes) {
      const auto [top, bottom] = rows_of(place);
      if (y0 < top || y0 >= bottom) continue;
      const auto left = std::size_t(place.at.x0);
      spans.emplace_back(left, left + std::size_t(place.part.x1 - place.part.x0) * scale);
    }
    std::sort(spans.begin(), spans.end());
    // Step: every column of the band's rows that no box holds goes black.
    for (std::size_t y = y0; y < y1; ++y) {
      const auto row = image.Pixels.begin() + std::ptrdiff_t(y * width);
      std::size_t x = 0;
      for (const auto& [x0, x1] : spans) {
        if (x0 > x)
          std::fill(row + std::ptrdiff_t(x), row + std::ptrdiff_t(std::min(x0, width)), 0);
        x = std::max(x, x1);
      }
      if (x < width) std::fill(row + std::ptrdiff_t(x), row + std::ptrdiff_t(width), 0);
    }
  }
}

// The control's pixels are laid out as always; at a device scale each becomes a square of device
// pixels, and the boxes draw their parts afresh at that resolution (`fresh`), or give what they
// keep.
void DrawFrame(Image& image, const FrameLayout& layout, const Shapes& shapes, const Boxes& boxes,
               bool fresh) {
  const int scale = layout.scale;
  image.Width = int(layout.width * scale);
  image.Height = int(layout.height * scale);
  ClearBesideBoxes(image, layout);
  for (const auto& [name, shape] : shapes) shape->DrawOnto(image, scale);
  for (const auto& place : layout.boxes) {
    RasterPictureBoxImpl& box = *boxes[place.index].second;
    Image drawn;
    const Image& shown =
        fresh ? (drawn = box.RasterizeRect(place.part, scale)) : box.ShownRect(place.part, scale);
    if (!fresh) box.TakeShownChanges();
    CopyRows(shown, 0, std::size_t(shown.Height), place.at, image);
  }
}

}  // namespace

// --- the services ---

struct RasterHost::State {
  HostClock clock;
  std::uint64_t next_event = 0;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> events;
  CursorPoint cursor;
  Long next_window = 0x10010;
  std::map<Long, WindowRect> windows;
  std::shared_ptr<PictureLedger> pictures = std::make_shared<PictureLedger>();

  // Decoding that refuses, from the header, a picture that the budget has no room for.
  DecodeOptions Admitting() const {
    DecodeOptions options;
    options.admit = [ledger = pictures](int width, int height) { ledger->Admit(width, height); };
    return options;
  }
};

RasterHost::RasterHost() : state_(std::make_unique<State>()) {}
RasterHost::~RasterHost() = default;

PictureRef RasterHost::LoadPicture(const std::string& path) {
  if (path.empty()) return Picture::Empty();
  return Held(ReadPictureFile(path, state_->Admitting()), state_->pictures);
}

PictureRef RasterHost::LoadPictureData(std::span<const std::uint8_t> data) {
  return Held(ThePlatform().Decode(data, state_->Admitting(), nullptr), state_->pictures);
}

void RasterHost::SetPictureBudget(std::uint64_t pixels) {
  state_->pictures->budget = pixels;
}

std::uint64_t RasterHost::PictureBudget() const {
  return state_->pictures->budget;
}

std::uint64_t RasterHost::HeldPicturePixels() const {
  return state_->pictures->held;
}

FontRef RasterHost::NewFont() {
  auto font = std::make_shared<Font>();
  font->Name = kDefaultFontName;
  font->Size = kDefaultFontSize;
  return font;
}

Single RasterHost::Timer() {
  return Single(state_->clock.Now());
}

// The stepped clock moves on first, so the events run see the new time.
void RasterHost::DoEvents() {
  state_->clock.Step();
  const std::uint64_t limit = state_->next_event;
  while (!state_->events.empty() && state_->events.front().first < limit) {
    std::function<void()> event = std::move(state_->events.front().second);
    state_->events.pop_front();
    event();
  }
}

void RasterHost::GetCursorPos(CursorPoint& point) {
  point = state_->cursor;
}

// An unknown window has an empty rectangle at the origin.
void RasterHost::GetWindowRect(Long hWnd, WindowRect& rect) {
  auto found = state_->windows.find(hWnd);
  rect = found == state_->windows.end() ? WindowRect{} : found->second;
}

void RasterHost::UseRealClock() {
  state_->clock.UseReal();
}

void RasterHost::UseSteppedClock(double start_seconds, double step_seconds) {
  state_->clock.UseStepped(start_seconds, step_seconds);
}

void RasterHost::Post(std::function<void()> event) {
  state_->events.emplace_back(state_->next_event++, std::move(event));
}

std::size_t RasterHost::PendingEvents() const {
  return state_->events.size();
}

void RasterHost::SetCursorPos(Long x, Long y) {
  state_->cursor = CursorPoint{x, y};
}

Long RasterHost::RegisterWindow(const WindowRect& rect) {
  const Long handle = state_->next_window++;
  state_->windows[handle] = rect;
  return handle;
}

void RasterHost::MoveWindow(Long hWnd, const WindowRect& rect) {
  state_->windows[hWnd] = rect;
}

void RasterHost::UnregisterWindow(Long hWnd) {
  state_->windows.erase(hWnd);
}

// --- the form ---

namespace {

class UserControlImpl final : public RasterUserControl {
 public:
  struct Owner {
    Single width = 0;
    Single height = 0;
    Long window = 0;
    FontRef font;
    PictureRef picture;
    Subscribers<ControlEvent, const EventArguments&> event_sinks;
    Subscribers<const std::string&> notice_sinks;
  };
  explicit UserControlImpl(Owner& owner) : owner_(owner) {}

  void SetScaleMode(Integer mode) override { scale_mode_ = mode; }
  Single ScaleWidth() const noexcept override { return owner_.width; }
  Single ScaleHeight() const noexcept override { return owner_.height; }
  Single Height() const noexcept override { return Single(double(owner_.height) * 15.0); }
  Long hWnd() const noexcept override { return owner_.window; }
  FontRef Font() const override { return owner_.font; }
  PictureRef Picture() const override { return owner_.picture; }
  void PropertyChanged(const std::string& name) override { owner_.notice_sinks.Call(name); }
  void RaiseEvent(ControlEvent event, const EventArguments& arguments) override {
    owner_.event_sinks.Call(event, arguments);
  }

 private:
  Owner& owner_;
  Integer scale_mode_ = 1;
};

}  // namespace

struct RasterForm::State {
  explicit State(RasterHost& h) : host(h), surface(owner) {}
  RasterHost& host;
  UserControlImpl::Owner owner;
  UserControlImpl surface;
  Long x = 100;
  Long y = 100;
  std::vector<std::pair<std::string, std::unique_ptr<RasterPictureBoxImpl>>> boxes;
  std::vector<std::pair<std::string, std::unique_ptr<ShapeImpl>>> shapes;

  // The frame last composed from the kept pixels, and what it was laid out with; the layout of
  // the frame being composed, kept for its room.
  Image composed;
  FrameLayout composed_layout;
  FrameLayout next_layout;
  std::uint64_t frame_changes = 0;  // composites that laid or copied any pixel

  // The form's layout at `scale` into `layout`, after its size is checked.
  void LayOutAt(int scale, FrameLayout& layout) const {
    const std::int64_t w = WholePixels(owner.width);
    const std::int64_t h = WholePixels(owner.height);
    CheckComposedSize(w, h, scale);
    LayOut(layout, w, h, shapes, boxes, scale);
  }
  FrameLayout LayoutAt(int scale) const {
    FrameLayout layout;
    LayOutAt(scale, layout);
    return layout;
  }

  WindowRect Rect() const {
    const auto w = Long(std::min<std::int64_t>(WholePixels(owner.width), 1 << 30));
    const auto h = Long(std::min<std::int64_t>(WholePixels(owner.height), 1 << 30));
    return WindowRect{x, y, Long(std::int64_t(x) + w), Long(std::int64_t(y) + h)};
  }
};

RasterForm::RasterForm(RasterHost& host, Single inner_width, Single inner_height)
    : state_(std::make_unique<State>(host)) {
  state_->owner.width = inner_width;
  state_->owner.height = inner_height;
  state_->owner.font = host.NewFont();
  state_->owner.picture = Picture::Empty();
  state_->owner.window = host.RegisterWindow(state_->Rect());
}

RasterForm::~RasterForm() {
  state_->host.UnregisterWindow(state_->owner.window);
}

UserControlSurface& RasterForm::UserControl() {
  return state_->surface;
}

PictureBox& RasterForm::AddPictureBox(const std::string& name) {
  return AddPictureBox(name, ImageKeeping::Record);
}

// A name asked for again gives the box made the first time.
RasterPictureBox& RasterForm::AddPictureBox(const std::string& name, ImageKeeping keeping) {
  if (RasterPictureBox* existing = FindPictureBox(name)) return *existing;
  state_->boxes.emplace_back(
      name, std::make_unique<RasterPictureBoxImpl>(state_->host.NewFont(), keeping));
  return *state_->boxes.back().second;
}

Shape& RasterForm::AddShape(const std::string& name) {
  if (RasterShape* existing = FindShape(name)) return *existing;
  state_->shapes.emplace_back(name, std::make_unique<ShapeImpl>());
  return *state_->shapes.back().second;
}

HostServices& RasterForm::Services() {
  return state_->host;
}
RasterHost& RasterForm::Host() {
  return state_->host;
}

void RasterForm::SetInnerSize(Single width, Single height) {
  state_->owner.width = width;
  state_->owner.height = height;
  state_->host.MoveWindow(state_->owner.window, state_->Rect());
}

void RasterForm::SetWindowPosition(Long x, Long y) {
  state_->x = x;
  state_->y = y;
  state_->host.MoveWindow(state_->owner.window, state_->Rect());
}

Long RasterForm::WindowX() const {
  return state_->x;
}
Long RasterForm::WindowY() const {
  return state_->y;
}

RasterPictureBox* RasterForm::FindPictureBox(const std::string& name) {
  for (auto& [box_name, box] : state_->boxes) {
    if (box_name == name) return box.get();
  }
  return nullptr;
}

RasterShape* RasterForm::FindShape(const std::string& name) {
  for (auto& [shape_name, shape] : state_->shapes) {
    if (shape_name == name) return shape.get();
  }
  return nullptr;
}

RasterUserControl& RasterForm::Surface() {
  return state_->surface;
}

Subscription RasterForm::OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink) {
  return state_->owner.event_sinks.Add(std::move(sink));
}

Subscription RasterForm::OnPropertyChanged(std::function<void(const std::string&)> sink) {
  return state_->owner.notice_sinks.Add(std::move(sink));
}

// Places are rounded to whole pixels, halves to the even neighbour (a box at Left 2.5 shows from
// x 2); each box is asked only for its part inside the control.
const Image& RasterForm::Composite(int scale) {
  CheckDeviceScale(scale);
  FrameLayout& layout = state_->next_layout;
  state_->LayOutAt(scale, layout);
  Image& image = state_->composed;
  if (layout != state_->composed_layout) {
    // Something moved, came or went: the whole frame is laid again.
    std::swap(state_->composed_layout, layout);
    ++state_->frame_changes;
    DrawFrame(image, state_->composed_layout, state_->shapes, state_->boxes, false);
    return image;
  }
  // When no box has a row to draw or move, the frame is the one composed last: most moves of a
  // long list's selection change only rows out of view.
  const auto& places = state_->composed_layout.boxes;
  if (std::all_of(places.begin(), places.end(), [&](const BoxPlace& place) {
        return state_->boxes[place.index].second->ShowsKept(place.part, scale);
      })) {
    return image;
  }
  // The same layout: each box copies only the rows it drew or moved since the last frame, and the
  // rows that a box under it copied, which it covers again.
  ++state_->frame_changes;
  std::vector<bool> changed(std::size_t(image.Height), false);
  for (const auto& place : state_->composed_layout.boxes) {
    RasterPictureBoxImpl& box = *state_->boxes[place.index].second;
    const Image& shown = box.ShownRect(place.part, scale);
    const std::size_t top = std::size_t(place.at.y0);
    const std::size_t height = std::size_t(shown.Height);
    const RasterPictureBoxImpl::ShownChanges changes = box.TakeShownChanges();
    if (changes.all) std::fill_n(changed.begin() + std::ptrdiff_t(top), height, true);
    for (const auto& [y0, y1] : changes.bands) {
      std::fill(changed.begin() + std::ptrdiff_t(top + y0 * std::size_t(scale)),
                changed.begin() + std::ptrdiff_t(top + y1 * std::size_t(scale)), true);
    }
    for (std::size_t row = 0; row < height;) {
      if (!changed[top + row]) {
        ++row;
        continue;
      }
      std::size_t end = row;
      while (end < height && changed[top + end]) ++end;
      CopyRows(shown, row, end, place.at, image);
      row = end;
    }
  }
  return image;
}

std::uint64_t RasterForm::FrameChanges() const noexcept {
  return state_->frame_changes;
}

Image RasterForm::FreshComposite(int scale) {
  CheckDeviceScale(scale);
  Image image;
  DrawFrame(image, state_->LayoutAt(scale), state_->shapes, state_->boxes, true);
  return image;
}

}  // namespace clb::raster
