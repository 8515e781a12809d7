/// \file
/// A CustomListBox in a GTK 3 window. One GtkListBoxHost owns one control, the surfaces it is
/// drawn on and a widget that shows them; an application adds the widget to a container and calls
/// the control through control():
///
///   clb::gtk::GtkListBoxHost list;
///   gtk_container_add(GTK_CONTAINER(box), list.Widget());
///   list.control().AddItem(u"Apple");
///
/// The surfaces are the built-in host's, which keep the list canvas as a record of drawing, so the
/// widget shows exactly the pixels every other host of this project shows. The widget rasterizes
/// only the rows in view, compares them with what it showed before and repaints only the part
/// that changed; a 32,767-row list scrolls by its thumb at the cost of the rows on screen. On a
/// HiDPI screen the widget draws at its scale factor: text, pictures and the thumb at the screen's
/// resolution, while the control and its events keep to GDK's logical pixels.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/hosts/raster/raster_host.h"

/// The desktop host: a control in a GTK 3 widget.
namespace clb::gtk {

/// One control in a GTK widget, with the surfaces it is drawn on and the desktop's input routed
/// to it. Make it after gtk_init.
class GtkListBoxHost {
 public:
  /// A newly placed control, with its first settings.
  GtkListBoxHost();
  /// A control whose settings are restored from the store.
  explicit GtkListBoxHost(PropertyBag& settings);
  ~GtkListBoxHost();
  GtkListBoxHost(const GtkListBoxHost&) = delete;
  GtkListBoxHost& operator=(const GtkListBoxHost&) = delete;

  /// The widget that shows the control; the host keeps a reference to it for its whole life.
  GtkWidget* Widget() const;
  /// The control, to call its methods and properties. What those calls change is shown when GTK
  /// next runs its idle work; Refresh shows it at once.
  CustomListBox& control();
  /// Shows what the control's calls changed at once, without waiting for GTK's idle work.
  void Refresh();
  /// The name a screen reader gives the list (UTF-8); by default, and when set empty, the
  /// widget's name. A reader sees the list as a list box whose children are the items.
  void SetAccessibleName(const std::string& name);

  /// @name Desktop conveniences
  /// Extensions beyond the control's rules, each off by default: while one is off, input reaches
  /// the control exactly as its rules have it. The keys' conveniences act after the control has
  /// raised KeyDown or KeyPress, on the key its handlers leave: a handler that sets KeyCode (or
  /// KeyAscii) to 0 cancels them. Their selections go through SetListindex.
  ///@{

  /// The wheel, and smooth scrolling, scroll the list by three rows a notch, or by one thumb
  /// pixel where that is more, moving the thumb as a press on the track does.
  void SetWheelScrolling(bool on);
  /// PageUp and PageDown move the selection by the whole rows in view less one, Home and End to
  /// the first and the last row.
  void SetPageKeys(bool on);
  /// A typed character selects the next item whose text starts with what was typed, case folded
  /// as the control sorts; a pause of a second starts a new prefix.
  void SetTypeAhead(bool on);
  /// With nothing selected, Down selects the first row and Up the last.
  void SetFirstSelectionByArrows(bool on);
  /// A focus ring in the theme's style while the widget has the keyboard, drawn in a margin the
  /// widget keeps around the control (the ring's width on every side), never over its pixels.
  void SetFocusRing(bool on);
  ///@}

  /// Adds a subscriber to the control's raised events, as they come (extension: any number of
  /// them, each removable through the token).
  Subscription OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink);
  /// Adds a subscriber to the control's property-changed notices, likewise.
  Subscription OnPropertyChanged(std::function<void(const std::string&)> sink);
  /// A failure raised while the user's input was delivered (by the control, or by an event
  /// handler it raised to), as clb::FailureText tells it; by default it is logged with g_warning.
  /// The host goes on.
  void OnInputError(std::function<void(const std::string&)> sink);
  /// Called after each piece of input has been delivered and shown.
  void OnInputDone(std::function<void()> sink);

  /// @name The desktop theme (an option of this host, off by default)
  ///@{
  /// Turned on, the control takes BackColor, ForeColor, SelBoxColor and the scroll bar's colours
  /// from the desktop theme, through its properties (so their notices fire), at once and again
  /// whenever the theme changes, and each time the whole list is redrawn in them. Turned on again
  /// while on, it writes the theme's colours over any set since (after a ReadProperties, say).
  /// Turned off, the control gets back the colours it had when the theme was turned on. A write
  /// the control refuses reaches the caller here, and is reported as input errors are when the
  /// theme changes.
  void SetDesktopTheme(bool on);
  /// Whether the control follows the desktop theme.
  bool DesktopTheme() const;
  ///@}

  /// The host's services (pictures, fonts, clock, yield, cursor, window rectangle) and the form
  /// that holds the surfaces, for applications that read them.
  ///@{
  HostServices& Services();
  raster::RasterForm& Form();
  ///@}
  /// The control as last shown, in the device pixels of the widget's scale factor: inner width ×
  /// height pixels times the scale each way (a scale factor above raster::kMostDeviceScale shows
  /// at that most).
  const raster::Image& Shown() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace clb::gtk
