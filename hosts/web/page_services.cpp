// Pictures and fonts are passed on; the rest asks the page.
#include "clb/hosts/web/page_services.h"

#include "clb/hosts/web/page_bridge.h"

namespace clb::web {

PictureRef PageServices::LoadPicture(const std::string& path) {
  return pictures_.LoadPicture(path);
}

PictureRef PageServices::LoadPictureData(std::span<const std::uint8_t> data) {
  return pictures_.LoadPictureData(data);
}

FontRef PageServices::NewFont() {
  return pictures_.NewFont();
}

Single PageServices::Timer() {
  return Single(PageSecondsSinceMidnight());
}

void PageServices::GetWindowRect(Long hWnd, WindowRect& rect) {
  if (!PageWindowRect(hWnd, rect)) rect = WindowRect{};
}

}  // namespace clb::web
