// The built-in host's picture boxes: the recorded persistent image against a full raster drawn at
// once, the record's growth, text placement and measuring, and the drawing calls' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clb/control/CustomListBox.h"
#include "clb/core/colours.h"
#include "clb/core/errors.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::raster {
namespace {

constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kButtonFace = 0x8000000F;

std::uint32_t Shown(Colour colour) {
  const Rgb rgb = ResolveColour(colour);
  return (std::uint32_t(rgb.Red) << 16) | (std::uint32_t(rgb.Green) << 8) | rgb.Blue;
}

// A w × h picture whose pixel colours change with x and y; `alpha` for all its pixels.
PictureRef Gradient(int w, int h, std::uint32_t alpha = 0xFF) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t r = (x * 37 + 11) % 256 * alpha / 255;
      const std::uint32_t g = (y * 53 + 7) % 256 * alpha / 255;
      const std::uint32_t b = ((x + y) * 19) % 256 * alpha / 255;
      pixels.push_back((alpha << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return raster::RasterPicture::FromPixels(w, h, std::move(pixels));
}

// The list's selection fill, made on the box's device as the control makes it.
void FillBox(PictureBox& box, Long left, Long top, Long right, Long bottom, Colour colour) {
  clb::FillBox(box.hDC(), left, top, right, bottom, colour);
}

void PrintAt(PictureBox& box, Single x, Single y, const std::u16string& text) {
  box.SetCurrentX(x);
  box.SetCurrentY(y);
  box.Print(text);
}

// Paints one row of text per `row` pixels down to `rows` rows, and a picture at the start of
// every third row; `texts`, when given, are the rows' texts in turn.
class RowPainter : public DeferredPainter {
 public:
  RowPainter(Long row, PictureRef picture, Long rows = 100, std::vector<std::u16string> texts = {})
      : row_(row), rows_(rows), picture_(std::move(picture)), texts_(std::move(texts)) {}
  void Paint(DeferredDrawing& drawing, Long y0, Long y1, std::span<const Long> far) const override {
    std::vector<Long> parts(far.begin(), far.end());
    for (Long i = std::max<Long>(y0 / row_, 0); i * row_ < y1 && i < rows_; ++i) {
      parts.push_back(i);
    }
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    for (const Long i : parts) {
      if (i % 3 == 0) drawing.PaintPictureStretched(*picture_, 3, Single(i * row_ + 1), 12, 12);
      drawing.PrintAt(18, Single(i * row_), Text(i));
    }
  }
  void ForEachTallText(const TextVisitor& visit) const override {
    for (Long i = 0; i < rows_; ++i) {
      if (MayInkBeyondItsLine(Text(i))) visit(i, 18, Single(i * row_), Text(i));
    }
  }

 private:
  std::u16string Text(Long i) const {
    if (!texts_.empty()) return texts_[std::size_t(i) % texts_.size()];
    return u"Row " + std::u16string(1, u'A' + char16_t(i % 26));
  }

  Long row_;
  Long rows_;
  PictureRef picture_;
  std::vector<std::u16string> texts_;
};

// One box keeps a record, the other a full raster; every call goes to both.
class RecordAgainstRaster : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 1200;  // several buckets of rows

  RecordAgainstRaster()
      : form_(host_, 200, 200),
        record_(form_.AddPictureBox("record", ImageKeeping::Record)),
        raster_(form_.AddPictureBox("raster", ImageKeeping::FullRaster)) {
    Both([](PictureBox& box) {
      box.SetWidth(kWidth);
      box.SetHeight(kHeight);
      box.SetAutoRedraw(kTrue);
      box.SetBackColor(kWhite);
      box.SetForeColor(0x202020);
    });
  }

  template <typename Call>
  void Both(Call call) {
    call(record_);
    call(raster_);
  }

  // The whole image, and strips that start and end inside buckets, must match.
  void ExpectSamePixels() {
    const Image want = raster_.Rasterize(0, kHeight);
    ASSERT_EQ(record_.Rasterize(0, kHeight).Pixels, want.Pixels);
    for (auto [y0, y1] : {std::pair{0, 1}, {250, 530}, {511, 513}, {700, 1199}, {1190, 1300}}) {
      const Image strip = record_.Rasterize(y0, y1);
      const int rows = std::min(y1, kHeight) - y0;
      ASSERT_EQ(strip.Height, rows);
      const std::vector<std::uint32_t> part(want.Pixels.begin() + std::size_t(y0) * kWidth,
                                            want.Pixels.begin() + std::size_t(y0 + rows) * kWidth);
      EXPECT_EQ(strip.Pixels, part) << "rows " << y0 << " to " << y1;
    }
  }

  // Every row on its own, as a frame that redoes one row of kept pixels asks for it: a text or
  // picture cut by the strip must leave exactly its part there, and one beside it nothing.
  void ExpectSamePixelsRowByRow() {
    const Image want = raster_.Rasterize(0, kHeight);
    int wrong_rows = 0;
    for (int y = 0; y < kHeight; ++y) {
      const Image row = record_.Rasterize(y, y + 1);
      wrong_rows += !std::equal(row.Pixels.begin(), row.Pixels.end(),
                                want.Pixels.begin() + std::size_t(y) * kWidth);
    }
    EXPECT_EQ(wrong_rows, 0);
  }

  RasterHost host_;
  RasterForm form_;
  RasterPictureBox& record_;
  RasterPictureBox& raster_;
};

TEST_F(RecordAgainstRaster, MixedDrawingGivesTheSamePixels) {
  const PictureRef opaque = Gradient(40, 30);
  const PictureRef translucent = Gradient(20, 20, 0x80);
  const auto painter = std::make_shared<RowPainter>(14, Gradient(16, 16));
  Both([&](RasterPictureBox& box) {
    box.Cls();
    box.PaintPicture(opaque, 0, 0);
    for (int y = 0; y < 600; y += 30) box.PaintPicture(opaque, 80, Single(y));  // tiles
    box.Deferred()->PaintDeferred(0, Single(kHeight), painter);
    box.SetForeColor(kRed);  // the painter keeps the colour it was recorded with
    box.Font()->Bold = true;
    FillBox(box, 0, 252, kWidth, 266, kBlue);  // across a bucket edge
    PrintAt(box, 3, 252, u"Selected gypsy");
    FillBox(box, 0, 28, kWidth, 42, kWhite);
    PrintAt(box, 3.5f, 28.25f, u"Fractional place");
    box.Font()->Italic = true;
    box.Font()->Underline = true;
    PrintAt(box, 3, 300, u"Two\nlines");
    box.PaintPicture(translucent, 10, 500);
    box.PaintPicture(opaque, 5, 520, 25, 9);                       // stretched
    box.PaintPicture(opaque, 60, 700, 10, 10, 5, 5, 10, 10);       // a part, unscaled
    box.PaintPicture(opaque, 60.5f, 720, 30, 15, 30, 20, 20, 20);  // a part beyond the edge
    box.PaintPicture(opaque, 0, 511, 40, 30);                      // covers the tile there
    FillBox(box, 0, 1000, kWidth, 1100, kButtonFace);              // drops the rows below
  });
  ExpectSamePixels();
  ExpectSamePixelsRowByRow();
  Both([&](PictureBox& box) {
    box.SetBackColor(0x00C0C0);
    box.Cls();
    box.SetForeColor(0);
    box.Deferred()->PaintDeferred(14, 600, painter);
    PrintAt(box, -4, 1180, u"Cut at the left and bottom edges");
  });
  ExpectSamePixels();
}

TEST_F(RecordAgainstRaster, CrowdedRowsAreFoldedWithoutChangingPixels) {
  // Hundreds of texts on the same rows, none of them covered by a later fill.
  Both([](PictureBox& box) {
    box.Cls();
    for (int i = 0; i < 500; ++i) {
      box.SetForeColor(Colour(i * 0x010203) & 0xFFFFFF);
      PrintAt(box, Single(i % 100), Single(260 + i % 37), u"x");
    }
  });
  EXPECT_LT(record_.RecordCount(), 200u);
  ExpectSamePixels();
}

// Texts of many lines and letters under stacks of marks ink rows far from their own, across
// bucket edges and over the pictures and texts of the rows between; every strip must show that
// ink as the raster does, drawn once and in row order, also after a crowded bucket is folded.
TEST_F(RecordAgainstRaster, FarInkOfADeferredEntryShowsInEveryStrip) {
  const std::vector<std::u16string> texts = {u"Row",
                                             u"Four\nlines\nof\ntext",
                                             u"A" + std::u16string(14, u'\u0301'),
                                             u"gy",
                                             u"a" + std::u16string(12, u'\u0323'),
                                             u"Tab\tand\rreturn"};
  const auto painter = std::make_shared<RowPainter>(14, Gradient(16, 16), 80, texts);
  Both([&](PictureBox& box) {
    box.Cls();
    box.Deferred()->PaintDeferred(0, 80 * 14, painter);
  });
  ExpectSamePixelsRowByRow();
  ExpectSamePixels();
  Both([](PictureBox& box) {
    for (int i = 0; i < 300; ++i) PrintAt(box, Single(100 + i % 20), Single(256 + i % 250), u".");
  });
  EXPECT_LT(record_.RecordCount(), 200u);  // the bucket was folded
  ExpectSamePixels();
  ExpectSamePixelsRowByRow();
}

// Which texts are measured for far ink: only the scan of the code units decides, and plain texts
// of the common scripts are never laid out for it.
TEST(FarInk, OnlyTextsThatMayInkBeyondTheirLineAreMeasured) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"", false},
      {u"Item 00001", false},
      {u"Éclair, façade, Ærø", false},
      {u"Ελληνικά и кириллица", false},
      {u"漢字かなカナ한국어", false},
      {u"two\nlines", true},
      {u"carriage\rreturn", true},
      {u"line\u2028separator", true},
      {u"a\u0323", true},       // a combining mark
      {u"\u0E01\u0E34", true},  // Thai with a vowel mark
      {u"\U0001F600", true},    // another plane
      {u"\uFDFD", true},        // an Arabic ligature that stands tall
      {u"\u0417\u0483", true},  // Cyrillic with a combining titlo
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(MayInkBeyondItsLine(cases[i].first), cases[i].second) << "case " << i;
  }
}

// Plain texts are looked at in blocks of units: a line break, control character or mark is found
// in any place of a block or of the units after the last whole block, and the plain units at the
// ends of the ASCII range, or letters beyond it, are not taken for one.
TEST(FarInk, IsFoundInAnyPlaceOfALongText) {
  const std::u16string plain(19, u'x');
  EXPECT_FALSE(MayInkBeyondItsLine(plain));
  for (const std::size_t at : {0, 6, 7, 8, 9, 15, 16, 17, 18}) {
    for (const char16_t tall : {u'\n', u'\x1F', u'\x7F', u'\u0301', u'\u0E34'}) {
      std::u16string text = plain;
      text[at] = tall;
      EXPECT_TRUE(MayInkBeyondItsLine(text)) << "unit " << int(tall) << " at " << at;
    }
    for (const char16_t flat : {u' ', u'~', u'\u00E9', u'\u4E00'}) {
      std::u16string text = plain;
      text[at] = flat;
      EXPECT_FALSE(MayInkBeyondItsLine(text)) << "unit " << int(flat) << " at " << at;
    }
  }
}

// Copies of `tile` laid column by column from (x0, y0) up to and including the bounds, as the
// tiled background lays them; `between(box, n)` runs before the n-th copy.
template <typename Between>
void LayGrid(PictureBox& box, const PictureRef& tile, int x0, int y0, int x_bound, int y_bound,
             Between between) {
  int n = 0;
  for (int x = x0; x <= x_bound; x += tile->Width()) {
    for (int y = y0; y <= y_bound; y += tile->Height()) {
      between(box, n++);
      box.PaintPicture(tile, Single(x), Single(y));
    }
  }
}

// A grid of copies is recorded as a few grid entries, and shows exactly what the copies one by
// one show: cut at the edges, translucent over what lies beneath, broken by other drawing or by
// a clearing, and under later drawing that hides some of it or all of it.
TEST_F(RecordAgainstRaster, TileGridsGiveTheSamePixels) {
  using Step = void (*)(PictureBox&, int);
  const auto nothing = [](PictureBox&, int) {};
  const PictureRef opaque = Gradient(16, 14);
  const PictureRef translucent = Gradient(16, 14, 0x80);
  const struct {
    const char* name;
    const PictureRef& tile;
    int x0, y0;
    Step before;   // on the cleared box
    Step between;  // before each copy
    Step after;
    std::size_t most_records;
  } cases[] = {
      {"whole box, cut at the right and bottom edges", opaque, 0, 0, nullptr, nothing, nullptr, 1},
      {"from a place above and left of the corner", opaque, -5, -7, nullptr, nothing, nullptr, 1},
      {"translucent, over texts", translucent, 0, 0,
       [](PictureBox& box, int) {
         for (int y = 0; y < kHeight; y += 50) PrintAt(box, 2, Single(y), u"Under the tiles");
       },
       nothing, nullptr, 25},
      {"translucent, broken by a text in the third column", translucent, 0, 0, nullptr,
       [](PictureBox& box, int n) {
         if (n == 2 * 86 + 40) PrintAt(box, 30, 560, u"Between tiles");
       },
       nullptr, 4},  // the grid, the text, the rest of the column, the columns after it
      {"broken by a fill over part of it", opaque, 0, 0, nullptr,
       [](PictureBox& box, int n) {
         if (n == 300) FillBox(box, 10, 100, 70, 900, kBlue);
       },
       nullptr, 4},
      {"with a clearing in between", translucent, 0, 0, nullptr,
       [](PictureBox& box, int n) {
         if (n == 150) {
           box.SetBackColor(0x00C0C0);
           box.Cls();
         }
       },
       nullptr, 2},
      {"followed by a grid of another picture and a part of it", opaque, 0, 0, nullptr, nothing,
       [](PictureBox& box, int) {
         LayGrid(box, Gradient(9, 40), 40, 300, 90, 700, [](PictureBox&, int) {});
         box.PaintPicture(Gradient(9, 40), 100, 300, 9, 20, 0, 0, 9, 20);
       },
       3},
      {"under a selection box and its text", opaque, 0, 0, nullptr, nothing,
       [](PictureBox& box, int) {
         FillBox(box, 0, 252, kWidth, 266, kBlue);
         PrintAt(box, 3, 252, u"Selected");
       },
       3},
      {"hidden by a fill over all of it", translucent, 0, 0, nullptr, nothing,
       [](PictureBox& box, int) { FillBox(box, 0, 0, kWidth, kHeight, kBlue); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Both([&](PictureBox& box) {
      box.SetBackColor(kWhite);
      box.Cls();
      if (c.before) c.before(box, 0);
      LayGrid(box, c.tile, c.x0, c.y0, kWidth, kHeight, c.between);
      if (c.after) c.after(box, 0);
    });
    EXPECT_LE(record_.RecordCount(), c.most_records);
    ExpectSamePixels();
    ExpectSamePixelsRowByRow();
  }
}

// The copies a run lays, one by one: each the part of the tile within the run's rows.
void LayRunCopyByCopy(PictureBox& box, const PictureRef& tile, const TileRun& run) {
  for (Long column = 0; column < run.Columns; ++column) {
    for (Long row = 0; row < run.Rows; ++row) {
      const Long y = run.Top + row * run.StepY;
      const Long top = std::max(y, run.ClipTop);
      const Long bottom = std::min(y + tile->Height(), run.ClipBottom);
      if (bottom <= top) continue;
      box.PaintPicture(tile, Single(run.Left + column * run.StepX), Single(top),
                       Single(tile->Width()), Single(bottom - top), 0, Single(top - y),
                       Single(tile->Width()), Single(bottom - top));
    }
  }
}

// A run handed over in one call is one entry when its copies join, and shows what its copies
// painted one by one show; a picture composed of one cut of a grid is kept as that cut where it
// is painted, and its pixels, made when asked for, are the ones its box showed.
TEST_F(RecordAgainstRaster, TiledRunsAndCutsGiveTheSamePixels) {
  const PictureRef opaque = Gradient(16, 14);
  const PictureRef translucent = Gradient(16, 14, 0x80);
  const auto run = [](Long left, Long top, Long step_x, Long step_y, Long columns, Long rows,
                      Long clip_top = std::numeric_limits<Long>::min(),
                      Long clip_bottom = std::numeric_limits<Long>::max()) {
    return TileRun{left, top, step_x, step_y, columns, rows, clip_top, clip_bottom};
  };
  const struct {
    const char* name;
    const PictureRef& tile;
    TileRun run;
    std::size_t records;  // over the clearing
  } cases[] = {
      {"whole box, cut at its edges", opaque, run(0, 0, 16, 14, 8, 86), 1},
      {"from above the top, cut to a band", opaque, run(0, -9, 16, 14, 8, 3, 0, 23), 1},
      {"translucent, cut to a band across buckets", translucent,
       run(0, 250, 16, 14, 8, 2, 251, 270), 1},
      {"steps other than the tile's size", translucent, run(3, 5, 11, 9, 12, 20, 30, 170), 12 * 17},
      {"a tile larger than the box", Gradient(150, 1300), run(-7, -3, 150, 1300, 2, 2), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Both([](PictureBox& box) {
      box.SetBackColor(kWhite);
      box.Cls();
      FillBox(box, 0, 0, kWidth, kHeight, 0x00C0C0);
    });
    record_.Tiled()->PaintTiles(c.tile, c.run);
    LayRunCopyByCopy(raster_, c.tile, c.run);
    EXPECT_LE(record_.RecordCount(), c.records + 1);
    ExpectSamePixels();
    ExpectSamePixelsRowByRow();
  }

  // A box holding one cut of a grid over its clearing gives it as its Image.
  RasterPictureBox& sizer = form_.AddPictureBox("sizer", ImageKeeping::Record);
  sizer.SetWidth(kWidth);
  sizer.SetHeight(19);
  sizer.SetBackColor(0x3060C0);
  sizer.SetAutoRedraw(kTrue);
  sizer.Cls();
  sizer.Tiled()->PaintTiles(translucent, run(0, -5, 16, 14, 8, 2, 0, 19));
  const PictureRef cut = sizer.Image();
  const Image shown = sizer.Rasterize(0, 19);
  const PictureRef drawn = RasterPicture::FromPixels(kWidth, 19, [&] {
    std::vector<std::uint32_t> pixels = shown.Pixels;
    for (auto& pixel : pixels) pixel |= 0xFF000000u;
    return pixels;
  }());
  // Painted at its own size it is kept as the cut, and hides what lay beneath.
  Both([](PictureBox& box) { box.Cls(); });
  const std::size_t cleared = record_.RecordBytes();
  for (int i = 0; i < 40; ++i) PrintAt(record_, 3, Single(300 + i % 3), u"Under the band");
  for (int i = 0; i < 40; ++i) PrintAt(raster_, 3, Single(300 + i % 3), u"Under the band");
  record_.PaintPicture(cut, 0, 300);
  raster_.PaintPicture(drawn, 0, 300);
  EXPECT_EQ(record_.RecordCount(), 1u);
  // The tile's pixels, a bucket list of the index and room for the slots the band freed, not the
  // band's pixels (some 16 KB).
  EXPECT_LE(record_.RecordBytes(), cleared + 16 * 14 * 4 + 512);
  ExpectSamePixels();
  // Anywhere else, its pixels are made as its box showed them.
  record_.PaintPicture(cut, 10.5f, 600, 60, 30);
  raster_.PaintPicture(drawn, 10.5f, 600, 60, 30);
  ExpectSamePixels();
  EXPECT_EQ(PixelsOf(*cut).Pixels(), PixelsOf(*drawn).Pixels());
}

TEST(RasterCanvas, SelectionMovesKeepTheRecordBoundedOnATallCanvas) {
  RasterHost host;
  RasterForm form(host, 200, 200);
  PictureBox& list = form.AddPictureBox("TheList");
  auto& raster = *form.FindPictureBox("TheList");
  constexpr Long kRow = 14;
  constexpr Long kRows = 32767;
  list.SetWidth(150);
  list.SetHeight(Single(kRows * kRow));
  list.SetBackColor(kWhite);
  list.SetForeColor(0);
  list.Cls();
  list.Deferred()->PaintDeferred(0, Single(kRows * kRow),
                                 std::make_shared<RowPainter>(kRow, Gradient(16, 16), kRows));

  auto move = [&](Long from, Long to) {
    FillBox(list, 0, to * kRow, 150, (to + 1) * kRow, kBlue);
    PrintAt(list, 18, Single(to * kRow), u"Row");
    FillBox(list, 0, from * kRow, 150, (from + 1) * kRow, kWhite);
    PrintAt(list, 18, Single(from * kRow), u"Row");
  };
  for (int i = 0; i < 10000; ++i) move(20000 + i % 2, 20000 + (i + 1) % 2);
  EXPECT_LE(raster.RecordCount(), 6u);  // the whole-list painter and the two rows' entries

  for (Long i = 0; i < 3000; ++i) move(i, i + 1);  // walking down the list
  EXPECT_LE(raster.RecordCount(), 6u + 2 * 3001);

  // The boxed row shows the box colour around its text, its neighbour the background.
  EXPECT_EQ(raster.PixelAt(140, 3000 * kRow + 5), Shown(kBlue));
  EXPECT_EQ(raster.PixelAt(140, 2999 * kRow + 5), Shown(kWhite));
  EXPECT_EQ(raster.PixelAt(140, 20000 * kRow + 5), Shown(kBlue));
  // A row far down still has its text from the whole-list painter.
  const Image far = raster.Rasterize(32000 * kRow, 32001 * kRow);
  EXPECT_TRUE(std::any_of(far.Pixels.begin(), far.Pixels.end(),
                          [](std::uint32_t p) { return p != 0xFFFFFF; }));
}

class RasterText : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.SetWidth(300);
    box_.SetHeight(200);
    box_.SetBackColor(kWhite);
    box_.SetForeColor(0);
    box_.Cls();
  }
  // The rectangle of non-background pixels: x0, y0, x1, y1 (exclusive); all -1 when none.
  std::array<int, 4> Ink() {
    const Image image = box_.Rasterize(0, 200);
    std::array<int, 4> ink = {-1, -1, -1, -1};
    for (int y = 0; y < image.Height; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        if (image.At(x, y) == 0xFFFFFF) continue;
        if (ink[0] < 0 || x < ink[0]) ink[0] = x;
        if (ink[1] < 0) ink[1] = y;
        ink[2] = std::max(ink[2], x + 1);
        ink[3] = y + 1;
      }
    }
    return ink;
  }

  RasterHost host_;
  RasterForm form_{host_, 300, 200};
  RasterPictureBox& box_ = static_cast<RasterPictureBox&>(form_.AddPictureBox("x"));
};

TEST_F(RasterText, PrintPutsTheTextBelowAndRightOfTheCurrentPosition) {
  const struct {
    Single x, y;
    const char16_t* text;
  } cases[] = {{3, 0, u"Mg"}, {18, 28, u"Item text"}, {100.5f, 150.25f, u"Wq|"}};
  for (const auto& c : cases) {
    SetUp();
    box_.SetCurrentX(c.x);
    box_.SetCurrentY(c.y);
    const Single height = box_.TextHeight(c.text);
    box_.Print(c.text);
    const auto ink = Ink();
    EXPECT_GE(ink[0], int(std::floor(c.x))) << c.x;
    EXPECT_LT(ink[0], int(c.x) + 4) << c.x;
    EXPECT_GE(ink[1], int(std::floor(c.y))) << c.y;
    EXPECT_LE(ink[3], int(std::ceil(c.y + height))) << c.y;
    EXPECT_EQ(box_.CurrentX(), 0);
    EXPECT_EQ(box_.CurrentY(), c.y + height);
  }
}

TEST_F(RasterText, TextHeightIsThePangoLineHeight) {
  const struct {
    const char* name;
    double size;
    const char16_t* text;
    Single height;
  } cases[] = {
      {"DejaVu Sans", 7, u"M", 12},     // a row of 14 pixels
      {"Verdana", 7, u"M", 12},         // not installed: drawn in DejaVu Sans
      {"DejaVu Sans", 8, u"M", 13},     // the host's default font
      {"DejaVu Sans", 7, u"M\nM", 24},  // two lines
      {"DejaVu Sans", 7, u"", 12},      // an empty text still has a line
  };
  for (const auto& c : cases) {
    box_.Font()->Name = c.name;
    box_.Font()->Size = c.size;
    EXPECT_EQ(box_.TextHeight(c.text), c.height) << c.name << " " << c.size;
    EXPECT_EQ(box_.Font()->Name, c.name);
  }
}

TEST_F(RasterText, AFontThatIsNotInstalledStillDraws) {
  box_.Font()->Name = "Verdana";
  box_.Font()->Size = 7;
  PrintAt(box_, 3, 3, u"Verdana");
  EXPECT_GE(Ink()[0], 3);
  EXPECT_EQ(box_.Font()->Name, "Verdana");
}

TEST_F(RasterText, OddTextsDrawWithoutCutsOrCrashes) {
  const std::u16string nul_inside = std::u16string(u"ab") + char16_t(0) + u"MMMMMMMM";
  const std::u16string lone_surrogates = {0xD800, u'x', 0xDC00, 0xD83D, 0xDE00};
  std::u16string long_text(10000, u'W');
  PrintAt(box_, 0, 0, nul_inside);
  EXPECT_GT(Ink()[2], 40);  // the letters after the NUL are drawn
  PrintAt(box_, 0, 40, lone_surrogates);
  PrintAt(box_, 0, 80, long_text);
  const Image image = box_.Rasterize(80, 81 + 12);
  EXPECT_TRUE(std::any_of(image.Pixels.end() - 300 * 6, image.Pixels.end(),
                          [](std::uint32_t p) { return p != 0xFFFFFF; }));
}

TEST_F(RasterText, AbsurdValuesDrawNothingAndRaiseOnlyForMissingPictures) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single huge = 1e30f;
  const PictureRef picture = Gradient(8, 8);
  for (Single v : {nan, huge, -huge}) {
    PrintAt(box_, v, 10, u"x");
    PrintAt(box_, 10, v, u"x");
    box_.PaintPicture(picture, v, 0);
    box_.PaintPicture(picture, 0, 0, v, 10);
    box_.PaintPicture(picture, 0, 0, 10, 10, 0, 0, v, 8);
    box_.Deferred()->PaintDeferred(v, v, std::make_shared<RowPainter>(14, picture));
  }
  box_.Deferred()->PaintDeferred(nan, 100, std::make_shared<RowPainter>(14, picture));
  box_.Deferred()->PaintDeferred(0, nan, std::make_shared<RowPainter>(14, picture));
  box_.Font()->Size = std::nan("");
  PrintAt(box_, 10, 10, u"");
  box_.Font()->Size = 1e30;
  box_.TextHeight(u"M");
  box_.PaintPicture(picture, 5, 5, 0, 10);  // zero and negative sizes paint nothing
  box_.PaintPicture(picture, 5, 5, -10, 10);
  box_.PaintPicture(picture, 5, 5, 10, 10, 0, 0, 8, -1);
  EXPECT_EQ(Ink()[0], -1);

  for (const PictureRef& bad : {PictureRef(), Picture::Empty()}) {
    try {
      box_.PaintPicture(bad, 0, 0);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.Number(), kInvalidPicture);
    }
    EXPECT_THROW(box_.PaintPicture(bad, 0, 0, 5, 5), RuntimeError);
    EXPECT_THROW(box_.PaintPicture(bad, 0, 0, 5, 5, 0, 0, 1, 1), RuntimeError);
  }
}

TEST_F(RasterText, ASystemColourFillMatchesAClearToIt) {
  box_.SetBackColor(kButtonFace);
  box_.Cls();
  FillBox(box_, 0, 14, 300, 28, kButtonFace);
  EXPECT_EQ(box_.PixelAt(5, 20), box_.PixelAt(5, 5));
  EXPECT_EQ(box_.PixelAt(5, 20), Shown(kButtonFace));
}

TEST_F(RasterText, TheDeviceSelectsDeletesAndFillsAsAGraphicsDevice) {
  DeviceContext& dc = box_.hDC();
  const Long pen = dc.CreatePen(kPenSolid, 1, kRed);
  const Long brush = dc.CreateSolidBrush(kBlue);
  const Long stock_pen = dc.SelectObject(pen);
  const Long stock_brush = dc.SelectObject(brush);
  EXPECT_NE(stock_pen, 0);
  EXPECT_NE(stock_brush, stock_pen);
  EXPECT_EQ(dc.SelectObject(pen), pen);
  EXPECT_EQ(dc.DeleteObject(pen), 0);  // still selected
  EXPECT_NE(dc.Rectangle(10, 10, 20, 15), 0);
  // Outline with the pen, fill with the brush, over x 10..19 and y 10..14.
  EXPECT_EQ(box_.PixelAt(10, 10), Shown(kRed));
  EXPECT_EQ(box_.PixelAt(19, 14), Shown(kRed));
  EXPECT_EQ(box_.PixelAt(15, 12), Shown(kBlue));
  EXPECT_EQ(box_.PixelAt(20, 12), Shown(kWhite));
  EXPECT_EQ(box_.PixelAt(15, 15), Shown(kWhite));
  EXPECT_EQ(dc.SelectObject(stock_pen), pen);
  EXPECT_EQ(dc.SelectObject(stock_brush), brush);
  EXPECT_NE(dc.DeleteObject(pen), 0);
  EXPECT_NE(dc.DeleteObject(brush), 0);
  EXPECT_EQ(dc.DeleteObject(brush), 0);
  EXPECT_EQ(dc.DeleteObject(stock_pen), 0);
  EXPECT_EQ(dc.SelectObject(12345), 0);
}

TEST_F(RasterText, ImageGivesTheShownPixelsAndRefusesAbsurdSizes) {
  box_.PaintPicture(Gradient(10, 10), 5, 5);
  PrintAt(box_, 40, 40, u"Image");
  const PictureRef image = box_.Image();
  ASSERT_TRUE(image->HasImage());
  ASSERT_EQ(image->Width(), 300);
  ASSERT_EQ(image->Height(), 200);
  const Image shown = box_.Rasterize(0, 200);
  for (std::size_t i = 0; i < shown.Pixels.size(); ++i) {
    ASSERT_EQ(PixelsOf(*image).Pixels()[i], 0xFF000000u | shown.Pixels[i]) << i;
  }
  box_.SetHeight(1e9f);
  EXPECT_THROW(box_.Image(), RuntimeError);
  box_.SetHeight(0);
  EXPECT_FALSE(box_.Image()->HasImage());
}

}  // namespace
}  // namespace clb::raster
