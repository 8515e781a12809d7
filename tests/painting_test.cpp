// The full redraw and the painting of one item: where pictures and texts go, that the deferred
// rows of a redraw look exactly like rows painted at once, what a redraw costs the canvas's
// record, and that a redraw raises its errors itself, at the failing row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clb/hosts/raster/text.h"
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

// Texts whose ink reaches rows far from their own, each in a list of its own: marks stacked
// under a letter on the last row, marks stacked over one in the middle of the list, and nine lines
// on row 2 of a list that scrolls. Every way of reading the canvas must show the ink where rows
// painted one by one put it, whatever part was read first, also once a bucket of rows is folded.
struct TallInkCase {
  const char* name;
  std::vector<std::u16string> texts;
  Long y0, y1;  // a band of rows that only the far ink reaches
};

std::vector<TallInkCase> TallInkCases() {
  const std::u16string empty;
  std::vector<TallInkCase> cases;
  cases.push_back({"marks below the last row", std::vector<std::u16string>(5, empty), 84, 140});
  cases.back().texts.push_back(u"a" + std::u16string(12, u'\u0323'));
  cases.push_back({"marks above a middle row", std::vector<std::u16string>(5, empty), 42, 56});
  cases.back().texts.push_back(u"A" + std::u16string(14, u'\u0301'));
  cases.back().texts.resize(11);
  cases.push_back({"nine lines on row 2", {}, 101, 145});
  for (int i = 0; i < 30; ++i)
    cases.back().texts.push_back(u"Item " + std::u16string(1, u'a' + i % 26));
  cases.back().texts[2] = u"Line1\nLine2\nLine3\nLine4\nLine5\nLine6\nLine7\nLine8\nLine9";
  return cases;
}

// Many tiny texts on the rows of the first bucket, beside the items, which fold that bucket into
// a snapshot of its pixels.
void CrowdFirstBucket(raster::RasterPictureBox& canvas) {
  for (int i = 0; i < 300; ++i) {
    canvas.SetCurrentX(Single(150 + i % 60));
    canvas.SetCurrentY(Single(i % 250));
    canvas.Print(u".");
  }
}

TEST(Redraw, FarInkOfTallTextsShowsInEveryPartAsWhenPaintedAtOnce) {
  for (const TallInkCase& c : TallInkCases()) {
    SCOPED_TRACE(c.name);
    std::vector<TestItem> items;
    for (const auto& text : c.texts) items.push_back({text, -1});
    const auto fill = [&](ControlFixture& f) {
      PutItems(f.state(), items);
      f.state().CurIndex = -1;
      Access::Redraw(f.control());
    };
    ControlFixture direct;  // the rows painted one by one, each text with its own ink box
    fill(direct);
    direct.TheList().Cls();
    for (Integer i = 0; i <= direct.state().LastItem; ++i) Access::PaintItem(direct.control(), i);
    const Long height = Long(direct.TheList().Height());
    const raster::Image want = Band(direct.TheList(), 0, height);
    ASSERT_GT(CountColour(Band(direct.TheList(), c.y0, c.y1), kWhite), 0);
    ASSERT_LT(CountColour(Band(direct.TheList(), c.y0, c.y1), kWhite),
              want.Width * int(c.y1 - c.y0));  // the band has ink of the tall text

    // The band read first, then the whole canvas, every row alone and single pixels.
    ControlFixture band_first;
    fill(band_first);
    EXPECT_TRUE(
        SamePixels(Band(band_first.TheList(), c.y0, c.y1), Band(direct.TheList(), c.y0, c.y1)));
    EXPECT_TRUE(SamePixels(Band(band_first.TheList(), 0, height), want));
    int wrong_rows = 0, wrong_pixels = 0;
    for (Long y = 0; y < height; ++y) {
      wrong_rows +=
          !SamePixels(Band(band_first.TheList(), y, y + 1), Band(direct.TheList(), y, y + 1));
      for (Long x = 0; x < 40; x += 3) {
        wrong_pixels += band_first.TheList().PixelAt(x, y) != want.At(int(x), int(y));
      }
    }
    EXPECT_EQ(wrong_rows, 0);
    EXPECT_EQ(wrong_pixels, 0);

    // The control as shown, scrolled by a press on the track when the list scrolls.
    ControlFixture shown;
    fill(shown);
    shown.form().Composite();  // pixels kept from a frame before the scroll
    for (ControlFixture* f : {&shown, &direct}) {
      Integer button = 1, shift = 0;
      Single x = 224, y = 30;
      f->control().UserControl_MouseDown(button, shift, x, y);
    }
    EXPECT_TRUE(SamePixels(shown.form().Composite(), direct.form().FreshComposite()));

    // A crowded first bucket folded into a snapshot keeps the far ink.
    ControlFixture folded;
    fill(folded);
    const std::size_t entries = folded.TheList().RecordCount();
    CrowdFirstBucket(folded.TheList());
    CrowdFirstBucket(direct.TheList());
    EXPECT_LT(folded.TheList().RecordCount(), entries + 300);
    EXPECT_TRUE(SamePixels(Band(folded.TheList(), 0, height), Band(direct.TheList(), 0, height)));
  }
}

// The list's texts as they are now against the same rows painted one by one on a canvas of
// their own.
void ExpectLikeRowsPaintedOneByOne(ControlFixture& f) {
  std::vector<TestItem> items;
  for (Integer i = 0; i <= f.state().LastItem; ++i) items.push_back({f.state().Items.At(i), -1});
  ControlFixture direct;
  PutItems(direct.state(), items);
  direct.state().CurIndex = -1;
  Access::Redraw(direct.control());
  direct.TheList().Cls();
  for (Integer i = 0; i <= direct.state().LastItem; ++i) Access::PaintItem(direct.control(), i);
  // Row by row, so that rows far from the tall text are not painted for their own sake.
  const Long rh = f.state().RowHeight;
  int wrong_rows = 0;
  for (Long y = 0; y < Long(f.TheList().Height()); y += rh) {
    wrong_rows += !SamePixels(Band(f.TheList(), y, y + rh), Band(direct.TheList(), y, y + rh));
  }
  EXPECT_EQ(wrong_rows, 0);
}

// Which texts may ink far is remembered from redraw to redraw, chunk by chunk of the stored texts;
// every change of the texts must still find them: additions that leave their chunk alone, one at
// the end, a removal that moves every text, and a sort that shows them in another order.
TEST(Redraw, FarInkFollowsEveryChangeOfTheTexts) {
  const std::u16string lines = u"Line1\nLine2\nLine3\nLine4\nLine5\nLine6\nLine7\nLine8\nLine9";
  const std::u16string marks = u"A" + std::u16string(14, u'\u0301');
  ControlFixture f;
  CustomListBox& c = f.control();
  for (int i = 0; i < 5; ++i) c.AddItem(u"zz");
  for (int i = 0; i < 300; ++i) c.AddItem(u"");
  c.AddItem(lines);
  for (int i = 0; i < 300; ++i) c.AddItem(u"");
  ExpectLikeRowsPaintedOneByOne(f);
  c.AddItem(marks);
  ExpectLikeRowsPaintedOneByOne(f);
  c.RemoveItem(0);
  ExpectLikeRowsPaintedOneByOne(f);
  c.SortTheList();
  ExpectLikeRowsPaintedOneByOne(f);
}

// Finding the far ink lays out only the texts that may have it: a full list of plain items with
// one of nine lines among them, redrawn and shown, lays out what the frame shows and that one.
TEST(Redraw, FindingFarInkLaysOutOnlyTextsThatMayHaveIt) {
  ControlFixture f;
  std::vector<TestItem> items;
  for (int i = 0; i < 32767; ++i) {
    const std::string text = "Plain item " + std::to_string(i);
    items.push_back({std::u16string(text.begin(), text.end()), -1});
  }
  items[20000].text = u"Line1\nLine2\nLine3\nLine4\nLine5\nLine6\nLine7\nLine8\nLine9";
  PutItems(f.state(), items);
  f.state().CurIndex = -1;
  const std::uint64_t before = raster::LayoutsMade();
  Access::Redraw(f.control());
  f.form().Composite();
  EXPECT_LT(raster::LayoutsMade() - before, 40u);
  // And the ink of those nine lines is where it lands.
  const Long rh = f.state().RowHeight;
  EXPECT_LT(CountColour(Band(f.TheList(), 20008 * rh, 20009 * rh), kWhite),
            int(f.TheList().Width()) * int(rh));
}

// A thumb dragged far down a long list shows rows never laid out before at each step; the rows
// just above and below the view, which the painter also draws, cannot ink into it and are passed
// by without a layout: each frame lays out no more texts than there are rows meeting the view.
TEST(Redraw, AThumbDragLaysOutOnlyTheRowsThatMeetTheView) {
  ControlFixture f;
  CustomListBox& c = f.control();
  for (int i = 0; i < 32767; ++i) {
    const std::string text = "Item " + std::to_string(i);
    c.AddItem(std::u16string(text.begin(), text.end()));
  }
  f.form().Composite();
  Integer button = 1, shift = 0;
  Single x = 4, y = 4;
  f.host().SetCursorPos(0, 300);
  c.ScrollBox_MouseDown(button, shift, x, y);
  const double rows = f.form().Surface().ScaleHeight() / double(f.state().RowHeight);
  const auto meeting_the_view = std::uint64_t(std::ceil(rows)) + 1;
  const auto drag_to = [&](int pixel) {
    f.host().SetCursorPos(0, 300 + pixel);
    c.ScrollBox_MouseMove(button, shift, x, y);
  };
  // The font's tables are read for the rows once it has been asked often enough.
  for (int step = 1; step <= int(raster::kAskedBeforeRows); ++step) {
    drag_to(step);
    f.form().Composite();
  }
  const std::uint64_t passed = raster::TextsPassedBy();
  for (int step = 1; step <= 8; ++step) {
    drag_to(int(raster::kAskedBeforeRows) + 3 * step);
    const std::uint64_t made = raster::LayoutsMade();
    f.form().Composite();
    EXPECT_LE(raster::LayoutsMade() - made, meeting_the_view) << "step " << step;
  }
  EXPECT_GE(raster::TextsPassedBy() - passed, 8u);
}

// Rows of plain Latin text are shaped directly: a frame of them, a scroll far down included, lays
// out none of its texts through a full layout, and a row with a tab still is.
TEST(Redraw, PlainRowsAreShapedWithoutALayout) {
  ControlFixture f;
  CustomListBox& c = f.control();
  for (int i = 0; i < 2000; ++i) {
    const std::string text = "Shaped row " + std::to_string(i);
    c.AddItem(std::u16string(text.begin(), text.end()));
  }
  const std::uint64_t made = raster::LayoutsMade(), shaped = raster::TextsShaped();
  Access::Redraw(c);
  f.form().Composite();
  c.SetListindex(1500);
  f.form().Composite();
  EXPECT_GT(raster::TextsShaped() - shaped, 0u);
  EXPECT_EQ(raster::LayoutsMade() - made, raster::TextsShaped() - shaped);

  const std::uint64_t made_tab = raster::LayoutsMade(), shaped_tab = raster::TextsShaped();
  c.AddItem(u"Tab\there");
  c.SetListindex(c.LCount() - 1);
  f.form().Composite();
  EXPECT_GT(raster::LayoutsMade() - made_tab, raster::TextsShaped() - shaped_tab);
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

// A canvas without deferred drawing gets every row with its own calls, and the same pixels: the
// box, the pictures stretched and left out, the texts beside them.
TEST(Redraw, ACanvasWithoutDeferredDrawingGetsTheRowsAtOnceAndTheSamePixels) {
  const auto redrawn = [](RecordingFixture& f) {
    PutImages(f.state(), {QuarteredPicture(6, kRed, kGreen, kBlue, kYellow), Picture::Empty()});
    PutItems(f.state(), {{u"Apple", 0}, {u"banana", -1}, {u"Cherry", 1}, {u"d", 0}, {u"e", -3}});
    f.state().SelBoxColor = 0x0000FF00;
    f.state().CurIndex = 3;
    f.log().clear();
    Access::Redraw(f.control());
  };
  RecordingFixture deferred;
  redrawn(deferred);
  RecordingFixture direct;
  direct.RecordedList().offers_deferred = false;
  redrawn(direct);

  const auto painted = [](RecordingFixture& f, const char* name) {
    return CallsNamed(f.log(), "TheList", {name}).size();
  };
  EXPECT_EQ(painted(deferred, "PaintDeferred"), 1u);
  EXPECT_EQ(painted(deferred, "Print"), 1u);  // the selected row, over its box
  EXPECT_EQ(painted(direct, "PaintDeferred"), 0u);
  EXPECT_EQ(painted(direct, "Print"), 6u);
  EXPECT_EQ(painted(direct, "PaintPicture"), 3u);  // rows 0 and 3, and row 3 over its box
  const Long bottom = 6 * deferred.state().RowHeight;
  EXPECT_TRUE(SamePixels(Band(deferred.TheList(), 0, bottom), Band(direct.TheList(), 0, bottom)));
  EXPECT_EQ(direct.state().ShownIndex, 3);
}

// The texts a painter prints when asked for every row.
struct PrintedTexts final : DeferredDrawing {
  std::vector<std::u16string> texts;
  void PrintAt(Single, Single, const std::u16string& text) override { texts.push_back(text); }
  void PaintPictureStretched(const Picture&, Single, Single, Single, Single) override {}
};

std::vector<std::u16string> PrintedBy(const DeferredPainter& painter) {
  PrintedTexts drawing;
  painter.Paint(drawing, 0, 1 << 20, {});
  return std::move(drawing.texts);
}

// A redraw may hand over again the painter of the last one, once nothing else holds it; a painter
// that a host still holds keeps the rows it was handed with, whatever the control does next.
TEST(Redraw, APainterStillHeldKeepsItsRows) {
  RecordingFixture f;
  CustomListBox& c = f.control();
  c.AddItem(u"a");
  c.AddItem(u"b");
  auto& held = f.RecordedList().held_painters;
  ASSERT_EQ(held.size(), 2u);
  const std::shared_ptr<const DeferredPainter> first = held[0], second = held[1];
  held.clear();
  c.AddItem(u"c");
  c.SetSorted(kTrue);
  c.AddItem(u"0");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(PrintedBy(*first), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(PrintedBy(*second), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(PrintedBy(*held[0]), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(PrintedBy(*held[1]), (std::vector<std::u16string>{u"0", u"a", u"b", u"c"}));
}

// What keeps a deferred redraw from failing: whatever the application does, each item's picture
// index is -1, below -1 or a picture that exists, the pictures stay, and every item has its slot.
TEST(Redraw, PublicCallsStoreOnlyPictureIndicesThatNameAPictureOrNone) {
  ControlFixture f;
  CustomListBox& c = f.control();
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"an index before any picture", [&] { c.AddItem(u"a", 0); }},
      {"the largest index", [&] { c.AddItem(u"b", 32767); }},
      {"a picture", [&] { c.AddImage(SolidPicture(4, 4, kRed)); }},
      {"its index", [&] { c.AddItem(u"c", 0); }},
      {"the next index", [&] { c.AddItem(u"d", 1); }},
      {"an index below -1", [&] { c.AddItem(u"e", -7); }},
      {"no object as a picture", [&] { c.AddImage(nullptr); }},
      {"its index", [&] { c.AddItem(u"f", 1); }},
      {"the first item removed", [&] { c.RemoveItem(0); }},
      {"sorted additions", [&] { c.SetSorted(kTrue), c.AddItem(u"0", 1), c.AddItem(u"z", 2); }},
      {"a sort", [&] { c.SortTheList(); }},
      {"the last item removed", [&] { c.RemoveItem(c.LCount() - 1); }},
      {"the list cleared", [&] { c.Clear(); }},
      {"an item after clearing", [&] { c.AddItem(u"g", 2); }},
      {"the only item removed", [&] { c.RemoveItem(0); }},
  };
  Integer pictures = f.state().LastImage;
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    const ControlState& s = f.state();
    EXPECT_GE(s.LastImage, pictures);
    pictures = s.LastImage;
    EXPECT_EQ(s.Images.UpperBound(), s.LastImage);
    EXPECT_GE(s.Items.UpperBound(), s.LastItem);
    EXPECT_GE(s.ItemImages.UpperBound(), s.LastItem);
    for (Integer i = 0; i <= s.LastItem; ++i) EXPECT_LE(s.ItemImages.At(i), s.LastImage) << i;
  }
}

// The font sizes that a property file and the shell take go up to 2048 points: rows of that
// font are far below the height that puts a text beside its picture past 32,767, so the redraw
// stays one deferred entry.
TEST(Redraw, RowsOfTheLargestFontAFileTakesStayDeferred) {
  RecordingFixture f;
  PutImages(f.state(), {SolidPicture(4, 4, kBlue)});
  PutItems(f.state(), {{u"a", 0}, {u"b"}});
  f.state().CurIndex = -1;
  f.state().TheFont->Size = 2048;
  f.log().clear();
  Access::Redraw(f.control());
  EXPECT_LT(f.state().RowHeight, 32764 / 4);
  EXPECT_EQ(CallsNamed(f.log(), "TheList", {"PaintDeferred"}).size(), 1u);
  EXPECT_EQ(CallsNamed(f.log(), "TheList", {"Print", "PaintPicture"}).size(), 0u);
}

struct RedrawErrorCase {
  const char* name;
  std::vector<TestItem> items;
  Long stored_upper;  // the storage of Items and ItemImages, when shorter than the list
  int error;
  int failing_row;
};

// On a canvas that paints its rows at once, the rows before the failing one are painted, that row
// and the later ones are not, ShownIndex keeps its value and no box is drawn. A list longer than
// its storage fails so on a canvas with deferred drawing as well.
TEST(Redraw, RaisesSubscriptOutOfRangeAtTheRowThatNamesNoPicture) {
  const RedrawErrorCase cases[] = {
      {"index past the pictures", {{u"a"}, {u"b", 0}, {u"c", 1}, {u"d"}, {u"e", 0}}, -1, 9, 2},
      {"index far past the pictures", {{u"a"}, {u"b", 32767}, {u"c"}}, -1, 9, 1},
      {"first row", {{u"a", 5}, {u"b"}}, -1, 9, 0},
      {"list longer than its storage", {{u"a"}, {u"b"}, {u"c"}, {u"d"}}, 1, 9, 2},
  };
  for (const bool offers_deferred : {false, true}) {
    for (const auto& c : cases) {
      if (offers_deferred && c.stored_upper < 0) continue;
      SCOPED_TRACE(c.name);
      RecordingFixture f;
      f.RecordedList().offers_deferred = offers_deferred;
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
}

// A row height of 32,764 or more puts the text beside a picture past 32,767: the rows are painted
// at once, and the first row with a picture fails after its picture is painted and before its
// text.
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
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "Print");  // rows 0 and 1, which have no picture to show
  EXPECT_EQ(calls[0].args, (std::vector<double>{3, 0}));
  EXPECT_EQ(calls[1].name, "Print");
  EXPECT_EQ(calls[1].args, (std::vector<double>{3, 32764}));
  EXPECT_EQ(calls[2].name, "PaintPicture");  // row 2's picture; then the overflow
  EXPECT_EQ(calls[2].args, (std::vector<double>{3, 2 * 32764.0 + 1, 32762, 32762}));

  // Just below the limit nothing fails, and the rows are one deferred entry.
  f.RecordedList().text_height = 32761;
  f.log().clear();
  EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);
  EXPECT_EQ(CallsNamed(f.log(), "TheList", {"PaintDeferred"}).size(), 1u);
}

// An application may give the font any size; the built-in canvas measures a font past the sizes
// it draws in proportion, so rows that tall are reached through the public calls alone.
TEST(Redraw, AFontSoTallThatTheTextBesideAPictureOverflowsRaisesAtThatRow) {
  ControlFixture f;
  CustomListBox& c = f.control();
  c.AddImage(SolidPicture(4, 4, kBlue));
  c.AddItem(u"a");
  c.AddItem(u"b", 0);
  FontRef font = std::make_shared<Font>(*c.FontInfo());
  font->Size = 2000;
  c.SetFontInfo(font);
  const double height = f.TheList().TextHeight(u"M");
  font->Size = 2000 * (32763.5 / height);  // a row height of 32,764 to 32,767
  EXPECT_EQ(ErrorOf([&] { c.SetFontInfo(font); }), kOverflow);
  EXPECT_GE(f.state().RowHeight, 32764);
  const Long rh = f.state().RowHeight;
  EXPECT_LT(CountColour(Band(f.TheList(), 0, rh), kWhite), int(f.TheList().Width()) * int(rh));
}

}  // namespace
}  // namespace clb
