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
#include "clb/hosts/desktop/theme_colours.h"

namespace clb::gtk {

// The colours and how they go in are every theme-following host's.
using desktop::ColoursOf;
using desktop::ThemeColours;
using desktop::WriteColours;

// A GDK colour as a plain colour, 0x00BBGGRR; its alpha is not looked at, and each part is held
// within 0 to 1 and rounded to the nearest of 0 to 255.
Colour ColourOf(const GdkRGBA& rgba);

// The theme's colours where `widget` is now (its screen, its parents' style).
ThemeColours ReadThemeColours(GtkWidget* widget);

}  // namespace clb::gtk
