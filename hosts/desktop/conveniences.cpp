// Each convenience reads the control afresh (its count, selection, rows and thumb) at every key or
// turn and keeps nothing of it: only the typed prefix and the wheel's part of a pixel live here.
// The wheel goes through the track press rather than a scroll call of its own, so the thumb lands
// on a whole pixel within its travel and the list follows it exactly as the control maps a thumb.
#include "clb/hosts/desktop/conveniences.h"

#include <algorithm>
#include <cmath>

#include "clb/control/lower_case.h"

namespace clb::desktop {
namespace {

constexpr Integer kPageUpKey = 33;
constexpr Integer kPageDownKey = 34;
constexpr Integer kEndKey = 35;
constexpr Integer kHomeKey = 36;
constexpr Integer kUpKey = 38;
constexpr Integer kDownKey = 40;
// The characters type-ahead takes: printable ASCII, the space included.
constexpr Integer kFirstTyped = 32;
constexpr Integer kLastTyped = 126;
// A pause this long between two characters starts a new prefix.
constexpr double kTypingPauseSeconds = 1.0;
constexpr double kWholePixelSlack = 1e-9;

bool AllOneCharacter(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [&](char16_t unit) { return unit == text[0]; });
}

}  // namespace

Conveniences::Conveniences(InputRouter& router, CustomListBox& control, raster::RasterForm& form,
                           HostServices& clock)
    : router_(router), control_(control), form_(form), clock_(clock) {}

void Conveniences::KeyDown(Integer key_code, Integer shift) {
  const Integer left = router_.KeyDown(key_code, shift);
  if (options_.page_keys) PageKey(left);
  if (options_.first_selection) FirstSelection(left);
}

void Conveniences::KeyPress(Integer key_ascii) {
  const Integer left = router_.KeyPress(key_ascii);
  if (options_.type_ahead && left >= kFirstTyped && left <= kLastTyped) TypeAhead(char16_t(left));
}

// A page is the whole rows in view, less one, so that the row at the edge stays in sight; a
// selection past the last row (after a press below it) counts as the last row.
void Conveniences::PageKey(Integer key_code) {
  const int last = control_.LCount() - 1;
  if (last < 0) return;
  const int current = std::min<int>(control_.Listindex(), last);
  const Long row_height = std::max<Long>(control_.State().RowHeight, 1);
  const int whole_rows = int(std::floor(form_.Surface().ScaleHeight() / double(row_height)));
  const int page = std::max(whole_rows - 1, 1);
  switch (key_code) {
    case kHomeKey:
      control_.SetListindex(0);
      break;
    case kEndKey:
      control_.SetListindex(Integer(last));
      break;
    case kPageUpKey:
      control_.SetListindex(Integer(current < 0 ? 0 : std::max(current - page, 0)));
      break;
    case kPageDownKey:
      control_.SetListindex(Integer(current < 0 ? 0 : std::min(current + page, last)));
      break;
    default:
      break;
  }
}

// The control's own Up and Down have already run and found no selection to move.
void Conveniences::FirstSelection(Integer key_code) {
  const Integer count = control_.LCount();
  if (count == 0 || control_.Listindex() != -1) return;
  if (key_code == kDownKey) control_.SetListindex(0);
  if (key_code == kUpKey) control_.SetListindex(Integer(count - 1));
}

void Conveniences::TypeAhead(char16_t typed) {
  // A pause starts a new prefix; the clock starts again from 0 at midnight.
  const double now = clock_.Timer();
  if (!prefix_.empty() && TimerSecondsSince(last_typed_, now) >= kTypingPauseSeconds) {
    prefix_.clear();
  }
  last_typed_ = now;
  prefix_ += LowerCaseUnit(typed);
  const Integer count = control_.LCount();
  if (count == 0) return;
  // A first character looks past the selected item, so that it moves on; a longer prefix may
  // still fit the selected item, which then stays.
  const Integer current = control_.Listindex();
  const bool selected = current >= 0 && current < count;
  const int next = selected ? (current + 1) % count : 0;
  const int start = selected && prefix_.size() > 1 ? current : next;
  Integer found = FindFrom(Integer(start), prefix_);
  // The same letter typed again and again steps through the items that start with it.
  if (found < 0 && AllOneCharacter(prefix_)) found = FindFrom(Integer(next), prefix_.substr(0, 1));
  if (found >= 0) control_.SetListindex(found);
}

Integer Conveniences::FindFrom(Integer start, const std::u16string& prefix) const {
  const int count = control_.LCount();
  for (int step = 0; step < count; ++step) {
    const Integer index = Integer((start + step) % count);
    const std::u16string text = control_.List(index);
    if (text.size() < prefix.size()) continue;
    if (LowerCase(std::u16string_view(text).substr(0, prefix.size())) == prefix) return index;
  }
  return -1;
}

// Each thumb pixel moves the list by the scroll extent over the track span, as the control maps
// it; on a long list that is hundreds of rows, and a notch still moves the thumb by one pixel.
double Conveniences::ThumbPixelsPerNotch() const {
  const ControlState& state = control_.State();
  const double rows_height = double(state.LastItem + 1) * double(state.RowHeight);
  const double extent = RoundHalfEven(rows_height - (form_.Surface().ScaleHeight() - 1));
  const double span = RoundHalfEven(form_.FindShape("VScrollBar")->Height() -
                                    form_.FindPictureBox("ScrollBox")->ScaleHeight());
  if (extent <= 0 || span <= 0) return 1;
  return std::max(kWheelRowsPerNotch * double(state.RowHeight) * span / extent, 1.0);
}

void Conveniences::Wheel(double notches) {
  if (!options_.wheel || !std::isfinite(notches)) return;
  if (!IsTrue(control_.State().Scrolling)) {
    wheel_carry_ = 0;
    return;
  }
  // Whole thumb pixels move now; the rest waits for the next turn. A sum a rounding error short
  // of a whole pixel counts as that pixel, so that a turn back undoes a turn exactly.
  wheel_carry_ += notches * ThumbPixelsPerNotch();
  double move = std::trunc(wheel_carry_ + std::copysign(kWholePixelSlack, wheel_carry_));
  wheel_carry_ -= move;
  if (move == 0) return;
  // A press on the track at the thumb's new top: the control clamps it to the travel.
  raster::RasterPictureBox& thumb = *form_.FindPictureBox("ScrollBox");
  const double travel = form_.FindShape("VScrollBar")->Height();
  move = std::clamp(move, -travel, travel);
  Integer button = 1;
  Integer shift = 0;
  Single x = form_.FindPictureBox("TheList")->ScaleWidth() + 1;
  Single y = Single(RoundHalfEven(thumb.Top()) + move);
  control_.UserControl_MouseDown(button, shift, x, y);
}

}  // namespace clb::desktop
