// The selection box: the fill through the graphics device, the box across one whole row band,
// moving it (new row first, then the old row given its background back), and a record of the
// canvas that stays bounded over a long run of moves.
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "painting_support.h"
#include "recording_site.h"

namespace clb {
namespace {

using Access = CustomListBoxTestAccess;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr Colour kBoxColour = 0x00C08040;  // shown as 0x4080C0

std::vector<std::string> Names(const std::vector<HostCall>& calls) {
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.name);
  return names;
}

TEST(FillBox, MakesSelectsDrawsAndDeletesInOrderAndLeavesOutTheRightAndBottomEdges) {
  RecordingFixture f;
  f.log().clear();
  FillBox(f.RecordedList().hDC(), 1, 2, 30, 40, kBoxColour);

  const auto calls =
      CallsNamed(f.log(), "TheList",
                 {"CreatePen", "CreateSolidBrush", "SelectObject", "Rectangle", "DeleteObject"});
  ASSERT_EQ(Names(calls),
            (std::vector<std::string>{"CreatePen", "CreateSolidBrush", "SelectObject",
                                      "SelectObject", "Rectangle", "SelectObject", "SelectObject",
                                      "DeleteObject", "DeleteObject"}));
  EXPECT_EQ(calls[0].args, (std::vector<double>{kPenSolid, 1, kBoxColour}));
  EXPECT_EQ(calls[1].args, (std::vector<double>{kBoxColour}));
  EXPECT_EQ(calls[4].args, (std::vector<double>{1, 2, 30, 40}));
  // The device's own pen and brush go back in; the pen and brush made are deleted.
  const double pen = calls[2].args[0];
  const double brush = calls[3].args[0];
  EXPECT_NE(calls[5].args[0], pen);
  EXPECT_NE(calls[6].args[0], brush);
  EXPECT_EQ(calls[7].args[0], pen);
  EXPECT_EQ(calls[8].args[0], brush);

  const raster::Image image = Band(f.TheList(), 0, 50);
  const std::uint32_t box = Shown(kBoxColour);
  EXPECT_EQ(CountColour(image, box), 29 * 38);
  EXPECT_EQ(CountColour(image, box, 1, 2, 30, 40), 29 * 38);
}

TEST(UpdateSelection, TheBoxSpansTheCanvasAndOneRowBandWithItsColourBetweenTheLetters) {
  ControlFixture f;
  ControlState& s = f.state();
  PutItems(s, {{u"a"}, {u"HHH"}, {u"c"}});
  s.SelBoxColor = kBoxColour;
  s.CurIndex = 1;
  Access::Redraw(f.control());

  const Long rh = s.RowHeight;
  const raster::Image image = Band(f.TheList(), 0, 3 * rh);
  const std::uint32_t box = Shown(kBoxColour);
  // Both edges of the canvas carry the box in exactly the rows of row 1.
  for (const int x : {0, image.Width - 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(CountColour(image, box, x, 0, x + 1), rh);
    EXPECT_EQ(CountColour(image, box, x, rh, x + 1, 2 * rh), rh);
  }
  // The text is drawn over the box, and the box shows between its letters: on some line, box
  // colour lies between ink on both sides.
  bool between = false;
  for (int y = rh; y < 2 * rh && !between; ++y) {
    bool ink = false;
    bool gap_after_ink = false;
    for (int x = 3; x < image.Width / 2; ++x) {
      const bool is_box = image.At(x, y) == box;
      if (!is_box && gap_after_ink) between = true;
      if (!is_box) ink = true;
      if (is_box && ink) gap_after_ink = true;
    }
  }
  EXPECT_TRUE(between);
}

struct MoveCase {
  const char* name;
  Colour back_colour;
  bool graphical;
};

// Moving the box one row down gives the old band back exactly as a redraw without a selection
// paints it, and boxes the new one.
TEST(UpdateSelection, MovingTheBoxRestoresTheOldBand) {
  const MoveCase cases[] = {
      {"plain colour", 0x00FFFFFF, false},
      {"a system colour as the background", 0x8000000F, false},
      {"graphical mode", 0x00FFFFFF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto filled = [&](ControlFixture& f, Integer cur) {
      ControlState& s = f.state();
      PutImages(s, {SolidPicture(5, 5, 0x00FF00)});
      PutItems(s, {{u"a"}, {u"bb", 0}, {u"c"}, {u"d"}});
      s.SelBoxColor = kBoxColour;
      s.Graphical = c.graphical ? kTrue : kFalse;
      s.Picture = DistinctTile(9, 11);
      f.TheList().SetBackColor(c.back_colour);
      s.CurIndex = cur;
      Access::Redraw(f.control());
    };
    ControlFixture moved;
    filled(moved, 1);
    moved.state().CurIndex = 2;
    Access::UpdateSelection(moved.control());
    EXPECT_EQ(moved.state().ShownIndex, 2);

    ControlFixture unselected;
    filled(unselected, -1);
    const Long rh = moved.state().RowHeight;
    EXPECT_TRUE(
        SamePixels(Band(moved.TheList(), 0, 2 * rh), Band(unselected.TheList(), 0, 2 * rh)));
    const raster::Image boxed = Band(moved.TheList(), 2 * rh, 3 * rh);
    EXPECT_EQ(CountColour(boxed, Shown(kBoxColour), boxed.Width - 1, 0), rh);
    EXPECT_TRUE(SamePixels(Band(moved.TheList(), 3 * rh, 5 * rh),
                           Band(unselected.TheList(), 3 * rh, 5 * rh)));
  }
}

struct NoMoveCase {
  const char* name;
  Integer cur_index;
};

TEST(UpdateSelection, DrawsNothingForAnInvalidIndexOrTheRowThatHasTheBox) {
  const NoMoveCase cases[] = {
      {"nothing selected", -1},
      {"below -1", -2},
      {"past the last item", 3},
      {"the row with the box", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFixture f;
    PutItems(f.state(), {{u"a"}, {u"b"}, {u"c"}});
    f.state().CurIndex = 1;
    Access::Redraw(f.control());
    const std::size_t records = f.TheList().RecordCount();
    f.log().clear();
    f.state().CurIndex = c.cur_index;
    Access::UpdateSelection(f.control());
    EXPECT_EQ(f.state().ShownIndex, 1);
    EXPECT_TRUE(
        CallsNamed(f.log(), "TheList", {"Rectangle", "Print", "PaintPicture", "Cls"}).empty());
    EXPECT_EQ(f.TheList().RecordCount(), records);
  }
}

// The new row is boxed and painted before the old row gets its background and item back; after a
// redraw only the new row is painted.
TEST(UpdateSelection, BoxesAndPaintsTheNewRowBeforeRestoringTheOldOne) {
  for (const bool graphical : {false, true}) {
    SCOPED_TRACE(graphical ? "graphical" : "plain");
    RecordingFixture f;
    ControlState& s = f.state();
    PutItems(s, {{u"a"}, {u"b"}, {u"c"}});
    s.Graphical = graphical ? kTrue : kFalse;
    s.Picture = DistinctTile(9, 11);
    s.CurIndex = 1;
    f.log().clear();
    Access::Redraw(f.control());
    const Long rh = s.RowHeight;
    const double width = f.TheList().ScaleWidth();
    const std::vector<std::string> drawing = {"Rectangle", "Print", "PaintPicture"};
    const auto after_tiles = [&] {
      std::vector<HostCall> calls = CallsNamed(f.log(), "TheList", drawing);
      std::erase_if(calls, [](const HostCall& call) {
        return call.name == "PaintPicture" && call.args.size() == 2;
      });
      return calls;
    };
    ASSERT_EQ(Names(after_tiles()), (std::vector<std::string>{"Rectangle", "Print"}));

    f.log().clear();
    s.CurIndex = 2;
    Access::UpdateSelection(f.control());
    const auto calls = CallsNamed(f.log(), "TheList", drawing);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "Rectangle");
    EXPECT_EQ(calls[0].args, (std::vector<double>{0, 2.0 * rh, width, 3.0 * rh}));
    EXPECT_EQ(calls[1].name, "Print");
    EXPECT_EQ(calls[1].args[1], 2.0 * rh);
    if (graphical) {
      EXPECT_EQ(calls[2].name, "PaintPicture");  // the band composed off screen, in one paint
      EXPECT_EQ(calls[2].args, (std::vector<double>{0, 1.0 * rh}));
    } else {
      EXPECT_EQ(calls[2].name, "Rectangle");
      EXPECT_EQ(calls[2].args, (std::vector<double>{0, 1.0 * rh, width, 2.0 * rh}));
    }
    EXPECT_EQ(calls[3].name, "Print");
    EXPECT_EQ(calls[3].args[1], 1.0 * rh);
  }
}

TEST(UpdateSelection, ALongRunOfMovesKeepsTheCanvasRecordBounded) {
  for (const bool graphical : {false, true}) {
    SCOPED_TRACE(graphical ? "graphical" : "plain");
    ControlFixture f;
    ControlState& s = f.state();
    PutImages(s, {SolidPicture(5, 5, 0x00FF00)});
    PutItems(s, {{u"a", 0}, {u"b"}, {u"c", 0}, {u"d"}});
    s.Graphical = graphical ? kTrue : kFalse;
    s.Picture = DistinctTile(9, 11);
    s.CurIndex = 0;
    Access::Redraw(f.control());
    const auto move = [&](int times) {
      for (int i = 0; i < times; ++i) {
        s.CurIndex = Integer(s.CurIndex == 1 ? 2 : 1);
        Access::UpdateSelection(f.control());
      }
    };
    move(10);
    const std::size_t after_ten = f.TheList().RecordCount();
    move(1000);
    EXPECT_LE(f.TheList().RecordCount(), after_ten + 4);
  }
}

}  // namespace
}  // namespace clb
