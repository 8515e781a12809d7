// What the benchmarks share: a 230 × 105 control on a form of the built-in host, placed as a host
// places it, and the frame that the form shows of it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::bench {

struct ShownList {
  ShownList()
      : form(host, kPlacementWidth, kPlacementHeight),
        placed(CustomListBox::PlaceNew(form)),
        control(*placed) {}
  ShownList(const ShownList&) = delete;
  ShownList& operator=(const ShownList&) = delete;

  // The frame as the form shows it at the device scale; a pixel of it is kept so that nothing is
  // left out.
  void Show(int scale = 1) {
    const raster::Image frame = form.Composite(scale);
    benchmark::DoNotOptimize(frame.Pixels.data());
  }

  raster::RasterHost host;
  raster::RasterForm form;
  std::unique_ptr<CustomListBox> placed;
  CustomListBox& control;
};

// "Item 00001" and on, as the toolkit list widgets are filled.
inline std::u16string ItemText(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %05d", i);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace clb::bench
