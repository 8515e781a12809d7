// The shared table of desktop input replayed into the GTK widget through synthesized GDK events:
// each case's events are the ones every desktop host raises for it, in order and with the same
// arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clb/hosts/gtk/gtk_host.h"
#include "clb/hosts/gtk/gtk_services.h"
#include "tests/desktop_input_cases.h"
#include "tests/gtk/display_support.h"

namespace clb::gtk {
namespace {

using desktop_cases::Input;
using desktop_cases::Step;

// A key's press or release as GDK delivers it, sent to the widget at once.
void SendKey(GtkWidget* widget, GdkEventType type, guint keyval) {
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.keyval = keyval;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

// Each case on a host widget of its own, alone in a window, holding 20 rows.
class DisplayInputCases : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { Close(); }

  void Show() {
    Close();
    host_ = std::make_unique<GtkListBoxHost>();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), host_->Widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(host_->Widget()) != FALSE; }));
    for (int i = 0; i < 20; ++i) host_->control().AddItem(u"Row");
  }
  void Close() {
    host_.reset();
    if (window_) gtk_widget_destroy(window_);
    window_ = nullptr;
  }
  Long Row() { return host_->control().State().RowHeight; }

  // GDK gives a double click as a second press followed by its double-press event, each of
  // which is a step of the table.
  void Send(const Step& step) {
    GtkWidget* widget = host_->Widget();
    const desktop_cases::Point at = desktop_cases::PlaceOf(step, host_->Form(), Row());
    // A held thumb follows the pointer's screen place, which synthesized presses do not move.
    WindowRect rect;
    if (ScreenRectOf(widget, rect)) {
      gdk_device_warp(Pointer(), gdk_screen_get_default(), rect.left + int(at.x),
                      rect.top + int(at.y));
    }
    const guint button = step.button == desktop_cases::kRight ? 3 : 1;
    const guint modifiers = step.shift == desktop_cases::kCtrl ? GDK_CONTROL_MASK : 0;
    switch (step.input) {
      case Input::Press:
        return SendButton(widget, GDK_BUTTON_PRESS, at.x, at.y, button, modifiers);
      case Input::Release:
        return SendButton(widget, GDK_BUTTON_RELEASE, at.x, at.y, button, modifiers);
      case Input::DoubleClick:
        return SendButton(widget, GDK_2BUTTON_PRESS, at.x, at.y, button, modifiers);
      case Input::Key:
      case Input::Type: {
        const guint keyval = step.input == Input::Type ? gdk_unicode_to_keyval(guint32(step.key))
                             : step.key == desktop_cases::kUp ? GDK_KEY_Up
                                                              : GDK_KEY_Down;
        SendKey(widget, GDK_KEY_PRESS, keyval);
        return SendKey(widget, GDK_KEY_RELEASE, keyval);
      }
    }
  }

  std::unique_ptr<GtkListBoxHost> host_;
  GtkWidget* window_ = nullptr;
};

TEST_F(DisplayInputCases, EachCaseRaisesTheSharedEvents) {
  for (const desktop_cases::Case& c : desktop_cases::InputCases()) {
    SCOPED_TRACE(c.name);
    Show();
    std::vector<std::string> events;
    host_->OnEvent([&](ControlEvent event, const EventArguments& a) {
      events.push_back(desktop_cases::Describe(event, a));
    });
    for (const Step& step : c.steps) Send(step);
    EXPECT_EQ(events, desktop_cases::Describe(c.events, host_->Form(), Row()));
    EXPECT_EQ(host_->control().Listindex(), c.listindex);
  }
}

}  // namespace
}  // namespace clb::gtk
