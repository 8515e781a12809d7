// The control inside the WebAssembly module, on the recording host: what a script in the page
// would first ask of it. A thrown error must come back as the error it is (the build catches
// C++ exceptions; without them the first throw would abort the module).
#include <gtest/gtest.h>

#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/core/failure.h"
#include "recording_host.h"

namespace clb::web_test {
namespace {

constexpr Integer kDownKey = 40;

struct PlacedControl {
  RecordingSite site{kPlacementWidth, kPlacementHeight};
  std::unique_ptr<CustomListBox> control = CustomListBox::PlaceNew(site);

  void Fill(int count) {
    for (int i = 0; i < count; ++i) control->AddItem(u"item " + std::u16string(1, u'a' + i % 26));
  }
  void Press(Integer key) {
    Integer shift = 0;
    control->TheList_KeyDown(key, shift);
  }
  std::size_t CallsOn(const std::string& surface, const std::string& name) const {
    std::size_t count = 0;
    for (const DrawCall& call : site.log) count += call.surface == surface && call.name == name;
    return count;
  }
};

TEST(ControlInWasm, ItemsAddAndTheDownKeyMovesTheSelection) {
  PlacedControl placed;
  placed.Fill(12);
  EXPECT_EQ(placed.control->LCount(), 12);
  EXPECT_EQ(placed.control->List(11), u"item l");
  placed.control->SetListindex(3);
  placed.site.log.clear();
  placed.Press(kDownKey);
  EXPECT_EQ(placed.control->Listindex(), 4);
  EXPECT_EQ(placed.site.Events().back(), "KeyDown");
  // The move redraws the list: the old row and the new one, each with its rectangle.
  EXPECT_GE(placed.CallsOn("TheList", "Rectangle"), 1u);
}

TEST(ControlInWasm, TextMeasuresAsTheBuiltInHostMeasuresIt) {
  // DejaVu Sans at 8 points: 10 pixels above the baseline and 3 below, a line of 13 as the
  // built-in host has it; two lines are twice that.
  PlacedControl placed;
  RecordingPictureBox& list = placed.site.Box("TheList");
  list.SetFont(std::make_shared<Font>(Font{"DejaVu Sans", 8}));
  EXPECT_EQ(list.TextHeight(u"M"), 13);
  EXPECT_EQ(list.TextHeight(u"one\ntwo"), 26);
}

TEST(ControlInWasm, AnErrorComesBackAsItsNumber) {
  PlacedControl placed;
  placed.Fill(3);
  try {
    (void)placed.control->List(200);
    FAIL() << "List(200) of three items returned";
  } catch (...) {
    EXPECT_EQ(DescribeFailure(std::current_exception()).ErrorNumber, 9);
  }
  // The control goes on as before.
  placed.control->AddItem(u"four");
  EXPECT_EQ(placed.control->LCount(), 4);
}

}  // namespace
}  // namespace clb::web_test
