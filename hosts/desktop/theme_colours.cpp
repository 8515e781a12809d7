// The colours in and out of the control, in the order that repaints every row once.
#include "clb/hosts/desktop/theme_colours.h"

namespace clb::desktop {

ThemeColours ColoursOf(const CustomListBox& control) {
  return ThemeColours{control.BackColor(), control.ForeColor(), control.SelBoxColor(),
                      control.ScrollBarBackColor(), control.ScrollBarBorderColor()};
}

void WriteColours(CustomListBox& control, const ThemeColours& colours) {
  control.SetBackColor(colours.BackColor);
  control.SetScrollBarBackColor(colours.ScrollBarBackColor);
  control.SetScrollBarBorderColor(colours.ScrollBarBorderColor);
  control.SetForeColor(colours.ForeColor);
  control.SetSelBoxColor(colours.SelBoxColor);
}

}  // namespace clb::desktop
