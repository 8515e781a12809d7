// The control inside the WebAssembly module, on the recording host: what a script in the page
// would first ask of it. A thrown error must come back as the error it is (the build catches
// C++ exceptions; without them the first throw would abort the module).
#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The round trips through JavaScript that the module has made: with exceptions caught there, each
// call that may throw made while something waits to be destroyed is one.
int RoundTrips() {
  return EM_ASM_INT({ return Module['clbInvokes'](); });
}

// Every call the module has made out into JavaScript, whatever it called (tests/web/calls_out.js);
// reading the count is one.
int CallsOut() {
  return EM_ASM_INT({ return Module['clbCallsOut'](); });
}

// Adds the texts from a call that holds nothing to destroy, so that its own calls are direct.
[[gnu::noinline]] void AddAll(CustomListBox& control, const std::vector<std::u16string>& texts) {
  for (const auto& text : texts) control.AddItem(text);
}

// An addition, on a canvas that draws later as the page's does, goes out through JavaScript once,
// however long the list: with its guard alive over every step, it went out at each of a dozen
// calls, and while the guard asked JavaScript for the count of exceptions not yet caught, at its
// start and its end, three times.
TEST(ControlInWasm, AnAdditionGoesOutThroughJavaScriptOnce) {
  PlacedControl placed;
  placed.site.Box("TheList").offers_deferred = true;
  placed.Fill(300);
  std::vector<std::u16string> texts;
  for (int i = 0; i < 200; ++i) texts.push_back(u"added text " + std::u16string(1, u'a' + i % 26));

  const int calls_before = CallsOut();
  const int before = RoundTrips();
  AddAll(*placed.control, texts);
  // Once per addition, and once for each chunk the arrays take (the 512th item starts one).
  EXPECT_LE(RoundTrips() - before, int(texts.size()) + 1);
  // Those invokes are all the calls out: besides them only the three reads of the counts.
  EXPECT_LE(CallsOut() - calls_before, int(texts.size()) + 1 + 3);
  EXPECT_EQ(placed.control->LCount(), 500);
  EXPECT_EQ(placed.site.Box("TheList").deferred_paints, 500) << "the rows drawn later";
}

}  // namespace
}  // namespace clb::web_test
