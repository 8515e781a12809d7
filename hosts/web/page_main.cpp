// The playground's module: one page host whose controls are forms of the built-in host, drawn
// by the web platform, their files in the page's store. The page loads the fonts
// (Module.clbLoadFonts) before it asks for its first control, so no text is measured before.
#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/web/page_form.h"
#include "clb/hosts/web/page_host.h"

int main() {
  static clb::raster::RasterHost pictures;
  static clb::web::PageHost host(
      [](const clb::web::PageControlRequest& request) {
        return clb::web::MakeFormControl(pictures, request);
      },
      pictures, clb::web::FormPropertyFiles());
  clb::web::PageHost::SetCurrent(&host);
  return 0;
}
