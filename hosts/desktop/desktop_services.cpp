// The services every desktop host shares; each forwards to the built-in host or the clock.
#include "clb/hosts/desktop/desktop_services.h"

namespace clb::desktop {

DesktopServices::DesktopServices(HostServices& pictures) : pictures_(pictures) {}

PictureRef DesktopServices::LoadPicture(const std::string& path) {
  return pictures_.LoadPicture(path);
}

PictureRef DesktopServices::LoadPictureData(std::span<const std::uint8_t> data) {
  return pictures_.LoadPictureData(data);
}

FontRef DesktopServices::NewFont() {
  return pictures_.NewFont();
}

Single DesktopServices::Timer() {
  return Single(raster::SecondsSinceLocalMidnight());
}

void DesktopServices::GetWindowRect(Long hWnd, WindowRect& rect) {
  rect = WindowRect{};
  if (lookup_ && !lookup_(hWnd, rect)) rect = WindowRect{};
}

}  // namespace clb::desktop
