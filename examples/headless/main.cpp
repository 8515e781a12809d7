// A control on the built-in host, with no window: it fills a few items, selects one as a click
// would, and writes what the form shows to a PNG file.
//
//   clb-example-headless OUT.png
#include <clb/control/CustomListBox.h>
#include <clb/control/design.h>
#include <clb/core/failure.h>
#include <clb/hosts/raster/raster_host.h>

#include <exception>
#include <iostream>

namespace {

// Selects the row at `row` as a press and release of the left button there would.
void ClickRow(clb::CustomListBox& control, clb::Integer row) {
  clb::Integer button = 1;
  clb::Integer shift = 0;
  clb::Single x = 10;
  clb::Single y = clb::Single(row * control.State().RowHeight + 1);
  control.TheList_MouseDown(button, shift, x, y);
  control.TheList_MouseUp(button, shift, x, y);
  control.TheList_Click();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUT.png\n";
    return 2;
  }
  try {
    // The host, one form on it with a control of the placed size inside, and the control's start.
    clb::raster::RasterHost host;
    clb::raster::RasterForm form(host, clb::kPlacementWidth, clb::kPlacementHeight);
    const auto placed = clb::CustomListBox::PlaceNew(form);
    clb::CustomListBox& control = *placed;

    // A few items, the selection box in red, and the third row selected.
    for (const char16_t* fruit : {u"Apple", u"Banana", u"Cherry", u"Damson", u"Elderberry"}) {
      control.AddItem(fruit);
    }
    control.SetSelBoxColor(0x0000FF);
    ClickRow(control, 2);

    clb::raster::WritePng(form.Composite(), argv[1]);
    std::cout << "selected item " << control.Listindex() << " of " << control.LCount() << "; wrote "
              << argv[1] << "\n";
    return 0;
  } catch (...) {
    std::cerr << clb::FailureText(std::current_exception()) << "\n";
  }
  return 1;
}
