/// \file
/// The graphics device on one surface's persistent image: pens, brushes and the rectangle call,
/// the handful of device operations that a one-colour fill needs. Object handles are 32-bit values;
/// 0 stands for "no object". Results are returned as the device gives them and are free to ignore.
#pragma once

#include "clb/core/numbers.h"

namespace clb {

inline constexpr Long kPenSolid = 0;  ///< the style of a pen that draws a solid line (PS_SOLID)

/// The device calls a one-colour fill makes on a surface's persistent image.
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  /// A new pen of that style, width in pixels and colour; returns its handle.
  virtual Long CreatePen(Long style, Long width, Colour colour) = 0;
  /// A new brush that fills in one colour; returns its handle.
  virtual Long CreateSolidBrush(Colour colour) = 0;
  /// Selects a pen or brush into the device; returns the object of that kind selected before.
  virtual Long SelectObject(Long object) = 0;
  /// Outlines with the selected pen and fills with the selected brush the rectangle that covers
  /// x from left to right − 1 and y from top to bottom − 1. Returns non-zero on success.
  virtual Long Rectangle(Long left, Long top, Long right, Long bottom) = 0;
  /// Deletes a pen or brush made by this device; returns non-zero on success.
  virtual Long DeleteObject(Long object) = 0;
};

}  // namespace clb
