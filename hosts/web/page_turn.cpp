// The module's one way in from the page: the gate's turn, which the page calls (through its own
// gate, hosts/web/gate.js) only while no call of the module is running or sleeping.
#include <emscripten.h>

#include "clb/hosts/web/page_host.h"

extern "C" EMSCRIPTEN_KEEPALIVE void clb_web_turn() {
  if (clb::web::PageHost* host = clb::web::PageHost::Current()) host->Gate().Turn();
}
