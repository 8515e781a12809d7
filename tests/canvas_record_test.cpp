// The built-in host's canvas record on a back end that only writes down what it is asked to draw:
// which entries a strip draws, in which order and within which clip, what an opaque entry drops,
// how copies of a picture join one grid, and when a crowded bucket is folded into a raster.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clb/hosts/raster/canvas.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {
namespace {

std::string Rect(const PixelRect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," +
         std::to_string(r.y1);
}

// Writes each primitive as a line: "clip 0,0-10,10", "fill ...", "picture x,y", and so on.
class NoteDrawing final : public Drawing {
 public:
  explicit NoteDrawing(std::vector<std::string>& notes) : notes_(notes) {}
  void PushClip(const PixelRect& clip) override { notes_.push_back("clip " + Rect(clip)); }
  void PopClip() override { notes_.push_back("end"); }
  void Fill(const PixelRect& rect, Rgb colour) override {
    notes_.push_back("fill " + Rect(rect) + " " + std::to_string(colour.Red));
  }
  void Replace(const PixelRect& rect, Rgb) override { notes_.push_back("base " + Rect(rect)); }
  void Text(const FontSpec&, const std::string& utf8, Rgb, double, double,
            const PixelRect&) override {
    notes_.push_back("text " + utf8);
  }
  void PaintPicture(const Picture&, const PictureArea& area, const PixelRect&) override {
    notes_.push_back("picture " + std::to_string(int(area.x1)) + "," +
                     std::to_string(int(area.y1)));
  }
  void Raster(const KeptRaster&, bool replace) override {
    notes_.push_back(replace ? "raster replace" : "raster");
  }

 private:
  std::vector<std::string>& notes_;
};

class NoteRaster final : public KeptRaster {
 public:
  NoteRaster(const PixelRect& area, std::vector<std::string>& notes) : area_(area), notes_(notes) {}
  std::unique_ptr<Drawing> Draw() override { return std::make_unique<NoteDrawing>(notes_); }
  std::vector<std::uint32_t> Pixels() override {
    return std::vector<std::uint32_t>(std::size_t(area_.Area()), 0xFF000000);
  }

 private:
  PixelRect area_;
  std::vector<std::string>& notes_;
};

class NoteBackEnd final : public DrawingBackEnd {
 public:
  std::unique_ptr<KeptRaster> MakeRaster(const PixelRect& area, int = 1) const override {
    rasters.push_back(area);
    return std::make_unique<NoteRaster>(area, raster_notes);
  }
  mutable std::vector<PixelRect> rasters;
  mutable std::vector<std::string> raster_notes;
};

PictureRef Solid(int w, int h, std::uint32_t pixel = 0xFF102030) {
  return RasterPicture::FromPixels(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel));
}

PictureArea OwnSize(const Picture& picture, double x, double y) {
  PictureArea area;
  area.x1 = x;
  area.y1 = y;
  area.w1 = area.w2 = picture.Width();
  area.h1 = area.h2 = picture.Height();
  return area;
}

class CanvasRecord : public ::testing::Test {
 protected:
  CanvasRecord() { canvas_.SetSize(40, 2000); }

  std::vector<std::string> Render(const PixelRect& strip) {
    std::vector<std::string> notes;
    NoteDrawing drawing(notes);
    canvas_.RenderInto(drawing, strip);
    return notes;
  }

  NoteBackEnd back_end_;
  Canvas canvas_{ImageKeeping::Record, back_end_};
};

using Notes = std::vector<std::string>;

// A strip draws the cleared base, then every entry that meets it, oldest first, each clipped to
// the part of its box inside the strip; the entries elsewhere are not asked to draw.
TEST_F(CanvasRecord, StripDrawsTheEntriesMeetingItInRecordingOrderClippedToTheirBoxes) {
  canvas_.Clear(Rgb{});
  canvas_.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
  canvas_.Fill({5, 600, 15, 620}, Rgb{2, 0, 0});  // far below the strip
  canvas_.Fill({4, 4, 20, 30}, Rgb{3, 0, 0});
  EXPECT_EQ(Render({0, 0, 40, 8}), (Notes{"base 0,0-40,8", "clip 0,0-10,8", "fill 0,0-10,8 1",
                                          "end", "clip 4,4-20,8", "fill 4,4-20,8 3", "end"}));
  EXPECT_EQ(Render({0, 610, 40, 612}),
            (Notes{"base 0,610-40,612", "clip 5,610-15,612", "fill 5,610-15,612 2", "end"}));
}

// An opaque fill or an opaque copy at its own size drops what it covers whole, and nothing more.
TEST_F(CanvasRecord, OpaqueEntriesDropOnlyWhatTheyCoverWhole) {
  struct Case {
    const char* name;
    bool opaque_picture;  // else a fill
    std::uint32_t pixel;
    std::size_t records;  // after the covering entry
  };
  const Case cases[] = {
      {"fill", false, 0, 2},
      {"opaque copy", true, 0xFF102030, 2},
      {"translucent copy", true, 0x80102030, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.Clear(Rgb{});
    canvas_.Fill({2, 2, 6, 6}, Rgb{1, 0, 0});
    canvas_.Fill({12, 2, 16, 6}, Rgb{1, 0, 0});
    canvas_.Fill({18, 2, 30, 6}, Rgb{1, 0, 0});  // reaches past the cover: stays
    if (c.opaque_picture) {
      const PictureRef picture = Solid(20, 10, c.pixel);
      canvas_.PaintPicture(picture, OwnSize(*picture, 0, 0));
    } else {
      canvas_.Fill({0, 0, 20, 10}, Rgb{9, 0, 0});
    }
    EXPECT_EQ(canvas_.RecordCount(), c.records);
  }
}

// A strip whose rows are all covered, across the strip, by opaque entries recorded later (one or
// several, each kept as it does not hide a whole earlier box) starts drawing at the oldest of
// them: the base and the entries before lie under them. A row left uncovered, a cover short of
// the strip's width, or a translucent cover, and everything is drawn.
TEST_F(CanvasRecord, AStripUnderLaterOpaqueEntriesDrawsFromTheOldestOfThem) {
  const PictureRef opaque = Solid(8, 4);
  const PictureRef translucent = Solid(40, 10, 0x80102030);
  struct Case {
    const char* name;
    std::function<void()> covers;
    Notes drawn;  // after the base and the first fill, when they show
  };
  const std::vector<Case> cases = {
      {"two fills",
       [&] {
         canvas_.Fill({0, 0, 40, 5}, Rgb{2, 0, 0});
         canvas_.Fill({0, 5, 40, 12}, Rgb{3, 0, 0});
       },
       {"clip 0,2-40,5", "fill 0,2-40,5 2", "end", "clip 0,5-40,8", "fill 0,5-40,8 3", "end"}},
      {"a fill, then one drawn over it",
       [&] {
         canvas_.Fill({0, 0, 40, 12}, Rgb{2, 0, 0});
         canvas_.Fill({3, 3, 6, 6}, Rgb{3, 0, 0});
       },
       {"clip 0,2-40,8", "fill 0,2-40,8 2", "end", "clip 3,3-6,6", "fill 3,3-6,6 3", "end"}},
      {"a grid of an opaque tile and a fill",
       [&] {
         canvas_.PaintTiles(opaque, TileRun{0, 0, 8, 4, 5, 1, 0, 4});
         canvas_.Fill({0, 4, 40, 8}, Rgb{3, 0, 0});
       },
       {"clip 0,2-40,4", "picture 0,0", "picture 8,0", "picture 16,0", "picture 24,0",
        "picture 32,0", "end", "clip 0,4-40,8", "fill 0,4-40,8 3", "end"}},
      {"a row left uncovered",
       [&] {
         canvas_.Fill({0, 0, 40, 5}, Rgb{2, 0, 0});
         canvas_.Fill({0, 6, 40, 12}, Rgb{3, 0, 0});
       },
       {"base 0,2-40,8", "clip 0,2-10,8", "fill 0,2-10,8 1", "end", "clip 0,2-40,5",
        "fill 0,2-40,5 2", "end", "clip 0,6-40,8", "fill 0,6-40,8 3", "end"}},
      {"a cover short of the width",
       [&] {
         canvas_.Fill({1, 0, 40, 12}, Rgb{2, 0, 0});
       },
       {"base 0,2-40,8", "clip 0,2-10,8", "fill 0,2-10,8 1", "end", "clip 1,2-40,8",
        "fill 1,2-40,8 2", "end"}},
      {"a translucent cover",
       [&] { canvas_.PaintPicture(translucent, OwnSize(*translucent, 0, 0)); },
       {"base 0,2-40,8", "clip 0,2-10,8", "fill 0,2-10,8 1", "end", "clip 0,2-40,8", "picture 0,0",
        "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.Clear(Rgb{});
    canvas_.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
    c.covers();
    EXPECT_EQ(Render({0, 2, 40, 8}), c.drawn);
  }
}

// Copies of one picture laid column by column become one grid entry, and a strip draws only the
// copies that meet it; a copy that breaks the pattern starts an entry of its own.
TEST_F(CanvasRecord, CopiesContinuingAColumnRunBecomeOneGridDrawnTileByTile) {
  const PictureRef tile = Solid(8, 4, 0x80102030);  // translucent: nothing is dropped
  canvas_.Clear(Rgb{});
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 50; ++row)
      canvas_.PaintPicture(tile, OwnSize(*tile, column * 8, row * 4));
  }
  EXPECT_EQ(canvas_.RecordCount(), 1u);
  EXPECT_EQ(Render({10, 101, 11, 106}), (Notes{"base 10,101-11,106", "clip 10,101-11,106",
                                               "picture 8,100", "picture 8,104", "end"}));
  canvas_.PaintPicture(tile, OwnSize(*tile, 30, 1));  // not where the grid goes on
  EXPECT_EQ(canvas_.RecordCount(), 2u);
}

// Setting the size ends a grid laid copy by copy, also when the size stays as it was (as a box
// sets it again at every measuring of the rows): the next copy starts an entry of its own.
TEST_F(CanvasRecord, SettingTheSizeEndsAGrowingGridEvenWhenItStays) {
  const PictureRef tile = Solid(8, 4, 0x80102030);
  const std::function<void(Canvas&)> settings[] = {[](Canvas& c) { c.SetSize(40, 3000); },
                                                   [](Canvas& c) { c.SetSize(40, 2000); },
                                                   [](Canvas& c) { c.KeepSize(); }};
  for (const auto& set : settings) {
    canvas_.SetSize(40, 2000);
    canvas_.Clear(Rgb{});
    canvas_.PaintPicture(tile, OwnSize(*tile, 0, 0));
    canvas_.PaintPicture(tile, OwnSize(*tile, 0, 4));
    set(canvas_);
    canvas_.PaintPicture(tile, OwnSize(*tile, 0, 8));
    EXPECT_EQ(canvas_.RecordCount(), 2u);
  }
}

// A cleared canvas whose bucket fills with entries that no later one covers folds them into one
// raster of the bucket's rows, drawn by the record itself, and keeps one picture in their place.
TEST_F(CanvasRecord, CrowdedBucketOfAClearedCanvasIsFoldedIntoARasterOfItsRows) {
  canvas_.Clear(Rgb{});
  for (int i = 0; i < 400; ++i) canvas_.Fill({i % 40, i % 250, i % 40 + 1, i % 250 + 2}, Rgb{});
  ASSERT_FALSE(back_end_.rasters.empty());
  EXPECT_EQ(Rect(back_end_.rasters.front()), "0,0-40,256");
  EXPECT_EQ(back_end_.raster_notes.front(), "clip 0,0-40,256");
  EXPECT_LT(canvas_.RecordCount(), 200u);
  // An uncleared canvas is never folded: its pixels depend on what lies beneath it.
  Canvas uncleared(ImageKeeping::Record, back_end_);
  uncleared.SetSize(40, 2000);
  back_end_.rasters.clear();
  for (int i = 0; i < 400; ++i) uncleared.Fill({i % 40, i % 250, i % 40 + 1, i % 250 + 2}, Rgb{});
  EXPECT_TRUE(back_end_.rasters.empty());
  EXPECT_EQ(uncleared.RecordCount(), 400u);
}

// Keeping a full raster, every entry is drawn into it at once and a strip copies from it.
// A painter that notes the rows it is asked for, under its own name.
class NotePainter final : public DeferredPainter {
 public:
  NotePainter(std::string name, Notes& notes) : name_(std::move(name)), notes_(notes) {}
  void Paint(DeferredDrawing&, Long y0, Long y1, std::span<const Long>) const override {
    notes_.push_back(name_ + " " + std::to_string(y0) + "-" + std::to_string(y1));
  }
  void ForEachTallText(const TextVisitor&) const override {}

 private:
  std::string name_;
  Notes& notes_;
};

// A redraw clears and records its rows again as one deferred entry: the entry takes the slot the
// clearing left, the clearing lets go of the old painter at once, and every strip draws as a new
// entry would. Anything else recorded after a clearing, or a second entry, builds its own.
TEST_F(CanvasRecord, ARedrawsDeferredEntryTakesTheSlotTheClearingLeft) {
  Notes painted;
  const auto font = std::make_shared<FontSpec>();
  const auto record = [&](const std::shared_ptr<NotePainter>& painter) {
    canvas_.Deferred(0, 100, std::shared_ptr<const DeferredPainter>(painter), font, Rgb{});
  };
  auto first = std::make_shared<NotePainter>("first", painted);
  canvas_.Clear(Rgb{});
  record(first);
  EXPECT_EQ(canvas_.ReusedDeferred(), 0u);  // nothing parked yet
  for (int redraw = 1; redraw <= 3; ++redraw) {
    canvas_.Clear(Rgb{});
    EXPECT_EQ(canvas_.RecordCount(), 0u);
    EXPECT_EQ(first.use_count(), 1) << "the clearing still holds the painter";
    record(first);
    EXPECT_EQ(canvas_.ReusedDeferred(), std::uint64_t(redraw));
    EXPECT_EQ(canvas_.RecordCount(), 1u);
  }
  painted.clear();
  EXPECT_EQ(Render({0, 10, 40, 20}), (Notes{"base 0,10-40,20", "clip 0,10-40,20", "end"}));
  EXPECT_EQ(painted, Notes{"first 10-20"});

  // A fill after the clearing takes the slot; the deferred entry after it is a new one.
  canvas_.Clear(Rgb{});
  canvas_.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
  auto second = std::make_shared<NotePainter>("second", painted);
  record(second);
  EXPECT_EQ(canvas_.ReusedDeferred(), 3u);
  EXPECT_EQ(canvas_.RecordCount(), 2u);
  painted.clear();
  EXPECT_EQ(Render({0, 0, 40, 5}), (Notes{"base 0,0-40,5", "clip 0,0-10,5", "fill 0,0-10,5 1",
                                          "end", "clip 0,0-40,5", "end"}));
  EXPECT_EQ(painted, Notes{"second 0-5"});
  // A deferred entry after one drawing is parked too, and the drawing's slot is taken first, as a
  // redraw over a tiled background records them.
  canvas_.Clear(Rgb{});
  EXPECT_EQ(canvas_.RecordCount(), 0u);
  EXPECT_EQ(second.use_count(), 1) << "the clearing still holds the painter";
  canvas_.Fill({0, 0, 10, 10}, Rgb{2, 0, 0});
  record(second);
  EXPECT_EQ(canvas_.ReusedDeferred(), 4u);
  EXPECT_EQ(canvas_.RecordCount(), 2u);
  painted.clear();
  EXPECT_EQ(Render({0, 0, 40, 5}), (Notes{"base 0,0-40,5", "clip 0,0-10,5", "fill 0,0-10,5 2",
                                          "end", "clip 0,0-40,5", "end"}));
  EXPECT_EQ(painted, Notes{"second 0-5"});
  // A second drawing takes the parked slot, and three entries are not parked: the next clearing
  // drops them all.
  canvas_.Clear(Rgb{});
  canvas_.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
  canvas_.Fill({20, 0, 30, 10}, Rgb{1, 0, 0});
  record(second);
  EXPECT_EQ(canvas_.ReusedDeferred(), 4u);
  canvas_.Clear(Rgb{});
  record(second);
  EXPECT_EQ(canvas_.ReusedDeferred(), 4u);
  EXPECT_EQ(canvas_.RecordCount(), 1u);
}

// On a canvas taller than the index's buckets reach, the redraw's deferred entry stays listed
// through the clearing: it lists nothing, yet what the clearing left draws nothing, and a drawing
// recorded in between, or a new size that makes the entry short, lists as before.
TEST_F(CanvasRecord, ATallRedrawsDeferredEntryStaysOnTheIndex) {
  Notes painted;
  const auto font = std::make_shared<FontSpec>();
  const auto painter = std::make_shared<NotePainter>("rows", painted);
  const auto record = [&] {
    canvas_.Deferred(0, 100, std::shared_ptr<const DeferredPainter>(painter), font, Rgb{});
  };
  canvas_.SetSize(40, 4000);
  canvas_.Clear(Rgb{});
  record();
  const std::uint64_t listed = canvas_.IndexInserts();
  for (int redraw = 1; redraw <= 3; ++redraw) {
    canvas_.Clear(Rgb{});
    EXPECT_EQ(painter.use_count(), 1) << "the clearing still holds the painter";
    painted.clear();
    EXPECT_EQ(Render({0, 10, 40, 20}), (Notes{"base 0,10-40,20"}));
    EXPECT_TRUE(painted.empty()) << "the cleared entry drew";
    canvas_.SetSize(40, 4000 + redraw * 16);  // a list grows by a row at each add
    record();
    EXPECT_EQ(canvas_.IndexInserts(), listed) << "redraw " << redraw;
    EXPECT_EQ(canvas_.ReusedDeferred(), std::uint64_t(redraw));
    EXPECT_EQ(canvas_.RecordCount(), 1u);
  }
  painted.clear();
  EXPECT_EQ(Render({0, 3990, 40, 4000}),
            (Notes{"base 0,3990-40,4000", "clip 0,3990-40,4000", "end"}));
  EXPECT_EQ(painted, Notes{"rows 3990-4000"});

  // A fill after the clearing is listed, and the deferred entry after it too.
  canvas_.Clear(Rgb{});
  canvas_.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
  record();
  EXPECT_EQ(canvas_.IndexInserts(), listed + 2);
  painted.clear();
  EXPECT_EQ(Render({0, 0, 40, 5}), (Notes{"base 0,0-40,5", "clip 0,0-10,5", "fill 0,0-10,5 1",
                                          "end", "clip 0,0-40,5", "end"}));
  EXPECT_EQ(painted, Notes{"rows 0-5"});
  // A short canvas puts the entry in its buckets: it is found there, and a fill that covers the
  // strip hides it.
  canvas_.Fill({0, 0, 40, 2000}, Rgb{2, 0, 0});
  canvas_.Clear(Rgb{});
  record();
  canvas_.Clear(Rgb{});
  canvas_.SetSize(40, 300);
  record();
  EXPECT_EQ(canvas_.IndexInserts(), listed + 5);
  painted.clear();
  EXPECT_EQ(Render({0, 260, 40, 270}), (Notes{"base 0,260-40,270", "clip 0,260-40,270", "end"}));
  EXPECT_EQ(painted, Notes{"rows 260-270"});
  canvas_.Fill({0, 0, 40, 300}, Rgb{3, 0, 0});
  EXPECT_EQ(Render({0, 260, 40, 270}), (Notes{"clip 0,260-40,270", "fill 0,260-40,270 3", "end"}));
}

TEST_F(CanvasRecord, FullRasterDrawsEachEntryAtOnceAndCopiesStripsFromIt) {
  Canvas full(ImageKeeping::FullRaster, back_end_);
  full.SetSize(40, 30);
  full.SetSize(40, 60);  // the new raster takes the old one's pixels
  EXPECT_EQ(back_end_.raster_notes, Notes{"raster replace"});
  full.Clear(Rgb{});
  full.Fill({0, 0, 10, 10}, Rgb{1, 0, 0});
  EXPECT_EQ(full.RecordCount(), 0u);
  EXPECT_EQ(back_end_.raster_notes, (Notes{"raster replace", "base 0,0-40,60", "clip 0,0-10,10",
                                           "fill 0,0-10,10 1", "end"}));
  std::vector<std::string> notes;
  NoteDrawing drawing(notes);
  full.RenderInto(drawing, {0, 5, 40, 200});
  EXPECT_EQ(notes, (Notes{"clip 0,5-40,60", "raster", "end"}));
}

// The record's slots never move as it grows: an entry made before a block boundary is still
// where it was, with what it holds, after the blocks that follow are taken; emptying destroys
// what the entries held and keeps the room.
TEST(EntrySlots, EntriesStayPutAcrossBlocksAndEmptyingLetsGoOfWhatTheyHeld) {
  const auto font = std::make_shared<const FontSpec>();
  EntrySlots slots;
  std::vector<const CanvasEntry*> places;
  for (std::size_t i = 0; i < 300; ++i) {
    slots.RoomForOneMore();
    slots.AddOne();
    slots[i].seq = i + 1;
    slots[i].call = TextEntry{0, 0, font, "row " + std::to_string(i), Rgb{}};
    places.push_back(&slots[i]);
  }
  ASSERT_EQ(slots.Size(), 300u);
  EXPECT_GE(slots.Capacity(), 300u);
  EXPECT_EQ(font.use_count(), 301);
  for (const std::size_t i : {0u, 15u, 16u, 47u, 48u, 111u, 112u, 299u}) {
    EXPECT_EQ(&slots[i], places[i]) << i;
    EXPECT_EQ(slots[i].seq, i + 1) << i;
    EXPECT_EQ(std::get<TextEntry>(slots[i].call).text, "row " + std::to_string(i)) << i;
  }
  const std::size_t room = slots.Capacity();
  slots.Clear();
  EXPECT_TRUE(slots.Empty());
  EXPECT_EQ(font.use_count(), 1);
  EXPECT_EQ(slots.Capacity(), room);
  slots.RoomForOneMore();
  slots.AddOne();
  EXPECT_EQ(&slots[0], places[0]);
  EXPECT_EQ(slots[0].seq, 0u);
}

}  // namespace
}  // namespace clb::raster
