// The desktop theme for the GTK host's control: its five colours read from the GTK style, and a
// watch that writes them again whenever the theme changes.
//
// The control draws everything itself in its own colours, so a dark desktop would show a white
// list among dark widgets. The theme is read from the style GTK gives a tree view and a vertical
// scroll bar placed where the host's widget is, because those are the widgets a person compares
// the list with; a theme's own rules for them (and an application's style sheet) are honoured.
// The colours go in through the control's setters, so every property-changed notice fires and a
// host that saves the settings learns of them.
#pragma once

#include <gtk/gtk.h>

#include "clb/control/CustomListBox.h"

namespace clb::gtk {

// The control's five colours, as a theme gives them (plain colours, 0x00BBGGRR).
struct ThemeColours {
  Colour BackColor = 0;
  Colour ForeColor = 0;
  Colour SelBoxColor = 0;
  Colour ScrollBarBackColor = 0;
  Colour ScrollBarBorderColor = 0;
  bool operator==(const ThemeColours&) const = default;
};

// A GDK colour as a plain colour, 0x00BBGGRR; its alpha is not looked at, and each part is held
// within 0 to 1 and rounded to the nearest of 0 to 255.
Colour ColourOf(const GdkRGBA& rgba);

// The theme's colours where `widget` is now (its screen, its parents' style).
ThemeColours ReadThemeColours(GtkWidget* widget);

// The colours the control has now.
ThemeColours ColoursOf(const CustomListBox& control);

// Writes the colours through the control's setters. BackColor goes first, because the control
// paints rows on it only at its next redraw; ForeColor and SelBoxColor come last and each redraws
// the whole list, so every row shows the new colours. A failure of a write stops there and
// reaches the caller.
void WriteColours(CustomListBox& control, const ThemeColours& colours);

}  // namespace clb::gtk
