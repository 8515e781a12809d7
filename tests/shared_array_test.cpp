// The copy-on-write chunked array: a snapshot keeps showing what it was taken of, whatever the
// array does next, while appends write in place and a sort hands over an order without moving
// values.
#include "clb/control/shared_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clb/core/errors.h"

namespace clb {
namespace {

using Texts = SharedArray<std::u16string>;

std::vector<std::u16string> Contents(const Texts& array) {
  std::vector<std::u16string> values;
  for (Long i = 0; i <= array.UpperBound(); ++i) values.push_back(array.At(i));
  return values;
}

std::vector<std::u16string> Contents(const Texts::Snapshot& snapshot) {
  std::vector<std::u16string> values;
  for (std::size_t i = 0; i < snapshot.Size(); ++i) values.push_back(snapshot[i]);
  return values;
}

// Position p shows slot slots[p].
class FixedOrder : public Arrangement {
 public:
  explicit FixedOrder(std::vector<std::size_t> slots) : slots_(std::move(slots)) {}
  std::size_t Count() const override { return slots_.size(); }
  std::size_t SlotAt(std::size_t position) const override { return slots_[position]; }

 private:
  std::vector<std::size_t> slots_;
};

Texts Filled(std::size_t count) {
  Texts array;
  array.RedimPreserve(Long(count) - 1);
  for (std::size_t i = 0; i < count; ++i) array.Set(Long(i), std::u16string(1, u'a' + i % 26));
  return array;
}

TEST(SharedArray, SnapshotsKeepWhatTheyWereTakenOf) {
  // Appends after each snapshot, as a fill with a redraw after every item does, across chunks.
  Texts array;
  std::vector<Texts::Snapshot> snapshots;
  for (Long i = 0; i < 600; ++i) {
    array.RedimPreserve(i);
    array.Set(i, std::u16string(1, u'a' + i % 26));
    snapshots.push_back(array.Snap());
  }
  // Then a change inside what the snapshots see, and a shrink and regrowth.
  array.Set(5, u"changed");
  array.RedimPreserve(2);
  array.RedimPreserve(300);
  EXPECT_EQ(array.At(3), u"");
  EXPECT_EQ(array.At(300), u"");
  for (std::size_t s = 0; s < snapshots.size(); ++s) {
    ASSERT_EQ(snapshots[s].Size(), s + 1);
    ASSERT_EQ(snapshots[s][5 % (s + 1)], std::u16string(1, u'a' + (5 % (s + 1)) % 26)) << s;
    ASSERT_EQ(snapshots[s][s], std::u16string(1, u'a' + s % 26)) << s;
  }
}

TEST(SharedArray, CopiesWriteIndependently) {
  Texts original = Filled(10);
  Texts copy = original;
  original.RedimPreserve(10);
  original.Set(10, u"original");
  copy.RedimPreserve(10);
  copy.Set(10, u"copy");
  copy.Set(0, u"first");
  EXPECT_EQ(original.At(10), u"original");
  EXPECT_EQ(original.At(0), u"a");
  EXPECT_EQ(copy.At(10), u"copy");
}

TEST(SharedArray, BoundsAndStorage) {
  Texts array;
  EXPECT_FALSE(array.HasStorage());
  EXPECT_EQ(array.UpperBound(), -1);
  EXPECT_THROW(array.At(0), RuntimeError);
  array.Redim(0);
  EXPECT_TRUE(array.HasStorage());
  EXPECT_EQ(array.At(0), u"");
  EXPECT_THROW(array.At(1), RuntimeError);
  EXPECT_THROW(array.At(-1), RuntimeError);
  EXPECT_THROW(array.Set(1, u"x"), RuntimeError);
}

TEST(SharedArray, AnArrangementShowsSlotsInItsOrderAndIsMaterializedWhenWrittenInside) {
  Texts array = Filled(4);  // a b c d
  array.Arrange(std::make_shared<FixedOrder>(std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(Contents(array), (std::vector<std::u16string>{u"c", u"a", u"b", u"d"}));
  const auto arranged = array.Snap();

  // Past the arrangement, positions are their own slots and stay so while the array grows.
  array.RedimPreserve(4);
  array.Set(4, u"e");
  array.Set(3, u"D");
  EXPECT_NE(array.Arranged(), nullptr);
  EXPECT_EQ(Contents(array), (std::vector<std::u16string>{u"c", u"a", u"b", u"D", u"e"}));

  // A write inside it moves the values into their shown order.
  array.Set(0, u"C");
  EXPECT_EQ(array.Arranged(), nullptr);
  EXPECT_EQ(Contents(array), (std::vector<std::u16string>{u"C", u"a", u"b", u"D", u"e"}));
  EXPECT_EQ(Contents(arranged), (std::vector<std::u16string>{u"c", u"a", u"b", u"d"}));

  // Shrinking into an arrangement materializes it too.
  array.Arrange(std::make_shared<FixedOrder>(std::vector<std::size_t>{1, 0, 2}));
  array.RedimPreserve(1);
  EXPECT_EQ(Contents(array), (std::vector<std::u16string>{u"a", u"C"}));
  EXPECT_THROW(array.Arrange(std::make_shared<FixedOrder>(std::vector<std::size_t>{0, 1, 2})),
               RuntimeError);
}

// What a reader that keeps a summary per chunk may rely on: the slots that two snapshots share.
TEST(SharedArray, SameSlotsCountsWhatTwoSnapshotsHoldUnchanged) {
  Texts array = Filled(600);
  const auto first = array.Snap();
  array.RedimPreserve(700);
  array.Set(650, u"appended");
  const auto grown = array.Snap();
  EXPECT_EQ(grown.SameSlots(first), 600u);
  array.Set(300, u"changed");
  const auto changed = array.Snap();
  EXPECT_EQ(changed.SameSlots(grown), 256u);  // chunk 1 was replaced
  EXPECT_EQ(changed.StoredIn(1)[300 - 256], u"changed");
  EXPECT_EQ(grown.StoredIn(1)[300 - 256], std::u16string(1, u'a' + 300 % 26));
  EXPECT_EQ(changed.ChunkCount(), 3u);
  EXPECT_EQ(changed.StoredIn(2).size(), 701u - 512u);
}

}  // namespace
}  // namespace clb
