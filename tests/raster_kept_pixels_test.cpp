// The form's frames reuse the pixels each box kept from the frame before and redo only the rows
// that changed. A fault there shows as a stale row somewhere, so a control is driven through a
// long mixed sequence (moves, scrolls, drags, resizes, property changes, redraws, tiles, direct
// drawing on a box of its own) and after every step the frame is checked, pixel for pixel,
// against one drawn afresh from the boxes' drawing alone, at device scale 1 and at HiDPI scales
// (where a row of the control is several rows of the kept pixels).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clb/hosts/raster/pixel_form.h"
#include "control_fixture.h"
#include "painting_support.h"

namespace clb {
namespace {

constexpr Integer kUpKey = 38;
constexpr Integer kDownKey = 40;

// How many pixels differ, and where the first one is.
std::string Difference(const raster::Image& kept, const raster::Image& fresh) {
  if (kept.Width != fresh.Width || kept.Height != fresh.Height) {
    return "sizes differ: " + std::to_string(kept.Width) + "x" + std::to_string(kept.Height) +
           " against " + std::to_string(fresh.Width) + "x" + std::to_string(fresh.Height);
  }
  int count = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < kept.Height; ++y) {
    for (int x = 0; x < kept.Width; ++x) {
      if (kept.At(x, y) == fresh.At(x, y)) continue;
      if (count++ == 0) first_x = x, first_y = y;
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first_x) + ", " +
         std::to_string(first_y) + ")";
}

// The alpha byte goes off the drawn pixels in blocks of a fixed length and then one by one: runs
// of every length around a block or two, starting anywhere in a word of the block, lose the alpha
// of exactly their own pixels and keep their colours; the pixels either side are untouched.
TEST(TakeOffAlpha, TouchesExactlyTheRunsPixels) {
  for (std::size_t start = 0; start < 4; ++start) {
    for (std::size_t count = 0; count <= 40; ++count) {
      std::vector<std::uint32_t> pixels(48);
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (i * 0x010203u);
      const std::vector<std::uint32_t> drawn = pixels;
      raster::TakeOffAlpha(pixels.data() + start, count);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool inside = i >= start && i < start + count;
        ASSERT_EQ(pixels[i], inside ? drawn[i] & 0xFFFFFFu : drawn[i])
            << "pixel " << i << " of a run of " << count << " from " << start;
      }
    }
  }
}

// A control with pictured items, and a box of the test's own that overlaps it.
class KeptPixels : public ::testing::Test {
 protected:
  KeptPixels() {
    control().AddImage(QuarteredPicture(12, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00));
    control().AddImage(SolidPicture(5, 9, 0x336699));
    for (int i = 0; i < 60; ++i) {
      control().AddItem(u"Row " + std::u16string(1, char16_t(u'A' + i % 26)) + u" " +
                            std::u16string(std::size_t(i % 7), u'w'),
                        Integer(i % 3 - 1));
    }
  }

  CustomListBox& control() { return f.control(); }

  void Key(Integer key) {
    Integer code = key, shift = 0;
    control().TheList_KeyDown(code, shift);
  }
  void PressRow(Single y) {
    Integer button = 1, shift = 0;
    Single x = 20;
    control().TheList_MouseDown(button, shift, x, y);
  }
  // The thumb pressed at the track's top and dragged by `pixels` of cursor movement.
  void DragThumb(int pixels) {
    Integer button = 1, shift = 0;
    Single x = 4, y = 4;
    f.host().SetCursorPos(0, 300);
    control().ScrollBox_MouseDown(button, shift, x, y);
    f.host().SetCursorPos(0, 300 + pixels);
    control().ScrollBox_MouseMove(button, shift, x, y);
  }
  void PressTrack(Single y) {
    Integer button = 1, shift = 0;
    Single x = f.form().Surface().ScaleWidth() - 8;
    control().UserControl_MouseDown(button, shift, x, y);
  }
  raster::RasterPictureBox& Own() {
    return f.form().AddPictureBox("Own", raster::ImageKeeping::Record);
  }

  ControlFixture f;
};

class KeptPixelsAtScale : public KeptPixels, public ::testing::WithParamInterface<int> {};

TEST_P(KeptPixelsAtScale, EveryFrameEqualsOneDrawnAfresh) {
  const int scale = GetParam();
  const PictureRef tile = QuarteredPicture(10, 0x808080, 0xC0C0C0, 0x404040, 0xE0E0E0);
  const PictureRef stripes = QuarteredPicture(8, 0x00FFFF, 0xFF00FF, 0x112233, 0x998877);
  // Each step runs `frames` times, with a frame checked after each run.
  struct Step {
    const char* name;
    int frames;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"first row pressed", 1, [&] { PressRow(5); }},
      {"down past the bottom of the view", 12, [&] { Key(kDownKey); }},
      {"up past its top", 12, [&] { Key(kUpKey); }},
      {"down three times between frames", 1,
       [&] {
         for (int i = 0; i < 3; ++i) Key(kDownKey);
       }},
      {"thumb dragged down a little", 6, [&] { DragThumb(3); }},
      {"thumb dragged up a little", 4, [&] { DragThumb(-2); }},
      {"thumb dragged 30 pixels", 1, [&] { DragThumb(30); }},
      {"thumb dragged 7 pixels", 1, [&] { DragThumb(7); }},
      {"track pressed low", 1, [&] { PressTrack(90); }},
      {"row pressed after scrolling", 1, [&] { PressRow(40); }},
      {"selection box colour", 1, [&] { control().SetSelBoxColor(0x00A0FF); }},
      {"back colour", 1, [&] { control().SetBackColor(0x203040); }},
      {"fore colour", 1, [&] { control().SetForeColor(0xF0F0F0); }},
      {"scroll bar colours", 1,
       [&] {
         control().SetScrollBarBackColor(0x777700);
         control().SetScrollBarBorderColor(0x00FF00);
       }},
      {"larger font", 1,
       [&] {
         FontRef font = std::make_shared<Font>(*control().FontInfo());
         font->Size = 11;
         font->Bold = true;
         control().SetFontInfo(font);
       }},
      {"graphical with tiles", 1,
       [&] {
         control().SetPicture(tile);
         control().SetGraphical(kTrue);
       }},
      {"moves over the tiles", 1,
       [&] {
         Key(kDownKey);
         Key(kDownKey);
         Key(kUpKey);
       }},
      {"tiles dragged", 1, [&] { DragThumb(50); }},
      {"up past the top of the view", 1,
       [&] {
         for (int i = 0; i < 9; ++i) Key(kUpKey);
       }},
      {"shorter only", 1, [&] { f.Resize(260, 80); }},
      {"taller only", 1, [&] { f.Resize(260, 120); }},
      {"narrower and shorter", 1, [&] { f.Resize(170, 64); }},
      {"wider and taller", 1, [&] { f.Resize(260, 150); }},
      {"item added", 1, [&] { control().AddItem(u"Zebra", 0); }},
      {"item removed", 1, [&] { control().RemoveItem(2); }},
      {"sorted", 1, [&] { control().SetSorted(kTrue); }},
      {"plain again", 1, [&] { control().SetGraphical(kFalse); }},
      {"own box placed over the list", 1,
       [&] {
         raster::RasterPictureBox& own = Own();
         own.SetLeft(40.5f);
         own.SetTop(20);
         own.SetWidth(60);
         own.SetHeight(30);
       }},
      {"own box drawn on", 1,
       [&] {
         raster::RasterPictureBox& own = Own();
         own.Cls();
         own.SetCurrentX(2.25f);
         own.SetCurrentY(3.5f);
         own.Print(u"Over");
         own.PaintPicture(stripes, 10.5f, 12.25f, 17, 11);
       }},
      {"own box's picture and colour, hidden by its clearing", 1,
       [&] {
         Own().SetPicture(stripes);
         Own().SetBackColor(0x0000C0);
       }},
      {"a box never cleared, with a picture", 1,
       [&] {
         raster::RasterPictureBox& bare =
             f.form().AddPictureBox("Bare", raster::ImageKeeping::Record);
         bare.SetLeft(120);
         bare.SetTop(50);
         bare.SetWidth(40);
         bare.SetHeight(30);
         bare.SetPicture(stripes);
         bare.Print(u"bare");
       }},
      {"its back colour shows round its picture", 1,
       [&] { f.form().FindPictureBox("Bare")->SetBackColor(0xC00000); }},
      {"its clearing hides its picture", 1, [&] { f.form().FindPictureBox("Bare")->Cls(); }},
      {"own box drawn without clearing", 1, [&] { Own().Print(u"more"); }},
      {"own box moved and hidden", 1,
       [&] {
         Own().SetTop(Single(Own().Top() + 5));
         Key(kDownKey);
         Own().SetVisible(kFalse);
       }},
      {"own box shown again", 1, [&] { Own().SetVisible(kTrue); }},
      {"emptied", 1, [&] { control().Clear(); }},
      {"refilled", 1,
       [&] {
         for (int i = 0; i < 20; ++i) control().AddItem(u"Again " + std::u16string(1, u'a' + i));
         PressRow(30);
         Key(kDownKey);
       }},
  };
  for (const Step& step : steps) {
    for (int frame = 1; frame <= step.frames; ++frame) {
      step.run();
      const raster::Image kept = f.form().Composite(scale);
      EXPECT_EQ(Difference(kept, f.form().FreshComposite(scale)), "")
          << "after: " << step.name << ", frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceScales, KeptPixelsAtScale, ::testing::Values(1, 2, 3));

// Kept pixels are for one device scale: a frame at another starts over, and so does the next
// frame at the first one, whatever changed in between.
TEST_F(KeptPixels, AFrameAtAnotherScaleStartsOver) {
  PressRow(5);
  f.form().Composite();
  for (const int scale : {2, 1, 3, 2}) {
    Key(kDownKey);
    const raster::Image kept = f.form().Composite(scale);
    EXPECT_EQ(Difference(kept, f.form().FreshComposite(scale)), "") << "at scale " << scale;
  }
}

// A frame that skips no step: the kept pixels stay right however many changes pile up between
// two frames, and a box asked for a part of other columns starts over.
TEST_F(KeptPixels, ChangesBetweenFramesPileUp) {
  f.form().Composite();
  PressRow(5);
  for (int i = 0; i < 40; ++i) Key(kDownKey);
  DragThumb(12);
  for (int i = 0; i < 5; ++i) Key(kUpKey);
  EXPECT_EQ(Difference(f.form().Composite(), f.form().FreshComposite()), "");

  raster::RasterPictureBox& own = Own();
  own.SetWidth(50);
  own.SetHeight(40);
  own.Cls();
  own.Print(u"Left");
  f.form().Composite();
  own.SetLeft(-20);  // now only its right part shows
  own.Print(u"Next");
  EXPECT_EQ(Difference(f.form().Composite(), f.form().FreshComposite()), "");
}

// The form keeps its frame and copies into it only the rows a box redrew. A box redrawn under
// another must not cover the upper one there, a change of a shape alone or of a box's place must
// lay the frame again, and a frame with nothing changed is the same frame, which the form's count
// of frame changes tells without a look at its pixels.
TEST_P(KeptPixelsAtScale, TheKeptFrameTakesOnlyWhatChanged) {
  const int scale = GetParam();
  raster::RasterPictureBox& upper = Own();
  upper.SetLeft(10);
  upper.SetTop(8);
  upper.SetWidth(70);
  upper.SetHeight(24);
  upper.SetBackColor(0x00C000);
  upper.Cls();
  Shape& shape = f.form().AddShape("Edge");
  shape.SetLeft(2);
  shape.SetTop(2);
  shape.SetWidth(6);
  shape.SetHeight(6);
  struct Step {
    const char* name;
    std::function<void()> run;
    bool changes;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, false},
      {"rows redrawn under the upper box", [&] { PressRow(12); }, true},
      {"moves under it", [&] { Key(kDownKey); }, true},
      {"a shape's colour alone", [&] { shape.SetBorderColor(0xFF00FF); }, true},
      {"a shape filled",
       [&] {
         shape.SetBackStyle(1);
         shape.SetBackColor(0x123456);
       },
       true},
      {"the upper box hidden", [&] { upper.SetVisible(kFalse); }, true},
      {"a move where it was", [&] { Key(kUpKey); }, true},
      {"the upper box shown again, drawn on",
       [&] {
         upper.SetVisible(kTrue);
         upper.Print(u"top");
       },
       true},
      {"nothing again", [] {}, false},
  };
  const raster::Image* frame = &f.form().Composite(scale);
  for (const Step& step : steps) {
    const std::vector<std::uint32_t> before = frame->Pixels;
    const std::uint64_t changes_before = f.form().FrameChanges();
    step.run();
    const raster::Image& kept = f.form().Composite(scale);
    EXPECT_EQ(&kept, frame) << "after: " << step.name;
    EXPECT_EQ(Difference(kept, f.form().FreshComposite(scale)), "") << "after: " << step.name;
    EXPECT_EQ(f.form().FrameChanges() != changes_before, step.changes) << "after: " << step.name;
    if (!step.changes) {
      EXPECT_EQ(kept.Pixels, before) << "after: " << step.name;
    }
  }
}

}  // namespace
}  // namespace clb
