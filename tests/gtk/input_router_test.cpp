// The GTK host's input rules, checked on a control of the built-in host without a display: which
// surface a place belongs to, the pointer staying with the pressed surface, where keys go, and
// when the canvas's press and release make a Click.
#include "clb/hosts/desktop/input_router.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clb/hosts/gtk/key_codes.h"
#include "tests/control_fixture.h"

namespace clb::gtk {
using desktop::InputRouter;
using desktop::Surface;
using desktop::SurfaceName;
namespace {

constexpr Integer kLeft = 1;
constexpr Integer kRight = 2;
constexpr Integer kDown = 40;

class RouterTest : public ::testing::Test, public ControlFixture {
 protected:
  RouterTest() : router_(control(), form(), {"ImageSizer", "TheList", "ScrollBox"}) {
    control().InitProperties();
    for (int i = 0; i < 20; ++i) control().AddItem(u"Item " + std::u16string(1, u'A' + i));
    // The pause of a drag selection outside the control moves this clock on instead of waiting.
    host().UseSteppedClock(1000, 0.05);
    form().OnEvent([this](ControlEvent event, const EventArguments& a) {
      std::string entry = EventName(event);
      if (a.Button) entry += " " + std::to_string(*a.Button);
      if (a.y) entry += " y=" + std::to_string(int(*a.y));
      if (a.KeyCode) entry += " " + std::to_string(*a.KeyCode);
      events_.push_back(entry);
    });
  }

  double ThumbMiddleY() { return ScrollBox().Top() + ScrollBox().Height() / 2; }
  double ThumbX() { return ScrollBox().Left() + 2; }

  InputRouter router_;
  std::vector<std::string> events_;
};

TEST_F(RouterTest, PlacesBelongToTheTopmostSurface) {
  const double thumb_y = ThumbMiddleY();
  struct Case {
    double x, y;
    Surface surface;
  } cases[] = {
      {10, 10, Surface::List},
      {TheList().Width() - 1, 100, Surface::List},
      {TheList().Width(), 10, Surface::Control},         // the column between canvas and track
      {ThumbX(), thumb_y, Surface::Thumb},               // the thumb lies over the track
      {ThumbX(), 80, Surface::Control},                  // the track beside the thumb
      {VScrollBar().Left(), thumb_y, Surface::Control},  // the track's border
  };
  for (const Case& c : cases) {
    EXPECT_EQ(router_.HitTest(c.x, c.y), c.surface) << c.x << ", " << c.y;
  }
  // The hidden measuring box lies over the canvas, and takes nothing.
  EXPECT_EQ(router_.HitTest(ImageSizer().Left() + 1, ImageSizer().Top() + 1), Surface::List);
}

TEST_F(RouterTest, ThePressedCanvasKeepsThePointerOutsideTheControl) {
  router_.Press(10, 20, kLeft, 0);
  router_.Move(10, -40, kLeft, 0);
  router_.Move(300, 400, kLeft, 0);  // over the track's side, below the control
  router_.Release(300, 400, kLeft, 0, 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown 1 y=20", "MouseMove 1 y=-40",
                                               "MouseMove 1 y=400", "MouseUp 1 y=400"}))
      << "a release away from the canvas is no Click";
  // With the button up, a move over the thumb goes to the thumb, which raises nothing.
  events_.clear();
  router_.Move(ThumbX(), ThumbMiddleY(), 0, 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(RouterTest, CanvasYCountsFromTheScrolledCanvasTop) {
  router_.Press(10, 5, kLeft, 0);
  router_.Release(10, 5, kLeft, 0, 0);
  for (int i = 0; i < 15; ++i) control().MoveDown();
  ASSERT_LT(TheList().Top(), 0);
  events_.clear();
  router_.Press(10, 5, kLeft, 0);
  router_.Release(10, 5, kLeft, 0, 0);
  EXPECT_EQ(events_.front(), "MouseDown 1 y=" + std::to_string(int(5 - TheList().Top())));
  EXPECT_EQ(control().Listindex(), Integer((5 - TheList().Top()) / state().RowHeight));
}

TEST_F(RouterTest, ClicksAndDoubleClicks) {
  router_.Press(10, 20, kLeft, 0);
  router_.Release(10, 20, kLeft, 0, 0);
  router_.Press(10, 20, kLeft, 0);
  router_.DoublePress(10, 20);
  router_.Release(10, 20, kLeft, 0, 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDown 1 y=20", "MouseUp 1 y=20", "Click",
                                               "MouseDown 1 y=20", "DblClick", "MouseUp 1 y=20"}));
}

TEST_F(RouterTest, ASecondButtonStaysWithThePressedSurface) {
  router_.Press(10, 20, kLeft, 0);
  router_.Press(ThumbX(), ThumbMiddleY(), kRight, 0);  // over the thumb, but the canvas has it
  router_.Release(ThumbX(), ThumbMiddleY(), kRight, 0, kLeft);
  EXPECT_TRUE(router_.Grabbing());
  router_.Release(10, 20, kLeft, 0, 0);
  EXPECT_FALSE(router_.Grabbing());
  EXPECT_EQ(events_.size(), 5u);
  EXPECT_EQ(events_[1].substr(0, 11), "MouseDown 2");
}

TEST_F(RouterTest, TheThumbFollowsTheCursorWhileHeldAnywhere) {
  const WindowRect window{100, 100, 330, 205};
  host().SetCursorPos(window.left + Long(ThumbX()), window.top + Long(ThumbMiddleY()));
  const Single top = ScrollBox().Top();
  router_.Press(ThumbX(), ThumbMiddleY(), kLeft, 0);
  host().SetCursorPos(500, window.top + Long(ThumbMiddleY()) + 20);
  router_.Move(500, ThumbMiddleY() + 20, kLeft, 0);  // far right of the control
  EXPECT_EQ(ScrollBox().Top(), top + 20);
  EXPECT_LT(TheList().Top(), 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(RouterTest, KeysGoToTheSurfaceLastPressed) {
  struct Case {
    double x, y;
    Surface focus;
    bool raises;  // only the canvas raises its keys to the host
  } cases[] = {{10, 20, Surface::List, true},
               {ThumbX(), ThumbMiddleY(), Surface::Thumb, false},
               {ThumbX(), 90, Surface::Control, false}};
  for (const Case& c : cases) {
    router_.Press(c.x, c.y, kLeft, 0);
    router_.Release(c.x, c.y, kLeft, 0, 0);
    ASSERT_EQ(router_.Focus(), c.focus);
    events_.clear();
    const Integer before = control().Listindex();
    router_.KeyDown(kDown, 0);
    router_.KeyPress('a');
    router_.KeyUp(kDown, 0);
    EXPECT_EQ(control().Listindex(), before + 1) << SurfaceName(c.focus);
    EXPECT_EQ(events_.size(), c.raises ? 3u : 0u) << SurfaceName(c.focus);
  }
}

TEST_F(RouterTest, APressOnTheTrackBringsTheThumbThere) {
  router_.Press(ThumbX(), 70, kLeft, 0);
  EXPECT_EQ(ScrollBox().Top(), 70);
  EXPECT_EQ(router_.Focus(), Surface::Control);
}

TEST(KeyCodes, GdkKeysAsTheControlKnowsThem) {
  struct Case {
    unsigned keyval;
    Integer code;
  } cases[] = {
      {GDK_KEY_Up, 38},     {GDK_KEY_Down, 40},   {GDK_KEY_KP_Down, 40}, {GDK_KEY_Left, 37},
      {GDK_KEY_a, 65},      {GDK_KEY_A, 65},      {GDK_KEY_z, 90},       {GDK_KEY_0, 48},
      {GDK_KEY_exclam, 49}, {GDK_KEY_KP_7, 103},  {GDK_KEY_F1, 112},     {GDK_KEY_F12, 123},
      {GDK_KEY_Return, 13}, {GDK_KEY_Escape, 27}, {GDK_KEY_space, 32},   {GDK_KEY_Page_Down, 34},
      {GDK_KEY_Delete, 46}, {GDK_KEY_comma, 188}, {GDK_KEY_Shift_L, 16}, {GDK_KEY_eacute, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeOf(c.keyval), c.code) << gdk_keyval_name(c.keyval);
}

TEST(KeyCodes, CharactersTypedAndModifiers) {
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_a, 0), 'a');
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_A, GDK_SHIFT_MASK), 'A');
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_c, GDK_CONTROL_MASK), 3);
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_Return, 0), 13);
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_Up, 0), 0);
  EXPECT_EQ(KeyAsciiOf(GDK_KEY_eacute, 0), 0);
  EXPECT_EQ(ShiftOf(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK), 7);
  EXPECT_EQ(ButtonOf(3), kRight);
  EXPECT_EQ(ButtonOf(2), 4);
  EXPECT_EQ(ButtonsHeld(GDK_BUTTON1_MASK | GDK_BUTTON3_MASK), kLeft | kRight);
}

}  // namespace
}  // namespace clb::gtk
