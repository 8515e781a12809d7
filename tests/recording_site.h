// A site that stands between the control and a form of the built-in host: every call on the
// picture boxes and their graphics devices goes on to the real surface and is written down first,
// and a test may make chosen calls fail or a canvas measure text as it likes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/raster/raster_host.h"
#include "control_fixture.h"

namespace clb {

struct HostCall {
  std::string surface;
  std::string name;
  std::vector<double> args;
};

using CallLog = std::vector<HostCall>;

// Called before each recorded call goes on; a test throws from it to make that call fail.
using FaultHook = std::function<void(const HostCall&)>;

class RecordingDeviceContext : public DeviceContext {
 public:
  RecordingDeviceContext(std::string surface, PictureBox& box, CallLog& log, FaultHook& fault)
      : surface_(std::move(surface)), box_(box), log_(log), fault_(fault) {}

  Long CreatePen(Long style, Long width, Colour colour) override {
    Note("CreatePen", {double(style), double(width), double(colour)});
    return box_.hDC().CreatePen(style, width, colour);
  }
  Long CreateSolidBrush(Colour colour) override {
    Note("CreateSolidBrush", {double(colour)});
    return box_.hDC().CreateSolidBrush(colour);
  }
  Long SelectObject(Long object) override {
    Note("SelectObject", {double(object)});
    return box_.hDC().SelectObject(object);
  }
  Long Rectangle(Long left, Long top, Long right, Long bottom) override {
    Note("Rectangle", {double(left), double(top), double(right), double(bottom)});
    return box_.hDC().Rectangle(left, top, right, bottom);
  }
  Long DeleteObject(Long object) override {
    Note("DeleteObject", {double(object)});
    return box_.hDC().DeleteObject(object);
  }

 private:
  void Note(const char* name, std::vector<double> args) {
    log_.push_back({surface_, name, std::move(args)});
    if (fault_) fault_(log_.back());
  }

  std::string surface_;
  PictureBox& box_;
  CallLog& log_;
  FaultHook& fault_;
};

class RecordingPictureBox : public PictureBox, public DeferredCanvas, public TiledCanvas {
 public:
  RecordingPictureBox(std::string name, PictureBox& inner, CallLog& log, FaultHook& fault)
      : name_(name), inner_(inner), log_(log), fault_(fault), dc_(name, inner, log, fault) {}

  // When set, TextHeight answers this instead of measuring.
  std::optional<Single> text_height;
  // Whether the box offers deferred drawing when the real one does; off, it offers none, as a
  // host may.
  bool offers_deferred = true;
  // Whether the box offers tiled painting when the real one does; off by default, so that the
  // log shows every copy of a tiling.
  bool offers_tiles = false;
  // Every painter handed over, held on to as a host may hold one after its canvas let it go.
  std::vector<std::shared_ptr<const DeferredPainter>> held_painters;

  Single Left() const noexcept override { return Noted("Left"), inner_.Left(); }
  void SetLeft(Single v) override { Noted("SetLeft", {v}), inner_.SetLeft(v); }
  Single Top() const noexcept override { return Noted("Top"), inner_.Top(); }
  void SetTop(Single v) override { Noted("SetTop", {v}), inner_.SetTop(v); }
  Single Width() const noexcept override { return Noted("Width"), inner_.Width(); }
  void SetWidth(Single v) override { Noted("SetWidth", {v}), inner_.SetWidth(v); }
  Single Height() const noexcept override { return Noted("Height"), inner_.Height(); }
  void SetHeight(Single v) override { Noted("SetHeight", {v}), inner_.SetHeight(v); }
  Single ScaleWidth() const override { return Noted("ScaleWidth"), inner_.ScaleWidth(); }
  Single ScaleHeight() const override { return Noted("ScaleHeight"), inner_.ScaleHeight(); }
  void SetScaleMode(Integer m) override {
    Noted("SetScaleMode", {double(m)}), inner_.SetScaleMode(m);
  }
  void SetBorderStyle(Integer s) override {
    Noted("SetBorderStyle", {double(s)}), inner_.SetBorderStyle(s);
  }
  Colour BackColor() const noexcept override { return Noted("BackColor"), inner_.BackColor(); }
  void SetBackColor(Colour c) override {
    Noted("SetBackColor", {double(c)}), inner_.SetBackColor(c);
  }
  Colour ForeColor() const noexcept override { return Noted("ForeColor"), inner_.ForeColor(); }
  void SetForeColor(Colour c) override {
    Noted("SetForeColor", {double(c)}), inner_.SetForeColor(c);
  }
  void SetFont(FontRef f) override { Noted("SetFont"), inner_.SetFont(std::move(f)); }
  void SetVisible(Boolean v) override { Noted("SetVisible", {double(v)}), inner_.SetVisible(v); }
  void SetAutoSize(Boolean v) override { Noted("SetAutoSize", {double(v)}), inner_.SetAutoSize(v); }
  void SetAutoRedraw(Boolean v) override {
    Noted("SetAutoRedraw", {double(v)}), inner_.SetAutoRedraw(v);
  }
  PictureRef Picture() const override { return Noted("Picture"), inner_.Picture(); }
  void SetPicture(PictureRef p) override { Noted("SetPicture"), inner_.SetPicture(std::move(p)); }
  PictureRef Image() override { return Noted("Image"), inner_.Image(); }
  Single CurrentX() const noexcept override { return Noted("CurrentX"), inner_.CurrentX(); }
  void SetCurrentX(Single v) override { Noted("SetCurrentX", {v}), inner_.SetCurrentX(v); }
  Single CurrentY() const noexcept override { return Noted("CurrentY"), inner_.CurrentY(); }
  void SetCurrentY(Single v) override { Noted("SetCurrentY", {v}), inner_.SetCurrentY(v); }
  void Cls() override { Noted("Cls"), inner_.Cls(); }
  void Print(const std::u16string& text) override {
    Noted("Print", {inner_.CurrentX(), inner_.CurrentY()}), inner_.Print(text);
  }
  Single TextHeight(const std::u16string& text) override {
    Noted("TextHeight");
    return text_height ? *text_height : inner_.TextHeight(text);
  }
  void PaintPicture(const PictureRef& p, Single x1, Single y1) override {
    Noted("PaintPicture", {x1, y1}), inner_.PaintPicture(p, x1, y1);
  }
  void PaintPicture(const PictureRef& p, Single x1, Single y1, Single w1, Single h1) override {
    Noted("PaintPicture", {x1, y1, w1, h1}), inner_.PaintPicture(p, x1, y1, w1, h1);
  }
  void PaintPicture(const PictureRef& p, Single x1, Single y1, Single w1, Single h1, Single x2,
                    Single y2, Single w2, Single h2) override {
    Noted("PaintPicture", {x1, y1, w1, h1, x2, y2, w2, h2});
    inner_.PaintPicture(p, x1, y1, w1, h1, x2, y2, w2, h2);
  }
  DeviceContext& hDC() override { return dc_; }
  DeferredCanvas* Deferred() override {
    return offers_deferred && inner_.Deferred() ? this : nullptr;
  }
  void PaintDeferred(Single top, Single bottom,
                     std::shared_ptr<const DeferredPainter> painter) override {
    Noted("PaintDeferred", {top, bottom});
    held_painters.push_back(painter);
    inner_.Deferred()->PaintDeferred(top, bottom, std::move(painter));
  }
  TiledCanvas* Tiled() override { return offers_tiles && inner_.Tiled() ? this : nullptr; }
  TilePaints PaintsOf(const PictureRef& picture) const override {
    Noted("PaintsOf");
    return inner_.Tiled()->PaintsOf(picture);
  }
  void PaintTiles(const PictureRef& picture, const TileRun& run) override {
    Noted("PaintTiles",
          {double(run.Left), double(run.Top), double(run.StepX), double(run.StepY),
           double(run.Columns), double(run.Rows), double(run.ClipTop), double(run.ClipBottom)});
    inner_.Tiled()->PaintTiles(picture, run);
  }

 private:
  int Noted(const char* name, std::vector<double> args = {}) const {
    log_.push_back({name_, name, std::move(args)});
    if (fault_) fault_(log_.back());
    return 0;
  }

  std::string name_;
  PictureBox& inner_;
  CallLog& log_;
  FaultHook& fault_;
  RecordingDeviceContext dc_;
};

class RecordingSite : public ControlSite {
 public:
  explicit RecordingSite(raster::RasterForm& form) : form_(form) {}

  UserControlSurface& UserControl() override { return form_.UserControl(); }
  PictureBox& AddPictureBox(const std::string& name) override {
    auto box = std::make_unique<RecordingPictureBox>(name, form_.AddPictureBox(name), log, fault);
    auto& added = *box;
    boxes_[name] = std::move(box);
    return added;
  }
  Shape& AddShape(const std::string& name) override { return form_.AddShape(name); }
  HostServices& Services() override { return form_.Services(); }

  RecordingPictureBox& Box(const std::string& name) { return *boxes_.at(name); }

  CallLog log;
  FaultHook fault;

 private:
  raster::RasterForm& form_;
  std::map<std::string, std::unique_ptr<RecordingPictureBox>> boxes_;
};

// A control on a form of the built-in host, reached through a recording site.
class RecordingFixture {
 public:
  // The control after Initialize, as ControlFixture leaves it.
  explicit RecordingFixture(Single width = kPlacementWidth, Single height = kPlacementHeight)
      : form_(host_, width, height), site_(form_), control_(site_) {
    control_.Initialize();
  }

  CustomListBox& control() { return control_; }
  ControlState& state() { return CustomListBoxTestAccess::State(control_); }
  RecordingSite& site() { return site_; }
  CallLog& log() { return site_.log; }
  // The real canvas behind the recording one, for its pixels and its record.
  raster::RasterPictureBox& TheList() { return *form_.FindPictureBox("TheList"); }
  raster::RasterPictureBox& ImageSizer() { return *form_.FindPictureBox("ImageSizer"); }
  RecordingPictureBox& RecordedList() { return site_.Box("TheList"); }

 private:
  raster::RasterHost host_;
  raster::RasterForm form_;
  RecordingSite site_;
  CustomListBox control_;
};

// The calls of the log on one surface with one of the names, in order.
inline std::vector<HostCall> CallsNamed(const CallLog& log, const std::string& surface,
                                        const std::vector<std::string>& names) {
  std::vector<HostCall> found;
  for (const auto& call : log) {
    if (call.surface != surface) continue;
    for (const auto& name : names) {
      if (call.name == name) found.push_back(call);
    }
  }
  return found;
}

}  // namespace clb
