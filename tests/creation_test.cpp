// A new control: its children, its state record, what Initialize leaves, and the one-call starts
// that a host uses in place of the three steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clb/hosts/raster/property_file.h"
#include "control_fixture.h"

namespace clb {
namespace {

TEST(Creation, InitializeSetsTheIndicesAndTheFontObject) {
  ControlFixture f;
  const ControlState& s = f.state();
  EXPECT_EQ(s.LastItem, -1);
  EXPECT_EQ(s.LastImage, -1);
  EXPECT_EQ(s.CurIndex, -1);
  EXPECT_EQ(s.ShownIndex, -1);
  EXPECT_FALSE(s.Items.HasStorage());
  EXPECT_FALSE(s.ItemImages.HasStorage());
  EXPECT_FALSE(s.Images.HasStorage());
  EXPECT_EQ(s.SelBoxColor, 0u);
  EXPECT_EQ(s.Sorted, kFalse);
  EXPECT_EQ(s.Graphical, kFalse);
  EXPECT_EQ(s.Picture, nullptr);
  EXPECT_EQ(s.TileWidth, 0);
  EXPECT_EQ(s.TileHeight, 0);
  EXPECT_EQ(s.DragY, 0);
  EXPECT_EQ(s.DragTop, 0);
  ASSERT_NE(s.TheFont, nullptr);
  EXPECT_EQ(s.TheFont->Name, "Verdana");
  EXPECT_EQ(s.TheFont->Size, 7);
  EXPECT_EQ(s.LastWidth, 230);
  EXPECT_EQ(s.LastHeight, 105);
}

TEST(Creation, RowsAreMeasuredInTheCanvasOwnFontNotInTheControlFont) {
  ControlFixture f;
  EXPECT_NE(f.TheList().Font(), f.state().TheFont);
  EXPECT_EQ(f.state().RowHeight, ToInteger(f.TheList().TextHeight(u"M") + 2));
  EXPECT_EQ(f.state().Scrolling, kFalse);
}

TEST(Creation, ChildrenHaveTheirDesignSettingsAndTheFirstLayout) {
  ControlFixture f;
  auto& list = f.TheList();
  EXPECT_EQ(list.Left(), 0);
  EXPECT_EQ(list.Top(), 0);
  EXPECT_EQ(list.Width(), 217);
  EXPECT_EQ(list.BackColor(), 0x00FFFFFFu);
  EXPECT_EQ(list.ForeColor(), 0x80000008u);
  EXPECT_EQ(list.AutoRedraw(), kTrue);

  auto& thumb = f.ScrollBox();
  EXPECT_EQ(thumb.Left(), 219);
  EXPECT_EQ(thumb.Top(), 1);  // the design position: nothing moves the thumb at creation
  EXPECT_EQ(thumb.Width(), 10);
  EXPECT_EQ(thumb.Height(), 15);
  EXPECT_EQ(thumb.BackColor(), 0x80000005u);
  ASSERT_NE(thumb.Picture(), nullptr);
  EXPECT_EQ(thumb.Picture()->Width(), 10);
  EXPECT_EQ(thumb.Picture()->Height(), 15);

  auto& track = f.VScrollBar();
  EXPECT_EQ(track.Left(), 218);
  EXPECT_EQ(track.Top(), 0);
  EXPECT_EQ(track.Width(), 12);
  EXPECT_EQ(track.Height(), 105);
  EXPECT_EQ(track.BackStyle(), 1);
  EXPECT_EQ(track.BackColor(), 0x00C0C0C0u);
  EXPECT_EQ(track.BorderColor(), 0x00808080u);

  auto& sizer = f.ImageSizer();
  EXPECT_EQ(sizer.Visible(), kFalse);
  EXPECT_EQ(sizer.AutoSize(), kTrue);
}

TEST(Creation, ThumbPictureHasItsBevelLightestAtTheTopLeft) {
  ControlFixture f;
  const auto& thumb = raster::PixelsOf(*f.ScrollBox().Picture());
  auto grey = [&](int x, int y) { return int(thumb.PixelAt(x, y) & 0xFF); };
  EXPECT_GT(grey(0, 0), grey(1, 1));  // lightest corner, then the inner bevel
  EXPECT_GT(grey(5, 0), 100);         // grey along the top
  EXPECT_GT(grey(0, 7), 100);         // and down the left
  EXPECT_GT(grey(1, 7), 60);          // two pixels wide
  EXPECT_LT(grey(5, 7), 24);          // black body
  EXPECT_LT(grey(9, 14), 24);
}

TEST(Creation, DrawsNothing) {
  ControlFixture f;
  EXPECT_EQ(f.TheList().RecordCount(), 0u);
}

// A form of the built-in host for a start to make its control on, with the notices it sends.
struct StartForm {
  StartForm() {
    form.OnPropertyChanged([this](const std::string& name) { notices.push_back(name); });
  }
  raster::RasterPictureBox& TheList() { return *form.FindPictureBox("TheList"); }

  raster::RasterHost host;
  raster::RasterForm form{host, kPlacementWidth, kPlacementHeight};
  std::vector<std::string> notices;
};

TEST(Start, PlaceNewInitializesThenGivesTheFirstPlacementSettings) {
  StartForm placed;
  const std::unique_ptr<CustomListBox> control = CustomListBox::PlaceNew(placed.form);
  EXPECT_EQ(control->State().CurIndex, -1);
  EXPECT_EQ(control->SelBoxColor(), 0x00C0C000u);
  ASSERT_NE(control->FontInfo(), nullptr);
  EXPECT_EQ(control->FontInfo()->Name, "Verdana");
  EXPECT_EQ(placed.TheList().Font(), control->FontInfo());
  EXPECT_EQ(placed.notices, (std::vector<std::string>{"FontInfo"}));

  // The form shows what a host that runs the three steps shows.
  StartForm stepped;
  CustomListBox steps(stepped.form);
  steps.Initialize();
  steps.InitProperties();
  EXPECT_EQ(placed.form.Composite().Pixels, stepped.form.Composite().Pixels);
}

TEST(Start, RestoreInitializesThenReadsTheStoreAndABadValueMakesNoControl) {
  raster::PropertyFile bag;
  bag.WriteProperty("SelBoxColor", Long{0x000000FF});
  bag.WriteProperty("FontInfo", std::make_shared<Font>(Font{"DejaVu Serif", 10}));
  StartForm restored;
  const std::unique_ptr<CustomListBox> control = CustomListBox::Restore(restored.form, bag);
  EXPECT_EQ(control->State().CurIndex, -1);
  EXPECT_EQ(control->SelBoxColor(), 0x000000FFu);
  EXPECT_EQ(control->ForeColor(), 0u);  // the restore default, not the design colour
  ASSERT_NE(control->FontInfo(), nullptr);
  EXPECT_EQ(control->FontInfo()->Name, "DejaVu Serif");  // not replaced by Initialize's font
  EXPECT_EQ(restored.TheList().Font(), control->FontInfo());
  EXPECT_EQ(restored.notices, (std::vector<std::string>{"SelBoxColor", "FontInfo"}));

  raster::PropertyFile bad;
  bad.WriteProperty("ForeColor", std::string("abc"));
  StartForm failed;
  EXPECT_EQ(ErrorOf([&] { CustomListBox::Restore(failed.form, bad); }), 13);
}

}  // namespace
}  // namespace clb
