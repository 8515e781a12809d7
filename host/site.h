/// \file
/// What a host gives one control: its own surface, its child surfaces (made by the host, which
/// shows and delivers events to them) and the host's services.
#pragma once

#include <string>

#include "clb/host/services.h"
#include "clb/host/surfaces.h"

namespace clb {

/// The place on a form that holds one control, as its host makes it.
class ControlSite {
 public:
  virtual ~ControlSite() = default;
  /// The control's own surface.
  virtual UserControlSurface& UserControl() = 0;
  /// A child picture box under this name; the control asks once for each of its children, in the
  /// order in which they are declared, and the host keeps them for as long as the control lives.
  virtual PictureBox& AddPictureBox(const std::string& name) = 0;
  /// A child rectangle shape under this name.
  virtual Shape& AddShape(const std::string& name) = 0;
  /// The host's services.
  virtual HostServices& Services() = 0;
};

}  // namespace clb
