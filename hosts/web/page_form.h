// The page's control as the desktop hosts have it: a form of the built-in host, drawn by the web
// platform, with the input router and the conveniences between the page's pointer and keys and
// the control. Nothing here knows the toolkit of a desktop: what differs on a page is where the
// frame goes (the control's canvas on the page, through putImageData), the clock and the yield
// (the page's, through the gate) and the window rectangle (the canvas's place in page pixels).
//
// A frame is composed only when something may have changed it: an entry other than the frame
// turn was delivered, a pause is waiting (a drag scrolls the list with no entry coming), or the
// page's pixel ratio changed. Of a composed frame only the pixels that changed go to the canvas,
// and when the rows in view (or their texts, the list's length, the selection) changed, the page
// is told them, for its accessible stand-in of the list.
#pragma once

#include <cstdint>

#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/web/page_host.h"

namespace clb::web {

// The rows the page's accessible stand-in shows: the items in view, their place in the whole
// list and the selected one.
struct RowsInView {
  Integer first = 0;      // index of the first row in view
  Integer count = 0;      // rows in view (some of each lies inside the control)
  Integer total = 0;      // items in the whole list
  Integer selected = -1;  // the selected item, -1 for none
};

// The rows of a list scrolled to `list_top` (0, or less when scrolled) in a control `height`
// pixels high, rows `row_height` high, of `total` items.
RowsInView RowsShown(Single list_top, Single height, Long row_height, Integer total,
                     Integer selected);

// The pixels of composed frames compared with the frame shown so far, in every control: a frame
// the form composed without changing a pixel is shown as it was, with none compared.
std::uint64_t FramePixelsCompared();

// Makes the page's control for a request of the page host, on a form of `pictures`.
PageControl MakeFormControl(raster::RasterHost& pictures, const PageControlRequest& request);

// The built-in host's property files, with its checks and errors, as the page's save and open.
PageFiles FormPropertyFiles();

}  // namespace clb::web
