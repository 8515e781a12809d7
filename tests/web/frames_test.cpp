// The web platform's frames against the built-in host's. Each script of frames/ runs here on the
// shell's own session, the record host drawing through the canvas back end, after the native
// clb-shell ran it (frames_in_chromium.py did, and serves its PNGs beside this program). At each
// `png FILE [SCALE]` line the form's frame is taken instead of a file and compared with the native
// one: with empty texts pixel for pixel, since fills, pictures and their stretching are the
// host's own arithmetic on both sides; with texts every row's ink, since the browser's glyphs
// differ from the native ones by a shade at their edges but not in where they land.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/shell/session.h"
#include "clb/hosts/raster/image.h"
#include "clb/hosts/web/browser_pictures.h"

namespace {

using clb::raster::Image;

// The folder the runner serves the native frames, the fonts and the pictures from.
constexpr const char* kNativeFolder = "frames-native/";

EM_ASYNC_JS(int, LoadFonts, (const char* folder), {
  try {
    await Module.clbLoadFonts(UTF8ToString(folder));
    return 1;
  } catch (error) {
    out('fonts: ' + error);
    return 0;
  }
});

// The bytes of a file the runner serves; empty when it cannot be fetched.
std::vector<std::uint8_t> Fetched(const std::string& url) {
  void* data = nullptr;
  int size = 0, error = 0;
  emscripten_wget_data(url.c_str(), &data, &size, &error);
  if (error != 0 || data == nullptr) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data),
                                  static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return bytes;
}

// The native frame in the file, as an image of the form's pixels.
std::optional<Image> NativeFrame(const std::string& file) {
  const std::vector<std::uint8_t> png = Fetched(kNativeFolder + file);
  if (png.empty()) return std::nullopt;
  const clb::raster::RasterPictureRef picture = clb::web::DecodeInBrowser(png);
  Image image{picture->Width(), picture->Height(), {}};
  for (const std::uint32_t pixel : picture->Pixels()) image.Pixels.push_back(pixel & 0xFFFFFF);
  return image;
}

// A `png FILE [SCALE]` line: the file and the device scale.
struct FrameLine {
  std::string file;
  int scale = 1;
};

std::optional<FrameLine> AsFrameLine(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  FrameLine frame;
  if (!(words >> command) || command != "png" || !(words >> frame.file)) return std::nullopt;
  words >> frame.scale;
  return frame;
}

// How far two frames are apart: the pixels that differ, the largest difference of a channel, and
// the first differing pixel.
struct Difference {
  std::size_t pixels = 0;
  int most = 0;
  int first_x = -1, first_y = -1;
};

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return most;
}

Difference Compare(const Image& web, const Image& native) {
  Difference d;
  for (int y = 0; y < web.Height; ++y) {
    for (int x = 0; x < web.Width; ++x) {
      const int by = ChannelDifference(web.At(x, y), native.At(x, y));
      if (by == 0) continue;
      if (d.pixels++ == 0) d.first_x = x, d.first_y = y;
      d.most = std::max(d.most, by);
    }
  }
  return d;
}

// The bounding box of a row's pixels that differ from the row's background (its commonest
// colour); x1 <= x0 when there are none.
struct InkBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0; }
};

// A band of the frame: x0 <= x < x1, y0 <= y < y1.
struct Band {
  int x0, y0, x1, y1;
};

std::uint32_t Background(const Image& image, const Band& band) {
  std::map<std::uint32_t, int> counts;
  for (int y = band.y0; y < band.y1; ++y) {
    for (int x = band.x0; x < band.x1; ++x) ++counts[image.At(x, y)];
  }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

InkBox InkOf(const Image& image, const Band& band) {
  const std::uint32_t background = Background(image, band);
  InkBox box{band.x1, band.y1, band.x0, band.y0};
  for (int y = band.y0; y < band.y1; ++y) {
    for (int x = band.x0; x < band.x1; ++x) {
      if (image.At(x, y) == background) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
             std::max(box.y1, y + 1)};
    }
  }
  return box;
}

// The bands of the rows in view, in device pixels, from the control's state: the list's place and
// its row height.
std::vector<Band> RowBands(shell::Session& session, const Image& frame, int scale) {
  const nlohmann::json state = nlohmann::json::parse(session.Run("state").text);
  const nlohmann::json& list = state["TheList"];
  const int row_height = state["RowHeight"].get<int>();
  const int last = state["LastItem"].get<int>();
  const int left = int(std::nearbyint(list["Left"].get<double>()));
  const int top = int(std::nearbyint(list["Top"].get<double>()));
  const int right =
      std::min(left + int(std::nearbyint(list["Width"].get<double>())), frame.Width / scale);
  std::vector<Band> bands;
  for (int row = 0; row <= last && row_height > 0; ++row) {
    const int y0 = std::max(0, top + row * row_height);
    const int y1 = std::min(frame.Height / scale, top + (row + 1) * row_height);
    if (y1 <= y0) continue;
    bands.push_back({left * scale, y0 * scale, right * scale, y1 * scale});
  }
  return bands;
}

// Whether the ink boxes are within one pixel of each other, edge by edge (or both empty).
bool Near(const InkBox& a, const InkBox& b) {
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  return std::abs(a.x0 - b.x0) <= 1 && std::abs(a.y0 - b.y0) <= 1 && std::abs(a.x1 - b.x1) <= 1 &&
         std::abs(a.y1 - b.y1) <= 1;
}

std::string Describe(const InkBox& box) {
  if (box.Empty()) return "no ink";
  return std::to_string(box.x0) + "," + std::to_string(box.y0) + " to " + std::to_string(box.x1) +
         "," + std::to_string(box.y1);
}

enum class Match { Exact, InkBoxes };

// Checks the web frame against the native file's frame as the match asks.
void CheckFrame(shell::Session& session, const FrameLine& line, Match match) {
  SCOPED_TRACE(line.file);
  const std::optional<Image> native = NativeFrame(line.file);
  ASSERT_TRUE(native) << "the native frame " << line.file << " was not served";
  const Image web = session.Form().Composite(line.scale);
  ASSERT_EQ(web.Width, native->Width);
  ASSERT_EQ(web.Height, native->Height);
  if (match == Match::Exact) {
    const Difference d = Compare(web, *native);
    EXPECT_EQ(d.pixels, 0u) << "by up to " << d.most << " in a channel, first at " << d.first_x
                            << "," << d.first_y;
    return;
  }
  for (const Band& band : RowBands(session, web, line.scale)) {
    const InkBox ours = InkOf(web, band), theirs = InkOf(*native, band);
    EXPECT_TRUE(Near(ours, theirs)) << "the row at y " << band.y0 << ": " << Describe(ours)
                                    << " here, " << Describe(theirs) << " natively";
  }
}

// Runs the script's lines on a fresh session, checking each frame line against the native
// frame, and every other line for an answer that is neither a failure nor an error.
void RunScript(const std::string& name, Match match) {
  std::ifstream script("/frames/" + name);
  ASSERT_TRUE(script) << name;
  shell::Session session;
  std::string line;
  int frames = 0;
  for (std::size_t number = 1; std::getline(script, line); ++number) {
    session.SetScriptLine(number);
    if (const std::optional<FrameLine> frame = AsFrameLine(line)) {
      CheckFrame(session, *frame, match);
      ++frames;
      continue;
    }
    const shell::Outcome outcome = session.Run(line);
    EXPECT_FALSE(outcome.text.starts_with("fail") || outcome.text.starts_with("error"))
        << name << " line " << number << ": " << outcome.text;
  }
  EXPECT_GT(frames, 0) << name << " has no frame to compare";
}

// With empty texts the frames are the native ones pixel for pixel: after a fill, a click, Down,
// a thumb drag and a press on the track; with the Picture tiled; with pictures stretched into rows
// of several heights, shrunk and grown, semi-transparent too; each at device scales 1 and 2.
TEST(WebFrames, EqualTheNativeFramesPixelForPixelWithEmptyTexts) {
  for (const char* script : {"scrolling.clb", "tiles.clb", "pictures.clb"}) {
    SCOPED_TRACE(script);
    RunScript(script, Match::Exact);
  }
}

// With texts, every row's ink lies within one pixel of the native row's.
TEST(WebFrames, InkEveryRowWithinOnePixelOfTheNativeRowsWithTexts) {
  RunScript("texts.clb", Match::InkBoxes);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!LoadFonts((std::string(kNativeFolder) + "fonts/").c_str())) emscripten_force_exit(1);
  emscripten_force_exit(RUN_ALL_TESTS());
}
