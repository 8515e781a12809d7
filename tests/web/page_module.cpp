// The page's module with its controls on the recording host, for the tests under Node: the gate,
// the pauses and the input run as in the page, only nothing is drawn. Pointer and keys go straight
// to the list canvas, in its pixels; what is drawn is not written down.
#include <emscripten.h>

#include "clb/hosts/web/page_host.h"
#include "recording_host.h"

namespace clb::web_test {
namespace {

class CanvasInput final : public web::PageInput {
 public:
  explicit CanvasInput(CustomListBox& control) : control_(control) {}
  void Press(double x, double y, Integer button, Integer shift) override {
    Single sx(x), sy(y);
    control_.TheList_MouseDown(button, shift, sx, sy);
  }
  void DoublePress(double, double) override { control_.TheList_DblClick(); }
  void Release(double x, double y, Integer button, Integer shift, Integer) override {
    Single sx(x), sy(y);
    control_.TheList_MouseUp(button, shift, sx, sy);
  }
  void Move(double x, double y, Integer held, Integer shift) override {
    Single sx(x), sy(y);
    control_.TheList_MouseMove(held, shift, sx, sy);
  }
  void KeyDown(Integer key_code, Integer shift) override {
    control_.TheList_KeyDown(key_code, shift);
  }
  void KeyPress(Integer key_ascii) override { control_.TheList_KeyPress(key_ascii); }
  void KeyUp(Integer key_code, Integer shift) override { control_.TheList_KeyUp(key_code, shift); }

 private:
  CustomListBox& control_;
};

web::PageControl MakeControl(const web::PageControlRequest& request) {
  auto site = std::make_unique<RecordingSite>(request.width, request.height, request.services);
  site->Surface().handle = request.id;
  site->Surface().on_raise = request.raise;
  web::PageControl placed;
  placed.control = CustomListBox::PlaceNew(*site);
  placed.input = std::make_unique<CanvasInput>(*placed.control);
  // Nothing is shown, so nothing drawn is written down: a long Fill redraws the whole list at
  // each item, which would be millions of calls before the next frame.
  site->log.keep = false;
  placed.site = std::move(site);
  return placed;
}

}  // namespace
}  // namespace clb::web_test

// The services' clock, read as the control reads it.
extern "C" EMSCRIPTEN_KEEPALIVE double clb_test_timer() {
  return clb::web::PageHost::Current()->Services().Timer();
}

int main() {
  static clb::web_test::RecordingServices pictures;
  static clb::web::PageHost host(clb::web_test::MakeControl, pictures);
  clb::web::PageHost::SetCurrent(&host);
  return 0;
}
