// The five colours a theme gives the control, and the one way they go in: through the control's
// setters, so every property-changed notice fires and a host that saves the settings learns of
// them. Every host that follows a theme (the GTK desktop's, the page's light or dark scheme)
// reads its colours its own way and writes them here.
#pragma once

#include "clb/control/CustomListBox.h"

namespace clb::desktop {

// The control's five colours, as a theme gives them (plain colours, 0x00BBGGRR).
struct ThemeColours {
  Colour BackColor = 0;
  Colour ForeColor = 0;
  Colour SelBoxColor = 0;
  Colour ScrollBarBackColor = 0;
  Colour ScrollBarBorderColor = 0;
  bool operator==(const ThemeColours&) const = default;
};

// The colours the control has now.
ThemeColours ColoursOf(const CustomListBox& control);

// Writes the colours through the control's setters. BackColor goes first, because the control
// paints rows on it only at its next redraw; ForeColor and SelBoxColor come last and each redraws
// the whole list, so every row shows the new colours. A failure of a write stops there and
// reaches the caller.
void WriteColours(CustomListBox& control, const ThemeColours& colours);

}  // namespace clb::desktop
