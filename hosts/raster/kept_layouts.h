// The layouts of texts most recently used, kept by (font attributes, text) for every platform.
// Laying out a text is the dearest step of drawing it, and a list lays out the same few texts over
// and over: "M" for every row height it measures, and each row it shows at every frame. A layout
// depends on nothing but its font and text, so a kept one measures and draws exactly as a new one
// would; nothing invalidates an entry, and when the cache is full the least recently used one is
// forgotten. The platform says how a layout is made; the cache knows only TextMetrics.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "clb/hosts/raster/font_attributes.h"
#include "clb/hosts/raster/platform.h"

namespace clb::raster {

// How many layouts a platform keeps: enough for every text of a few screens of rows, in a few
// fonts.
inline constexpr std::size_t kKeptLayouts = 512;

class KeptLayouts {
 public:
  using Layout = std::shared_ptr<const TextMetrics>;
  using Maker = std::function<Layout(const FontSpec&, const std::string&)>;

  explicit KeptLayouts(Maker make, std::size_t capacity = kKeptLayouts);

  // The layout of `utf8` in `font`: the kept one, now the most recently used, or one made now and
  // kept in place of the least recently used.
  Layout Get(const FontSpec& font, const std::string& utf8);
  // The kept layout of `utf8` in `font`, now the most recently used; none when none is kept.
  Layout Find(const FontSpec& font, const std::string& utf8);

  std::size_t Size() const { return order_.size(); }

 private:
  // A kept layout's font and text, and their hash, found once when the layout is made.
  struct Kept {
    FontSpec font;
    std::string text;
    std::size_t hash;
    Layout layout;
  };
  // What the map of places is keyed by: the font and text of a kept layout, or of the one asked
  // for, with their hash; neither is copied to look a layout up, and neither is hashed again when
  // its layout is forgotten.
  struct KeyRef {
    const FontSpec* font;
    const std::string* text;
    std::size_t hash;
    bool operator==(const KeyRef& other) const {
      return *text == *other.text && *font == *other.font;
    }
  };
  struct KeyRefHash {
    std::size_t operator()(const KeyRef& key) const { return key.hash; }
  };
  static KeyRef RefOf(const Kept& kept) { return KeyRef{&kept.font, &kept.text, kept.hash}; }
  const Layout* Found(const FontSpec& font, const std::string& utf8, std::size_t hash);

  Maker make_;
  std::size_t capacity_;
  // The most recently used layouts first; the map finds a key's place in that order.
  std::list<Kept> order_;
  std::unordered_map<KeyRef, std::list<Kept>::iterator, KeyRefHash> places_;
};

}  // namespace clb::raster
