/*
 * Numbers pictures with images from one atomic counter, starting at 0x1001; empty pictures keep
 * handle 0.
 */
#include "clb/host/picture.h"

#include <atomic>

namespace clb {

Long Picture::NewHandle() {
  static std::atomic<Long> next{0x1000};
  return ++next;
}

std::shared_ptr<Picture> Picture::Empty() {
  return std::shared_ptr<Picture>(new Picture(0, 0, 0));
}

}  // namespace clb
