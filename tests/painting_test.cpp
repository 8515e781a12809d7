// The full redraw and the painting of one item: where pictures and texts go, that the deferred
// rows of a redraw look exactly like rows painted at once, what a redraw costs the canvas's
// record, and that a redraw raises its errors itself, at the failing row.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "painting_support.h"
#include "recording_site.h"

namespace clb {
namespace {

using Access = CustomListBoxTestAccess;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;

TEST(PaintItem, StretchesThePictureIntoItsSquareAndPutsTheTextBesideIt) {
  ControlFixture f;
  ControlState& s = f.state();
  PutImages(s, {QuarteredPicture(8, kRed, kGreen, kBlue, kYellow)});
  PutItems(s, {{u"l", -1}, {u"l", 0}});
  s.CurIndex = -1;
  Access::Redraw(f.control());

  const Long rh = s.RowHeight;
  const int size = rh - 2;
  const int top = rh + 1;  // the square's top, one pixel under row 1's top
  const raster::Image image = Band(f.TheList(), 0, 2 * rh);

  // Each quarter of the picture lands in its own corner of the square.
  EXPECT_EQ(image.At(4, top + 1), kRed);
  EXPECT_EQ(image.At(3 + size - 2, top + 1), kGreen);
  EXPECT_EQ(image.At(4, top + size - 2), kBlue);
  EXPECT_EQ(image.At(3 + size - 2, top + size - 2), kYellow);
  // The square is exactly size × size at x 3: its edges are drawn, what lies around is not.
  const int middle = top + size / 2;
  EXPECT_NE(image.At(3, middle), kWhite);
  EXPECT_NE(image.At(3 + size - 1, middle), kWhite);
  EXPECT_NE(image.At(3 + size / 2, top), kWhite);
  EXPECT_NE(image.At(3 + size / 2, top + size - 1), kWhite);
  EXPECT_EQ(image.At(2, middle), kWhite);
  EXPECT_EQ(CountColour(image, kWhite, 3, rh, 3 + size, rh + 1), size);          // free line above
  EXPECT_EQ(CountColour(image, kWhite, 3, 2 * rh - 1, 3 + size, 2 * rh), size);  // and below
  EXPECT_EQ(CountColour(image, kWhite, 3 + size, rh, rh + 4, 2 * rh), 3 * rh);   // the gap

  // Texts start at x 3 without a picture and at RowHeight + 4 with one.
  const int plain = FirstInkColumn(image, kWhite, 0, rh);
  const int beside = FirstInkColumn(image, kWhite, rh, 2 * rh, 3 + size);
  EXPECT_GE(plain, 3);
  EXPECT_LE(plain, 5);
  EXPECT_EQ(beside - plain, rh + 4 - 3);
}

// Slots that name no picture to show paint as items without one, and never fail.
TEST(PaintItem, AnEmptySlotNoObjectOrAnIndexBelowMinusOneIsNoPicture) {
  ControlFixture f;
  ControlState& s = f.state();
  PutImages(s, {Picture::Empty(), nullptr});
  PutItems(s, {{u"l", -1}, {u"l", 0}, {u"l", 1}, {u"l", -7}});
  s.CurIndex = -1;
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);

  const Long rh = s.RowHeight;
  const raster::Image image = Band(f.TheList(), 0, 4 * rh);
  const raster::Image first = Band(f.TheList(), 0, rh);
  for (int row = 1; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(SamePixels(Band(f.TheList(), row * rh, (row + 1) * rh), first));
  }
  EXPECT_EQ(FirstInkColumn(image, kWhite, 0, 4 * rh), FirstInkColumn(first, kWhite, 0, rh));
}

// A redraw records its rows for later; when rasterized they must be exactly what painting each row
// at once gives.
TEST(Redraw, DeferredRowsLookExactlyLikeRowsPaintedAtOnce) {
  const auto fill = [](ControlState& s, const PictureRef& picture) {
    PutImages(s, {picture, Picture::Empty(), SolidPicture(3, 30, kBlue)});
    PutItems(s, {{u"Apple", 0},
                 {u"banana split", -1},
                 {u"Cherry", 2},
                 {u"d", 1},
                 {u"Éclair, with a text that runs on past the right edge of the canvas", 0},
                 {u"", 2},
                 {u"g\tg", -3}});
    s.CurIndex = -1;
  };
  const PictureRef picture = QuarteredPicture(6, kRed, kGreen, kBlue, kYellow);

  ControlFixture deferred;
  fill(deferred.state(), picture);
  Access::Redraw(deferred.control());

  ControlFixture direct;
  fill(direct.state(), picture);
  direct.TheList().Cls();
  for (Integer i = 0; i <= direct.state().LastItem; ++i) Access::PaintItem(direct.control(), i);

  const Long bottom = 8 * deferred.state().RowHeight;
  EXPECT_TRUE(SamePixels(Band(deferred.TheList(), 0, bottom), Band(direct.TheList(), 0, bottom)));
  // And a part asked for on its own, cutting a row in two.
  const Long rh = deferred.state().RowHeight;
  EXPECT_TRUE(SamePixels(Band(deferred.TheList(), 2 * rh + 3, 4 * rh + 1),
                         Band(direct.TheList(), 2 * rh + 3, 4 * rh + 1)));
}

std::vector<TestItem> ManyItems(int count) {
  std::vector<TestItem> items;
  for (int i = 0; i < count; ++i) {
    const std::string text = "Item " + std::to_string(i);
    items.push_back({std::u16string(text.begin(), text.end()), Integer(i % 3 == 0 ? 0 : -1)});
  }
  return items;
}

TEST(Redraw, AFullListCostsTheRecordWhatTenRowsCostAndPaintsItsLastRows) {
  const auto redrawn = [](ControlFixture& f, int count) {
    PutImages(f.state(), {SolidPicture(4, 4, kRed)});
    PutItems(f.state(), ManyItems(count));
    f.state().CurIndex = -1;
    Access::Redraw(f.control());
  };
  ControlFixture ten;
  redrawn(ten, 10);
  ControlFixture full;
  redrawn(full, 32767);
  EXPECT_EQ(full.TheList().RecordCount(), ten.TheList().RecordCount());

  // The last two rows, far below the view, against the same rows painted at once.
  ControlFixture direct;
  redrawn(direct, 32767);
  direct.TheList().Cls();
  Access::PaintItem(direct.control(), 32765);
  Access::PaintItem(direct.control(), 32766);
  const Long rh = full.state().RowHeight;
  EXPECT_TRUE(SamePixels(Band(full.TheList(), 32765 * rh, 32767 * rh),
                         Band(direct.TheList(), 32765 * rh, 32767 * rh)));
}

TEST(Redraw, MeasuresTheRowsFirst) {
  RecordingFixture f;
  PutItems(f.state(), {{u"a"}, {u"b"}, {u"c"}});
  f.state().CurIndex = -1;
  f.RecordedList().text_height = 20;
  Access::Redraw(f.control());
  EXPECT_EQ(f.state().RowHeight, 22);
  const auto entries = CallsNamed(f.log(), "TheList", {"PaintDeferred"});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].args, (std::vector<double>{0, 66}));
}

struct SelectionCase {
  const char* name;
  Integer cur_index;
  Integer shown_after;
};

TEST(Redraw, BoxesOnlyAValidSelectionAndResetsShownIndex) {
  const SelectionCase cases[] = {
      {"nothing selected", -1, -1},
      {"selection past the last item", 3, -1},
      {"far past", 32000, -1},
      {"the middle row", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    ControlState& s = f.state();
    PutItems(s, {{u"a"}, {u"b"}, {u"c"}});
    s.SelBoxColor = 0x000000FF;  // red
    s.ShownIndex = 2;            // a box left from before, wiped by the clearing
    s.CurIndex = c.cur_index;
    Access::Redraw(f.control());
    EXPECT_EQ(s.ShownIndex, c.shown_after);
    const Long rh = s.RowHeight;
    const raster::Image image = Band(f.TheList(), 0, 4 * rh);
    const int boxed = CountColour(image, kRed, image.Width - 1, 0, image.Width);
    EXPECT_EQ(boxed, c.shown_after == -1 ? 0 : rh);
  }
}

TEST(Redraw, AnEmptyListIsClearedAndHasNoBox) {
  ControlFixture f;
  ControlState& s = f.state();
  PutItems(s, {{u"gone"}});
  Access::Redraw(f.control());
  s.LastItem = -1;  // as removing the only item leaves it: one slot that is not an item
  s.CurIndex = 0;
  s.ShownIndex = 0;
  Access::Redraw(f.control());
  EXPECT_EQ(s.ShownIndex, -1);
  const raster::Image image = Band(f.TheList(), 0, 60);
  EXPECT_EQ(CountColour(image, kWhite), image.Width * image.Height);
}

struct RedrawErrorCase {
  const char* name;
  std::vector<TestItem> items;
  Long stored_upper;  // the storage of Items and ItemImages, when shorter than the list
  int error;
  int failing_row;
};

// The rows before the failing one are painted, that row and the later ones are not, ShownIndex
// keeps its value and no box is drawn; rasterizing afterwards raises nothing.
TEST(Redraw, RaisesSubscriptOutOfRangeAtTheRowThatNamesNoPicture) {
  const RedrawErrorCase cases[] = {
      {"index past the pictures", {{u"a"}, {u"b", 0}, {u"c", 1}, {u"d"}, {u"e", 0}}, -1, 9, 2},
      {"index far past the pictures", {{u"a"}, {u"b", 32767}, {u"c"}}, -1, 9, 1},
      {"first row", {{u"a", 5}, {u"b"}}, -1, 9, 0},
      {"list longer than its storage", {{u"a"}, {u"b"}, {u"c"}, {u"d"}}, 1, 9, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    ControlState& s = f.state();
    PutImages(s, {SolidPicture(4, 4, kBlue)});
    PutItems(s, c.items);
    if (c.stored_upper >= 0) {
      s.Items.RedimPreserve(c.stored_upper);
      s.ItemImages.RedimPreserve(c.stored_upper);
    }
    s.SelBoxColor = 0x000000FF;
    s.CurIndex = 0;
    s.ShownIndex = 3;
    EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), c.error);
    EXPECT_EQ(s.ShownIndex, 3);

    const Long rh = s.RowHeight;
    const Long rows = Long(c.items.size());
    for (Long row = 0; row < rows; ++row) {
      SCOPED_TRACE(row);
      const raster::Image band = Band(f.TheList(), row * rh, (row + 1) * rh);
      EXPECT_EQ(CountColour(band, kRed), 0);
      EXPECT_EQ(CountColour(band, kWhite) == band.Width * band.Height, row >= c.failing_row);
    }
  }
}

// A row height of 32,764 or more puts the text beside a picture past 32,767: the first row with a
// picture fails after its picture is painted and before its text.
TEST(Redraw, RaisesOverflowAtTheFirstRowWithAPictureWhenRowsAreHuge) {
  RecordingFixture f;
  ControlState& s = f.state();
  PutImages(s, {Picture::Empty(), SolidPicture(4, 4, kBlue)});
  PutItems(s, {{u"a"}, {u"b", 0}, {u"c", 1}, {u"d", 1}});
  s.CurIndex = 0;
  s.ShownIndex = 2;
  f.RecordedList().text_height = 32762;
  f.log().clear();
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), kOverflow);
  EXPECT_EQ(s.RowHeight, 32764);
  EXPECT_EQ(s.ShownIndex, 2);

  const auto calls =
      CallsNamed(f.log(), "TheList", {"PaintDeferred", "PaintPicture", "Print", "Rectangle"});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "PaintDeferred");  // rows 0 and 1, which have no picture to show
  EXPECT_EQ(calls[0].args, (std::vector<double>{0, 2 * 32764.0}));
  EXPECT_EQ(calls[1].name, "PaintPicture");  // row 2's picture; then the overflow
  EXPECT_EQ(calls[1].args, (std::vector<double>{3, 2 * 32764.0 + 1, 32762, 32762}));

  // Just below the limit nothing fails.
  f.RecordedList().text_height = 32761;
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);
}

// The checks of a redraw remember what they read: changing one index after a redraw must still
// be caught by the next one.
TEST(Redraw, CatchesAnIndexChangedSinceTheLastRedraw) {
  ControlFixture f;
  ControlState& s = f.state();
  PutImages(s, {SolidPicture(4, 4, kBlue)});
  PutItems(s, ManyItems(600));
  s.CurIndex = -1;
  Access::Redraw(f.control());
  s.ItemImages.Set(517, 1);
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), kSubscriptOutOfRange);
  s.ItemImages.Set(517, 0);
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);
  s.Images.Redim(-1);  // pictures gone from under the indices
  s.LastImage = -1;
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), kSubscriptOutOfRange);
}

}  // namespace
}  // namespace clb
