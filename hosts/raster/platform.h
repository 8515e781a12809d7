// The seam between the record host and what it draws, measures and decodes with. The record host
// (the canvas record, the picture boxes, RasterHost and RasterForm, the property file) is plain
// C++ and knows no graphics library; everything that needs one goes through the one Platform a
// program is linked with. Native programs link the cairo platform; a program for a web page links
// one that draws on an HTML canvas. The record host asks only for what it cannot compute itself:
// rasters to draw on, a text's extents, and picture bytes turned into pixels and back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clb/hosts/raster/drawing.h"
#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/raster/picture_decoding.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::raster {

// A text laid out in a font: its extents relative to its layout's top-left corner.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual double LogicalHeight() const noexcept = 0;  // all lines together
  virtual TextBox Ink() const noexcept = 0;           // every pixel the glyphs touch
  virtual TextBox Logical() const noexcept = 0;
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
  // A picture from PNG or JPEG bytes: RuntimeError 481 with a message that says what is wrong
  // when the data is neither, is damaged or is too large, and 7 when the memory for its pixels or
  // for the decoder's work is not there; `options` bound the decode, and a `report`, when given,
  // is filled in also when the decode fails.
  virtual RasterPictureRef Decode(std::span<const std::uint8_t> data, const DecodeOptions& options,
                                  DecodeReport* report) = 0;
  // PNG bytes of premultiplied ARGB32 pixels (row by row, width*height of them), alpha kept.
  virtual std::vector<std::uint8_t> EncodePng(int width, int height,
                                              std::span<const std::uint32_t> pixels) = 0;
};

// The platform the program was linked with (defined once, by that platform's library).
Platform& ThePlatform();

}  // namespace clb::raster
