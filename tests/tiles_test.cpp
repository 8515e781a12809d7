// The tiled background: measuring the tile, laying the grid, the grid rebuilt inside one band
// exactly as it was laid, and a tiling that ends and raises nothing whatever fails. A box that
// offers tiled painting takes the grid, and each band's pieces, in one call: each of those paths
// is held against the copies painted one by one on a box that does not offer it.
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "painting_support.h"
#include "recording_site.h"

namespace clb {
namespace {

using Access = CustomListBoxTestAccess;

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t TilePixel(const Picture& tile, int x, int y) {
  return raster::PixelsOf(tile).PixelAt(x % tile.Width(), y % tile.Height()) & 0xFFFFFF;
}

void ExpectHandedBackEmpty(raster::RasterPictureBox& sizer) {
  ASSERT_TRUE(sizer.Picture());
  EXPECT_EQ(sizer.Picture()->Handle(), 0);
  EXPECT_EQ(sizer.AutoRedraw(), kFalse);
}

// Graphical mode with the tile, and a redraw of an empty list: the canvas shows the grid alone.
void TiledEmptyList(ControlFixture& f, const PictureRef& tile) {
  f.state().Graphical = kTrue;
  f.state().Picture = tile;
  f.state().CurIndex = -1;
  Access::Redraw(f.control());
}

TEST(MeasureTile, TakesThePictureSizeAndHandsImageSizerBackEmpty) {
  ControlFixture f;
  f.state().Picture = SolidPicture(16, 10, 0x123456);
  Access::MeasureTile(f.control());
  EXPECT_EQ(f.state().TileWidth, 16);
  EXPECT_EQ(f.state().TileHeight, 10);
  ExpectHandedBackEmpty(f.ImageSizer());
}

TEST(TileBackground, LaysTheGridFromTheCanvasTopLeftCorner) {
  ControlFixture f;
  const PictureRef tile = DistinctTile(9, 7);
  TiledEmptyList(f, tile);
  EXPECT_EQ(f.state().TileWidth, 9);
  EXPECT_EQ(f.state().TileHeight, 7);
  ExpectHandedBackEmpty(f.ImageSizer());

  const raster::Image image = Band(f.TheList(), 0, 100);
  int wrong = 0;
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) wrong += image.At(x, y) != TilePixel(*tile, x, y);
  }
  EXPECT_EQ(wrong, 0);
}

struct BandCase {
  const char* name;
  int tile_width;
  int tile_height;
  Long top;
  Long bottom;
};

// For an opaque tile, a band rebuilt by RestoreBackground is pixel for pixel what the tiling
// painted there, and nothing outside the band is touched.
TEST(RestoreBackground, RebuildsABandExactlyAsTheTilingLaidIt) {
  const BandCase cases[] = {
      {"band inside one tile row, lower than the tile", 9, 20, 25, 35},
      {"tile 40 high, band 10 to 20", 9, 40, 10, 20},
      {"as high as the tile, on a tile-row boundary", 9, 20, 20, 40},
      {"as high as the tile, across two tile rows", 9, 20, 30, 50},
      {"adjacent tile rows, lower than the tile", 9, 20, 35, 45},
      {"tiles 20 high, band 50 to 100: ends on a boundary", 9, 20, 50, 100},
      {"higher than the tile, ending inside a tile row", 9, 20, 45, 110},
      {"higher than the tile, starting on a boundary", 9, 20, 40, 75},
      {"canvas width an exact multiple of the tile width", 31, 20, 45, 110},
      {"one-pixel tile rows", 9, 1, 13, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    TiledEmptyList(f, DistinctTile(c.tile_width, c.tile_height));
    const Long width = ToLong(f.TheList().ScaleWidth());
    const raster::Image laid = Band(f.TheList(), c.top, c.bottom);

    // Wipe a little more than the band, then rebuild the band alone.
    const Colour wipe = 0x00FF00FF;
    FillBox(f.TheList().hDC(), 0, c.top - 2, width, c.bottom + 2, wipe);
    Access::RestoreBackground(f.control(), c.top, width, c.bottom);

    EXPECT_TRUE(SamePixels(Band(f.TheList(), c.top, c.bottom), laid));
    const raster::Image above = Band(f.TheList(), c.top - 2, c.top);
    const raster::Image below = Band(f.TheList(), c.bottom, c.bottom + 2);
    EXPECT_EQ(CountColour(above, Shown(wipe)), 2 * width);
    EXPECT_EQ(CountColour(below, Shown(wipe)), 2 * width);
    ExpectHandedBackEmpty(f.ImageSizer());
  }
}

struct RestoreErrorCase {
  const char* name;
  Integer tile_width;
  Integer tile_height;
  Long top;
  Long bottom;
  std::optional<int> error;
};

TEST(RestoreBackground, FailsForNoTileHeightAndForBandsBelow32767) {
  const RestoreErrorCase cases[] = {
      {"tile height 0", 9, 0, 14, 28, kDivisionByZero},
      {"tile height 0, band at the top", 9, 0, 0, 14, kOverflow},
      {"band reaching below 32767", 9, 20, 32760, 32780, kOverflow},
      {"band starting below 32767", 9, 20, 40000, 40014, kOverflow},
      {"tile width 0 lays no pieces", 0, 20, 14, 28, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    f.state().Picture = DistinctTile(9, 20);
    f.state().TileWidth = c.tile_width;
    f.state().TileHeight = c.tile_height;
    const Long width = ToLong(f.TheList().ScaleWidth());
    EXPECT_EQ(ErrorOf([&] { Access::RestoreBackground(f.control(), c.top, width, c.bottom); }),
              c.error);
  }
}

TEST(TileBackground, APictureWithoutAnImageOrNoObjectPaintsNothingAndRaisesNothing) {
  for (const PictureRef& picture : {Picture::Empty(), PictureRef()}) {
    SCOPED_TRACE(picture ? "empty picture" : "no object");
    ControlFixture f;
    f.state().Graphical = kTrue;
    f.state().Picture = picture;
    EXPECT_EQ(ErrorOf([&] { Access::TileBackground(f.control()); }), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);
    const raster::Image image = Band(f.TheList(), 0, 80);
    EXPECT_EQ(CountColour(image, kWhite), image.Width * image.Height);
    ExpectHandedBackEmpty(f.ImageSizer());
  }
}

int TilePaints(const CallLog& log) {
  return int(CallsNamed(log, "TheList", {"PaintPicture"}).size());
}

HostCall LastTilePaint(const CallLog& log) {
  return CallsNamed(log, "TheList", {"PaintPicture"}).back();
}

// Each failure is dropped and the tiling goes on with its next step; what cannot be tiled ends it.
TEST(TileBackground, EndsAndRaisesNothingWhateverFails) {
  RecordingFixture f;
  ControlState& s = f.state();
  s.Picture = DistinctTile(9, 7);
  const int columns = int(f.TheList().ScaleWidth()) / 9 + 1;
  const int rows = int(f.TheList().ScaleHeight()) / 7 + 1;

  const auto tiled = [&](FaultHook fault) {
    f.site().fault = std::move(fault);
    f.log().clear();
    const auto error = ErrorOf([&] { Access::TileBackground(f.control()); });
    f.site().fault = nullptr;
    EXPECT_EQ(error, std::nullopt);
    return TilePaints(f.log());
  };
  const auto failing = [](const std::string& surface, const std::string& name) {
    return [=](const HostCall& call) {
      if (call.surface == surface && call.name == name) throw RuntimeError(5);
    };
  };

  // Every paint refused: each is dropped and the next tile is tried.
  EXPECT_EQ(tiled(failing("TheList", "PaintPicture")), columns * rows);
  // The canvas size cannot be read: there is no grid.
  EXPECT_EQ(tiled(failing("TheList", "ScaleWidth")), 0);
  EXPECT_EQ(tiled(failing("TheList", "ScaleHeight")), 0);
  // MeasureTile fails: the tiling goes on with the tile size measured before.
  EXPECT_EQ(tiled(nullptr), columns * rows);
  EXPECT_EQ(tiled(failing("ImageSizer", "ScaleWidth")), columns * rows);
  // No tile size, or a negative one: nothing to lay.
  const std::pair<int, int> sizes[] = {{0, 7}, {9, 0}, {-9, 7}, {9, -7}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    s.TileWidth = Integer(width);
    s.TileHeight = Integer(height);
    EXPECT_EQ(tiled(failing("ImageSizer", "ScaleWidth")), 0);
  }
}

// A canvas taller than 32767 is tiled as far as the 16-bit counters reach; the overflow of the
// row counter then ends each column.
TEST(TileBackground, TilesATallCanvasUpTo32767) {
  RecordingFixture f;
  f.state().Picture = DistinctTile(9, 1000);
  f.RecordedList().SetHeight(40000);
  const int columns = int(f.TheList().ScaleWidth()) / 9 + 1;
  f.log().clear();
  EXPECT_EQ(ErrorOf([&] { Access::TileBackground(f.control()); }), std::nullopt);
  EXPECT_EQ(TilePaints(f.log()), columns * 33);
  EXPECT_EQ(LastTilePaint(f.log()).args, (std::vector<double>{9.0 * (columns - 1), 32000}));
}

// A picture of this host whose every pixel is half transparent.
PictureRef TranslucentTile(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(0x80000000u | std::uint32_t(x * 9 + y) << 8);
  }
  return raster::RasterPicture::FromPixels(width, height, std::move(pixels));
}

// A picture with an image that this host did not make, which its boxes refuse.
class ForeignPicture final : public Picture {
 public:
  ForeignPicture() : Picture(NewHandle(), 4, 4) {}
};

// Two controls alike, one on boxes that paint copy by copy and one on boxes that offer tiled
// painting, to run the same steps on both and compare what each leaves.
struct LiteralAndTiled {
  LiteralAndTiled() {
    tiled.RecordedList().offers_tiles = true;
    tiled.site().Box("ImageSizer").offers_tiles = true;
  }
  template <typename Step>
  void Both(Step step) {
    step(literal);
    step(tiled);
  }
  // What the two canvases show in rows y0 to y1, and the two ImageSizers in full, must match,
  // as must the tile sizes and the ImageSizers' sizes and settings.
  void ExpectSameResult(Long y0, Long y1) {
    EXPECT_TRUE(SamePixels(Band(tiled.TheList(), y0, y1), Band(literal.TheList(), y0, y1)));
    raster::RasterPictureBox& a = literal.ImageSizer();
    raster::RasterPictureBox& b = tiled.ImageSizer();
    EXPECT_TRUE(SamePixels(b.Rasterize(0, Long(b.Height())), a.Rasterize(0, Long(a.Height()))));
    EXPECT_EQ(tiled.state().TileWidth, literal.state().TileWidth);
    EXPECT_EQ(tiled.state().TileHeight, literal.state().TileHeight);
    EXPECT_EQ(b.Width(), a.Width());
    EXPECT_EQ(b.Height(), a.Height());
    EXPECT_EQ(b.AutoRedraw(), a.AutoRedraw());
    EXPECT_EQ(b.Picture() && b.Picture()->HasImage(), a.Picture() && a.Picture()->HasImage());
  }
  int Calls(RecordingFixture& f, const std::string& surface, const std::string& name) {
    return int(CallsNamed(f.log(), surface, {name}).size());
  }

  RecordingFixture literal;
  RecordingFixture tiled;
};

struct GridCase {
  const char* name;
  PictureRef tile;
  Single canvas_height;  // 0: as placed
};

// The grid handed over whole shows what the copies one by one show, in one call, also where the
// 16-bit counters end the columns and for a tile larger than the canvas.
TEST(TiledPainting, TheWholeGridInOneCallShowsWhatTheCopiesShow) {
  const GridCase cases[] = {
      {"9 x 7 tile", DistinctTile(9, 7), 0},
      {"half transparent tile", TranslucentTile(16, 11), 0},
      {"tile larger than the canvas", DistinctTile(300, 200), 0},
      {"canvas reaching past 32767", DistinctTile(16, 13), 40000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiteralAndTiled pair;
    pair.Both([&](RecordingFixture& f) {
      f.state().Picture = c.tile;
      if (c.canvas_height > 0) f.RecordedList().SetHeight(c.canvas_height);
      f.TheList().Cls();
      f.log().clear();
      EXPECT_EQ(ErrorOf([&] { Access::TileBackground(f.control()); }), std::nullopt);
    });
    const int columns = int(pair.literal.TheList().ScaleWidth()) / c.tile->Width() + 1;
    const int rows =
        std::min(int(pair.literal.TheList().ScaleHeight()), 32767) / c.tile->Height() + 1;
    EXPECT_EQ(pair.Calls(pair.literal, "TheList", "PaintPicture"), columns * rows);
    EXPECT_EQ(pair.Calls(pair.tiled, "TheList", "PaintPicture"), 0);
    EXPECT_EQ(pair.Calls(pair.tiled, "TheList", "PaintTiles"), 1);
    pair.ExpectSameResult(0, 120);
    if (c.canvas_height > 0) {
      pair.ExpectSameResult(32700, 32800);
      const raster::Image below = Band(pair.tiled.TheList(), 32780, 32800);
      EXPECT_EQ(CountColour(below, kWhite), below.Width * below.Height);
    }
    EXPECT_EQ(pair.tiled.TheList().RecordCount(), pair.literal.TheList().RecordCount());
  }
}

// A picture that no paint can draw: the tiled box is asked once and spared the failing calls,
// whose failures the tiling would have dropped; everything else ends as it does with the calls.
TEST(TiledPainting, APictureNoPaintCanDrawCostsNoPaints) {
  const struct {
    const char* name;
    PictureRef picture;
  } cases[] = {{"no object", nullptr},
               {"an empty picture", Picture::Empty()},
               {"another host's picture", std::make_shared<ForeignPicture>()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiteralAndTiled pair;
    pair.Both([&](RecordingFixture& f) {
      f.state().Graphical = kTrue;
      f.state().Picture = c.picture;
      // A refused picture is not measured: the tiling goes on with the tile measured before.
      f.state().TileWidth = 9;
      f.state().TileHeight = 7;
      f.log().clear();
      EXPECT_EQ(ErrorOf([&] { Access::Redraw(f.control()); }), std::nullopt);
    });
    EXPECT_GT(pair.Calls(pair.literal, "TheList", "PaintPicture"), 100);
    EXPECT_EQ(pair.Calls(pair.tiled, "TheList", "PaintPicture"), 0);
    EXPECT_EQ(pair.Calls(pair.tiled, "TheList", "PaintTiles"), 0);
    EXPECT_EQ(pair.Calls(pair.tiled, "TheList", "PaintsOf"), 1);
    pair.ExpectSameResult(0, 120);
  }
}

struct CutCase {
  const char* name;
  PictureRef tile;
  Long top, bottom;
  Single canvas_width;  // 0: as placed
  std::optional<int> error;
};

// A band's pieces as one cut of the grid: the same band on the canvas, the same ImageSizer after
// it, and where the loops meet an error, the same pieces painted before it is raised.
TEST(TiledPainting, ABandCutFromTheGridShowsWhatItsPiecesShow) {
  const CutCase cases[] = {
      {"band inside one tile row", DistinctTile(9, 20), 25, 35, 0, std::nullopt},
      {"band across three tile rows", DistinctTile(9, 20), 45, 110, 0, std::nullopt},
      {"band ending on a tile-row boundary", DistinctTile(9, 20), 50, 100, 0, std::nullopt},
      {"half transparent tile", TranslucentTile(9, 20), 45, 110, 0, std::nullopt},
      {"tile wider than the canvas", DistinctTile(300, 20), 30, 50, 0, std::nullopt},
      {"band reaching below 32767", DistinctTile(9, 20), 32760, 32780, 0, kOverflow},
      {"canvas so wide the column counter overflows", DistinctTile(9, 20), 30, 50, 32765,
       kOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiteralAndTiled pair;
    pair.Both([&](RecordingFixture& f) {
      if (c.canvas_width > 0) f.RecordedList().SetWidth(c.canvas_width);
      f.state().Picture = c.tile;
      f.state().TileWidth = Integer(c.tile->Width());
      f.state().TileHeight = Integer(c.tile->Height());
      f.RecordedList().SetHeight(33000);
      f.TheList().Cls();
      f.log().clear();
      const Long width = ToLong(f.TheList().ScaleWidth());
      EXPECT_EQ(ErrorOf([&] { Access::RestoreBackground(f.control(), c.top, width, c.bottom); }),
                c.error);
    });
    EXPECT_GT(pair.Calls(pair.literal, "ImageSizer", "PaintPicture"), 0);
    EXPECT_EQ(pair.Calls(pair.tiled, "ImageSizer", "PaintPicture"), 0);
    EXPECT_EQ(pair.Calls(pair.tiled, "ImageSizer", "PaintTiles"), 1);
    pair.ExpectSameResult(c.top - 2, c.bottom + 2);
  }
}

// Moves in graphical mode, each giving a row its tiles back: the canvas keeps each band as a cut
// of the grid, which holds no pixels and replaces the band it covers, and the rows show what a
// fresh drawing of the list shows.
TEST(TiledPainting, GraphicalMovesKeepTheRecordSmallAndThePixelsRight) {
  ControlFixture f;
  f.control().SetPicture(DistinctTile(16, 16));
  f.control().SetGraphical(kTrue);
  for (int i = 0; i < 2000; ++i) f.control().AddItem(u"Row " + std::u16string(1, u'A' + i % 26));
  f.control().SetListindex(0);
  const std::size_t after_fill = f.TheList().RecordBytes();

  // Down to row 300 and back, 10,000 moves.
  Integer key = 40, shift = 0;
  for (int i = 0; i < 10000; ++i) {
    const Integer row = f.control().Listindex();
    if (row == 300) key = 38;
    if (row == 0) key = 40;
    Integer code = key;
    f.control().TheList_KeyDown(code, shift);
  }
  EXPECT_LE(f.TheList().RecordBytes(), after_fill + (1u << 20));
  EXPECT_LE(f.TheList().RecordCount(), 2u * 301 + 8);  // a band and a text for each row moved over

  const Long bottom = 320 * f.state().RowHeight;
  const raster::Image moved = Band(f.TheList(), 0, bottom);
  Access::Redraw(f.control());
  EXPECT_TRUE(SamePixels(moved, Band(f.TheList(), 0, bottom)));
}

}  // namespace
}  // namespace clb
