// Memory running out at each allocation in turn, through the project's own allocation points:
// the item storage, the canvas record and decoded pictures. This program replaces the global
// operator new (a test binary of its own, so that no other test runs with it), and a case arms it
// to fail the n-th allocation from then on, for n = 1, 2, ... until the operation succeeds. Every
// failure must be run-time error 7 as a host tells it, and leave the control whole: its two item
// arrays of one length, the items it had, and a control that goes on working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "clb/core/failure.h"
#include "clb/hosts/raster/picture_io.h"
#include "control_fixture.h"
#include "painting_support.h"

namespace {

// The allocations left until the one that fails; 0 when none is armed.
long allocations_to_failure = 0;
// Every allocation made, counted whether or not one is armed.
long allocations_made = 0;

}  // namespace

// The replacements take their memory from malloc and give it back to free, which GCC, seeing
// them inlined into a new and a delete, takes for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations_made;
  if (allocations_to_failure > 0 && --allocations_to_failure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

namespace clb {
namespace {

// Fails the n-th allocation made while it lives, and no other.
class FailingAllocation {
 public:
  explicit FailingAllocation(long n) { allocations_to_failure = n; }
  ~FailingAllocation() { allocations_to_failure = 0; }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  // Whether the failing allocation was reached.
  static bool Reached() { return allocations_to_failure == 0; }
};

// The error number a host tells for what the call threw (7 for memory, also when it arrives as
// std::bad_alloc), or nothing when the call succeeded.
template <typename F>
std::optional<int> FailureOf(F&& call) {
  try {
    call();
  } catch (...) {
    const std::optional<int> number = DescribeFailure(std::current_exception()).ErrorNumber;
    return number ? number : -1;
  }
  return std::nullopt;
}

// The texts of the list, read without taking memory under a failing allocation.
std::vector<std::u16string> Texts(CustomListBox& control) {
  std::vector<std::u16string> texts;
  for (Integer i = 0; i < control.LCount(); ++i) texts.push_back(control.List(i));
  return texts;
}

// The two item arrays have the same bounds, and those follow LastItem.
void ExpectWhole(ControlFixture& fixture) {
  const ControlState& s = fixture.state();
  EXPECT_EQ(s.Items.UpperBound(), s.ItemImages.UpperBound());
  if (s.LastItem >= 0) {
    EXPECT_EQ(s.Items.UpperBound(), s.LastItem);
  }
}

// Runs the step that `prepare` makes with the n-th allocation failing, for every n until one run
// completes, each on a fresh fixture when `prepare` makes one; each failed run must be error 7,
// after which `check` looks at what the failed step left. Returns the number of runs.
template <typename Prepare, typename Check>
long FailEachAllocation(Prepare&& prepare, Check&& check) {
  for (long n = 1; n < 100000; ++n) {
    auto step = prepare();
    std::optional<int> failure;
    bool reached = false;
    {
      FailingAllocation failing(n);
      failure = FailureOf(step);
      reached = FailingAllocation::Reached();
    }
    if (!reached) {
      EXPECT_EQ(failure, std::nullopt) << "allocation " << n;
      return n;
    }
    EXPECT_EQ(failure, kOutOfMemory) << "allocation " << n;
    check(n);
  }
  ADD_FAILURE() << "the step never completed";
  return 0;
}

// The items' storage comes in chunks of 256 slots; opening a new one is the most an addition takes.
void Fill(CustomListBox& control, int count) {
  for (int i = 0; i < count; ++i) control.AddItem("item " + std::to_string(i));
}

// A list that fills its first chunk: its next item opens a new one.
constexpr int kFullChunk = 256;

// Sorted, the addition sorts the list too, which takes memory of its own.
TEST(MemoryFaults, AnItemThatCannotBeAddedLeavesTheListAsItWas) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    std::unique_ptr<ControlFixture> fixture;
    std::vector<std::u16string> before;
    const std::u16string added = u"a new item with a text long enough to take memory of its own";
    const auto prepare = [&] {
      fixture = std::make_unique<ControlFixture>();
      CustomListBox& control = fixture->control();
      control.InitProperties();
      Fill(control, kFullChunk);
      control.SetSorted(sorted ? -1 : 0);
      control.SetListindex(3);
      before = Texts(control);
      return [&control, &added] { control.AddItem(added); };
    };
    // The item is there whole or not at all: a failure after it was stored is one of the redraw.
    const auto check = [&](long n) {
      SCOPED_TRACE(n);
      ExpectWhole(*fixture);
      EXPECT_EQ(fixture->control().Listindex(), 3);
      std::vector<std::u16string> texts = Texts(fixture->control());
      if (texts.size() == before.size() && !sorted) {
        EXPECT_EQ(texts, before);
      } else if (texts.size() == before.size()) {
        std::sort(before.begin(), before.end());
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, before);  // the sort that failed may have sorted them already
      } else {
        before.push_back(added);
        std::sort(before.begin(), before.end());
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, before);
      }
    };
    EXPECT_GT(FailEachAllocation(prepare, check), 3) << "the addition took memory";
    ExpectWhole(*fixture);
    EXPECT_EQ(fixture->control().LCount(), kFullChunk + 1);
  }
}

// Memory that runs out in the storage steps says which step ran out: first the room for the new
// slot (a chunk of each array, here), then the copy of the text; later failures are the redraw's.
TEST(MemoryFaults, AnAdditionThatRunsOutSaysWhichStorageStepDid) {
  const std::u16string added = u"a new item with a text long enough to take memory of its own";
  const std::string room = "Out of memory: room for item 256 could not be made";
  const std::string copy = "Out of memory: a copy of a text of " + std::to_string(added.size()) +
                           " units could not be made";
  std::vector<std::string> told;
  for (long n = 1; n < 1000; ++n) {
    ControlFixture fixture;
    fixture.control().InitProperties();
    Fill(fixture.control(), 256);  // the next item opens a new chunk
    std::optional<Failure> failure;
    {
      FailingAllocation failing(n);
      try {
        fixture.control().AddItem(added);
      } catch (...) {
        failure = DescribeFailure(std::current_exception());
      }
    }
    if (!failure) break;
    EXPECT_EQ(failure->ErrorNumber, kOutOfMemory) << "allocation " << n;
    told.push_back(failure->Message);
  }
  const auto first_copy = std::find(told.begin(), told.end(), copy);
  ASSERT_NE(first_copy, told.end()) << "no failure of the text's copy";
  EXPECT_EQ(std::count(told.begin(), told.end(), copy), 1);
  EXPECT_GE(first_copy - told.begin(), 2) << "a chunk of each array comes first";
  EXPECT_TRUE(std::all_of(told.begin(), first_copy, [&](const auto& m) { return m == room; }));
  EXPECT_EQ(std::count(first_copy, told.end(), room), 0);
}

// A long unsorted fill takes a block for each text and, every 256 items, the chunks that hold
// them, and nothing more per addition: the redraw after each one makes no painter, no copy of the
// tall-text counts and no record entry of its own on the built-in host's canvas.
TEST(AllocationCounts, AnUnsortedAdditionTakesMemoryOnlyForItsTextAndNewChunks) {
  constexpr int kItems = 2000;
  ControlFixture fixture;
  CustomListBox& control = fixture.control();
  control.InitProperties();
  std::vector<std::u16string> texts;
  for (int i = 0; i < kItems; ++i) {
    const std::string number = std::to_string(i);
    texts.push_back(u"an item of the fill, " + std::u16string(number.begin(), number.end()));
  }
  // The first redraws make what every later one reuses; past some hundred rows the canvas's one
  // entry is too tall for the record's buckets, whose lists a shorter list's redraw makes anew.
  Fill(control, 300);
  const long before = allocations_made;
  for (const auto& text : texts) control.AddItem(text);
  const long taken = allocations_made - before;
  const long chunks = kItems / 256 + 1;
  EXPECT_LE(taken, kItems + 8 * chunks + 40) << "blocks for " << kItems << " additions";
  EXPECT_GE(taken, kItems) << "each text longer than a short string takes a block";
  EXPECT_EQ(fixture.TheList().RecordCount(), 1u);
}

// In graphical mode the redraw after each addition lays the tile grid again. Its plan of the
// grid and its one grid entry on the canvas take no block per column: a list 58 tiles wide takes
// as many blocks as one 15 tiles wide, and a few an addition in all.
TEST(AllocationCounts, AGraphicalAdditionTakesNoMemoryPerTileColumn) {
  constexpr int kItems = 500;
  std::vector<long> taken;
  for (const int width : {4, 16}) {
    ControlFixture fixture;
    CustomListBox& control = fixture.control();
    control.InitProperties();
    control.SetPicture(DistinctTile(width, 16));
    control.SetGraphical(kTrue);
    Fill(control, 300);
    const long before = allocations_made;
    Fill(control, kItems);
    taken.push_back(allocations_made - before);
  }
  EXPECT_EQ(taken[0], taken[1]) << "blocks for 58 and for 15 columns";
  EXPECT_LE(taken[1], 4 * kItems) << "blocks for " << kItems << " additions";
}

TEST(MemoryFaults, APictureThatCannotBeAddedLeavesThePicturesAsTheyWere) {
  ControlFixture fixture;
  CustomListBox& control = fixture.control();
  const PictureRef picture = fixture.host().LoadPicture("");
  for (int i = 0; i < 256; ++i) control.AddImage(picture);
  const long runs = FailEachAllocation([&] { return [&] { control.AddImage(picture); }; },
                                       [&](long) {
                                         EXPECT_EQ(fixture.state().LastImage, 255);
                                         EXPECT_EQ(fixture.state().Images.UpperBound(), 255);
                                       });
  EXPECT_GT(runs, 1) << "the new chunk took memory";
  EXPECT_EQ(fixture.state().LastImage, 256);
  control.AddItem("with the last picture", 256);
  EXPECT_EQ(fixture.state().ItemImages.At(0), 256);
}

// A redraw clears the canvas record and records the rows anew. A drawing that cannot be recorded
// leaves the record whole, the rows it cleared cleared; and the next redraw shows the list as a
// control that never failed shows it.
TEST(MemoryFaults, ADrawingThatCannotBeRecordedLeavesTheRecordWhole) {
  constexpr Colour kNewFore = 0x00336699;
  const auto made = [] {
    auto fixture = std::make_unique<ControlFixture>();
    fixture->control().InitProperties();
    Fill(fixture->control(), 40);
    return fixture;
  };
  const auto shown = [](ControlFixture& f) { return f.TheList().Rasterize(0, 1000).Pixels; };
  std::unique_ptr<ControlFixture> reference = made();
  reference->control().SetForeColor(kNewFore);
  const std::vector<std::uint32_t> after = shown(*reference);

  std::unique_ptr<ControlFixture> fixture;
  const auto prepare = [&] {
    fixture = made();
    return [&] { fixture->control().SetForeColor(kNewFore); };
  };
  const long runs = FailEachAllocation(prepare, [&](long n) {
    ExpectWhole(*fixture);
    fixture->control().SetForeColor(kNewFore);
    EXPECT_EQ(shown(*fixture), after) << "allocation " << n;
  });
  EXPECT_GT(runs, 1) << "the redraw took memory";
}

TEST(MemoryFaults, APictureWhosePixelsCannotBeHadIsErrorSeven) {
  const PictureRef solid =
      raster::RasterPicture::FromPixels(64, 48, std::vector<std::uint32_t>(64 * 48, 0xFF204060));
  const std::vector<std::uint8_t> png = raster::EncodePng(*solid);
  EXPECT_GT(FailEachAllocation([&] { return [&] { raster::DecodePicture(png); }; }, [](long) {}),
            1);
  raster::RasterHost host;
  FailEachAllocation([&] { return [&] { host.LoadPictureData(png); }; },
                     [&](long) { EXPECT_EQ(host.HeldPicturePixels(), 0u); });
}

}  // namespace
}  // namespace clb
