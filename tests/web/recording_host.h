// A host that lives inside the WebAssembly module with no toolkit behind it: its surfaces keep
// their settings and write down every drawing call in order, which is what the control's rules
// can be checked against before a canvas exists. Its text is measured as a line of DejaVu Sans,
// the page's one face, by the rule that gives the built-in host's heights: each of the font's
// ascent and descent (from its hhea table) scaled to the size in pixels and rounded up.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clb/host/site.h"

namespace clb::web_test {

// One drawing call on one surface, with its numbers.
struct DrawCall {
  std::string surface;
  std::string name;
  std::vector<double> args;
};

// The calls in order; a log that does not keep them (one nobody reads) writes nothing down.
struct DrawLog : std::vector<DrawCall> {
  bool keep = true;
};

// DejaVu Sans's hhea ascent and descent, in units of its em of 2048.
constexpr double kAscentUnits = 1901, kDescentUnits = 483, kUnitsPerEm = 2048;

// The height of one line of the font at that size in points, at 96 pixels per inch.
inline Single LineHeight(double points) {
  const double pixels = points * 96.0 / 72.0;
  return Single(std::ceil(kAscentUnits * pixels / kUnitsPerEm) +
                std::ceil(kDescentUnits * pixels / kUnitsPerEm));
}

class RecordingDevice : public DeviceContext {
 public:
  RecordingDevice(std::string surface, DrawLog& log) : surface_(std::move(surface)), log_(log) {}
  Long CreatePen(Long style, Long width, Colour colour) override {
    return Note("CreatePen", {double(style), double(width), double(colour)});
  }
  Long CreateSolidBrush(Colour colour) override {
    return Note("CreateSolidBrush", {double(colour)});
  }
  Long SelectObject(Long object) override { return Note("SelectObject", {double(object)}), 0; }
  Long Rectangle(Long left, Long top, Long right, Long bottom) override {
    return Note("Rectangle", {double(left), double(top), double(right), double(bottom)}), 1;
  }
  Long DeleteObject(Long object) override { return Note("DeleteObject", {double(object)}), 1; }

 private:
  // Writes the call down; a made object's handle is its place in the log.
  Long Note(const char* name, std::vector<double> args) {
    if (!log_.keep) return 1;
    log_.push_back({surface_, name, std::move(args)});
    return Long(log_.size());
  }

  std::string surface_;
  DrawLog& log_;
};

// The settings a box and a shape share.
template <typename Base>
class Placed : public Base {
 public:
  Single Left() const noexcept override { return left_; }
  void SetLeft(Single v) override { left_ = v; }
  Single Top() const noexcept override { return top_; }
  void SetTop(Single v) override { top_ = v; }
  Single Width() const noexcept override { return width_; }
  void SetWidth(Single v) override { width_ = v; }
  Single Height() const noexcept override { return height_; }
  void SetHeight(Single v) override { height_ = v; }

 private:
  Single left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class RecordingPictureBox : public Placed<PictureBox> {
 public:
  RecordingPictureBox(std::string name, DrawLog& log) : name_(name), log_(log), dc_(name, log) {}

  Single ScaleWidth() const override { return Width(); }
  Single ScaleHeight() const override { return Height(); }
  void SetScaleMode(Integer) override {}
  void SetBorderStyle(Integer) override {}
  Colour BackColor() const noexcept override { return back_; }
  void SetBackColor(Colour c) override { back_ = c; }
  Colour ForeColor() const noexcept override { return fore_; }
  void SetForeColor(Colour c) override { fore_ = c; }
  void SetFont(FontRef f) override { font_ = std::move(f); }
  void SetVisible(Boolean) override {}
  void SetAutoSize(Boolean) override {}
  void SetAutoRedraw(Boolean) override {}
  PictureRef Picture() const override { return picture_; }
  void SetPicture(PictureRef p) override { picture_ = std::move(p); }
  PictureRef Image() override { return Picture::Empty(); }
  Single CurrentX() const noexcept override { return x_; }
  void SetCurrentX(Single v) override { x_ = v; }
  Single CurrentY() const noexcept override { return y_; }
  void SetCurrentY(Single v) override { y_ = v; }
  void Cls() override { Note("Cls", {}), x_ = 0, y_ = 0; }
  // A printed text moves the next line below it, as a line of text does.
  void Print(const std::u16string& text) override {
    Note("Print", {x_, y_});
    y_ += TextHeight(text);
    x_ = 0;
  }
  // Each line of the text, one below the other.
  Single TextHeight(const std::u16string& text) override {
    const double lines = 1 + double(std::count(text.begin(), text.end(), u'\n'));
    return Single(lines * LineHeight(font_ ? font_->Size : 8.0));
  }
  void PaintPicture(const PictureRef&, Single x1, Single y1) override {
    Note("PaintPicture", {x1, y1});
  }
  void PaintPicture(const PictureRef&, Single x1, Single y1, Single w1, Single h1) override {
    Note("PaintPicture", {x1, y1, w1, h1});
  }
  void PaintPicture(const PictureRef&, Single x1, Single y1, Single w1, Single h1, Single x2,
                    Single y2, Single w2, Single h2) override {
    Note("PaintPicture", {x1, y1, w1, h1, x2, y2, w2, h2});
  }
  DeviceContext& hDC() override { return dc_; }

 private:
  void Note(const char* name, std::vector<double> args) {
    if (log_.keep) log_.push_back({name_, name, std::move(args)});
  }

  std::string name_;
  DrawLog& log_;
  RecordingDevice dc_;
  Colour back_ = 0xFFFFFF, fore_ = 0;
  FontRef font_;
  PictureRef picture_ = Picture::Empty();
  Single x_ = 0, y_ = 0;
};

class RecordedShape : public Placed<Shape> {
 public:
  void SetBackStyle(Integer) override {}
  Colour BackColor() const noexcept override { return back_; }
  void SetBackColor(Colour c) override { back_ = c; }
  Colour BorderColor() const noexcept override { return border_; }
  void SetBorderColor(Colour c) override { border_ = c; }

 private:
  Colour back_ = 0, border_ = 0;
};

// The control's own surface: a fixed inner size; the events raised are kept by name.
class RecordingUserControl : public UserControlSurface {
 public:
  RecordingUserControl(Single width, Single height) : width_(width), height_(height) {}
  void SetScaleMode(Integer) override {}
  Single ScaleWidth() const noexcept override { return width_; }
  Single ScaleHeight() const noexcept override { return height_; }
  Single Height() const noexcept override { return height_ * 15; }
  Long hWnd() const noexcept override { return handle; }
  FontRef Font() const override { return std::make_shared<clb::Font>(clb::Font{"DejaVu Sans"}); }
  PictureRef Picture() const override { return Picture::Empty(); }
  void PropertyChanged(const std::string&) override {}
  void RaiseEvent(ControlEvent event, const EventArguments& args) override {
    events.push_back(EventName(event));
    if (on_raise) on_raise(event, args);
  }

  std::vector<std::string> events;
  // Where a raised event goes besides the list of names, and the window handle, when a host of
  // several controls sets them.
  std::function<void(ControlEvent, const EventArguments&)> on_raise;
  Long handle = 1;

 private:
  Single width_, height_;
};

// The services: no pictures but empty ones, a clock that stands still and a yield with nothing
// to deliver.
class RecordingServices : public HostServices {
 public:
  PictureRef LoadPicture(const std::string&) override { return Picture::Empty(); }
  PictureRef LoadPictureData(std::span<const std::uint8_t>) override { return Picture::Empty(); }
  FontRef NewFont() override { return std::make_shared<Font>(Font{"DejaVu Sans"}); }
  Single Timer() override { return 0; }
  void DoEvents() override {}
  void GetCursorPos(CursorPoint& point) override { point = {}; }
  void GetWindowRect(Long, WindowRect& rect) override { rect = {}; }
};

class RecordingSite : public ControlSite {
 public:
  RecordingSite(Single width, Single height) : surface_(width, height) {}
  // A site whose services are another host's (its pictures and fonts may still be these).
  RecordingSite(Single width, Single height, HostServices& services)
      : surface_(width, height), used_services_(&services) {}
  UserControlSurface& UserControl() override { return surface_; }
  PictureBox& AddPictureBox(const std::string& name) override {
    return *(boxes_[name] = std::make_unique<RecordingPictureBox>(name, log));
  }
  Shape& AddShape(const std::string& name) override {
    return *(shapes_[name] = std::make_unique<RecordedShape>());
  }
  HostServices& Services() override { return *used_services_; }
  RecordingUserControl& Surface() { return surface_; }

  RecordingPictureBox& Box(const std::string& name) { return *boxes_.at(name); }
  const std::vector<std::string>& Events() const { return surface_.events; }

  DrawLog log;

 private:
  RecordingUserControl surface_;
  RecordingServices services_;
  HostServices* used_services_ = &services_;
  std::map<std::string, std::unique_ptr<RecordingPictureBox>> boxes_;
  std::map<std::string, std::unique_ptr<RecordedShape>> shapes_;
};

}  // namespace clb::web_test
