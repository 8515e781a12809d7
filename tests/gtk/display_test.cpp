// The GTK host on a real display: the services that differ from the built-in host's (the clock,
// the yield, the cursor and the window rectangle, all read from the desktop), and the widget's
// own duties (the control follows the widget's size; a run-time error of an event handler is
// reported and input goes on). Every suite here is named Display..., and skips without a display.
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

}  // namespace
}  // namespace clb::gtk
