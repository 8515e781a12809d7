// The control's site in a desktop host: the form's surfaces, the host's services, and the boxes'
// names in the order the control asked for them, which is the order they are stacked in (what the
// input router needs to find the topmost surface under the pointer).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "clb/host/site.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop {

class DesktopSite final : public ControlSite {
 public:
  DesktopSite(raster::RasterForm& form, HostServices& services)
      : form_(form), services_(services) {}

  UserControlSurface& UserControl() override { return form_.UserControl(); }
  PictureBox& AddPictureBox(const std::string& name) override {
    if (std::find(boxes_.begin(), boxes_.end(), name) == boxes_.end()) boxes_.push_back(name);
    return form_.AddPictureBox(name);
  }
  Shape& AddShape(const std::string& name) override { return form_.AddShape(name); }
  HostServices& Services() override { return services_; }
  const std::vector<std::string>& Boxes() const { return boxes_; }

 private:
  raster::RasterForm& form_;
  HostServices& services_;
  std::vector<std::string> boxes_;
};

}  // namespace clb::desktop
