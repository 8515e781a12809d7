// The desktop theme on a real display, run under GTK_THEME=Adwaita:dark: the control takes the
// dark palette through its properties (each notice once) and every row is painted in it, also
// the rows drawn before; off, the control keeps its own colours, and turning it off gives them
// back; and a change of theme while the program runs brings the new palette.
//
// The palettes are Adwaita's own values, written out here, so that a wrong choice of style colour
// (the window's background for the list's, say) shows as a wrong number.
#include "clb/hosts/gtk/theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clb/hosts/gtk/gtk_host.h"
#include "clb/hosts/raster/property_file.h"
#include "tests/gtk/display_support.h"

namespace clb::gtk {
namespace {

// As 0x00BBGGRR: the view's background and text, the selected rows, the scroll bar's background
// (its trough is clear) and its border.
constexpr ThemeColours kAdwaitaDark{0x002D2D2D, 0x00FFFFFF, 0x009E5315, 0x00313131, 0x001B1B1B};
constexpr ThemeColours kAdwaitaLight{0x00FFFFFF, 0x00000000, 0x00E48435, 0x00CECECE, 0x00C2C7CD};

// The control's own colours when first placed, and some a store may hold.
constexpr ThemeColours kOwn{0x00FFFFFF, 0x80000008, 0x00C0C000, 0x00C0C0C0, 0x00808080};
constexpr ThemeColours kStored{0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FFFF00, 0x00FF00FF};

const std::vector<std::string> kFiveNotices{"BackColor", "ScrollBarBackColor",
                                            "ScrollBarBorderColor", "ForeColor", "SelBoxColor"};

// A colour as a frame's pixel, 0x00RRGGBB.
std::uint32_t Pixel(Colour colour) {
  const Rgb rgb = ResolveColour(colour);
  return (std::uint32_t(rgb.Red) << 16) | (std::uint32_t(rgb.Green) << 8) | rgb.Blue;
}

// What the X server shows at (x, y) of the widget, as 0x00RRGGBB.
std::uint32_t ScreenPixel(GtkWidget* widget, int x, int y) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), x, y, 1, 1);
  if (!shot) return 0xFF000000;
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  const std::uint32_t pixel = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  g_object_unref(shot);
  return pixel;
}

raster::PropertyFile StoredSettings() {
  raster::PropertyFile bag;
  bag.WriteProperty("BackColor", Long(kStored.BackColor));
  bag.WriteProperty("ForeColor", Long(kStored.ForeColor));
  bag.WriteProperty("SelBoxColor", Long(kStored.SelBoxColor));
  bag.WriteProperty("ScrollBarBackColor", Long(kStored.ScrollBarBackColor));
  bag.WriteProperty("ScrollBarBorderColor", Long(kStored.ScrollBarBorderColor));
  return bag;
}

// A host in a window on the dark theme, with a dozen rows, the third selected, drawn before the
// theme comes.
class DisplayTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    const char* theme = std::getenv("GTK_THEME");
    ASSERT_STREQ(theme ? theme : "", "Adwaita:dark") << "run with GTK_THEME=Adwaita:dark";
  }
  void TearDown() override {
    host_.reset();
    if (window_) gtk_widget_destroy(window_);
  }
  void Show(std::unique_ptr<GtkListBoxHost> host) {
    host_ = std::move(host);
    for (int i = 0; i < 12; ++i) host_->control().AddItem("Row " + std::to_string(i));
    host_->control().SetListindex(2);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), host_->Widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(host_->Widget()); }));
    host_->Refresh();
    notices_ = host_->OnPropertyChanged([&](const std::string& name) { heard_.push_back(name); });
  }

  // Whether the frame and the screen both show the colours: every row in view on its back colour
  // or, for the selected one, on the box, and the track's inside and its border.
  ::testing::AssertionResult Shows(const ThemeColours& colours) {
    const Long row = host_->control().State().RowHeight;
    const int rows_in_view = int(host_->Form().Surface().ScaleHeight()) / int(row);
    const Shape& track = *host_->Form().FindShape("VScrollBar");
    const int right = int(host_->Form().FindPictureBox("TheList")->Width()) - 3;
    const int track_left = int(track.Left()), bottom = int(track.Height()) - 3;
    struct Place {
      int x, y;
      Colour colour;
    };
    std::vector<Place> places{{track_left + 1, bottom, colours.ScrollBarBackColor},
                              {track_left, bottom, colours.ScrollBarBorderColor}};
    for (int index = 0; index < rows_in_view; ++index) {
      places.push_back({right, int(index * row + row / 2),
                        index == 2 ? colours.SelBoxColor : colours.BackColor});
    }
    // The screen shows a change once GTK has painted it.
    auto wrong = [&](const Place& place) {
      return host_->Shown().At(place.x, place.y) != Pixel(place.colour) ||
             ScreenPixel(host_->Widget(), place.x, place.y) != Pixel(place.colour);
    };
    RunUntil([&] { return std::none_of(places.begin(), places.end(), wrong); });
    for (const Place& place : places) {
      if (!wrong(place)) continue;
      char text[120];
      std::snprintf(text, sizeof text, "at %d,%d the frame has %06X and the screen %06X, not %06X",
                    place.x, place.y, host_->Shown().At(place.x, place.y),
                    ScreenPixel(host_->Widget(), place.x, place.y), Pixel(place.colour));
      return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<GtkListBoxHost> host_;
  GtkWidget* window_ = nullptr;
  Subscription notices_;
  std::vector<std::string> heard_;
};

TEST_F(DisplayTheme, TheControlTakesTheThemesColoursThroughItsProperties) {
  Show(std::make_unique<GtkListBoxHost>());
  host_->SetDesktopTheme(true);
  EXPECT_TRUE(host_->DesktopTheme());
  EXPECT_EQ(ColoursOf(host_->control()), kAdwaitaDark);
  EXPECT_EQ(heard_, kFiveNotices);
  // The rows drawn on white before are all repainted on the theme's background.
  EXPECT_TRUE(Shows(kAdwaitaDark));
  // A new style for the widget that brings no new colours (it takes the focus) writes nothing.
  gtk_widget_grab_focus(host_->Widget());
  RunUntil([] { return !gtk_events_pending(); });
  EXPECT_EQ(heard_, kFiveNotices);
  // Turned on again, it writes the theme's colours over one set since.
  host_->control().SetBackColor(0x000000FF);
  host_->SetDesktopTheme(true);
  EXPECT_EQ(ColoursOf(host_->control()), kAdwaitaDark);
}

// Off, a control keeps its own colours, the first-placement ones or the restored ones; turned
// off after the theme, it gets them back.
TEST_F(DisplayTheme, OffTheControlKeepsItsOwnColours) {
  struct Case {
    const char* start;
    bool restored;
    ThemeColours own;
  };
  for (const Case& c : {Case{"placed", false, kOwn}, Case{"restored", true, kStored}}) {
    SCOPED_TRACE(c.start);
    raster::PropertyFile store = StoredSettings();
    Show(c.restored ? std::make_unique<GtkListBoxHost>(store) : std::make_unique<GtkListBoxHost>());
    EXPECT_FALSE(host_->DesktopTheme());
    EXPECT_EQ(ColoursOf(host_->control()), c.own);
    EXPECT_TRUE(Shows(c.own));
    host_->SetDesktopTheme(true);
    EXPECT_EQ(ColoursOf(host_->control()), kAdwaitaDark);
    heard_.clear();
    host_->SetDesktopTheme(false);
    EXPECT_FALSE(host_->DesktopTheme());
    EXPECT_EQ(ColoursOf(host_->control()), c.own);
    EXPECT_EQ(heard_, kFiveNotices);
    EXPECT_TRUE(Shows(c.own));
    TearDown();
    window_ = nullptr;
    heard_.clear();
  }
}

// The theme changes from dark to light and back while the host runs; with the theme off the same
// change leaves the control alone.
TEST_F(DisplayTheme, AChangeOfThemeWhileRunningBringsItsColours) {
  Show(std::make_unique<GtkListBoxHost>());
  GtkListBoxHost off;
  host_->SetDesktopTheme(true);
  // GTK reads GTK_THEME again when a setting of the theme changes; the dark variant is asked
  // for first, so that the light theme then comes with a change of that setting. However the
  // test ends, the dark theme is put back for the next one.
  struct ThemeSetter {
    void operator()(const char* theme, gboolean dark) const {
      g_setenv("GTK_THEME", theme, TRUE);
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    }
    ~ThemeSetter() { (*this)("Adwaita:dark", TRUE); }
  } set_theme;
  set_theme("Adwaita", TRUE);
  set_theme("Adwaita", FALSE);
  ASSERT_TRUE(RunUntil([&] { return ColoursOf(host_->control()) == kAdwaitaLight; }));
  EXPECT_TRUE(Shows(kAdwaitaLight));
  EXPECT_EQ(ColoursOf(off.control()), kOwn);
  set_theme("Adwaita:dark", TRUE);
  ASSERT_TRUE(RunUntil([&] { return ColoursOf(host_->control()) == kAdwaitaDark; }));
  EXPECT_TRUE(Shows(kAdwaitaDark));
  // The five notices at the start and at each of the two changes, and none for the dark theme
  // asked for again while it was there.
  std::vector<std::string> thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), kFiveNotices.begin(), kFiveNotices.end());
  EXPECT_EQ(heard_, thrice);
}

}  // namespace
}  // namespace clb::gtk
