// The calls a C++ application has beyond the control's own interface: bool setters, UTF-8 texts,
// subscriber lists, selecting from code and the selection-changed notice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clb/host/subscribers.h"
#include "tests/scroll_fixture.h"

namespace clb {
namespace {

using Change = std::pair<Integer, Integer>;
using Changes = std::vector<Change>;

// ---- Bool setters ------------------------------------------------------------------------------

// A bool means -1 or 0; an integer is still stored as it is given.
TEST(BoolSetters, TakeABoolAsMinusOneOrZeroAndLeaveIntegersAsGiven) {
  struct Case {
    const char* call;
    std::function<void(CustomListBox&)> set;
    Boolean (CustomListBox::*get)() const;
    Boolean stored;
  };
  const Case cases[] = {
      {"SetSorted(true)", [](CustomListBox& c) { c.SetSorted(true); }, &CustomListBox::Sorted, -1},
      {"SetSorted(false)", [](CustomListBox& c) { c.SetSorted(false); }, &CustomListBox::Sorted, 0},
      {"SetSorted(1)", [](CustomListBox& c) { c.SetSorted(1); }, &CustomListBox::Sorted, 1},
      {"SetGraphical(true)", [](CustomListBox& c) { c.SetGraphical(true); },
       &CustomListBox::Graphical, -1},
      {"SetGraphical(1)", [](CustomListBox& c) { c.SetGraphical(1); }, &CustomListBox::Graphical,
       1},
      {"SetGraphical(Boolean{7})", [](CustomListBox& c) { c.SetGraphical(Boolean{7}); },
       &CustomListBox::Graphical, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ControlFixture f;
    f.control().InitProperties();
    c.set(f.control());
    EXPECT_EQ((f.control().*c.get)(), c.stored);
  }
}

TEST(BoolSetters, SortedTrueSortsAtTheNextAddItem) {
  ControlFixture f;
  f.control().InitProperties();
  f.control().AddItem(u"pear");
  f.control().AddItem(u"apple");
  f.control().SetSorted(true);
  f.control().AddItem(u"fig");
  EXPECT_EQ(f.control().List(0), u"apple");
  EXPECT_EQ(f.control().List(1), u"fig");
  EXPECT_EQ(f.control().List(2), u"pear");
}

// ---- UTF-8 texts -------------------------------------------------------------------------------

TEST(Utf8Texts, AnItemRoundTripsAndReadsTheSameInUtf16) {
  ControlFixture f;
  f.control().InitProperties();
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x9C\x93 \xF0\x9D\x84\x9E";
  f.control().AddItem(text, 0);
  f.control().AddItem("plain");
  f.control().AddItem(u"wide");
  EXPECT_EQ(f.control().ListUtf8(0), text);
  EXPECT_EQ(f.control().List(0), u"Grüße ✓ 𝄞");
  EXPECT_EQ(f.state().ItemImages.At(0), -1) << "picture 0 does not exist yet, as in AddItem";
  EXPECT_EQ(f.control().ListUtf8(1), "plain");
  EXPECT_EQ(f.control().ListUtf8(2), "wide");
}

TEST(Utf8Texts, IllFormedTextIsErrorFiveAndChangesNothing) {
  const std::string bad[] = {
      "cut \xC3",          // a sequence cut short
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "stray \x80 byte",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    ScrollFixture list(3);
    list.PressList(14);
    std::vector<std::string> notices;
    list.form().OnPropertyChanged([&](const std::string& name) { notices.push_back(name); });
    const std::size_t records = list.TheList().RecordCount();

    EXPECT_EQ(ErrorOf([&] { list.control().AddItem(text); }), kInvalidProcedureCall);

    EXPECT_EQ(list.control().LCount(), 3);
    EXPECT_EQ(list.state().Items.Size(), 3u);
    EXPECT_EQ(list.control().Listindex(), 1);
    EXPECT_EQ(list.TheList().RecordCount(), records) << "nothing was drawn";
    EXPECT_TRUE(notices.empty());
  }
}

TEST(Utf8Texts, ReadingRefusesWhatUtf8CannotCarryAndIndicesAsListDoes) {
  ControlFixture f;
  f.control().InitProperties();
  f.control().AddItem(std::u16string(u"lone ") + char16_t(0xD800));
  EXPECT_EQ(ErrorOf([&] { f.control().ListUtf8(0); }), kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { f.control().ListUtf8(1); }), kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { f.control().ListUtf8(-1); }), kSubscriptOutOfRange);
}

// ---- Subscriber lists --------------------------------------------------------------------------

TEST(Subscribers, EachSeesEveryCallUntilItIsRemoved) {
  Subscribers<int> list;
  std::vector<int> first, second;
  Subscription a = list.Add([&](int v) { first.push_back(v); });
  Subscription b = list.Add([&](int v) { second.push_back(v); });
  list.Call(1);
  a.Remove();
  list.Call(2);
  list.Remove(b);
  list.Call(3);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(second, (std::vector<int>{1, 2}));
  EXPECT_FALSE(a.Active());
  EXPECT_TRUE(list.Empty());
  EXPECT_THROW(list.Add(nullptr), std::invalid_argument);
}

// Removing itself or another, or adding one, inside a call: the call goes over the subscribers it
// started with, less those removed; one added is called from the next call on.
TEST(Subscribers, ChangesMadeWhileACallRunsTakeEffectSafely) {
  Subscribers<> list;
  std::vector<std::string> calls;
  Subscription self, other, added;
  self = list.Add([&] {
    calls.push_back("self");
    self.Remove();
    other.Remove();
    added = list.Add([&] { calls.push_back("added"); });
  });
  other = list.Add([&] { calls.push_back("other"); });
  list.Call();
  list.Call();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
}

TEST(Subscribers, ATokenOutlivingItsListRemovesNothing) {
  Subscription token;
  token.Remove();  // a default token names no subscriber
  {
    Subscribers<> list;
    token = list.Add([] {});
    EXPECT_TRUE(token.Active());
  }
  EXPECT_FALSE(token.Active());
  token.Remove();
}

// Two subscribers of one form both see every event and notice; removing one stops only it.
TEST(Subscribers, BothOfAFormsSubscribersSeeEveryEventAndNotice) {
  ScrollFixture list(3);
  std::vector<ControlEvent> first, second;
  std::vector<std::string> noticed_first, noticed_second;
  Subscription a =
      list.form().OnEvent([&](ControlEvent e, const EventArguments&) { first.push_back(e); });
  list.form().OnEvent([&](ControlEvent e, const EventArguments&) { second.push_back(e); });
  Subscription n = list.form().OnPropertyChanged(
      [&](const std::string& name) { noticed_first.push_back(name); });
  list.form().OnPropertyChanged([&](const std::string& name) { noticed_second.push_back(name); });

  Integer key = 40, shift = 0;
  list.PressList(14);
  list.control().TheList_Click();
  list.control().TheList_KeyDown(key, shift);
  list.control().SetSorted(true);
  a.Remove();
  n.Remove();
  list.control().TheList_KeyUp(key, shift);
  list.control().SetBackColor(0xFF);

  using enum ControlEvent;
  EXPECT_EQ(first, (std::vector<ControlEvent>{MouseDown, Click, KeyDown}));
  EXPECT_EQ(second, (std::vector<ControlEvent>{MouseDown, Click, KeyDown, KeyUp}));
  EXPECT_EQ(noticed_first, std::vector<std::string>{"Sorted"});
  EXPECT_EQ(noticed_second, (std::vector<std::string>{"Sorted", "BackColor"}));
}

// ---- The selection-changed notice --------------------------------------------------------------

// Once per change, whatever changes it: a press, a drag, a line the host runs while a drag waits
// outside the control, keys, MoveDown and SetListindex; never for what leaves Listindex as it is.
TEST(SelectionChanged, IsToldOncePerChangeWhateverMakesIt) {
  ScrollFixture list;
  list.host().UseSteppedClock(1000, 0.03);
  Changes changes;
  list.control().OnSelectionChanged([&](Integer from, Integer to) {
    changes.push_back({from, to});
  });
  Integer key = 40, shift = 0;

  list.PressList(2 * 13 + 1);  // -1 to 2
  list.control().TheList_Click();
  Integer button = 1;
  Single x = 20, y = 30;
  list.control().TheList_MouseUp(button, shift, x, y);
  list.CursorInside();
  list.MoveOnList(4 * 13 + 1);  // 2 to 4

  // Dragged out below: the drag waits, and two lines the host runs meanwhile move the selection
  // twice. Each is told as its call ends, while the drag still waits, and nothing after it.
  list.CursorBelow();
  Changes inside_the_wait;
  list.host().Post([&] {
    list.control().MoveDown();       // 4 to 5
    list.control().SetListindex(7);  // 5 to 7
    inside_the_wait = changes;
  });
  list.MoveOnList(40);
  EXPECT_EQ(inside_the_wait.size(), 4u);

  list.control().TheList_KeyDown(key, shift);  // 7 to 8
  list.control().TheList_KeyUp(key, shift);
  list.control().MoveDown();        // 8 to 9
  list.control().SetListindex(9);   // no change
  list.control().SetListindex(0);   // 9 to 0
  list.control().SetListindex(-1);  // 0 to -1
  list.control().SetListindex(3);   // -1 to 3
  list.control().Clear();           // Listindex stays 3
  ASSERT_EQ(list.control().Listindex(), 3);

  EXPECT_EQ(changes,
            (Changes{{-1, 2}, {2, 4}, {4, 5}, {5, 7}, {7, 8}, {8, 9}, {9, 0}, {0, -1}, {-1, 3}}));
}

// A subscriber starts from Listindex as it is when added, and hears nothing once removed.
TEST(SelectionChanged, StartsFromTheIndexWhenAddedAndStopsWhenRemoved) {
  ScrollFixture list;
  list.PressList(14);
  Changes changes;
  Subscription s = list.control().OnSelectionChanged([&](Integer from, Integer to) {
    changes.push_back({from, to});
  });
  list.control().MoveDown();
  s.Remove();
  list.control().MoveDown();
  EXPECT_EQ(changes, (Changes{{1, 2}}));
  EXPECT_THROW(list.control().OnSelectionChanged(nullptr), std::invalid_argument);
}

// A subscriber that moves the selection itself: the others are told of the newest index once, and
// never of one already gone.
TEST(SelectionChanged, ASubscriberThatMovesTheSelectionLeavesNoStaleNotice) {
  ScrollFixture list;
  Changes first, second;
  list.control().OnSelectionChanged([&](Integer from, Integer to) {
    first.push_back({from, to});
    if (to == 2) list.control().SetListindex(3);
  });
  list.control().OnSelectionChanged([&](Integer from, Integer to) {
    second.push_back({from, to});
  });
  list.PressList(2 * 13 + 1);
  EXPECT_EQ(first, (Changes{{-1, 2}, {2, 3}}));
  EXPECT_EQ(second, (Changes{{-1, 3}}));
}

// A call that fails after it moved the selection still tells of the move, and its own error is
// the one that reaches the caller; a subscriber's error on an ordinary call reaches it too.
TEST(SelectionChanged, IsToldAlsoWhenTheCallFailsAfterTheMove) {
  ScrollFixture list;
  list.PressList(14);
  Changes changes;
  list.control().OnSelectionChanged([&](Integer from, Integer to) {
    changes.push_back({from, to});
    if (to == 3) throw RuntimeError(kDivisionByZero);
  });
  list.OnEvent([](ControlEvent, const EventArguments&) { throw RuntimeError(kOverflow); });
  Integer key = 40, shift = 0;

  EXPECT_EQ(ErrorOf([&] { list.control().TheList_KeyDown(key, shift); }), kOverflow);
  EXPECT_EQ(changes, (Changes{{1, 2}}));

  list.OnEvent(nullptr);
  EXPECT_EQ(ErrorOf([&] { list.control().MoveDown(); }), kDivisionByZero);
  EXPECT_EQ(changes, (Changes{{1, 2}, {2, 3}}));
  list.control().MoveDown();
  EXPECT_EQ(changes, (Changes{{1, 2}, {2, 3}, {3, 4}})) << "told once each, the failed one too";
}

// A subscriber that comes during a call, where there was none at its start, is told at its end as
// one there from the start: its error reaches the caller of an ordinary call and gives way to the
// call's own error when the call fails.
TEST(SelectionChanged, ComingDuringACallIsToldAtItsEnd) {
  for (const bool call_fails : {false, true}) {
    SCOPED_TRACE(call_fails ? "the call fails" : "an ordinary call");
    ScrollFixture list;
    const Integer before = list.control().Listindex();
    Changes changes;
    Subscription subscription;
    list.OnEvent([&](ControlEvent, const EventArguments&) {
      subscription = list.control().OnSelectionChanged([&](Integer from, Integer to) {
        changes.push_back({from, to});
        throw RuntimeError(kDivisionByZero);
      });
      list.state().CurIndex = 5;
      if (call_fails) throw RuntimeError(kOverflow);
    });
    Integer key = 65;
    EXPECT_EQ(ErrorOf([&] { list.control().TheList_KeyPress(key); }),
              call_fails ? kOverflow : kDivisionByZero);
    EXPECT_EQ(changes, (Changes{{before, 5}}));
  }
}

// ---- Selecting from code -----------------------------------------------------------------------

struct View {
  Single list_top;
  Single thumb_top;
  Integer shown;
  bool operator==(const View&) const = default;
};

View ViewOf(ScrollFixture& list) {
  return {list.ListTop(), list.ThumbTop(), list.state().ShownIndex};
}

// A row below the view comes in as MoveDown brings the next row in, one above as MoveUp does:
// each is compared with a twin list that reaches the same row by that move.
TEST(SetListindex, BringsARowInAsMoveUpAndMoveDownDo) {
  ScrollFixture below, below_twin;
  below.control().SetListindex(12);
  below_twin.PressList(7 * 13 + 1);
  below_twin.state().CurIndex = 11;
  below_twin.control().MoveDown();
  EXPECT_EQ(ViewOf(below), ViewOf(below_twin));
  EXPECT_LT(below.ListTop(), 0) << "the list scrolled down";

  ScrollFixture above, above_twin;
  above.control().SetListindex(19);
  above_twin.control().SetListindex(19);
  above.control().SetListindex(3);
  above_twin.state().CurIndex = 4;
  above_twin.control().MoveUp();
  EXPECT_EQ(ViewOf(above), ViewOf(above_twin));
  EXPECT_EQ(above.control().Listindex(), 3);
  EXPECT_LE(-above.ListTop(), 3 * 13) << "row 3 shows from its top";

  // A row in view: the box moves and nothing scrolls.
  ScrollFixture in_view;
  in_view.control().SetListindex(6);
  EXPECT_EQ(ViewOf(in_view), (View{0, 1, 6}));
}

// -1 takes the box off its row without scrolling: the row shows as an unselected one does.
TEST(SetListindex, MinusOneClearsTheSelectionWithoutScrolling) {
  ScrollFixture list;
  list.control().SetListindex(12);
  const Single top = list.ListTop(), thumb = list.ThumbTop();
  const Long x = Long(list.TheList().ScaleWidth()) - 3;
  const auto row_pixel = [&](Integer row) { return list.TheList().PixelAt(x, row * 13 + 6); };
  ASSERT_NE(row_pixel(12), row_pixel(11));

  list.control().SetListindex(-1);

  EXPECT_EQ(list.control().Listindex(), -1);
  EXPECT_EQ(list.state().ShownIndex, -1);
  EXPECT_EQ(list.ListTop(), top);
  EXPECT_EQ(list.ThumbTop(), thumb);
  EXPECT_EQ(row_pixel(12), row_pixel(11));
}

TEST(SetListindex, AnIndexOutsideTheListIsErrorNineAndChangesNothing) {
  for (const Integer index : {Integer(-2), Integer(20), Integer(32767), Integer(-32768)}) {
    SCOPED_TRACE(index);
    ScrollFixture list;
    list.control().SetListindex(12);
    const View before = ViewOf(list);
    const std::size_t records = list.TheList().RecordCount();
    Changes changes;
    list.control().OnSelectionChanged([&](Integer from, Integer to) {
      changes.push_back({from, to});
    });

    EXPECT_EQ(ErrorOf([&] { list.control().SetListindex(index); }), kSubscriptOutOfRange);

    EXPECT_EQ(list.control().Listindex(), 12);
    EXPECT_EQ(ViewOf(list), before);
    EXPECT_EQ(list.TheList().RecordCount(), records);
    EXPECT_TRUE(changes.empty());
  }
  ScrollFixture empty(0);
  EXPECT_EQ(ErrorOf([&] { empty.control().SetListindex(0); }), kSubscriptOutOfRange);
}

}  // namespace
}  // namespace clb
