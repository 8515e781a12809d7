// The item store through the control's own methods on the built-in host: storage bounds, picture
// indices, selection after removals, the scroll positions after each change, the limits, bad
// input, and the sorted list held to the exchange procedure through every kind of change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "clb/control/exchange_sort.h"
#include "tests/control_fixture.h"
#include "tests/scroll_fixture.h"

namespace clb {
namespace {

using Texts = std::vector<std::u16string>;
using Images = std::vector<Integer>;

// A control with rows 13 pixels tall and, optionally, some items.
class ItemsFixture {
 public:
  explicit ItemsFixture(const Texts& texts = {}) {
    auto font = std::make_shared<Font>();
    font->Name = "DejaVu Sans";
    font->Size = kThirteenPixelRowsSize;
    f.TheList().SetFont(font);
    CustomListBoxTestAccess::MeasureRows(control());
    for (const auto& text : texts) control().AddItem(text);
  }
  CustomListBox& control() { return f.control(); }
  ControlState& state() { return f.state(); }

  Texts Shown() {
    Texts texts;
    for (Integer i = 0; i <= state().LastItem; ++i) texts.push_back(control().List(i));
    return texts;
  }
  Images ShownImages() {
    Images images;
    for (Integer i = 0; i <= state().LastItem; ++i) images.push_back(state().ItemImages.At(i));
    return images;
  }
  void AddPictures(int count) {
    for (int i = 0; i < count; ++i) control().AddImage(f.host().LoadPicture(""));
  }

  ControlFixture f;
};

// Everything of the item store that a refused or empty call must leave as it was.
struct StoreView {
  Texts items;
  Images images;
  Long items_upper;
  Long images_upper;
  Integer last_item;
  Integer cur_index;
  Integer shown_index;
  Integer last_image;
  bool operator==(const StoreView&) const = default;
};

StoreView ViewOf(const ControlState& s) {
  StoreView view{{},         {},         s.Items.UpperBound(), s.ItemImages.UpperBound(),
                 s.LastItem, s.CurIndex, s.ShownIndex,         s.LastImage};
  for (Long i = 0; i <= s.Items.UpperBound(); ++i) view.items.push_back(s.Items.At(i));
  for (Long i = 0; i <= s.ItemImages.UpperBound(); ++i) view.images.push_back(s.ItemImages.At(i));
  return view;
}

TEST(ItemStore, ANewControlHasNoItemsAndNoStorage) {
  ItemsFixture t;
  EXPECT_EQ(t.control().LCount(), 0);
  EXPECT_EQ(t.control().Listindex(), -1);
  EXPECT_EQ(ErrorOf([&] { t.control().List(0); }), kSubscriptOutOfRange);
  EXPECT_FALSE(t.state().Items.HasStorage());
  EXPECT_FALSE(t.state().ItemImages.HasStorage());
}

struct BoundsCase {
  const char* name;
  std::function<void(CustomListBox&)> steps;
  Integer count;
  Long upper;                           // storage of both arrays
  std::optional<std::u16string> list0;  // nullopt: List(0) fails with error 9
  Integer image0;                       // ItemImages(0), when it exists
};

TEST(ItemStore, StorageFollowsTheCountExceptWhileEmpty) {
  const BoundsCase table[] = {
      {"new", [](CustomListBox&) {}, 0, -1, std::nullopt, 0},
      {"added",
       [](CustomListBox& c) {
         c.AddItem(u"a", -1);
         c.AddItem(u"b");
       },
       2, 1, u"a", -1},
      {"one of two removed",
       [](CustomListBox& c) {
         c.AddItem(u"a");
         c.AddItem(u"b");
         c.RemoveItem(0);
       },
       1, 0, u"b", -1},
      {"the only item removed keeps its slot",
       [](CustomListBox& c) {
         c.AddImage(nullptr);
         c.AddItem(u"gone", 0);
         c.RemoveItem(0);
       },
       0, 0, u"gone", 0},
      {"cleared: one fresh slot",
       [](CustomListBox& c) {
         c.AddItem(u"a");
         c.AddItem(u"b");
         c.Clear();
       },
       0, 0, u"", 0},
      {"cleared while new", [](CustomListBox& c) { c.Clear(); }, 0, 0, u"", 0},
      {"added after clearing",
       [](CustomListBox& c) {
         c.Clear();
         c.AddItem(u"x");
       },
       1, 0, u"x", -1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    ItemsFixture t;
    row.steps(t.control());
    EXPECT_EQ(t.control().LCount(), row.count);
    EXPECT_EQ(t.state().Items.UpperBound(), row.upper);
    EXPECT_EQ(t.state().ItemImages.UpperBound(), row.upper);
    if (row.list0) {
      EXPECT_EQ(t.control().List(0), *row.list0);
      EXPECT_EQ(t.state().ItemImages.At(0), row.image0);
    } else {
      EXPECT_EQ(ErrorOf([&] { t.control().List(0); }), kSubscriptOutOfRange);
    }
    EXPECT_EQ(ErrorOf([&] { t.control().List(Integer(row.upper + 1)); }), kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { t.control().List(-1); }), kSubscriptOutOfRange);
  }
}

TEST(ItemStore, ClearKeepsTheSelectionAndThePictures) {
  ItemsFixture t({u"a", u"b", u"c"});
  t.AddPictures(2);
  t.state().CurIndex = 2;
  t.control().Clear();
  EXPECT_EQ(t.control().Listindex(), 2);
  EXPECT_EQ(t.state().LastImage, 1);
  t.control().AddItem(u"d", 1);
  EXPECT_EQ(t.state().ItemImages.At(0), 1);
}

struct PictureCase {
  Integer picture_index;
  Integer stored;
};

// With one picture (LastImage 0): an index not above it is stored, anything above gives none,
// also once more pictures are added. Below -1 is stored and paints as no picture.
TEST(ItemStore, APictureIndexAboveTheLastPictureGivesNoPicture) {
  const PictureCase table[] = {{0, 0}, {-1, -1}, {1, -1}, {32767, -1}, {-2, -2}, {-32768, -32768}};
  ItemsFixture t;
  t.AddPictures(1);
  for (const auto& row : table) t.control().AddItem(u"x", row.picture_index);
  t.AddPictures(2);
  for (std::size_t i = 0; i < std::size(table); ++i) {
    EXPECT_EQ(t.state().ItemImages.At(Long(i)), table[i].stored) << table[i].picture_index;
  }
  t.f.form().Composite();  // painting every kind of index must not fail
}

TEST(ItemStore, AddItemWithEveryPictureIndexStoresOrRefusesItAndPaints) {
  ItemsFixture t;
  t.AddPictures(3);
  for (Long index = -32768; index <= 32767; index += 11) {
    t.control().AddItem(u"p", Integer(index));
    const Integer expected = index <= 2 ? Integer(index) : Integer(-1);
    ASSERT_EQ(t.state().ItemImages.At(t.state().LastItem), expected);
  }
  t.f.form().Composite();
}

struct RemovalCase {
  Integer index;
  Texts left;
  Integer cur_index;
};

TEST(ItemStore, RemovingAnItemKeepsTheSameItemSelected) {
  // Items 'a', 'b', 'c' with 'c' selected.
  const RemovalCase table[] = {
      {0, {u"b", u"c"}, 1},
      {1, {u"a", u"c"}, 1},
      {2, {u"a", u"b"}, -1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.index);
    ItemsFixture t({u"a", u"b", u"c"});
    t.state().CurIndex = 2;
    t.state().ShownIndex = 2;
    t.control().RemoveItem(row.index);
    EXPECT_EQ(t.Shown(), row.left);
    EXPECT_EQ(t.control().Listindex(), row.cur_index);
    // The redraw boxes the selected row again.
    EXPECT_EQ(t.state().ShownIndex, row.cur_index);
  }
}

TEST(ItemStore, RemoveItemOutsideTheItemsChangesNothing) {
  ItemsFixture t({u"a", u"b", u"c"});
  t.state().CurIndex = 1;
  const StoreView before = ViewOf(t.state());
  for (Long index = -32768; index <= 32767; ++index) {
    if (index >= 0 && index <= 2) continue;
    ASSERT_EQ(ErrorOf([&] { t.control().RemoveItem(Integer(index)); }), std::nullopt) << index;
  }
  EXPECT_EQ(ViewOf(t.state()), before);
}

TEST(ItemStore, ListWithEveryIndexReadsOnlyTheStorage) {
  ItemsFixture t({u"a", u"b", u"c"});
  for (Long index = -32768; index <= 32767; ++index) {
    const auto error = ErrorOf([&] { t.control().List(Integer(index)); });
    ASSERT_EQ(error, index >= 0 && index <= 2 ? std::nullopt : std::optional<int>(9)) << index;
  }
}

TEST(ItemStore, TextsKeepEveryCodeUnit) {
  std::u16string unpaired_high(1, char16_t(0xD800));
  std::u16string unpaired_low = u"x" + std::u16string(1, char16_t(0xDFFF)) + u"y";
  const Texts texts = {
      unpaired_high,
      unpaired_low,
      std::u16string(u"nul\0inside", 10),
      u"line\r\nbreak\n",
      u"tab\there",
      std::u16string(10000, u'W'),
      u"",
  };
  for (const Boolean sorted : {kFalse, kTrue}) {
    ItemsFixture t;
    t.state().Sorted = sorted;
    for (const auto& text : texts) t.control().AddItem(text);
    Texts expected = texts;
    if (IsTrue(sorted)) {
      Texts model;
      Images images;
      for (const auto& text : texts) {
        model.push_back(text);
        images.push_back(-1);
        ExchangeSort(model, images);
      }
      expected = model;
    }
    EXPECT_EQ(t.Shown(), expected);
    t.f.form().Composite();
  }
}

TEST(ItemStore, TheListHoldsAtMost32767Items) {
  ItemsFixture t;
  for (int i = 0; i < 32766; ++i) t.control().AddItem(u"Item");
  t.control().AddItem(u"last", -1);
  const StoreView before = ViewOf(t.state());
  EXPECT_EQ(ErrorOf([&] { t.control().AddItem(u"one too many"); }), kOverflow);
  EXPECT_EQ(t.control().LCount(), 32767);
  EXPECT_EQ(ViewOf(t.state()), before);
  // Removing one makes room again.
  t.control().RemoveItem(0);
  t.control().AddItem(u"room");
  EXPECT_EQ(t.control().List(32766), u"room");
}

TEST(ItemStore, AtMost32768Pictures) {
  ItemsFixture t;
  t.AddPictures(32768);
  EXPECT_EQ(t.state().LastImage, 32767);
  EXPECT_EQ(ErrorOf([&] { t.control().AddImage(nullptr); }), kOverflow);
  EXPECT_EQ(t.state().LastImage, 32767);
  EXPECT_EQ(t.state().Images.UpperBound(), 32767);
}

// The thumb and the canvas after each change, with track 105, thumb 15 and rows of 13 pixels.
TEST(ItemStore, ScrollPositionsFollowEachChangeInTheirOrder) {
  std::vector<std::u16string> twenty_one(21, u"row");
  ItemsFixture t(twenty_one);
  // The thumb at 46 with 21 items: extent 21 × 13 - 104 = 169.
  t.f.ScrollBox().SetTop(46);
  CustomListBoxTestAccess::ScrollToThumb(t.control(), 46);
  // A removal keeps the thumb and moves the list for the new extent of 156: -45 × 156 ÷ 90.
  t.control().RemoveItem(0);
  EXPECT_EQ(t.f.ScrollBox().Top(), 46);
  EXPECT_FLOAT_EQ(t.f.TheList().Top(), -78);
  // An addition places the thumb for the offset 78 with 21 items: 78 ÷ (169 ÷ 89) + 1 = 42.07,
  // so the thumb goes to 42 and the list to -41 × 169 ÷ 90.
  t.control().AddItem(u"row");
  EXPECT_EQ(t.f.ScrollBox().Top(), 42);
  EXPECT_FLOAT_EQ(t.f.TheList().Top(), ToSingle(-41.0 * 169 / 90));
  // Clearing a list that then fits puts thumb and list back at the top.
  t.control().Clear();
  EXPECT_EQ(t.f.ScrollBox().Top(), 1);
  EXPECT_EQ(t.f.TheList().Top(), 0);
}

TEST(ItemStore, SortedAddingKeepsTheSelectedIndex) {
  ItemsFixture t;
  t.state().Sorted = kTrue;
  t.control().AddItem(u"b");
  t.control().AddItem(u"c");
  t.state().CurIndex = 1;
  t.control().AddItem(u"a");
  EXPECT_EQ(t.Shown(), (Texts{u"a", u"b", u"c"}));
  EXPECT_EQ(t.control().Listindex(), 1);
}

struct SortedFillCase {
  const char* name;
  Texts texts;
};

// A sorted list filled one item at a time with texts that are hard to place, each add held to
// the procedure run afresh on the list before it: where the new text goes among texts equal to
// it once lower-cased, and how those equal texts change places, and the pictures with them. The
// selected index stays the same number whatever moves.
TEST(ItemStore, SortedFillsOfHardTextsMatchTheProcedureAfterEachAdd) {
  const SortedFillCase table[] = {
      {"texts that differ only in case", {u"b", u"B", u"a", u"A", u"b", u"a", u"B"}},
      {"accented letters and their capitals",
       {u"\u00E9", u"\u00C9", u"e", u"E", u"\u00EA", u"z", u"\u00C9"}},
      {"digits compared unit by unit", {u"10", u"9", u"1", u"01", u"", u"100", u"9"}},
      {"empty texts", {u"", u"a", u"", u"A", u""}},
      {"equal once lower-cased across letters",
       {u"\u0130", u"i", u"I", u"\u03A9", u"\u03C9", u"\u2126", u"\u212A", u"k"}},
      {"letters outside the plane stay as they are",
       {u"\U00010400", u"\U00010428", u"\U0001F600", u"a", u"\U00010400", u"\uFFFF"}},
      {"long equal starts",
       {u"item 00010", u"Item 00002", u"ITEM 0001", u"item 00002", u"item 0000", u"ITEM 00010"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    ItemsFixture t;
    t.AddPictures(3);
    t.state().Sorted = kTrue;
    t.state().CurIndex = 1;
    Texts texts;
    Images images;
    for (std::size_t k = 0; k < row.texts.size(); ++k) {
      const Integer picture = Integer(int(k % 4) - 1);
      t.control().AddItem(row.texts[k], picture);
      texts.push_back(row.texts[k]);
      images.push_back(picture);
      ExchangeSort(texts, images);
      ASSERT_EQ(t.Shown(), texts) << "add " << k;
      ASSERT_EQ(t.ShownImages(), images) << "add " << k;
      ASSERT_EQ(t.control().Listindex(), 1);
    }
  }
}

TEST(ItemStore, OnlyMinusOneCountsAsSorted) {
  for (const Boolean sorted : {Boolean(1), Boolean(-2), Boolean(0)}) {
    ItemsFixture t;
    t.state().Sorted = sorted;
    for (const char16_t* text : {u"c", u"a", u"b"}) t.control().AddItem(text);
    EXPECT_EQ(t.Shown(), (Texts{u"c", u"a", u"b"})) << sorted;
  }
}

struct SortCase {
  const char* name;
  Texts before;
  Images images;
  Texts after;
  Images images_after;
};

TEST(SortTheList, EdgeCases) {
  const SortCase table[] = {
      {"letter case ignored",
       {u"Delta", u"alpha", u"Charlie", u"bravo"},
       {-1, -1, -1, -1},
       {u"alpha", u"bravo", u"Charlie", u"Delta"},
       {-1, -1, -1, -1}},
      {"character by character",
       {u"x10", u"x9", u"X1", u""},
       {-1, -1, -1, -1},
       {u"", u"X1", u"x10", u"x9"},
       {-1, -1, -1, -1}},
      {"images travel with their texts",
       {u"c", u"a", u"b"},
       {2, 0, 1},
       {u"a", u"b", u"c"},
       {0, 1, 2}},
      {"one item", {u"only"}, {0}, {u"only"}, {0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    ItemsFixture t;
    t.AddPictures(3);
    for (std::size_t i = 0; i < row.before.size(); ++i) {
      t.control().AddItem(row.before[i], row.images[i]);
    }
    t.control().SortTheList();
    EXPECT_EQ(t.Shown(), row.after);
    EXPECT_EQ(t.ShownImages(), row.images_after);
  }
}

TEST(SortTheList, EqualTextsChangePlacesAndBackAgain) {
  ItemsFixture t({u"a", u"A", u"b"});
  t.state().CurIndex = 0;
  t.control().SortTheList();
  EXPECT_EQ(t.Shown(), (Texts{u"A", u"a", u"b"}));
  EXPECT_EQ(t.control().Listindex(), 0);
  t.control().SortTheList();
  EXPECT_EQ(t.Shown(), (Texts{u"a", u"A", u"b"}));
}

TEST(SortTheList, AnEmptyListIsRedrawn) {
  for (const bool with_storage : {false, true}) {
    ItemsFixture t;
    if (with_storage) t.control().Clear();
    t.state().ShownIndex = 3;  // the redraw resets it
    EXPECT_EQ(ErrorOf([&] { t.control().SortTheList(); }), std::nullopt);
    EXPECT_EQ(t.state().ShownIndex, -1);
    EXPECT_EQ(t.state().Items.HasStorage(), with_storage);
  }
}

// A plain model of the item store, sorting with the oracle.
struct Model {
  Texts items;
  Images images;
  void Sort() { ExchangeSort(items, images); }
};

// Random runs of every change to the items, with Sorted switched on and off between them, held
// after each step to the model: the sorted adds that take the quick way, the sorts after a
// removal or an unsorted add that cannot, and the arrays' snapshots in between.
TEST(ItemStore, EveryKindOfChangeMatchesTheProcedure) {
  std::mt19937 rng(424242);
  const char16_t* words[] = {u"a",  u"A", u"b", u"B",      u"ab",    u"aB",
                             u"Ab", u"_", u"",  u"\u00C9", u"\u00E9"};
  for (int run = 0; run < 40; ++run) {
    ItemsFixture t;
    t.AddPictures(4);
    Model m;
    for (int step = 0; step < 150; ++step) {
      const unsigned action = rng() % 20;
      if (action < 13) {
        const std::u16string text = words[rng() % std::size(words)];
        const Integer image = Integer(int(rng() % 6) - 1);
        t.control().AddItem(text, image);
        m.items.push_back(text);
        m.images.push_back(image <= 3 ? image : Integer(-1));
        if (IsTrue(t.state().Sorted)) m.Sort();
      } else if (action < 15) {
        t.state().Sorted = t.state().Sorted == kTrue ? kFalse : kTrue;
      } else if (action < 17 && !m.items.empty()) {
        const auto index = std::size_t(rng() % m.items.size());
        t.control().RemoveItem(Integer(index));
        m.items.erase(m.items.begin() + std::ptrdiff_t(index));
        m.images.erase(m.images.begin() + std::ptrdiff_t(index));
      } else if (action < 19) {
        t.control().SortTheList();
        m.Sort();
      } else if (rng() % 4 == 0) {
        t.control().Clear();
        m = Model{};
      }
      const auto snapshot = t.state().Items.Snap();
      ASSERT_EQ(t.Shown(), m.items) << "run " << run << ", step " << step;
      ASSERT_EQ(t.ShownImages(), m.images) << "run " << run << ", step " << step;
      ASSERT_GE(snapshot.Size(), m.items.size());
      for (std::size_t i = 0; i < m.items.size(); ++i) ASSERT_EQ(snapshot[i], m.items[i]);
    }
    t.f.form().Composite();
  }
}

}  // namespace
}  // namespace clb
