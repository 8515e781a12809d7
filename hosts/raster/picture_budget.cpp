// The count is taken before the counted reference is made: should making it fail, its deleter
// runs at once and gives the count back, so the ledger never keeps pixels that nobody holds.
#include "clb/hosts/raster/picture_budget.h"

#include <string>

#include "clb/core/errors.h"

namespace clb::raster {

void PictureLedger::Admit(int width, int height) const {
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  const std::uint64_t now = held;
  if (pixels <= budget && now <= budget - pixels) return;
  throw RuntimeError(kOutOfMemory, "Out of memory: a picture of " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels does not fit in the " +
                                       std::to_string(budget) + " pixels that pictures may hold (" +
                                       std::to_string(now) + " held)");
}

PictureRef Held(PictureRef picture, const std::shared_ptr<PictureLedger>& ledger) {
  if (!picture->HasImage()) return picture;
  const std::uint64_t pixels = std::uint64_t(picture->Width()) * picture->Height();
  ledger->held += pixels;
  Picture* const shown = picture.get();
  return PictureRef(shown, [picture = std::move(picture), ledger, pixels](Picture*) mutable {
    picture.reset();
    ledger->held -= pixels;
  });
}

}  // namespace clb::raster
