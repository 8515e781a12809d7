// The seam between the record host and what draws: the record host (the canvas record, the
// picture boxes, the property file) names no drawing, text or picture library, and measures and
// decodes only through the one platform the program is linked with. Native programs link the
// cairo platform, the web build its canvas-2D one; so the record stays one record everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/font_spec.h"
#include "clb/hosts/raster/picture_decoding.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

// A text laid out in a font: its extents relative to its layout's top-left corner.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual double LogicalHeight() const = 0;  // all lines together
  virtual TextBox Ink() const = 0;           // every pixel the glyphs touch
  virtual TextBox Logical() const = 0;
};

// What the record host draws, measures and decodes with. One per program: ThePlatform().
class Platform {
 public:
  virtual ~Platform() = default;
  // The rasters and drawings the canvas record and the picture boxes' frames are made on.
  virtual const DrawingBackEnd& BackEnd() const = 0;
  // The layout of `utf8` in `font` (may be shared and kept; it never changes once made).
  virtual std::shared_ptr<const TextMetrics> Layout(const FontSpec& font,
                                                    const std::string& utf8) = 0;
  // A picture from PNG or JPEG bytes, with today's DecodePicture errors (481, 7) and options.
  virtual RasterPictureRef Decode(std::span<const std::uint8_t> data, const DecodeOptions& options,
                                  DecodeReport* report) = 0;
  // PNG bytes of premultiplied ARGB32 pixels (row by row, width*height of them), alpha kept.
  virtual std::vector<std::uint8_t> EncodePng(int width, int height,
                                              std::span<const std::uint32_t> pixels) = 0;
};
// The platform the program was linked with (defined once, by that platform's library).
Platform& ThePlatform();

}  // namespace clb::raster
