// The form, its site and its services live together in one site object, which the page host
// keeps as the control's site; the input router and the conveniences are the control's input.
// The page's side is in a few lines of JavaScript: the canvas a control shows on is
// Module.clbCanvases[control], and Module.clbOnRowsInView(control, rows) hears the rows in view.
#include "clb/hosts/web/page_form.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clb/core/failure.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/desktop/conveniences.h"
#include "clb/hosts/desktop/desktop_services.h"
#include "clb/hosts/desktop/desktop_site.h"
#include "clb/hosts/desktop/frame_change.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/raster/base64.h"
#include "clb/hosts/raster/property_file.h"
#include "clb/hosts/web/page_bridge.h"
#include "clb/hosts/web/store.h"

// clang-format off
EM_JS(double, clb_page_pixel_ratio, (), {
  return typeof devicePixelRatio === 'number' ? devicePixelRatio : 1;
});
// Puts `w` x `h` RGBA pixels at (x, y) of the control's canvas, which is sized first to the
// frame's device pixels and, in CSS, to its page pixels (resizing a canvas clears it, and the
// caller then puts the whole frame). 0 when the page shows no canvas for the control.
EM_JS(int, clb_page_put_frame, (int control, int width, int height, int scale,
                                const unsigned char* rgba, int x, int y, int w, int h), {
  const canvas = Module.clbCanvases && Module.clbCanvases[control];
  if (!canvas) return 0;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  canvas.style.width = (width / scale) + 'px';
  canvas.style.height = (height / scale) + 'px';
  // The canvas copies the pixels as it puts them, so a view of the module's memory will do.
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, w, h), x, y);
  return 1;
});
EM_JS(void, clb_page_rows_in_view, (int control, const char* rows), {
  if (!Module.clbOnRowsInView) return;
  try {
    Module.clbOnRowsInView(control, JSON.parse(UTF8ToString(rows)));
  } catch (error) {
    console.error(error);
  }
});
// clang-format on

namespace clb::web {
namespace {

using nlohmann::json;

// The services of one control: the built-in host's pictures and fonts as every desktop host has
// them, the page's clock, cursor and yield, and the window rectangle of this control's canvas.
class FormServices final : public desktop::DesktopServices {
 public:
  FormServices(raster::RasterHost& pictures, HostServices& page, Long control)
      : DesktopServices(pictures), page_(page) {
    SetWindowLookup([control](Long, WindowRect& rect) { return PageWindowRect(control, rect); });
  }
  Single Timer() override { return page_.Timer(); }
  void DoEvents() override { page_.DoEvents(); }
  void GetCursorPos(CursorPoint& point) override { page_.GetCursorPos(point); }

 private:
  HostServices& page_;
};

// The control's site: its services, the form and the desktop site over both, and what the page
// was last shown of the form.
class FormSite final : public ControlSite {
 public:
  FormSite(raster::RasterHost& pictures, const PageControlRequest& request)
      : id(request.id),
        services(pictures, request.services, request.id),
        form(pictures, request.width, request.height),
        site(form, services) {}

  UserControlSurface& UserControl() override { return site.UserControl(); }
  PictureBox& AddPictureBox(const std::string& name) override { return site.AddPictureBox(name); }
  Shape& AddShape(const std::string& name) override { return site.AddShape(name); }
  HostServices& Services() override { return site.Services(); }

  const Long id;
  FormServices services;
  raster::RasterForm form;
  desktop::DesktopSite site;
  Subscription events;
  raster::Image shown;
  int shown_scale = 0;              // 0 until the first frame is shown
  std::uint64_t shown_changes = 0;  // the form's frame changes when the frame shown was composed
  long seen_entries = -1;           // the host's deliveries at the last frame shown
  std::vector<unsigned char> rgba;  // the pixels last put, kept so a frame allocates nothing
  // The rows in view as the page was last told them, with their texts; nothing until told.
  std::optional<RowsInView> told_rows;
  std::vector<std::u16string> told_texts;
};

class FormInput final : public PageInput {
 public:
  FormInput(CustomListBox& control, FormSite& site)
      : router_(control, site.form, site.site.Boxes()),
        conveniences_(router_, control, site.form, site.services) {}

  void Press(double x, double y, Integer button, Integer shift) override {
    router_.Press(x, y, button, shift);
  }
  void DoublePress(double x, double y) override { router_.DoublePress(x, y); }
  void Release(double x, double y, Integer button, Integer shift, Integer still_held) override {
    router_.Release(x, y, button, shift, still_held);
  }
  void Move(double x, double y, Integer held, Integer shift) override {
    router_.Move(x, y, held, shift);
  }
  void KeyDown(Integer key_code, Integer shift) override { conveniences_.KeyDown(key_code, shift); }
  void KeyPress(Integer key_ascii) override { conveniences_.KeyPress(key_ascii); }
  void KeyUp(Integer key_code, Integer shift) override { router_.KeyUp(key_code, shift); }
  void Wheel(double notches) override { conveniences_.Wheel(notches); }
  void SetOptions(const desktop::ConvenienceOptions& options) override {
    conveniences_.Options() = options;
  }

 private:
  desktop::InputRouter router_;
  desktop::Conveniences conveniences_;
};

// The pixels of composed frames compared with the frame shown, in every control of the page.
std::uint64_t pixels_compared = 0;

// The frame's pixels in `rect` as the canvas takes them into `rgba`: R, G, B, A bytes, opaque.
void RgbaOf(const raster::Image& frame, const desktop::PixelRect& rect,
            std::vector<unsigned char>& rgba) {
  rgba.resize(std::size_t(rect.width) * std::size_t(rect.height) * 4);
  std::size_t out = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const std::uint32_t pixel = frame.At(x, y);
      rgba[out++] = static_cast<unsigned char>(pixel >> 16);
      rgba[out++] = static_cast<unsigned char>(pixel >> 8);
      rgba[out++] = static_cast<unsigned char>(pixel);
      rgba[out++] = 0xFF;
    }
  }
}

// The rows of `rect` copied from one frame into another of the same size.
void CopyRect(const raster::Image& from, const desktop::PixelRect& rect, raster::Image& to) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const std::size_t at = std::size_t(y) * std::size_t(from.Width) + std::size_t(rect.x);
    std::copy_n(from.Pixels.begin() + std::ptrdiff_t(at), rect.width,
                to.Pixels.begin() + std::ptrdiff_t(at));
  }
}

bool SameRows(const RowsInView& a, const RowsInView& b) {
  return a.first == b.first && a.count == b.count && a.total == b.total && a.selected == b.selected;
}

// Whether anything may have changed the form since it was last shown.
bool MayHaveChanged(const FormSite& site, int scale) {
  PageHost* host = PageHost::Current();
  if (host == nullptr || scale != site.shown_scale) return true;
  // This frame's own delivery is the one counted after the last frame's.
  if (host->Delivered() - 1 != site.seen_entries) return true;
  // Inside a pause, the control draws with no entry coming.
  return host->Gate().Depth() > 1;
}

// Tells the page the rows in view, with their texts, when they are not what it was last told.
void TellRowsInView(FormSite& site, const CustomListBox& control) {
  const raster::RasterPictureBox* list = site.form.FindPictureBox("TheList");
  if (list == nullptr) return;
  const RowsInView rows =
      RowsShown(list->Top(), site.form.Surface().ScaleHeight(), control.State().RowHeight,
                control.LCount(), control.Listindex());
  // Step: the rows and their texts compared with those told, so a frame that changes none of
  // them builds and tells nothing.
  std::vector<std::u16string> texts;
  texts.reserve(std::size_t(rows.count));
  for (Integer i = rows.first; i < rows.first + rows.count; ++i) texts.push_back(control.List(i));
  if (site.told_rows && SameRows(*site.told_rows, rows) && texts == site.told_texts) return;
  json told_texts = json::array();
  for (const auto& text : texts) told_texts.push_back(DrawableUtf8FromUtf16(text));
  const json told = {{"first", rows.first},
                     {"count", rows.count},
                     {"total", rows.total},
                     {"selected", rows.selected},
                     {"texts", told_texts}};
  clb_page_rows_in_view(int(site.id), told.dump().c_str());
  site.told_rows = rows;
  site.told_texts = std::move(texts);
}

// Composes the frame at the page's scale when it may have changed, and puts what changed on the
// canvas. The frame shown is kept as a copy, of which a frame of the same size changes only the
// rectangle it puts. A frame the form composed without changing a pixel (most moves of a long
// list's selection change only rows out of view) is the one shown: it is not compared.
void ShowFrame(FormSite& site, int scale) {
  const raster::Image& next = site.form.Composite(scale);
  desktop::PixelRect rect{0, 0, next.Width, next.Height};
  const bool same_size = scale == site.shown_scale && next.Width == site.shown.Width &&
                         next.Height == site.shown.Height;
  if (same_size && site.form.FrameChanges() == site.shown_changes) return;
  if (same_size) {
    pixels_compared += std::uint64_t(next.Width) * std::uint64_t(next.Height);
    const auto changed = desktop::ChangedRect(site.shown, next);
    if (!changed) {
      site.shown_changes = site.form.FrameChanges();
      return;
    }
    rect = *changed;
  }
  if (rect.width <= 0 || rect.height <= 0) return;
  RgbaOf(next, rect, site.rgba);
  if (clb_page_put_frame(int(site.id), next.Width, next.Height, scale, site.rgba.data(), rect.x,
                         rect.y, rect.width, rect.height) == 0) {
    return;  // nothing shown: the next frame puts the whole of it
  }
  if (same_size) {
    CopyRect(next, rect, site.shown);
  } else {
    site.shown = next;
  }
  site.shown_scale = scale;
  site.shown_changes = site.form.FrameChanges();
}

// The frame, then the rows in view (which change without a pixel changing: items added below
// the view).
void Present(FormSite& site, const CustomListBox& control) {
  const int scale = desktop::DeviceScaleOf(clb_page_pixel_ratio());
  if (!MayHaveChanged(site, scale)) return;
  if (const PageHost* host = PageHost::Current()) site.seen_entries = host->Delivered();
  ShowFrame(site, scale);
  TellRowsInView(site, control);
}

// A frame that cannot be composed is told to the page as an event of its own, and the next
// frame tries again.
void PresentOrTell(FormSite& site, const CustomListBox& control) {
  try {
    Present(site, control);
  } catch (...) {
    const json told = {{"control", site.id},
                       {"event", "Failure"},
                       {"message", DescribeFailure(std::current_exception()).Message}};
    RaiseOnPage(told.dump());
  }
}

}  // namespace

RowsInView RowsShown(Single list_top, Single height, Long row_height, Integer total,
                     Integer selected) {
  RowsInView rows;
  rows.total = total;
  rows.selected = selected >= 0 && selected < total ? selected : -1;
  if (row_height <= 0 || total <= 0 || !(height > 0)) return rows;
  const double row = double(row_height);
  const double first = std::max(0.0, std::floor(-double(list_top) / row));
  const double end = std::min(double(total), std::ceil((double(height) - double(list_top)) / row));
  if (!(end > first)) return rows;
  rows.first = Integer(first);
  rows.count = Integer(end - first);
  return rows;
}

std::uint64_t FramePixelsCompared() {
  return pixels_compared;
}

PageControl MakeFormControl(raster::RasterHost& pictures, const PageControlRequest& request) {
  auto site = std::make_unique<FormSite>(pictures, request);
  site->events = site->form.OnEvent(request.raise);
  PageControl placed;
  placed.control = request.restore ? CustomListBox::Restore(*site, *request.restore)
                                   : CustomListBox::PlaceNew(*site);
  placed.input = std::make_unique<FormInput>(*placed.control, *site);
  placed.present = [&shown = *site, &control = *placed.control] { PresentOrTell(shown, control); };
  placed.site = std::move(site);
  return placed;
}

namespace {

void SaveFormProperties(CustomListBox& control, const std::string& path) {
  raster::PropertyFile bag;
  control.WriteProperties(bag);
  bag.Save(path);
}

std::unique_ptr<PropertyBag> LoadFormProperties(const std::string& path, HostServices& services) {
  return std::make_unique<raster::PropertyFile>(raster::PropertyFile::Load(path, services));
}

std::string UploadFormFile(const std::string& name, const std::string& base64) {
  return PutUpload(name, raster::DecodeBase64(base64));
}

}  // namespace

PageFiles FormPropertyFiles() {
  return {.save = SaveFormProperties, .load = LoadFormProperties, .upload = UploadFormFile};
}

}  // namespace clb::web
