// A control on a form of the built-in host, for tests that drive it through its own routines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "clb/control/CustomListBox.h"
#include "clb/control/design.h"
#include "clb/core/errors.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb {

// Reaches the control's private routines and its state record.
struct CustomListBoxTestAccess {
  static ControlState& State(CustomListBox& c) { return c.state_; }
  static void MeasureRows(CustomListBox& c) { c.MeasureRows(); }
  static void Redraw(CustomListBox& c) { c.Redraw(); }
  static void PaintItem(CustomListBox& c, Integer index) { c.PaintItem(index); }
  static void UpdateSelection(CustomListBox& c) { c.UpdateSelection(); }
  static void MeasureTile(CustomListBox& c) { c.MeasureTile(); }
  static void TileBackground(CustomListBox& c) { c.TileBackground(); }
  static void RestoreBackground(CustomListBox& c, Long top, Long right, Long bottom) {
    c.RestoreBackground(top, right, bottom);
  }
  static void ScrollToThumb(CustomListBox& c, Long position) { c.ScrollToThumb(position); }
  static void PlaceThumb(CustomListBox& c, Long offset) { c.PlaceThumb(offset); }
  static void HandleArrowKey(CustomListBox& c, Integer key) { c.HandleArrowKey(key); }
};

// The error number a call raises, or nothing when it succeeds.
template <typename F>
std::optional<int> ErrorOf(F&& call) {
  try {
    call();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return std::nullopt;
}

// A form of the built-in host with one control on it, created and initialized as a host does.
class ControlFixture {
 public:
  // Makes the control and runs Initialize, the start in its steps so that a test can look before
  // the settings; call InitProperties() yourself when a test needs the first-placement settings.
  explicit ControlFixture(Single width = kPlacementWidth, Single height = kPlacementHeight)
      : form_(host_, width, height), control_(form_) {
    control_.Initialize();
  }

  raster::RasterHost& host() { return host_; }
  raster::RasterForm& form() { return form_; }
  CustomListBox& control() { return control_; }
  ControlState& state() { return CustomListBoxTestAccess::State(control_); }
  raster::RasterPictureBox& TheList() { return *form_.FindPictureBox("TheList"); }
  raster::RasterPictureBox& ScrollBox() { return *form_.FindPictureBox("ScrollBox"); }
  raster::RasterPictureBox& ImageSizer() { return *form_.FindPictureBox("ImageSizer"); }
  raster::RasterShape& VScrollBar() { return *form_.FindShape("VScrollBar"); }

  // A new inner size, then the control's resize handling, as the host does.
  void Resize(Single width, Single height) {
    form_.SetInnerSize(width, height);
    control_.Resize();
  }

 private:
  raster::RasterHost host_;
  raster::RasterForm form_;
  CustomListBox control_;
};

}  // namespace clb
