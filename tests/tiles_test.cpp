// The tiled background: measuring the tile, laying the grid, the grid rebuilt inside one band
// exactly as it was laid, and a tiling that ends and raises nothing whatever fails.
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

}  // namespace
}  // namespace clb
