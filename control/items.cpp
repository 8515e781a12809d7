// The item store: adding items and pictures, reading, counting, removing and clearing items.
//
// Every routine follows its steps in their order, so that the storage bounds come out as the
// control has always had them: no storage on a new control, one leftover slot after the only item
// is removed, one fresh empty slot after Clear. After each change the rows are measured, the
// thumb and the canvas put in place and the list redrawn, in the order each routine states.
//
// The arrays are shared in chunks with the snapshot that the last redraw keeps, and appending
// writes past what any snapshot sees, so an addition costs the same whatever the number of items.
//
// An addition takes the memory of its new slot before it changes anything, so that running out
// of memory is error 7 with the list as it was, never arrays of two different lengths.
#include <new>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/control/selection_watch.h"

namespace clb {
namespace {

constexpr Integer kLastPossibleItem = 32766;   // at most 32,767 items
constexpr Integer kLastPossibleImage = 32767;  // at most 32,768 pictures
constexpr Integer kNoPicture = -1;

// The memory the new last slot of `arrays` takes, taken before anything changes: when it is not
// there, error 7 is raised and the arrays and the counts are as they were.
template <typename... Arrays>
void MakeRoomForLast(Integer last, Arrays&... arrays) {
  try {
    (arrays.MakeRoomFor(last), ...);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory("room for item " + std::to_string(last));
  }
}

}  // namespace

void CustomListBox::AddItem(const std::u16string& NewItem, Integer PictureIndex) {
  const SelectionWatch watch(*this);
  AddStep step = AddStep::TakeRoom;
  try {
    AppendItem(NewItem, PictureIndex, step);
  } catch (const std::bad_alloc&) {
    // The storage steps ran out of memory: error 7, with the list as it was.
    if (step == AddStep::TakeRoom) {
      RaiseOutOfMemory("room for item " + std::to_string(CheckedAdd16(state_.LastItem, 1)));
    }
    if (step == AddStep::CopyText) {
      RaiseOutOfMemory("a copy of a text of " + std::to_string(NewItem.size()) + " units");
    }
    throw;
  }
}

// Apart from AddItem, whose guard waits to be destroyed at every call it makes, and holding
// nothing that waits to be destroyed itself: where exceptions are caught in the page's
// JavaScript, a call made while something waits to be destroyed is a round trip through it.
// The text is copied once, straight into its slot.
[[gnu::noinline]] void CustomListBox::AppendItem(const std::u16string& NewItem,
                                                 Integer PictureIndex, AddStep& step) {
  if (state_.LastItem == kLastPossibleItem) RaiseOverflow();
  const Integer last = CheckedAdd16(state_.LastItem, 1);
  state_.Items.MakeRoomFor(last);
  state_.ItemImages.MakeRoomFor(last);
  step = AddStep::CopyText;
  state_.Items.RoomAt(last) = NewItem;
  step = AddStep::Show;
  // From here the storage steps take no memory.
  state_.LastItem = last;
  state_.Items.RedimPreserve(state_.LastItem);
  state_.ItemImages.RedimPreserve(state_.LastItem);
  // A picture that has not been added yet gives no picture, also once it is added later.
  state_.ItemImages.Set(state_.LastItem,
                        PictureIndex <= state_.LastImage ? PictureIndex : kNoPicture);

  if (IsTrue(state_.Sorted)) {
    SortTheList();
  } else {
    Redraw();
  }
  PlaceThumb(ToLong(-double(TheList.Top())));
}

void CustomListBox::AddImage(const PictureRef& LaPic) {
  const SelectionWatch watch(*this);
  if (state_.LastImage == kLastPossibleImage) RaiseOverflow();
  MakeRoomForLast(CheckedAdd16(state_.LastImage, 1), state_.Images);
  state_.LastImage = CheckedAdd16(state_.LastImage, 1);
  state_.Images.RedimPreserve(state_.LastImage);
  state_.Images.Set(state_.LastImage, LaPic);
}

Integer CustomListBox::LCount() const {
  return CheckedAdd16(state_.LastItem, 1);
}

Integer CustomListBox::Listindex() const {
  return state_.CurIndex;
}

std::u16string CustomListBox::List(Integer index) const {
  // Tested against the storage, not LastItem: an emptied list still has its one slot.
  return state_.Items.At(index);
}

void CustomListBox::RemoveItem(Integer index) {
  const SelectionWatch watch(*this);
  if (index > state_.LastItem || index == -1) return;
  // Below -1 names no item either: nothing changes and nothing is reported.
  if (index < -1) return;

  if (index == state_.CurIndex) {
    state_.CurIndex = -1;
    state_.ShownIndex = -1;
  } else if (state_.CurIndex > index) {
    // The same item stays selected.
    state_.CurIndex = CheckedSub16(state_.CurIndex, 1);
    state_.ShownIndex = CheckedSub16(state_.ShownIndex, 1);
  }

  state_.LastItem = CheckedSub16(state_.LastItem, 1);
  for (Long i = index; i <= state_.LastItem; ++i) {
    state_.Items.Set(i, state_.Items.At(i + 1));
    state_.ItemImages.Set(i, state_.ItemImages.At(i + 1));
  }
  // The only item removed: its slot stays, still holding it.
  if (state_.LastItem != -1) {
    state_.Items.RedimPreserve(state_.LastItem);
    state_.ItemImages.RedimPreserve(state_.LastItem);
  }

  MeasureRows();
  FollowTheThumb();
  Redraw();
}

void CustomListBox::FollowTheThumb() {
  if (IsTrue(state_.Scrolling)) {
    // The thumb stays where it is and the list offset follows the new length.
    ScrollToThumb(ToLong(ScrollBox.Top()));
  } else {
    // The list is shown from its first row.
    ScrollBox.SetTop(kThumbTopOfTravel);
    TheList.SetTop(0);
  }
}

void CustomListBox::Clear() {
  const SelectionWatch watch(*this);
  state_.LastItem = -1;
  // One fresh slot: the empty text, image index 0.
  state_.Items.Redim(0);
  state_.ItemImages.Redim(0);

  MeasureRows();
  FollowTheThumb();
  Redraw();
}

}  // namespace clb
