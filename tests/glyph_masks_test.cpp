// Drawing straight into a surface's memory must leave exactly the pixels cairo leaves: glyphs
// composited from their kept masks, on plain, noisy and transparent backgrounds, in any colour,
// clipped and moved by whole pixels; and fills and replacements of the canvas. Whatever cannot be
// drawn so is left to cairo with nothing written.
#include "clb/hosts/raster/glyph_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "clb/hosts/raster/cairo_drawing.h"
#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/target_memory.h"

namespace clb::raster {
namespace {

using ScaledFont = std::unique_ptr<cairo_scaled_font_t,
                                   ReleaseWith<cairo_scaled_font_t, cairo_scaled_font_destroy>>;

// A font as the host's text has it: grey antialiasing, slight hinting, hinted metrics.
ScaledFont GreyFont(const char* family, double size, bool bold = false) {
  const CairoFontOptions options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  cairo_font_face_t* face = cairo_toy_font_face_create(
      family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t font_matrix, ctm;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&ctm);
  ScaledFont font(cairo_scaled_font_create(face, &font_matrix, &ctm, options.get()));
  cairo_font_face_destroy(face);
  return font;
}

// The text's glyphs from (x, y), each on a whole pixel as a row's shaped glyphs are.
std::vector<cairo_glyph_t> GlyphsOf(cairo_scaled_font_t* font, const std::string& text, double x,
                                    double y) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(font, x, y, text.c_str(), int(text.size()), &glyphs, &count,
                                   nullptr, nullptr, nullptr);
  std::vector<cairo_glyph_t> placed(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  for (cairo_glyph_t& glyph : placed) {
    glyph.x = std::round(glyph.x);
    glyph.y = std::round(glyph.y);
  }
  return placed;
}

enum class Background { kWhite, kPlain, kNoise, kTransparent };

constexpr int kWidth = 90, kHeight = 40;

// A surface of premultiplied pixels: white, one colour, random (each part within its alpha), or
// transparent as a kept raster starts.
CairoSurface SurfaceWith(Background background, cairo_format_t format = CAIRO_FORMAT_ARGB32,
                         int width = kWidth) {
  CairoSurface surface(cairo_image_surface_create(format, width, kHeight));
  cairo_surface_flush(surface.get());
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
  std::mt19937 random(7);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      switch (background) {
        case Background::kWhite:
          pixel = 0xFFFFFFFF;
          break;
        case Background::kPlain:
          pixel = 0xFF3366CC;
          break;
        case Background::kTransparent:
          pixel = 0;
          break;
        case Background::kNoise: {
          const std::uint32_t alpha = random() % 256;
          pixel = alpha << 24;
          for (int shift = 0; shift < 24; shift += 8) pixel |= (random() % (alpha + 1)) << shift;
          break;
        }
      }
      data[y * stride + x] = pixel;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::vector<unsigned char> BytesOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return {data, data + std::size_t(cairo_image_surface_get_stride(surface)) * kHeight};
}

// How a context is set up before the glyphs are drawn.
using Prepare = std::function<void(cairo_t*)>;

struct Drawn {
  bool composited;
  std::vector<unsigned char> bytes;
};

// How the glyphs are drawn: from masks alone, as the host draws them (from masks, or by cairo when
// they cannot be), or by cairo alone.
enum class Way { kMasks, kMasksOrCairo, kCairo };

// The glyphs drawn on a fresh surface.
Drawn Draw(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs,
           Background background, const Prepare& prepare, Way way,
           cairo_format_t format = CAIRO_FORMAT_ARGB32, int width = kWidth) {
  const CairoSurface surface = SurfaceWith(background, format, width);
  bool composited = false;
  {
    const CairoContext cr(cairo_create(surface.get()));
    prepare(cr.get());
    if (way != Way::kCairo) {
      composited = CompositeGlyphMasks(cr.get(), font, glyphs.data(), int(glyphs.size()));
    }
    if (way == Way::kCairo || (way == Way::kMasksOrCairo && !composited)) {
      cairo_set_scaled_font(cr.get(), font);
      cairo_show_glyphs(cr.get(), glyphs.data(), int(glyphs.size()));
    }
  }
  return {composited, BytesOf(surface.get())};
}

// Where two drawings first differ, for a failure's message.
std::string FirstDifference(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b) {
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    std::uint32_t pa = 0, pb = 0;
    std::memcpy(&pa, &a[i], 4);
    std::memcpy(&pb, &b[i], 4);
    if (pa != pb) {
      char text[80];
      std::snprintf(text, sizeof text, "first at byte %zu: %08x, cairo's %08x", i, pa, pb);
      return text;
    }
  }
  return "the same";
}

void Colour(cairo_t* cr, double r, double g, double b) {
  cairo_set_source_rgb(cr, r, g, b);
}

TEST(GlyphMasks, CompositedGlyphsLeaveCairosOwnPixels) {
  struct Look {
    const char* name;
    Prepare prepare;
  };
  const Look looks[] = {
      {"black", [](cairo_t* cr) { Colour(cr, 0, 0, 0); }},
      {"white", [](cairo_t* cr) { Colour(cr, 1, 1, 1); }},
      {"odd colour", [](cairo_t* cr) { Colour(cr, 10 / 255.0, 0.77, 0.3333); }},
      {"moved by whole pixels",
       [](cairo_t* cr) {
         cairo_translate(cr, 7, -3);
         Colour(cr, 0.2, 0.1, 0.9);
       }},
      {"clipped through the glyphs",
       [](cairo_t* cr) {
         cairo_rectangle(cr, 13, 9, 30, 6);
         cairo_rectangle(cr, 50, 0, 9, 40);
         cairo_clip(cr);
         Colour(cr, 0.9, 0.4, 0.1);
       }},
  };
  const ScaledFont fonts[] = {GreyFont("DejaVu Sans", 10.7), GreyFont("DejaVu Serif", 14, true),
                              GreyFont("DejaVu Sans Mono", 9), GreyFont("DejaVu Sans", 40)};
  const char* const texts[] = {"Item 00001", "AV Ta office", "\u00c7a va? \u0141\u00f3d\u017a",
                               "-1.5% (x) [y]"};
  const std::uint64_t runs = RunsFromMasks();
  int composited = 0;
  for (const ScaledFont& font : fonts) {
    for (const char* text : texts) {
      // One run reaching past the left edge; and a second line, which meets the first in the
      // larger fonts, as kerned letters may meet.
      const std::vector<cairo_glyph_t> line = GlyphsOf(font.get(), text, -3, 12);
      std::vector<cairo_glyph_t> lines = line;
      for (cairo_glyph_t glyph : GlyphsOf(font.get(), text, 2, 30)) lines.push_back(glyph);
      for (const Look& look : looks) {
        for (const Background background : {Background::kWhite, Background::kPlain,
                                            Background::kNoise, Background::kTransparent}) {
          // Surfaces of two widths in turn, as a list's strips and frames differ.
          const int width = background == Background::kPlain ? 61 : kWidth;
          for (const std::vector<cairo_glyph_t>* glyphs : {&line, &std::as_const(lines)}) {
            SCOPED_TRACE("font " + std::to_string(&font - fonts) + ", " + std::string(text) +
                         (glyphs == &line ? ", one line, " : ", two lines, ") + look.name +
                         " on background " + std::to_string(int(background)));
            const Drawn ours = Draw(font.get(), *glyphs, background, look.prepare,
                                    Way::kMasksOrCairo, CAIRO_FORMAT_ARGB32, width);
            const Drawn cairo = Draw(font.get(), *glyphs, background, look.prepare, Way::kCairo,
                                     CAIRO_FORMAT_ARGB32, width);
            EXPECT_TRUE(ours.bytes == cairo.bytes) << FirstDifference(ours.bytes, cairo.bytes);
            // A list's row takes the masks, but in the bold serif font, whose letters meet at
            // their serifs.
            if (glyphs == &line && text == texts[0] && &font != &fonts[1]) {
              EXPECT_TRUE(ours.composited);
            }
            composited += ours.composited;
          }
        }
      }
    }
  }
  EXPECT_EQ(RunsFromMasks() - runs, std::uint64_t(composited));
}

TEST(GlyphMasks, WhatCannotBeCompositedSoIsLeftToCairoWithNothingDrawn) {
  const ScaledFont font = GreyFont("DejaVu Sans", 10.7);
  const std::vector<cairo_glyph_t> glyphs = GlyphsOf(font.get(), "Item 00001", 3, 12);
  std::vector<cairo_glyph_t> off_grid = glyphs;
  off_grid[2].x += 0.25;
  std::vector<cairo_glyph_t> meeting = glyphs;
  meeting[3].x = meeting[2].x + 1;
  struct Case {
    const char* name;
    std::vector<cairo_glyph_t> glyphs;
    Prepare prepare;
    cairo_format_t format = CAIRO_FORMAT_ARGB32;
  };
  const auto black = [](cairo_t* cr) { Colour(cr, 0, 0, 0); };
  const Case cases[] = {
      {"a glyph off the pixel grid", off_grid, black},
      {"glyphs whose ink meets", meeting, black},
      {"moved by part of a pixel", glyphs,
       [](cairo_t* cr) {
         cairo_translate(cr, 0.5, 0);
         Colour(cr, 0, 0, 0);
       }},
      {"a colour not opaque", glyphs, [](cairo_t* cr) { cairo_set_source_rgba(cr, 0, 0, 0, 0.5); }},
      {"a source that is no colour", glyphs,
       [](cairo_t* cr) {
         const CairoPattern gradient(cairo_pattern_create_linear(0, 0, 50, 0));
         cairo_pattern_add_color_stop_rgb(gradient.get(), 0, 1, 0, 0);
         cairo_pattern_add_color_stop_rgb(gradient.get(), 1, 0, 0, 1);
         cairo_set_source(cr, gradient.get());
       }},
      {"another operator", glyphs,
       [](cairo_t* cr) {
         Colour(cr, 0, 0, 0);
         cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
       }},
      {"a scaled user space", glyphs,
       [](cairo_t* cr) {
         cairo_scale(cr, 2, 2);
         Colour(cr, 0, 0, 0);
       }},
      {"a clip off the pixel grid", glyphs,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0.5, 0, 40, 40);
         cairo_clip(cr);
         Colour(cr, 0, 0, 0);
       }},
      {"a group", glyphs,
       [](cairo_t* cr) {
         cairo_push_group(cr);
         Colour(cr, 0, 0, 0);
       }},
      {"a surface without alpha", glyphs, black, CAIRO_FORMAT_RGB24},
      {"no glyphs", {}, black},
      {"more glyphs than a run may hold",
       std::vector<cairo_glyph_t>(std::size_t(kMostGlyphsAtOnce) + 1, glyphs[0]), black},
  };
  for (const Case& c : cases) {
    const Drawn masks =
        Draw(font.get(), c.glyphs, Background::kWhite, c.prepare, Way::kMasks, c.format);
    EXPECT_FALSE(masks.composited) << c.name;
    const CairoSurface untouched = SurfaceWith(Background::kWhite, c.format);
    EXPECT_TRUE(masks.bytes == BytesOf(untouched.get())) << c.name;
  }
}

// A surface of device scale 2 draws glyphs in a font scaled for it, which the masks are not.
TEST(GlyphMasks, AHiDpiSurfaceIsLeftToCairo) {
  const ScaledFont font = GreyFont("DejaVu Sans", 10.7);
  const std::vector<cairo_glyph_t> glyphs = GlyphsOf(font.get(), "Item", 3, 12);
  const CairoSurface surface = SurfaceWith(Background::kWhite);
  cairo_surface_set_device_scale(surface.get(), 2, 2);
  const CairoContext cr(cairo_create(surface.get()));
  Colour(cr.get(), 0, 0, 0);
  EXPECT_FALSE(CompositeGlyphMasks(cr.get(), font.get(), glyphs.data(), int(glyphs.size())));
}

// Glyphs of a font with thousands, a run of new ones at a time: the masks kept stay within their
// bound, and glyphs drawn once the kept ones were forgotten are still cairo's own.
TEST(GlyphMasks, KeptMasksStayWithinTheirBound) {
  const ScaledFont font = GreyFont("DejaVu Sans", 9);
  const Prepare black = [](cairo_t* cr) { Colour(cr, 0, 0, 0); };
  constexpr unsigned long kRun = 4;
  std::size_t most = 0;
  for (unsigned long first = 1; first < kMostGlyphMasks + 600; first += kRun) {
    std::vector<cairo_glyph_t> glyphs;
    for (unsigned long k = 0; k < kRun; ++k) glyphs.push_back({first + k, double(3 + 20 * k), 20});
    const Drawn masks = Draw(font.get(), glyphs, Background::kWhite, black, Way::kMasksOrCairo);
    most = std::max(most, GlyphMasksKept());
    if (first % 600 == 1 || first + kRun >= kMostGlyphMasks + 600) {
      EXPECT_TRUE(masks.bytes ==
                  Draw(font.get(), glyphs, Background::kWhite, black, Way::kCairo).bytes)
          << "glyphs from " << first;
    }
  }
  EXPECT_LE(most, kMostGlyphMasks);
  EXPECT_LT(GlyphMasksKept(), most);  // some were forgotten
}

// Large glyphs fill the bytes the masks may hold long before their number: the masks stay within
// the bytes, past them a run is left to cairo, and glyphs drawn either way are cairo's own.
TEST(GlyphMasks, KeptMasksStayWithinTheirBytes) {
  const ScaledFont font = GreyFont("DejaVu Sans", 150);
  const Prepare black = [](cairo_t* cr) { Colour(cr, 0, 0, 0); };
  std::size_t most = 0;
  bool left_to_cairo = false;
  // Runs of eight, so that the bound is reached within a run.
  for (unsigned long first = 1; first < 600; first += 8) {
    std::vector<cairo_glyph_t> glyphs;
    for (unsigned long k = 0; k < 8; ++k) glyphs.push_back({first + k, -20 + 260.0 * k, 100});
    const Drawn masks = Draw(font.get(), glyphs, Background::kWhite, black, Way::kMasksOrCairo);
    left_to_cairo = left_to_cairo || !masks.composited;
    most = std::max(most, GlyphMaskBytesKept());
    if (first % 80 == 1) {
      EXPECT_TRUE(masks.bytes ==
                  Draw(font.get(), glyphs, Background::kWhite, black, Way::kCairo).bytes)
          << "glyphs from " << first;
    }
  }
  // One mask past the bound at most: its alpha, and eight bytes an inked pixel.
  EXPECT_LE(most, kMostGlyphMaskBytes + 9 * 256 * 256);
  EXPECT_GT(most, kMostGlyphMaskBytes / 2);
  EXPECT_TRUE(left_to_cairo);
}

// Fills and replacements by the canvas's drawing, straight into memory, against cairo's own on
// the same surface: moved by whole pixels, clipped, on transparent and noisy pixels, at device
// scale 2, and reaching far past the surface.
TEST(FillsInMemory, LeaveCairosOwnPixels) {
  struct Case {
    const char* name;
    PixelRect area;  // the canvas part the surface holds
    int scale;
    PixelRect clip, rect;
    bool replace;
  };
  const Case cases[] = {
      {"a fill", {0, 0, kWidth, kHeight}, 1, {0, 0, kWidth, kHeight}, {5, 6, 30, 20}, false},
      {"a replacement far down a canvas",
       {10, 32000, 10 + kWidth, 32000 + kHeight},
       1,
       {0, 32005, 60, 32030},
       {-4, 32002, 50, 32100},
       true},
      {"at device scale 2",
       {0, 0, kWidth / 2, kHeight / 2},
       2,
       {3, 2, 40, 15},
       {1, 1, 20, 9},
       false},
      {"reaching far past the surface",
       {0, 0, kWidth, kHeight},
       1,
       {0, 0, kWidth, kHeight},
       {-9000000, -9000000, 9000000, 30},
       true},
  };
  const Rgb colour{12, 200, 99};
  for (const Case& c : cases) {
    for (const Background background : {Background::kTransparent, Background::kNoise}) {
      SCOPED_TRACE(std::string(c.name) + " on background " + std::to_string(int(background)));
      const CairoSurface ours = SurfaceWith(background), cairos = SurfaceWith(background);
      {
        cairo_surface_flush(ours.get());
        auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(ours.get()));
        const std::size_t stride = std::size_t(cairo_image_surface_get_stride(ours.get())) / 4;
        const PixelRect drawn{c.area.x0, c.area.y0, c.area.x0 + kWidth / c.scale,
                              c.area.y0 + kHeight / c.scale};
        const auto drawing = CairoBackEnd::Instance().DrawInto(pixels, stride, drawn, c.scale);
        drawing->PushClip(c.clip);
        const std::uint64_t fills = FillsInMemory();
        if (c.replace) {
          drawing->Replace(c.rect, colour);
        } else {
          drawing->Fill(c.rect, colour);
        }
        const bool near = c.rect.x0 > -kNearDevice;
        EXPECT_EQ(FillsInMemory() - fills, near ? 1u : 0u);
        drawing->PopClip();
      }
      {
        if (c.scale != 1) cairo_surface_set_device_scale(cairos.get(), c.scale, c.scale);
        const CairoContext cr(cairo_create(cairos.get()));
        cairo_translate(cr.get(), -double(c.area.x0), -double(c.area.y0));
        cairo_rectangle(cr.get(), double(c.clip.x0), double(c.clip.y0),
                        double(c.clip.x1 - c.clip.x0), double(c.clip.y1 - c.clip.y0));
        cairo_clip(cr.get());
        if (c.replace) cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr.get(), colour.Red / 255.0, colour.Green / 255.0,
                             colour.Blue / 255.0);
        cairo_rectangle(cr.get(), double(c.rect.x0), double(c.rect.y0),
                        double(c.rect.x1 - c.rect.x0), double(c.rect.y1 - c.rect.y0));
        cairo_fill(cr.get());
      }
      EXPECT_TRUE(BytesOf(ours.get()) == BytesOf(cairos.get()));
    }
  }
}

}  // namespace
}  // namespace clb::raster
