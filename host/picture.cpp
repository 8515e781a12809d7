#include "clb/host/picture.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace clb {
namespace {

Long NextHandle() {
  static std::atomic<Long> next{0x1000};
  return ++next;
}

}  // namespace

Picture::Picture(Long handle, int width, int height,
                 std::shared_ptr<const std::vector<std::uint32_t>> pixels)
    : handle_(handle), width_(width), height_(height), pixels_(std::move(pixels)) {
  opaque_ = handle_ != 0 && std::all_of(pixels_->begin(), pixels_->end(),
                                        [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

std::shared_ptr<Picture> Picture::Empty() {
  return std::make_shared<Picture>(0, 0, 0, std::make_shared<const std::vector<std::uint32_t>>());
}

std::shared_ptr<Picture> Picture::FromPixels(int width, int height,
                                             std::vector<std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) {
    throw std::invalid_argument("picture pixels do not match its size");
  }
  return std::make_shared<Picture>(
      NextHandle(), width, height,
      std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels)));
}

}  // namespace clb
