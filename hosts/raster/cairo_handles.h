// Owning handles for the cairo and Pango objects the built-in host makes. Each is a unique_ptr
// whose deleter is the library's own release call, so an object made in a scope is released on
// every way out of it, an exception's too, and no create call needs a destroy call typed beside
// it. An object that is handed on to another (a surface to the pattern made from it) is still
// released by its handle: the library keeps its own reference.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace clb::raster {

// Calls `Release` on a non-null pointer.
template <typename T, void (*Release)(T*)>
struct ReleaseWith {
  void operator()(T* object) const { Release(object); }
};

using CairoContext = std::unique_ptr<cairo_t, ReleaseWith<cairo_t, cairo_destroy>>;
using CairoSurface =
    std::unique_ptr<cairo_surface_t, ReleaseWith<cairo_surface_t, cairo_surface_destroy>>;
using CairoPattern =
    std::unique_ptr<cairo_pattern_t, ReleaseWith<cairo_pattern_t, cairo_pattern_destroy>>;
using CairoFontOptions =
    std::unique_ptr<cairo_font_options_t,
                    ReleaseWith<cairo_font_options_t, cairo_font_options_destroy>>;
using PangoDescription =
    std::unique_ptr<PangoFontDescription,
                    ReleaseWith<PangoFontDescription, pango_font_description_free>>;
using PangoAttributes =
    std::unique_ptr<PangoAttrList, ReleaseWith<PangoAttrList, pango_attr_list_unref>>;
using PangoGlyphs =
    std::unique_ptr<PangoGlyphString, ReleaseWith<PangoGlyphString, pango_glyph_string_free>>;
using PangoItemHandle = std::unique_ptr<PangoItem, ReleaseWith<PangoItem, pango_item_free>>;

// A GObject (a font map, a layout) released by dropping the one reference its handle holds.
struct UnrefObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectRef = std::unique_ptr<T, UnrefObject>;

}  // namespace clb::raster
