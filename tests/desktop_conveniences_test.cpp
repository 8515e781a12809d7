// The desktop conveniences on a control of the built-in host, driven through the same key calls
// as the input router: the wheel, the page keys, the first selection by the arrows and type-ahead,
// each acting after the control's own handling and its events, and nothing at all while off.
// Unless a case says otherwise the control is 230 × 105 with twenty rows of 13 pixels: eight whole
// rows in view (a page of seven), extent 156, track span 90, thumb travel 1 to 89.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clb/hosts/desktop/conveniences.h"
#include "tests/scroll_fixture.h"

namespace clb {
namespace {

using desktop::ConvenienceOptions;
using desktop::Conveniences;
using desktop::InputRouter;

constexpr Integer kPageUp = 33;
constexpr Integer kPageDown = 34;
constexpr Integer kEnd = 35;
constexpr Integer kHome = 36;
constexpr Integer kUp = 38;
constexpr Integer kDown = 40;

ConvenienceOptions AllOn() {
  return ConvenienceOptions{true, true, true, true};
}

// A list with its router and conveniences, and the selection-changed notices it gave.
class Desktop : public ScrollFixture {
 public:
  explicit Desktop(int items = 20, ConvenienceOptions options = AllOn())
      : ScrollFixture(items),
        router_(control(), form(), {"ImageSizer", "TheList", "ScrollBox"}),
        conveniences_(router_, control(), form(), host()) {
    conveniences_.Options() = options;
    host().UseSteppedClock(1000, 0.05);
    record_ = form().OnEvent([this](ControlEvent event, const EventArguments& a) {
      std::string name = EventName(event);
      if (a.KeyCode) name += " " + std::to_string(*a.KeyCode);
      if (a.KeyAscii) name += " " + std::to_string(*a.KeyAscii);
      events_.push_back(name);
    });
    watch_ = control().OnSelectionChanged(
        [this](Integer, Integer new_index) { notices_.push_back(new_index); });
    notices_.clear();
  }

  // Input through the conveniences, or past them to the router alone once Bypass is called.
  void Bypass() { bypass_ = true; }
  void Key(Integer key_code) {
    if (bypass_) {
      router_.KeyDown(key_code, 0);
    } else {
      conveniences_.KeyDown(key_code, 0);
    }
    router_.KeyUp(key_code, 0);
  }
  void Type(char typed, double at_seconds) {
    host().UseSteppedClock(at_seconds, 0.05);
    if (bypass_) {
      router_.KeyPress(Integer(typed));
    } else {
      conveniences_.KeyPress(Integer(typed));
    }
  }
  void Wheel(double notches) {
    if (!bypass_) conveniences_.Wheel(notches);
  }
  void Select(Integer index) { control().SetListindex(index); }

  // The events seen, as "KeyDown 34", with the key as it was raised.
  const std::vector<std::string>& Events() const { return events_; }

  InputRouter& router() { return router_; }
  Conveniences& conveniences() { return conveniences_; }
  const std::vector<Integer>& notices() const { return notices_; }

 private:
  InputRouter router_;
  Conveniences conveniences_;
  Subscription record_;
  Subscription watch_;
  std::vector<std::string> events_;
  std::vector<Integer> notices_;
  bool bypass_ = false;
};

// ---- Off by default ---------------------------------------------------------------------------

TEST(DesktopConveniences, OffByDefault) {
  ScrollFixture list;
  InputRouter router(list.control(), list.form(), {"ImageSizer", "TheList", "ScrollBox"});
  Conveniences conveniences(router, list.control(), list.form(), list.host());
  const ConvenienceOptions& options = conveniences.Options();
  EXPECT_FALSE(options.wheel || options.page_keys || options.type_ahead || options.first_selection);
}

// The same input, through the conveniences with every option off and through the router alone,
// leaves the same selection, thumb, list and events.
TEST(DesktopConveniences, OffLeaveTheControlsOwnBehaviourExactly) {
  Desktop off(20, ConvenienceOptions{});
  Desktop bare(20, ConvenienceOptions{});
  bare.Bypass();
  auto input = [](Desktop& list) {
    const Integer keys[] = {kDown, kUp, kPageDown, kEnd, kHome, kPageUp};
    for (const Integer key : keys) list.Key(key);
    list.Type('I', 1000);
    list.Type('t', 1000.1);
    list.Wheel(2);
    list.Select(5);
    for (const Integer key : keys) list.Key(key);
  };
  input(off);
  input(bare);
  EXPECT_EQ(off.control().Listindex(), bare.control().Listindex());
  EXPECT_EQ(off.control().Listindex(), 5) << "Down then Up from row 5, nothing else";
  EXPECT_EQ(off.ThumbTop(), bare.ThumbTop());
  EXPECT_EQ(off.ListTop(), bare.ListTop());
  EXPECT_EQ(off.ListTop(), 0);
  EXPECT_EQ(off.Events(), bare.Events());
  EXPECT_EQ(off.notices(), bare.notices());
}

// ---- The wheel --------------------------------------------------------------------------------

// Three rows are 39 pixels of list, 22.5 thumb pixels: the thumb moves by whole pixels and keeps
// the half for the next notch; the list follows the thumb as the control maps it.
TEST(DesktopConveniences, WheelScrollsThreeRowsThroughTheThumb) {
  struct Case {
    const char* what;
    std::vector<double> turns;
    Single thumb;
    Single list;
  };
  const Case cases[] = {
      {"one notch down", {1}, 23, -38.133335f},
      {"two notches, the halves added", {1, 1}, 46, -78},
      {"smooth deltas add up to a notch", {0.25, 0.25, 0.25, 0.25}, 23, -38.133335f},
      {"a small delta moves the thumb by its whole pixels", {0.1}, 3, -3.4666667f},
      {"down and back up", {2, -2}, 1, 0},
      {"up at the top stays there", {-1}, 1, 0},
      {"far down stops at the bottom of the travel, the list at its end", {10}, 89, -156},
      {"a huge turn too", {1e9}, 89, -156},
      {"a turn that is no number does nothing", {std::numeric_limits<double>::quiet_NaN()}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop list;
    for (const double turn : c.turns) list.Wheel(turn);
    EXPECT_EQ(list.ThumbTop(), c.thumb);
    EXPECT_FLOAT_EQ(list.ListTop(), c.list);
    EXPECT_EQ(list.control().Listindex(), -1) << "the wheel selects nothing";
    EXPECT_TRUE(list.Events().empty()) << "and raises nothing";
  }
}

// On a full list one thumb pixel is about 364 rows, far more than three: a notch moves the thumb
// by that one pixel, and not by nothing.
TEST(DesktopConveniences, WheelOnALongListMovesOneThumbPixel) {
  Desktop list(32767);
  list.Wheel(1);
  EXPECT_EQ(list.ThumbTop(), 2);
  const double pixels_per_thumb_pixel = (32767.0 * 13 - 104) / 90;
  EXPECT_NEAR(-list.ListTop(), pixels_per_thumb_pixel, 0.01);
  EXPECT_GT(-list.ListTop() / 13, 300) << "hundreds of rows";
  list.Wheel(-1);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);
}

// With 81 rows a notch is 3.69863… thumb pixels, whose sums fall a rounding error either side of
// whole pixels: three notches back still bring the thumb home.
TEST(DesktopConveniences, WheelTurnedBackReturnsToTheSamePlace) {
  Desktop list(81);
  for (int turn = 0; turn < 3; ++turn) list.Wheel(1);
  EXPECT_EQ(list.ThumbTop(), 12);
  for (int turn = 0; turn < 3; ++turn) list.Wheel(-1);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);
}

TEST(DesktopConveniences, WheelLeavesAListThatFitsAlone) {
  Desktop list(5);
  list.Wheel(3);
  EXPECT_EQ(list.ThumbTop(), 1);
  EXPECT_EQ(list.ListTop(), 0);
}

// ---- Page keys --------------------------------------------------------------------------------

TEST(DesktopConveniences, PageKeysMoveByAPageAndToTheEnds) {
  struct Case {
    const char* what;
    int items;
    Integer from;
    Integer key;
    Integer to;
    Single thumb;  // the selected row is brought into view
  };
  const Case cases[] = {
      {"PageDown by the whole rows in view less one", 20, 0, kPageDown, 7, 1},
      {"PageDown stops at the last row", 20, 15, kPageDown, 19, 89},
      {"PageUp, row 12 still in view", 20, 19, kPageUp, 12, 89},
      {"PageUp stops at the first row", 20, 3, kPageUp, 0, 1},
      {"Home", 20, 12, kHome, 0, 1},
      {"End", 20, 2, kEnd, 19, 89},
      {"PageDown with nothing selected takes the first row", 20, -1, kPageDown, 0, 1},
      {"PageUp with nothing selected likewise", 20, -1, kPageUp, 0, 1},
      {"End with nothing selected", 20, -1, kEnd, 19, 89},
      {"a list that fits: PageDown to its last row", 5, 0, kPageDown, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop list(c.items);
    list.Select(c.from);
    list.Key(c.key);
    EXPECT_EQ(list.control().Listindex(), c.to);
    EXPECT_EQ(list.ThumbTop(), c.thumb);
    EXPECT_EQ(list.Events(), (std::vector<std::string>{"KeyDown " + std::to_string(c.key),
                                                       "KeyUp " + std::to_string(c.key)}));
  }
}

TEST(DesktopConveniences, PageKeysGoThroughTheSelectionCall) {
  Desktop list;
  list.Key(kEnd);
  list.Key(kPageUp);
  list.Key(kHome);
  EXPECT_EQ(list.notices(), (std::vector<Integer>{19, 12, 0}));
  EXPECT_EQ(list.state().ShownIndex, 0) << "the selection box moved with it";
}

// A press below the last row leaves the selection past it: the page keys count from the last row.
TEST(DesktopConveniences, PageKeysFromASelectionPastTheLastRow) {
  Desktop list(5);
  list.PressList(100);
  ASSERT_EQ(list.control().Listindex(), 7);
  list.Key(kPageUp);
  EXPECT_EQ(list.control().Listindex(), 0);

  Desktop empty(0);
  empty.Key(kPageDown);
  empty.Key(kEnd);
  EXPECT_EQ(empty.control().Listindex(), -1);
  EXPECT_TRUE(empty.notices().empty());
}

// After a press on the thumb the keys go to it, which raises no event; the conveniences act all
// the same, and type-ahead takes the character the canvas would have had.
TEST(DesktopConveniences, KeysActWhicheverSurfaceHasTheKeyboard) {
  Desktop list;
  const double thumb_x = list.ScrollBox().Left() + 2;
  list.router().Press(thumb_x, list.ThumbTop() + 2, 1, 0);
  list.router().Release(thumb_x, list.ThumbTop() + 2, 1, 0, 0);
  ASSERT_EQ(list.router().Focus(), desktop::Surface::Thumb);
  list.Key(kEnd);
  EXPECT_EQ(list.control().Listindex(), 19);
  list.Type('I', 1000);
  EXPECT_EQ(list.control().Listindex(), 0) << "round the end to Item 0";
  EXPECT_TRUE(list.Events().empty());
}

// ---- The first selection by the arrows --------------------------------------------------------

TEST(DesktopConveniences, ArrowsMakeAFirstSelection) {
  struct Case {
    const char* what;
    int items;
    Integer from;
    Integer key;
    Integer to;
  };
  const Case cases[] = {
      {"Down with nothing selected takes the first row", 20, -1, kDown, 0},
      {"Up with nothing selected takes the last", 20, -1, kUp, 19},
      {"Down with a selection moves one row only", 20, 3, kDown, 4},
      {"Up at the first row stays", 20, 0, kUp, 0},
      {"an empty list stays empty", 0, -1, kDown, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop list(c.items);
    if (c.from >= 0) list.Select(c.from);
    list.Key(c.key);
    EXPECT_EQ(list.control().Listindex(), c.to);
  }
  Desktop list;
  list.Key(kUp);
  EXPECT_EQ(list.ThumbTop(), 89) << "the last row is brought into view";
  EXPECT_EQ(list.notices(), std::vector<Integer>{19});
}

// ---- The key code the handlers leave ----------------------------------------------------------

TEST(DesktopConveniences, AHandlerThatClearsTheKeyCancelsTheConvenience) {
  const Integer keys[] = {kPageDown, kPageUp, kHome, kEnd, kDown, kUp};
  for (const Integer key : keys) {
    SCOPED_TRACE(key);
    Desktop list;
    list.OnEvent([](ControlEvent event, const EventArguments& a) {
      if (event == ControlEvent::KeyDown) *a.KeyCode = 0;
    });
    list.Key(key);
    EXPECT_EQ(list.control().Listindex(), -1);
    EXPECT_TRUE(list.notices().empty());
  }
  Desktop list;
  list.OnEvent([](ControlEvent event, const EventArguments& a) {
    if (event == ControlEvent::KeyPress) *a.KeyAscii = 0;
  });
  list.Type('I', 1000);
  EXPECT_EQ(list.control().Listindex(), -1) << "a character cleared in KeyPress types nothing";
}

TEST(DesktopConveniences, TheConvenienceTakesTheKeyAHandlerLeaves) {
  Desktop list;
  list.OnEvent([](ControlEvent event, const EventArguments& a) {
    if (event == ControlEvent::KeyDown && *a.KeyCode == kPageDown) *a.KeyCode = kEnd;
  });
  list.Key(kPageDown);
  EXPECT_EQ(list.control().Listindex(), 19);
}

// ---- Type-ahead -------------------------------------------------------------------------------

// Two items each for a and b, one each for c and p.
void AddFruits(Desktop& list) {
  for (const char16_t* text :
       {u"apple", u"Apricot", u"banana", u"Blueberry", u"cherry", u"peach"}) {
    list.control().AddItem(text);
  }
}

TEST(TypeAhead, SelectsTheNextItemThatStartsWithWhatWasTyped) {
  struct Case {
    const char* what;
    Integer from;
    std::string typed;  // each character a tenth of a second after the one before
    Integer to;
  };
  const Case cases[] = {
      {"a first letter", -1, "b", 2},
      {"case folded", -1, "B", 2},
      {"a longer prefix", -1, "bl", 3},
      {"a longer prefix that still fits keeps the item", -1, "ap", 0},
      {"and moves on when it no longer fits", -1, "apr", 1},
      {"a first letter moves past the selected item", 2, "b", 3},
      {"round the end of the list", 4, "a", 0},
      {"the same letter again steps on", -1, "aaa", 0},  // apple, Apricot, apple
      {"a prefix that fits nothing leaves the selection", -1, "bx", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop list(0);
    AddFruits(list);
    if (c.from >= 0) list.Select(c.from);
    double at = 2000;
    for (const char typed : c.typed) {
      list.Type(typed, at);
      at += 0.1;
    }
    EXPECT_EQ(list.control().Listindex(), c.to);
  }
}

TEST(TypeAhead, APauseOfOneSecondStartsANewPrefix) {
  Desktop list(0);
  AddFruits(list);
  list.Type('b', 500);
  list.Type('l', 500.9);
  EXPECT_EQ(list.control().Listindex(), 3) << "\"bl\" within the second";
  list.Type('a', 501.9);
  EXPECT_EQ(list.control().Listindex(), 0) << "a second later \"a\" alone, not \"bla\"";
  list.Type('p', 502.5);
  EXPECT_EQ(list.control().Listindex(), 0) << "\"ap\"";
  list.Type('c', 503.5);
  EXPECT_EQ(list.control().Listindex(), 4) << "\"c\" alone";
}

TEST(TypeAhead, TheClockStartsAgainAtMidnight) {
  Desktop list(0);
  AddFruits(list);
  list.Type('b', 86399.75);
  list.Type('l', 0.25);  // half a second later
  EXPECT_EQ(list.control().Listindex(), 3);
}

TEST(TypeAhead, RaisesKeyPressAsBeforeAndTellsTheSelection) {
  Desktop list(0);
  AddFruits(list);
  list.Type('c', 10);
  EXPECT_EQ(list.Events(), std::vector<std::string>{"KeyPress 99"});
  EXPECT_EQ(list.notices(), std::vector<Integer>{4});
}

}  // namespace
}  // namespace clb
