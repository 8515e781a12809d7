#include "clb/hosts/raster/kept_layouts.h"

#include <iterator>
#include <utility>

namespace clb::raster {
namespace {

std::size_t HashOf(const FontSpec& font, const std::string& text) {
  return MixHash(std::hash<std::string>()(text), FontSpecHash()(font));
}

}  // namespace

KeptLayouts::KeptLayouts(Maker make, std::size_t capacity)
    : make_(std::move(make)), capacity_(capacity < 1 ? 1 : capacity) {}

// A kept layout moves to the front.
const KeptLayouts::Layout* KeptLayouts::Found(const FontSpec& font, const std::string& utf8,
                                              std::size_t hash) {
  const auto found = places_.find(KeyRef{&font, &utf8, hash});
  if (found == places_.end()) return nullptr;
  order_.splice(order_.begin(), order_, found->second);
  return &found->second->layout;
}

KeptLayouts::Layout KeptLayouts::Find(const FontSpec& font, const std::string& utf8) {
  const Layout* found = Found(font, utf8, HashOf(font, utf8));
  return found ? *found : nullptr;
}

KeptLayouts::Layout KeptLayouts::Get(const FontSpec& font, const std::string& utf8) {
  const std::size_t hash = HashOf(font, utf8);
  if (const Layout* found = Found(font, utf8, hash)) return *found;
  // Step: a new one is made before anything is forgotten, so a failure loses nothing.
  Layout layout = make_(font, utf8);
  if (order_.size() < capacity_) {
    order_.emplace_front();
  } else {
    // Forget the least recently used layout and reuse its place at the front.
    places_.erase(RefOf(order_.back()));
    order_.splice(order_.begin(), order_, std::prev(order_.end()));
  }
  Kept& kept = order_.front();
  kept.font = font;
  kept.text = utf8;
  kept.hash = hash;
  kept.layout = layout;
  places_.emplace(RefOf(kept), order_.begin());
  return layout;
}

}  // namespace clb::raster
