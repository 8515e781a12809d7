// The built-in host: real pixels through cairo, text through Pango and fontconfig at 96 DPI,
// pictures decoded by libpng and libjpeg, a clock, a queue of pending events, and a screen with a
// cursor and window positions. A RasterForm is one form of this host with one control on it.
//
// The list canvas keeps what is drawn as a compact record instead of a raster: a canvas that
// holds 32,767 rows is hundreds of thousands of pixels tall, and nearly all of it is never looked
// at. Clearing drops every record before it, an opaque fill or an opaque picture drops the records
// it covers, and rasterizing replays only the records that meet the rows asked for, so the pixels
// are the same as drawing at once would have given.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/site.h"

namespace clb::raster {

// An RGBA image as shown: 0x00RRGGBB per pixel, opaque, row by row.
struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * Width + x]; }
};

// Writes the image as a PNG file; throws std::runtime_error with a clear message on failure.
void WritePng(const Image& image, const std::string& path);

// The host's default font for a new picture box and for a control surface.
inline constexpr const char* kDefaultFontName = "DejaVu Sans";
inline constexpr double kDefaultFontSize = 8.0;

// Pictures larger than this many pixels on a side are refused when decoded.
inline constexpr int kMaxPictureSide = 8192;

class RasterHost : public HostServices {
 public:
  RasterHost();
  ~RasterHost() override;

  // HostServices. LoadPicture and LoadPictureData raise error 53 for a missing or unreadable
  // file and error 481 for data that is not a PNG or JPEG picture, is damaged or is too large.
  PictureRef LoadPicture(const std::string& path) override;
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override;
  FontRef NewFont() override;
  Single Timer() override;
  void DoEvents() override;
  void GetCursorPos(CursorPoint& point) override;
  void GetWindowRect(Long hWnd, WindowRect& rect) override;

  // The clock: the real one (seconds since local midnight), or one that stands still and moves on
  // by `step` seconds at each DoEvents, wrapping at midnight.
  void UseRealClock();
  void UseSteppedClock(double start_seconds, double step_seconds);

  // Queues a pending host event; DoEvents runs the events queued before it was called, oldest
  // first (events queued while they run wait for the next DoEvents).
  void Post(std::function<void()> event);
  std::size_t PendingEvents() const;

  void SetCursorPos(Long x, Long y);

  // Windows on the screen, by handle; forms register themselves.
  Long RegisterWindow(const WindowRect& rect);
  void MoveWindow(Long hWnd, const WindowRect& rect);
  void UnregisterWindow(Long hWnd);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class RasterPictureBox;
class RasterShape;
class RasterUserControl;

// One form of the built-in host holding one control: it makes the control's surfaces, tells the
// control's owner about raised events and property-changed notices, and composes what the form
// shows.
class RasterForm : public ControlSite {
 public:
  // A form whose control has the given inner size in pixels, its window at (100, 100).
  RasterForm(RasterHost& host, Single inner_width, Single inner_height);
  ~RasterForm() override;

  // ControlSite.
  UserControlSurface& UserControl() override;
  PictureBox& AddPictureBox(const std::string& name) override;
  Shape& AddShape(const std::string& name) override;
  HostServices& Services() override;

  RasterHost& Host();
  // A new inner size; the owner then runs the control's resize handling.
  void SetInnerSize(Single width, Single height);
  // Puts the control's window with its top-left corner at (x, y) on the screen.
  void SetWindowPosition(Long x, Long y);
  Long WindowX() const;
  Long WindowY() const;

  // The surfaces by the names the control gave them; null when there is none.
  RasterPictureBox* FindPictureBox(const std::string& name);
  RasterShape* FindShape(const std::string& name);
  RasterUserControl& Surface();

  // Where raised events and notices go.
  void OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink);
  void OnPropertyChanged(std::function<void(const std::string&)> sink);

  // The control as the form shows it, inner width × height pixels: the control's black
  // background, the shapes, then the visible picture boxes in the order they were added, each at
  // its place rounded to whole pixels and clipped to the control.
  Image Composite();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class RasterPictureBox : public PictureBox {
 public:
  ~RasterPictureBox() override;
  // The persistent image's rows y0 <= y < y1 over the box's whole width, as shown; rows outside
  // the box are left out.
  virtual raster::Image Rasterize(Long y0, Long y1) = 0;
  virtual std::uint32_t PixelAt(Long x, Long y) = 0;  // 0x00RRGGBB
  // How many drawing records the persistent image holds (for keeping its growth in check).
  virtual std::size_t RecordCount() const = 0;
};

class RasterShape : public Shape {};

class RasterUserControl : public UserControlSurface {};

}  // namespace clb::raster
