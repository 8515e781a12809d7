// The GTK host on a real display: the services that differ from the built-in host's (the clock,
// the yield, the cursor and the window rectangle, all read from the desktop), and the widget's
// own duties (the control follows the widget's size; a run-time error of an event handler is
// reported and input goes on; the wheel and the focus ring of the desktop conveniences). Every
// suite here is named Display..., and skips without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/core/errors.h"
#include "clb/hosts/gtk/gtk_host.h"
#include "clb/hosts/gtk/gtk_services.h"
#include "tests/gtk/display_support.h"

namespace clb::gtk {
namespace {

class DisplayServices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
  }
  raster::RasterHost pictures_;
  GtkServices services_{pictures_};
};

TEST_F(DisplayServices, TimerCountsSecondsSinceLocalMidnight) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const double apart = std::fabs(double(services_.Timer()) - expected);
  EXPECT_LT(std::min(apart, 86400 - apart), 2.0);
}

TEST_F(DisplayServices, DoEventsRunsWhatIsPendingAndComesBack) {
  int once = 0;
  g_idle_add(
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_REMOVE;
      },
      &once);
  // A source that is always ready again cannot keep the yield from returning.
  int forever = 0;
  const guint source = g_idle_add(
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
      },
      &forever);
  services_.DoEvents();
  g_source_remove(source);
  EXPECT_EQ(once, 1);
  EXPECT_GT(forever, 0);
  EXPECT_LE(forever, kMostEventsPerYield);
}

// The GTK services with each yield counted.
class CountedYields : public HostServices {
 public:
  explicit CountedYields(GtkServices& services) : services_(services) {}
  PictureRef LoadPicture(const std::string& path) override { return services_.LoadPicture(path); }
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override {
    return services_.LoadPictureData(data);
  }
  FontRef NewFont() override { return services_.NewFont(); }
  Single Timer() override { return services_.Timer(); }
  void DoEvents() override {
    ++yields;
    services_.DoEvents();
  }
  void GetCursorPos(CursorPoint& point) override { services_.GetCursorPos(point); }
  void GetWindowRect(Long hWnd, WindowRect& rect) override { services_.GetWindowRect(hWnd, rect); }

  int yields = 0;

 private:
  GtkServices& services_;
};

TEST_F(DisplayServices, APauseWithNothingPendingSleepsBetweenItsYields) {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  CountedYields counted(services_);
  // A drag pause of a tenth of a second: each yield waits for an event that does not come.
  Pause(counted, 0.1);
  EXPECT_GE(counted.yields, 1);
  EXPECT_LE(counted.yields, 2 * int(100 / kYieldWaitMilliseconds));
}

TEST_F(DisplayServices, AYieldWithNothingPendingStillRunsAnEventThatComes) {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  int ran = 0;
  g_timeout_add(
      1,
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_REMOVE;
      },
      &ran);
  services_.DoEvents();
  EXPECT_EQ(ran, 1);
}

TEST_F(DisplayServices, CursorIsThePointerOnTheScreen) {
  GdkScreen* screen = gdk_screen_get_default();
  for (const CursorPoint place : {CursorPoint{321, 123}, CursorPoint{7, 600}}) {
    gdk_device_warp(Pointer(), screen, place.x, place.y);
    gdk_display_sync(gdk_display_get_default());
    CursorPoint cursor;
    services_.GetCursorPos(cursor);
    EXPECT_EQ(cursor.x, place.x);
    EXPECT_EQ(cursor.y, place.y);
  }
}

// A host widget alone in a window placed at (200, 150); without a window manager the window
// goes where it is put.
class DisplayWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    host_ = std::make_unique<GtkListBoxHost>();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 200, 150);
    gtk_container_add(GTK_CONTAINER(window_), host_->Widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(RunUntil([&] {
      WindowRect rect;
      return gtk_widget_get_mapped(host_->Widget()) && ScreenRectOf(host_->Widget(), rect) &&
             rect.left == 200 && rect.top == 150;
    }));
  }
  void TearDown() override {
    host_.reset();
    if (window_) gtk_widget_destroy(window_);
  }
  Long hWnd() { return host_->Form().Surface().hWnd(); }

  std::unique_ptr<GtkListBoxHost> host_;
  GtkWidget* window_ = nullptr;
};

TEST_F(DisplayWidget, WindowRectIsTheControlOnTheScreen) {
  WindowRect rect;
  host_->Services().GetWindowRect(hWnd(), rect);
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 150);
  EXPECT_EQ(rect.right, 200 + Long(kPlacementWidth));
  EXPECT_EQ(rect.bottom, 150 + Long(kPlacementHeight));
  // Another window's handle, and a control whose widget is on no screen, give nothing.
  host_->Services().GetWindowRect(hWnd() + 1, rect);
  EXPECT_EQ(rect.right, 0);
  GtkListBoxHost unshown;
  unshown.Services().GetWindowRect(unshown.Form().Surface().hWnd(), rect);
  EXPECT_EQ(rect.right, 0);
}

TEST_F(DisplayWidget, TheControlFollowsTheWidgetsSize) {
  gtk_window_resize(GTK_WINDOW(window_), 300, 200);
  ASSERT_TRUE(RunUntil([&] { return host_->Form().Surface().ScaleHeight() == 200; }));
  EXPECT_EQ(host_->Form().Surface().ScaleWidth(), 300);
  const Shape& track = *host_->Form().FindShape("VScrollBar");
  EXPECT_EQ(track.Left() + track.Width(), 300);
  EXPECT_EQ(track.Height(), 200);
  EXPECT_EQ(host_->Shown().Width, 300);
  EXPECT_EQ(host_->Shown().Height, 200);
}

TEST_F(DisplayWidget, AnErrorOfAnEventHandlerIsReportedAndInputGoesOn) {
  for (int i = 0; i < 12; ++i) host_->control().AddItem(u"Row");
  std::vector<std::string> errors;
  host_->OnInputError([&](const std::string& message) { errors.push_back(message); });
  host_->OnEvent([](ControlEvent event, const EventArguments&) {
    if (event == ControlEvent::MouseDown) RaiseSubscriptOutOfRange();
  });
  const Long row = host_->control().State().RowHeight;
  for (const Long index : {Long(2), Long(4)}) {
    const double y = double(index * row + row / 2);
    SendButton(host_->Widget(), GDK_BUTTON_PRESS, 20, y);
    SendButton(host_->Widget(), GDK_BUTTON_RELEASE, 20, y);
    EXPECT_EQ(host_->control().Listindex(), index);
    // What the press had done before the handler failed is on screen.
    EXPECT_EQ(host_->Shown().At(100, int(y)), 0x00C0C0u);
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("run-time error 9: ", 0), 0u) << errors[0];
}

// One notch of the wheel, or a smooth-scroll delta, as GDK delivers it; true when the widget took
// it.
bool SendScroll(GtkWidget* widget, GdkScrollDirection direction, double delta_y = 0) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->scroll.direction = direction;
  event->scroll.delta_y = delta_y;
  event->scroll.x = 20;
  event->scroll.y = 20;
  event->scroll.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, Pointer());
  const bool taken = gtk_widget_event(widget, event);
  gdk_event_free(event);
  return taken;
}

// Forty rows: a notch is three rows' worth of thumb pixels, a few of them.
TEST_F(DisplayWidget, TheWheelScrollsOnlyWhenAskedTo) {
  for (int i = 0; i < 40; ++i) host_->control().AddItem(u"Row");
  const PictureBox& thumb = *host_->Form().FindPictureBox("ScrollBox");
  EXPECT_FALSE(SendScroll(host_->Widget(), GDK_SCROLL_DOWN)) << "passed on to the widgets around";
  EXPECT_EQ(thumb.Top(), 1);

  host_->SetWheelScrolling(true);
  EXPECT_TRUE(SendScroll(host_->Widget(), GDK_SCROLL_DOWN));
  const Single one_notch = thumb.Top();
  EXPECT_GT(one_notch, 2);
  EXPECT_LT(host_->Form().FindPictureBox("TheList")->Top(), 0);
  EXPECT_TRUE(SendScroll(host_->Widget(), GDK_SCROLL_SMOOTH, 1.0));
  EXPECT_EQ(thumb.Top() - one_notch, one_notch - 1) << "a smooth delta of 1 is one notch";
  SendScroll(host_->Widget(), GDK_SCROLL_UP);
  SendScroll(host_->Widget(), GDK_SCROLL_SMOOTH, -1.0);
  EXPECT_EQ(thumb.Top(), 1);
  EXPECT_EQ(host_->control().Listindex(), -1);
}

// The control lies inside the ring's margin: smaller by it on every side, its window rectangle
// and the places of presses shifted by it, its pixels drawn unchanged inside the ring.
TEST_F(DisplayWidget, TheFocusRingKeepsAMarginAroundTheControl) {
  for (int i = 0; i < 12; ++i) host_->control().AddItem(u"Row");
  GtkWidget* widget = host_->Widget();
  host_->SetFocusRing(true);
  // The widget asks for the margin beyond the control's size; the window here keeps its size,
  // so the control gives up the margin at once.
  gint natural = 0;
  gtk_widget_get_preferred_width(widget, nullptr, &natural);
  const int margin = (natural - int(kPlacementWidth)) / 2;
  ASSERT_GE(margin, 1);
  EXPECT_EQ(host_->Form().Surface().ScaleWidth(), kPlacementWidth - 2 * margin);
  EXPECT_EQ(host_->Form().Surface().ScaleHeight(), kPlacementHeight - 2 * margin);
  WindowRect rect;
  host_->Services().GetWindowRect(hWnd(), rect);
  EXPECT_EQ(rect.left, 200 + margin);
  EXPECT_EQ(rect.top, 150 + margin);
  EXPECT_EQ(rect.right - rect.left, Long(kPlacementWidth) - 2 * margin);

  const Long row = host_->control().State().RowHeight;
  const double y = double(margin + 2 * row + row / 2);
  SendButton(widget, GDK_BUTTON_PRESS, margin + 20, y);
  SendButton(widget, GDK_BUTTON_RELEASE, margin + 20, y);
  EXPECT_EQ(host_->control().Listindex(), 2);

  // Drawn with the keyboard on the widget: the control's pixels are exactly the frame shown.
  // With no window manager the window under the pointer has the keyboard.
  gdk_device_warp(Pointer(), gdk_screen_get_default(), 250, 180);
  gtk_widget_grab_focus(widget);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(widget) != FALSE; }));
  gtk_container_check_resize(GTK_CONTAINER(window_));
  host_->Refresh();
  const raster::Image& shown = host_->Shown();
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shown.Width + 2 * margin,
                                                      shown.Height + 2 * margin);
  cairo_t* cr = cairo_create(drawn);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(drawn);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn));
  const int stride = cairo_image_surface_get_stride(drawn) / 4;
  int differing = 0;
  for (int py = 0; py < shown.Height; ++py) {
    for (int px = 0; px < shown.Width; ++px) {
      const std::uint32_t at = pixels[(py + margin) * stride + px + margin] & 0xFFFFFFu;
      if (at != (shown.At(px, py) & 0xFFFFFFu)) ++differing;
    }
  }
  // The ring lies in the margin: along the top, between the corners.
  int ring = 0;
  for (int px = 8; px < shown.Width - 8; ++px) {
    if ((pixels[px + margin] & 0xFFFFFFu) != 0xFFFFFFu) ++ring;
  }
  cairo_surface_destroy(drawn);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(ring, 0) << "no focus ring drawn";

  host_->SetFocusRing(false);
  host_->Services().GetWindowRect(hWnd(), rect);
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(host_->Form().Surface().ScaleWidth(), kPlacementWidth);
}

}  // namespace
}  // namespace clb::gtk
