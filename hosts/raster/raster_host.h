/// \file
/// The built-in host: real pixels, text and pictures through the platform the program links (in a
/// native program cairo, Pango and fontconfig at 96 DPI, libpng and libjpeg), a clock, a queue of
/// pending events, and a screen with a cursor and window positions. A RasterForm is one form of
/// this host with one control on it. This is the one header an application of the host includes;
/// the image, the clock, the default font and the picture limits have headers of their own,
/// included here.
///
/// The list canvas keeps what is drawn as a compact record instead of a raster: a canvas that
/// holds 32,767 rows is hundreds of thousands of pixels tall, and nearly all of it is never looked
/// at. Clearing drops every record before it, an opaque fill or an opaque picture drops the records
/// it covers, and rasterizing replays only the records that meet the rows asked for, so the pixels
/// are the same as drawing at once would have given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clb/host/picture_scaling.h"
#include "clb/host/site.h"
#include "clb/host/subscribers.h"
#include "clb/hosts/raster/clock.h"
#include "clb/hosts/raster/default_font.h"
#include "clb/hosts/raster/image.h"
#include "clb/hosts/raster/limits.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

/// How many text layouts the cairo platform has made so far, in the whole process: what a redraw
/// of plain rows must not spend on finding far ink.
std::uint64_t LayoutsMade();

/// The built-in host's services: pictures, fonts, a clock, pending events, a screen and windows.
class RasterHost : public HostServices {
 public:
  RasterHost();
  ~RasterHost() override;

  // HostServices.
  /// A picture decoded by this host from a file or from bytes in memory (LoadPicture of "" gives
  /// a new empty picture). LoadPicture and LoadPictureData raise error 53 for a missing or
  /// unreadable file, error 481 for data that is not a PNG or JPEG picture, is damaged or is too
  /// large, and error 7 for a picture whose pixels would take the live pictures past the picture
  /// budget.
  ///@{
  PictureRef LoadPicture(const std::string& path) override;
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override;
  ///@}
  FontRef NewFont() override;
  Single Timer() override;
  void DoEvents() override;
  void GetCursorPos(CursorPoint& point) override;
  void GetWindowRect(Long hWnd, WindowRect& rect) override;

  /// The clock: the real one (seconds since local midnight), or one that stands still and moves
  /// on by `step` seconds at each DoEvents, wrapping at midnight. The stepped clock moves before
  /// the pending events run, so they see the new time. A waiting control ends its wait only when
  /// the clock moves, so UseSteppedClock refuses a step that cannot move it (std::invalid_argument,
  /// the clock left as it was): one that is not a positive number, one below
  /// kShortestClockStep, and one that leaves the single-precision reading at the start as it was.
  ///@{
  void UseRealClock();
  void UseSteppedClock(double start_seconds, double step_seconds);
  ///@}

  /// Queues a pending host event; DoEvents runs the events queued before it was called, oldest
  /// first (events queued while they run wait for the next DoEvents).
  void Post(std::function<void()> event);
  /// How many pending events are queued and not yet run.
  std::size_t PendingEvents() const;

  /// Puts the pointer at (x, y) on the screen, where GetCursorPos reads it.
  void SetCursorPos(Long x, Long y);

  /// The pixels that pictures decoded by this host may hold in all; a picture that would pass it
  /// is refused from its header, before it is decoded. A lower budget keeps the pictures there
  /// are.
  ///@{
  void SetPictureBudget(std::uint64_t pixels);
  std::uint64_t PictureBudget() const;
  ///@}
  /// The pixels that the live pictures decoded by this host hold; a picture's pixels count until
  /// its last reference goes, also when that outlives the host.
  std::uint64_t HeldPicturePixels() const;

  /// Windows on the screen, by handle, for GetWindowRect; forms register themselves.
  ///@{
  Long RegisterWindow(const WindowRect& rect);
  void MoveWindow(Long hWnd, const WindowRect& rect);
  void UnregisterWindow(Long hWnd);
  ///@}

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class RasterPictureBox;
class RasterShape;

/// How a picture box keeps its persistent image: as a compact record of drawing entries (every box
/// of a form), or as one full raster that each drawing goes into at once (a reference that the
/// record is checked against; its sides are limited to 32,767 pixels).
enum class ImageKeeping {
  Record,     ///< a compact record of drawing entries
  FullRaster  ///< one full raster, drawn into at once
};
class RasterUserControl;

/// The device scales a form is shown at: device pixels per pixel of the control, each way. A
/// HiDPI screen shows the control at 2 (or more); the bound keeps a frame within memory.
///@{
inline constexpr int kLeastDeviceScale = 1;
inline constexpr int kMostDeviceScale = 8;
///@}

/// One form of the built-in host holding one control: it makes the control's surfaces, tells the
/// control's owner about raised events and property-changed notices, and composes what the form
/// shows.
class RasterForm : public ControlSite {
 public:
  /// A form whose control has the given inner size in pixels, its window at (100, 100).
  RasterForm(RasterHost& host, Single inner_width, Single inner_height);
  ~RasterForm() override;

  // ControlSite.
  UserControlSurface& UserControl() override;
  PictureBox& AddPictureBox(const std::string& name) override;
  Shape& AddShape(const std::string& name) override;
  /// A picture box that keeps its image the given way (AddPictureBox keeps a record).
  RasterPictureBox& AddPictureBox(const std::string& name, ImageKeeping keeping);
  HostServices& Services() override;

  /// The host the form is on.
  RasterHost& Host();
  /// A new inner size; the owner then runs the control's resize handling.
  void SetInnerSize(Single width, Single height);
  /// Puts the control's window with its top-left corner at (x, y) on the screen.
  void SetWindowPosition(Long x, Long y);
  /// The screen position of the window's top-left corner.
  ///@{
  Long WindowX() const;
  Long WindowY() const;
  ///@}

  /// The surfaces by the names the control gave them; null when there is none.
  ///@{
  RasterPictureBox* FindPictureBox(const std::string& name);
  RasterShape* FindShape(const std::string& name);
  ///@}
  /// The control's own surface.
  RasterUserControl& Surface();

  /// Adds a subscriber to the control's raised events (extension: any number of them, each
  /// removable through the token; an empty function is refused with std::invalid_argument).
  Subscription OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink);
  /// Adds a subscriber to the control's property-changed notices, likewise.
  Subscription OnPropertyChanged(std::function<void(const std::string&)> sink);

  /// The control as the form shows it, inner width × height pixels: the control's black
  /// background, the shapes, then the visible picture boxes in the order they were added, each at
  /// its place rounded to whole pixels (halves to the even neighbour: Left 2.5 shows at x 2, 3.5
  /// at x 4) and clipped to the control. Sizes are rounded the same way. Each box keeps the pixels
  /// it showed and redoes only the rows that may have changed since.
  ///
  /// At a device scale, a whole number from kLeastDeviceScale to kMostDeviceScale (another is
  /// refused with std::invalid_argument), the frame is width·scale × height·scale pixels, as a
  /// HiDPI screen shows it: every place and size is the same in the control's pixels, and text,
  /// pictures and lines are drawn at the device's resolution (pictures scaled with
  /// kDeviceScaleFilter). A box's kept pixels are for one scale; showing at another redraws it.
  /// The form keeps the frame too, and copies into it only the rows that changed; the image stays
  /// valid until the next Composite or the form's end.
  const Image& Composite(int scale = 1);
  /// How many of the Composite calls so far may have changed the frame's pixels: while it stays
  /// the same, every frame composed since is the same frame, and a host that shows them need not
  /// compare it with the one it shows.
  std::uint64_t FrameChanges() const noexcept;
  /// The same frame drawn afresh from every box's drawing, using and disturbing no kept pixels:
  /// what Composite is checked against.
  Image FreshComposite(int scale = 1);

 private:
  struct State;

  std::unique_ptr<State> state_;
};

/// A picture box of this host. It shows, from the bottom up, its BackColor, its Picture at (0, 0)
/// at its own size, and its persistent drawing. The drawing is transparent until the first Cls;
/// Cls makes all of it BackColor (hiding the Picture too). Drawing is kept whether AutoRedraw is
/// on or off. An auto-sizing box takes the pixel size of each picture with an image that it is
/// given; an empty picture leaves its size as it is. Text is drawn by Pango as it lays it out:
/// a line break starts a new line below, a NUL or an unpaired surrogate shows as U+FFFD. Places
/// and sizes are singles and drawn where cairo puts them, antialiased at fractional edges; NaN or
/// absurd values draw nothing. A PaintPicture of sizes zero or below paints nothing; one of a
/// missing picture or one without an image raises error 481. Image() refuses a box of more than
/// 64 Mpixel (error 7) and gives an empty picture for a box without pixels.
class RasterPictureBox : public PictureBox {
 public:
  ~RasterPictureBox() override;
  /// The font the box prints and measures with.
  virtual FontRef Font() const = 0;
  /// Whether the box is shown.
  virtual Boolean Visible() const = 0;
  /// Whether the box takes the size of each picture it is given.
  virtual Boolean AutoSize() const = 0;
  /// Whether drawing goes to a persistent image that the host shows unasked.
  virtual Boolean AutoRedraw() const = 0;
  /// The persistent image's rows y0 <= y < y1 over the box's whole width, as shown; rows outside
  /// the box are left out. It refuses more than 256 Mpixel at once (error 7).
  virtual raster::Image Rasterize(Long y0, Long y1) = 0;
  /// The box's pixel at (x, y) as shown, 0x00RRGGBB; 0 outside the box.
  virtual std::uint32_t PixelAt(Long x, Long y) = 0;
  /// How many drawing records the persistent image holds (for keeping its growth in check).
  virtual std::size_t RecordCount() const = 0;
  /// How many bytes those records hold: the records, their texts and their pictures' pixels.
  virtual std::size_t RecordBytes() const = 0;
};

/// A shape of this host, which reads back its BackStyle too.
class RasterShape : public Shape {
 public:
  /// 1 when the rectangle is filled (opaque), 0 when it is not.
  virtual Integer BackStyle() const = 0;
};

/// The control's own surface on this host.
class RasterUserControl : public UserControlSurface {};

}  // namespace clb::raster
