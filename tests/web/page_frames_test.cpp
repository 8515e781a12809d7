// The page's control shows its frames on a canvas of the page. A frame whose form changed no
// pixel (nothing done, or a move of a long list's selection among rows out of view) is neither
// compared with the frame shown nor put; one that changed pixels puts them, and the canvas shows
// what a form of its own, driven the same way, composes.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clb/control/design.h"
#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/web/page_form.h"

// clang-format off
// The canvas the page shows control 1 on, whose puts are counted.
EM_JS(void, ShowOnCountedCanvas, (), {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  const put = context.putImageData.bind(context);
  Module.clbTestPuts = 0;
  context.putImageData = function(...args) {
    ++Module.clbTestPuts;
    return put(...args);
  };
  canvas.getContext = () => context;
  Module.clbCanvases = { 1: canvas };
});
EM_JS(int, CanvasPuts, (), { return Module.clbTestPuts; });
// The canvas's pixels as 0x00RRGGBB, `width` × `height` of them into `out`.
EM_JS(void, ReadCanvas, (int width, int height, std::uint32_t* out), {
  const canvas = Module.clbCanvases[1];
  const rgba = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  for (let i = 0; i < width * height; ++i) {
    HEAPU32[(out >> 2) + i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  }
});
// clang-format on

namespace clb::web {
namespace {

constexpr Integer kDownKey = 40;

void Key(CustomListBox& control, Integer key) {
  Integer code = key, shift = 0;
  control.TheList_KeyDown(code, shift);
}

// A list so long that a move which scrolls it moves the view by whole thumb pixels, many rows
// past the selection: the moves after it are among rows out of view.
void Fill(CustomListBox& control) {
  for (int i = 0; i < 32767; ++i)
    control.AddItem(u"Item " + std::u16string(std::size_t(i % 9), u'w'));
}

TEST(PageFrames, AFrameWithNoPixelChangedIsNeitherComparedNorPut) {
  ShowOnCountedCanvas();
  raster::RasterHost pictures;
  const PageControlRequest request{.id = 1,
                                   .width = kPlacementWidth,
                                   .height = kPlacementHeight,
                                   .services = pictures,
                                   .raise = [](ControlEvent, const EventArguments&) {}};
  PageControl placed = MakeFormControl(pictures, request);
  CustomListBox& control = *placed.control;
  // The same control on a form of its own, whose frames the canvas must show.
  raster::RasterForm own(pictures, kPlacementWidth, kPlacementHeight);
  const auto reference = CustomListBox::PlaceNew(own);
  struct Step {
    const char* name;
    std::function<void(CustomListBox&)> run;
    bool changes;
  };
  const std::vector<Step> steps = {
      {"a fill", Fill, true},
      {"nothing", [](CustomListBox&) {}, false},
      {"the first row selected", [](CustomListBox& c) { c.SetListindex(0); }, true},
      {"Down in view", [](CustomListBox& c) { Key(c, kDownKey); }, true},
      {"moves that scroll the list past the selection",
       [](CustomListBox& c) {
         for (int i = 0; i < 40; ++i) Key(c, kDownKey);
       },
       true},
      {"Down out of view", [](CustomListBox& c) { Key(c, kDownKey); }, false},
      {"a row in view selected", [](CustomListBox& c) { c.SetListindex(2); }, true},
      {"nothing again", [](CustomListBox&) {}, false},
  };
  placed.present();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t compared = FramePixelsCompared();
    const int puts = CanvasPuts();
    step.run(control);
    step.run(*reference);
    placed.present();
    EXPECT_EQ(FramePixelsCompared() > compared, step.changes);
    EXPECT_EQ(CanvasPuts() > puts, step.changes);
    const raster::Image& frame = own.Composite();
    std::vector<std::uint32_t> shown(frame.Pixels.size());
    ReadCanvas(frame.Width, frame.Height, shown.data());
    EXPECT_EQ(shown, frame.Pixels);
  }
}

}  // namespace
}  // namespace clb::web
