// Which texts a deferred painter must name to the canvas: a test of code units against the
// few ranges whose glyphs may ink rows far from their own line. A redraw asks it of every text
// added, nearly all plain ASCII, so plain units are passed four at a time.
#include "clb/host/deferred_drawing.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace clb {

namespace {

// The marks outside the ranges that MayInkBeyondItsLine takes whole.
constexpr std::pair<char16_t, char16_t> kMarkRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x20D0, 0x20FF}, {0x2CEF, 0x2CF1},
    {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x302A, 0x302F}, {0x3099, 0x309A},
    {0xA66F, 0xA67F}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1}};

constexpr std::size_t kBlock = 4;  // units looked at together, in one 64-bit word

bool MayStandTall(char16_t c) {
  // Control characters and line breaks.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return true;
  // Hebrew to the combining marks for symbols; the scripts from Syloti Nagri to Meetei Mayek;
  // the surrogates of the other planes and the private use area; the presentation forms of
  // Hebrew and Arabic, the variation selectors and the half marks.
  if ((c >= 0x0590 && c < 0x1E00) || (c >= 0xA800 && c < 0xAC00) || (c >= 0xD800 && c < 0xF900) ||
      (c >= 0xFB1D && c < 0xFF00)) {
    return true;
  }
  for (const auto& [first, last] : kMarkRanges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

// Whether the four units from `units` are all plain ASCII (0x20 to 0x7E), tested as one 64-bit
// word with no branch per unit: in each 16-bit lane, a unit under 0x20 borrows into the lane's top
// bit, and one over 0x7E carries into it or has it set. A borrow or carry reaches only lanes above
// a unit that is not plain, so the word as a whole is told exactly.
bool PlainBlock(const char16_t* units) {
  constexpr std::uint64_t kLanes = 0x0001000100010001u;
  constexpr std::uint64_t kTopBits = kLanes * 0x8000u;
  std::uint64_t word;
  std::memcpy(&word, units, sizeof word);
  const std::uint64_t below = (word - kLanes * 0x20u) & ~word;
  const std::uint64_t above = (word + kLanes * (0x7FFFu - 0x7Eu)) | word;
  return ((below | above) & kTopBits) == 0;
}

}  // namespace

bool MayInkBeyondItsLine(std::u16string_view text) {
  // The plain blocks first; from the first block that is not plain on, unit by unit.
  std::size_t i = 0;
  while (i + kBlock <= text.size() && PlainBlock(text.data() + i)) i += kBlock;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x20 && c < 0x7F) continue;  // the common case, plain ASCII
    if (MayStandTall(c)) return true;
  }
  return false;
}

}  // namespace clb
