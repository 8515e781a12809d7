/// \file
/// The surfaces that a host gives the control: picture boxes (the list canvas, the thumb, the
/// hidden measuring box), the rectangle shape of the track, and the control's own surface.
/// Places and sizes are singles in the parent's pixels, in one small interface that boxes and
/// shapes share; every surface works in pixels. Each interface holds just the calls the control
/// makes, so a host gives no more than that; its own types may add what its other users read back.
/// A picture box gives the drawing calls every host must have, and may offer more (deferred
/// drawing, in host/deferred_drawing.h, and tiled painting, in host/tiled_drawing.h).
#pragma once

#include <memory>
#include <string>

#include "clb/core/numbers.h"
#include "clb/host/deferred_drawing.h"
#include "clb/host/font.h"
#include "clb/host/graphics_device.h"
#include "clb/host/picture.h"
#include "clb/host/tiled_drawing.h"

namespace clb {

/// The place and size of a child surface, in the parent's pixels: what a picture box and a shape
/// have alike.
class PlacedSurface {
 public:
  virtual ~PlacedSurface() = default;
  /// The left edge in the parent's pixels.
  virtual Single Left() const noexcept = 0;
  /// Moves the left edge.
  virtual void SetLeft(Single value) = 0;
  /// The top edge in the parent's pixels.
  virtual Single Top() const noexcept = 0;
  /// Moves the top edge.
  virtual void SetTop(Single value) = 0;
  /// The outer width in pixels.
  virtual Single Width() const noexcept = 0;
  /// Gives the surface a new outer width.
  virtual void SetWidth(Single value) = 0;
  /// The outer height in pixels.
  virtual Single Height() const noexcept = 0;
  /// Gives the surface a new outer height.
  virtual void SetHeight(Single value) = 0;
};

/// A child surface that the control draws on, with the calls the control makes on it; a host's
/// own box type may offer more.
class PictureBox : public PlacedSurface {
 public:
  /// Inner width in pixels; the inner size equals the size, as a box has no border.
  virtual Single ScaleWidth() const = 0;
  /// Inner height in pixels.
  virtual Single ScaleHeight() const = 0;
  /// Sets the unit of the inner coordinates (the control asks for pixels).
  virtual void SetScaleMode(Integer mode) = 0;
  /// Sets the border style (the control asks for none).
  virtual void SetBorderStyle(Integer style) = 0;

  /// The colour that Cls clears to.
  virtual Colour BackColor() const noexcept = 0;
  /// Sets the colour that Cls clears to.
  virtual void SetBackColor(Colour colour) = 0;
  /// The colour of printed text.
  virtual Colour ForeColor() const noexcept = 0;
  /// Sets the colour of printed text.
  virtual void SetForeColor(Colour colour) = 0;
  /// Sets the font of printed and measured text, shared with the caller.
  virtual void SetFont(FontRef font) = 0;

  /// Shows or hides the box.
  virtual void SetVisible(Boolean value) = 0;
  /// With AutoSize on, the box takes the size of each picture it is given.
  virtual void SetAutoSize(Boolean value) = 0;
  /// With AutoRedraw on, drawing goes to a persistent image that the host shows unasked.
  virtual void SetAutoRedraw(Boolean value) = 0;
  /// The box's picture: shown under the drawing, and its size taken when AutoSize is on.
  virtual PictureRef Picture() const = 0;
  /// Gives the box a new picture.
  virtual void SetPicture(PictureRef picture) = 0;
  /// The persistent image as a picture of the box's size.
  virtual PictureRef Image() = 0;

  /// The current drawing position's x.
  virtual Single CurrentX() const noexcept = 0;
  /// Moves the current drawing position across.
  virtual void SetCurrentX(Single value) = 0;
  /// The current drawing position's y.
  virtual Single CurrentY() const noexcept = 0;
  /// Moves the current drawing position down or up.
  virtual void SetCurrentY(Single value) = 0;

  /// Clears the persistent image to BackColor and puts the current position at 0, 0.
  virtual void Cls() = 0;
  /// Draws the text with its top-left corner at the current position, in ForeColor and the font,
  /// with nothing filled behind it, and moves the current position to the start of the next line.
  virtual void Print(const std::u16string& text) = 0;
  /// Height of the text in the current font, in pixels.
  virtual Single TextHeight(const std::u16string& text) = 0;
  /// Paints the whole picture at its own size at (x1, y1).
  virtual void PaintPicture(const PictureRef& picture, Single x1, Single y1) = 0;
  /// Paints the whole picture stretched to w1 × h1 at (x1, y1).
  virtual void PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1,
                            Single h1) = 0;
  /// Paints the part at (x2, y2) of size w2 × h2, stretched to w1 × h1 at (x1, y1).
  virtual void PaintPicture(const PictureRef& picture, Single x1, Single y1, Single w1, Single h1,
                            Single x2, Single y2, Single w2, Single h2) = 0;
  /// The graphics device on the persistent image.
  virtual DeviceContext& hDC() = 0;

  /// Deferred drawing, a capability a box may offer beyond the calls above, which every box
  /// gives; null when it does not. A caller paints with the calls above when it is missing.
  virtual DeferredCanvas* Deferred() { return nullptr; }
  /// Tiled painting, a capability a box may offer; null when it does not. A caller paints the
  /// copies one by one with the calls above when it is missing.
  virtual TiledCanvas* Tiled() { return nullptr; }
};

/// A windowless rectangle drawn on the control's own surface: filled with BackColor when
/// BackStyle is 1 (opaque), with a one-pixel border in BorderColor.
class Shape : public PlacedSurface {
 public:
  /// Sets whether the rectangle is filled (1, opaque) or not (0, transparent).
  virtual void SetBackStyle(Integer style) = 0;
  /// The fill colour.
  virtual Colour BackColor() const noexcept = 0;
  /// Sets the fill colour.
  virtual void SetBackColor(Colour colour) = 0;
  /// The border colour.
  virtual Colour BorderColor() const noexcept = 0;
  /// Sets the border colour.
  virtual void SetBorderColor(Colour colour) = 0;
};

/// The control's events, numbered as the host knows them.
enum class ControlEvent {
  Click = 1,      ///< a click on the list
  DblClick = 2,   ///< a double click on the list
  KeyDown = 3,    ///< a key pressed (KeyCode, Shift)
  KeyPress = 4,   ///< a character typed (KeyAscii)
  KeyUp = 5,      ///< a key released (KeyCode, Shift)
  MouseDown = 6,  ///< a button pressed (Button, Shift, x, y)
  MouseMove = 7,  ///< the pointer moved (Button, Shift, x, y)
  MouseUp = 8,    ///< a button released (Button, Shift, x, y)
};

/// The event's name as the host knows it: "Click", "KeyDown", ...
const char* EventName(ControlEvent event);

/// The arguments of one raised event, by reference: each points at the very variable that the
/// surface handed to the control, and only those of the event are set.
struct EventArguments {
  Integer* KeyCode = nullptr;   ///< the key's virtual-key code
  Integer* Shift = nullptr;     ///< Shift 1, Ctrl 2, Alt 4, added together
  Integer* KeyAscii = nullptr;  ///< the code of the character typed
  Integer* Button = nullptr;    ///< left 1, right 2, middle 4, added together when several are held
  Single* x = nullptr;          ///< the pointer's x on the list canvas, in pixels
  Single* y = nullptr;          ///< the pointer's y on the list canvas, from the first row's top
};

/// The control's own surface, as its host gives it.
class UserControlSurface {
 public:
  virtual ~UserControlSurface() = default;
  /// Sets the unit of the inner coordinates (the control asks for pixels).
  virtual void SetScaleMode(Integer mode) = 0;
  /// Inner size in pixels.
  ///@{
  virtual Single ScaleWidth() const noexcept = 0;
  virtual Single ScaleHeight() const noexcept = 0;
  ///@}
  /// Outer height in twips, 15 to the pixel.
  virtual Single Height() const noexcept = 0;
  /// The handle of the control's window, for the host's GetWindowRect.
  virtual Long hWnd() const noexcept = 0;
  /// The host's own font and (empty) picture for the surface.
  ///@{
  virtual FontRef Font() const = 0;
  virtual PictureRef Picture() const = 0;
  ///@}
  /// Tells the host that the stored property of that name has a new value.
  virtual void PropertyChanged(const std::string& name) = 0;
  /// Raises one of the control's events to the host, synchronously; the host's handler may change
  /// the arguments, and may call back into the control, before this returns.
  virtual void RaiseEvent(ControlEvent event, const EventArguments& arguments) = 0;
};

}  // namespace clb
