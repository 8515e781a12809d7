// The nine properties: what a newly placed control starts with, where each write stores its
// value, which writes redraw the list, and the notice that every write sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace clb {
namespace {

constexpr std::uint32_t kMagenta = 0x00FF00FF;  // as shown, 0x00RRGGBB
constexpr std::uint32_t kWhite = 0x00FFFFFF;

PictureRef Solid(int width, int height, std::uint32_t argb) {
  return raster::RasterPicture::FromPixels(
      width, height, std::vector<std::uint32_t>(std::size_t(width) * height, argb));
}

// A control after Initialize, with the notices it sends recorded.
class PropertiesFixture : public ControlFixture {
 public:
  PropertiesFixture() {
    form().OnPropertyChanged([this](const std::string& name) { notices_.push_back(name); });
  }
  // The notices since the last call.
  std::vector<std::string> TakeNotices() { return std::exchange(notices_, {}); }

  // Paints a mark at the canvas's top-left corner that only a redraw (which clears the canvas)
  // takes away.
  void Mark() { TheList().PaintPicture(Solid(4, 4, 0xFFFF00FF), 0, 0); }
  bool Marked() { return TheList().PixelAt(1, 1) == kMagenta; }

 private:
  std::vector<std::string> notices_;
};

TEST(Properties, NewControlHasTheDesignSettingsAndVerdana7) {
  PropertiesFixture f;
  const FontRef made = f.state().TheFont;
  f.Mark();
  f.control().InitProperties();

  CustomListBox& c = f.control();
  EXPECT_EQ(c.BackColor(), 0x00FFFFFFu);
  EXPECT_EQ(c.ForeColor(), 0x80000008u);
  EXPECT_EQ(c.ScrollBarBackColor(), 0x00C0C0C0u);
  EXPECT_EQ(c.ScrollBarBorderColor(), 0x00808080u);
  EXPECT_EQ(c.SelBoxColor(), 0x00C0C000u);
  EXPECT_EQ(c.Sorted(), kFalse);
  EXPECT_EQ(c.Graphical(), kFalse);
  EXPECT_EQ(c.Picture(), nullptr);
  // The font made by Initialize, now the canvas's font too.
  EXPECT_EQ(c.FontInfo(), made);
  EXPECT_EQ(f.TheList().Font(), made);
  EXPECT_EQ(made->Name, "Verdana");
  EXPECT_EQ(made->Size, 7);
  // One notice, from the font's write, which also redrew; the box colour came without either.
  EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{"FontInfo"});
  EXPECT_FALSE(f.Marked());
}

struct WriteCase {
  const char* name;
  std::function<void(PropertiesFixture&)> write;
  // True when the value is where it lives and the read accessor gives it back.
  std::function<bool(PropertiesFixture&)> stored;
  bool redraws;
};

std::vector<WriteCase> WriteCases() {
  static const PictureRef tile = Solid(4, 4, 0xFF00FF00);
  static const FontRef font = std::make_shared<Font>(Font{"DejaVu Sans", 12});
  using F = PropertiesFixture;
  return {
      // A Boolean is stored as given: 1 reads back as 1.
      {"Graphical", [](F& f) { f.control().SetGraphical(1); },
       [](F& f) { return f.control().Graphical() == 1 && f.state().Graphical == 1; }, true},
      {"Picture", [](F& f) { f.control().SetPicture(tile); },
       [](F& f) { return f.control().Picture() == tile && f.state().Picture == tile; }, true},
      {"FontInfo",
       [](F& f) {
         FontRef given = font;
         f.control().SetFontInfo(given);
       },
       [](F& f) {
         return f.control().FontInfo() == font && f.state().TheFont == font &&
                f.TheList().Font() == font;
       },
       true},
      {"SelBoxColor", [](F& f) { f.control().SetSelBoxColor(0x80000005); },
       [](F& f) {
         return f.control().SelBoxColor() == 0x80000005u && f.state().SelBoxColor == 0x80000005u;
       },
       true},
      {"ForeColor", [](F& f) { f.control().SetForeColor(0x000000FF); },
       [](F& f) {
         return f.control().ForeColor() == 0x000000FFu && f.TheList().ForeColor() == 0x000000FFu;
       },
       true},
      {"ScrollBarBorderColor", [](F& f) { f.control().SetScrollBarBorderColor(0x00010203); },
       [](F& f) {
         return f.control().ScrollBarBorderColor() == 0x00010203u &&
                f.VScrollBar().BorderColor() == 0x00010203u;
       },
       false},
      {"ScrollBarBackColor", [](F& f) { f.control().SetScrollBarBackColor(0x00040506); },
       [](F& f) {
         return f.control().ScrollBarBackColor() == 0x00040506u &&
                f.VScrollBar().BackColor() == 0x00040506u;
       },
       false},
      {"BackColor", [](F& f) { f.control().SetBackColor(0x00FF0000); },
       [](F& f) {
         return f.control().BackColor() == 0x00FF0000u && f.TheList().BackColor() == 0x00FF0000u;
       },
       false},
      {"Sorted", [](F& f) { f.control().SetSorted(kTrue); },
       [](F& f) { return f.control().Sorted() == kTrue && f.state().Sorted == kTrue; }, false},
  };
}

// Each write stores its value, redraws or not, then sends its notice; writing the same value
// again does all of it again, since no write compares with the old value.
TEST(Properties, EachWriteStoresRedrawsAsItsPropertyDoesAndNotifies) {
  for (const WriteCase& write : WriteCases()) {
    SCOPED_TRACE(write.name);
    PropertiesFixture f;
    f.control().InitProperties();
    f.TakeNotices();
    for (int time = 1; time <= 2; ++time) {
      f.Mark();
      write.write(f);
      EXPECT_TRUE(write.stored(f));
      EXPECT_EQ(!f.Marked(), write.redraws) << "write " << time;
      EXPECT_EQ(f.TakeNotices(), std::vector<std::string>{write.name}) << "write " << time;
    }
  }
}

TEST(Properties, BackColorShowsOnlyAtTheNextRedraw) {
  PropertiesFixture f;
  f.control().InitProperties();
  f.Mark();
  f.control().SetBackColor(0x000000FF);  // red
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.TheList().PixelAt(100, 50), kWhite);
  f.control().SetSelBoxColor(0x00C0C000);  // any write that redraws
  EXPECT_FALSE(f.Marked());
  EXPECT_EQ(f.TheList().PixelAt(100, 50), 0x00FF0000u);
}

// Only -1 tiles: a Graphical of 1 is kept but draws as false, and graphical mode without a
// picture to tile draws the plain background and raises nothing.
TEST(Properties, OnlyATrueGraphicalWithAPictureTiles) {
  constexpr std::uint32_t kGreen = 0x0000FF00;
  PropertiesFixture f;
  f.control().InitProperties();
  f.control().SetPicture(Solid(4, 4, 0xFF00FF00));
  EXPECT_EQ(f.TheList().PixelAt(1, 1), kWhite);  // not graphical yet
  f.control().SetGraphical(1);
  EXPECT_EQ(f.control().Graphical(), 1);
  EXPECT_EQ(f.TheList().PixelAt(1, 1), kWhite);
  f.control().SetGraphical(kTrue);
  EXPECT_EQ(f.TheList().PixelAt(1, 1), kGreen);
  EXPECT_EQ(f.TheList().PixelAt(150, 90), kGreen);

  for (const PictureRef& nothing_to_tile : {PictureRef{}, Picture::Empty()}) {
    EXPECT_EQ(ErrorOf([&] { f.control().SetPicture(nothing_to_tile); }), std::nullopt);
    EXPECT_EQ(f.control().Graphical(), kTrue);
    EXPECT_EQ(f.TheList().PixelAt(1, 1), kWhite);
  }
}

}  // namespace
}  // namespace clb
