// What the benchmarks and the fresh-process driver share: a 230 × 105 control on a form of the
// built-in host, placed as a host places it, the frame that the form shows of it, and the inputs
// each workload gives it (an arrow key, a step of a thumb drag, a press on the track). It needs
// nothing of the benchmark library, so the same driver builds for a web page on the canvas
// platform, where that library is not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/hosts/raster/raster_host.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::bench {

// A 16 × 16 opaque tile whose pixels change with x and y: the picture of graphical mode.
inline PictureRef TilePicture() {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      pixels.push_back(0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x + y) * 8));
    }
  }
  return raster::RasterPicture::FromPixels(16, 16, std::move(pixels));
}

struct ShownList {
  ShownList()
      : form(host, kPlacementWidth, kPlacementHeight),
        placed(CustomListBox::PlaceNew(form)),
        control(*placed),
        canvas(*form.FindPictureBox("TheList")) {}
  ShownList(const ShownList&) = delete;
  ShownList& operator=(const ShownList&) = delete;

  // The frame as the form shows it at the device scale; a pixel of it is kept so that nothing is
  // left out.
  void Show(int scale = 1) {
    const raster::Image& frame = form.Composite(scale);
    shown_pixel = frame.Pixels.empty() ? 0 : frame.Pixels.back();
    ++frames;
  }

  // Graphical mode with the tile as its picture.
  void Tiled() {
    control.SetPicture(TilePicture());
    control.SetGraphical(kTrue);
  }

  void Fill(const std::vector<std::u16string>& texts) {
    for (const auto& text : texts) control.AddItem(text);
  }
  // The list of the toolkit widgets' moves, drags and track presses: their fill's texts in its
  // shuffled order, the first row selected, shown once.
  void FillSelectFirstAndShow(int count) {
    Fill(ShuffledItemTexts(count));
    PressRow(5);
    Show();
  }

  // Where the canvas stands: it moves up as the list scrolls down.
  Single CanvasTop() const { return canvas.Top(); }
  // How many whole rows the control shows.
  int RowsShown() {
    return int(double(form.Surface().ScaleHeight()) / double(control.State().RowHeight));
  }

  void PressRow(Single y) {
    Integer button = 1, shift = 0;
    Single x = 20;
    control.TheList_MouseDown(button, shift, x, y);
  }
  void Arrow(bool down) {
    Integer key = down ? 40 : 38, shift = 0;
    control.TheList_KeyDown(key, shift);
  }
  // A press on the thumb, held, with the cursor at the top of the drag.
  void GrabThumb() {
    Integer button = 1, shift = 0;
    Single x = 4, y = 4;
    host.SetCursorPos(0, kDragScreenY);
    control.ScrollBox_MouseDown(button, shift, x, y);
  }
  // The held thumb moved to `pixel` along the track (0 is the top of its travel).
  void DragThumbTo(int pixel) {
    Integer button = 1, shift = 0;
    Single x = 4, y = 4;
    host.SetCursorPos(0, kDragScreenY + pixel);
    control.ScrollBox_MouseMove(button, shift, x, y);
  }
  // A press on the track at `pixel` below the top of the thumb's travel.
  void PressTrack(int pixel) {
    Integer button = 1, shift = 0;
    Single x = kTrackX, y = Single(kThumbTopOfTravel + pixel);
    control.UserControl_MouseDown(button, shift, x, y);
  }

  static constexpr Long kDragScreenY = 300;
  static constexpr Single kTrackX = 222;

  raster::RasterHost host;
  raster::RasterForm form;
  std::unique_ptr<CustomListBox> placed;
  CustomListBox& control;
  raster::RasterPictureBox& canvas;
  int frames = 0;                          // shown so far
  volatile std::uint32_t shown_pixel = 0;  // of the last frame
};

}  // namespace clb::bench
