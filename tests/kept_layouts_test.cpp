// The most recently used layouts every platform keeps: which it keeps, which it forgets, and that
// a layout that fails to be made loses none of the kept ones.
#include "clb/hosts/raster/kept_layouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace clb::raster {
namespace {

// A layout that knows the text it was made for.
class FakeLayout final : public TextMetrics {
 public:
  explicit FakeLayout(double width) : width_(width) {}
  double LogicalHeight() const noexcept override { return 1; }
  TextBox Ink() const noexcept override { return {}; }
  TextBox Logical() const noexcept override { return TextBox{0, 0, width_, 1}; }

 private:
  double width_;
};

// Layouts of three at most, made by a maker that counts what it makes and fails on "bad".
struct CountingCache {
  int made = 0;
  KeptLayouts kept{[this](const FontSpec& font, const std::string& text) -> KeptLayouts::Layout {
                     if (text == "bad") throw std::runtime_error("cannot lay out");
                     ++made;
                     return std::make_shared<FakeLayout>(double(text.size()) * font.Size);
                   },
                   3};
};

TEST(KeptLayouts, KeepsTheMostRecentlyUsedAndForgetsTheLeastRecentlyUsed) {
  CountingCache cache;
  const FontSpec font{.Name = "Sans", .Size = 8};
  const auto a = cache.kept.Get(font, "a");
  cache.kept.Get(font, "bb");
  cache.kept.Get(font, "ccc");
  EXPECT_EQ(cache.kept.Get(font, "a"), a);  // kept, and now the most recently used
  EXPECT_EQ(cache.made, 3);
  cache.kept.Get(font, "dddd");  // forgets "bb", the least recently used
  EXPECT_EQ(cache.kept.Size(), 3u);
  EXPECT_EQ(cache.kept.Get(font, "a"), a);
  EXPECT_EQ(cache.made, 4);
  cache.kept.Get(font, "bb");  // made again
  EXPECT_EQ(cache.made, 5);
}

TEST(KeptLayouts, EachAttributeOfTheFontMakesADifferentLayout) {
  CountingCache cache;
  const FontSpec plain{.Name = "Sans", .Size = 8};
  const FontSpec fonts[] = {FontSpec{.Name = "Serif", .Size = 8},
                            FontSpec{.Name = "Sans", .Size = 9},
                            FontSpec{.Name = "Sans", .Size = 8, .Bold = true},
                            FontSpec{.Name = "Sans", .Size = 8, .Italic = true},
                            FontSpec{.Name = "Sans", .Size = 8, .Underline = true},
                            FontSpec{.Name = "Sans", .Size = 8, .Strikethrough = true}};
  for (const FontSpec& other : fonts) {
    const auto kept = cache.kept.Get(plain, "x");
    EXPECT_NE(cache.kept.Get(other, "x"), kept) << other.Name << " " << other.Size;
  }
}

TEST(KeptLayouts, ALayoutThatFailsLosesNoneOfTheKeptOnes) {
  CountingCache cache;
  const FontSpec font{.Name = "Sans"};
  const auto a = cache.kept.Get(font, "a");
  cache.kept.Get(font, "b");
  cache.kept.Get(font, "c");
  EXPECT_THROW(cache.kept.Get(font, "bad"), std::runtime_error);
  EXPECT_EQ(cache.kept.Size(), 3u);
  EXPECT_EQ(cache.kept.Get(font, "a"), a);
  EXPECT_EQ(cache.made, 3);
}

}  // namespace
}  // namespace clb::raster
