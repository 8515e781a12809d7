// The clock and the window rectangle ask the page.
#include "clb/hosts/web/page_services.h"

#include "clb/hosts/web/page_bridge.h"

namespace clb::web {

PageServices::PageServices(HostServices& pictures, EntryGate& gate)
    : DesktopServices(pictures), gate_(gate) {
  SetWindowLookup(PageWindowRect);
}

Single PageServices::Timer() {
  return Single(PageSecondsSinceMidnight());
}

}  // namespace clb::web
