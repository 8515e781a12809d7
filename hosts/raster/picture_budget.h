// A quota of pixels for the pictures one host decodes, kept by reference counting: each picture
// counts its pixels against the quota from the moment it is made until its last reference goes,
// so that the budget bounds what all the live pictures hold together and not only each one's
// size. The ledger is shared by the host and its pictures, which may outlive the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "clb/host/picture.h"
#include "clb/hosts/raster/limits.h"

namespace clb::raster {

// The pixels held by the live pictures of one host, against their budget.
struct PictureLedger {
  std::uint64_t budget = kDefaultPictureBudget;
  std::atomic<std::uint64_t> held{0};

  // Raises error 7 when a picture of this size would take the held pixels past the budget.
  void Admit(int width, int height) const;
};

// The picture, counted in the ledger until its last reference goes; a picture without an image
// holds no pixels and is given back as it is.
PictureRef Held(PictureRef picture, const std::shared_ptr<PictureLedger>& ledger);

}  // namespace clb::raster
