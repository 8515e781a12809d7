#include "clb/hosts/web/font_shaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "clb/core/text_encoding.h"
#include "clb/hosts/web/font_bytes.h"
#include "clb/hosts/web/font_faces.h"

namespace clb::web {
namespace {

// How much reading a face may take: tables that point into each other can repeat a range of
// characters or glyphs without end, so every character, glyph and ligature read is counted
// against a bound far above any real face's, and a file that passes it is refused.
class Budget {
 public:
  void Spend(std::size_t steps = 1) {
    if (steps > left_)
      throw std::invalid_argument("font file's tables repeat beyond any face's size");
    left_ -= steps;
  }

 private:
  std::size_t left_ = std::size_t(1) << 22;
};

// Step helpers for the character map: format 4 covers the first 65,536 code points by
// segments, format 12 any code point by groups.
void ReadSegments(const FontBytes& bytes, std::size_t at, FaceShapes& shapes, Budget& budget) {
  const std::size_t segments = bytes.U16(at + 6) / 2;
  const std::size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const std::size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::uint32_t first = bytes.U16(starts + 2 * s), last = bytes.U16(ends + 2 * s);
    const std::uint16_t delta = bytes.U16(deltas + 2 * s);
    const std::size_t offset = bytes.U16(offsets + 2 * s);
    for (std::uint32_t c = first; c <= last && c != 0xFFFF; ++c) {
      budget.Spend();
      std::uint16_t glyph = std::uint16_t(c + delta);
      if (offset != 0) {
        glyph = bytes.U16(offsets + 2 * s + offset + 2 * (c - first));
        if (glyph != 0) glyph = std::uint16_t(glyph + delta);
      }
      if (glyph != 0) shapes.glyphs.emplace(char32_t(c), glyph);
    }
  }
}

void ReadGroups(const FontBytes& bytes, std::size_t at, FaceShapes& shapes, Budget& budget) {
  const std::uint32_t groups = bytes.U32(at + 12);
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::size_t group = at + 16 + 12 * std::size_t(g);
    const std::uint32_t first = bytes.U32(group), last = std::min(bytes.U32(group + 4), 0x10FFFFu);
    const std::uint32_t glyph = bytes.U32(group + 8);
    for (std::uint32_t c = first; c <= last; ++c) {
      budget.Spend();
      const std::uint32_t id = glyph + (c - first);
      if (id != 0 && id <= 0xFFFF) shapes.glyphs.emplace(char32_t(c), std::uint16_t(id));
    }
  }
}

// Step: the Unicode character map, the full one (3, 10) before the first plane's (3, 1).
void ReadCharacterMap(const FontBytes& bytes, FaceShapes& shapes, Budget& budget) {
  const std::size_t cmap = bytes.NeedTable("cmap", 4);
  std::optional<std::size_t> bmp, full;
  for (std::size_t i = 0, n = bytes.U16(cmap + 2); i < n; ++i) {
    const std::size_t record = cmap + 4 + 8 * i;
    const int platform = bytes.U16(record), encoding = bytes.U16(record + 2);
    const std::size_t at = cmap + bytes.U32(record + 4);
    const int format = bytes.U16(at);
    if (format == 12 && (platform == 3 || platform == 0)) full = at;
    if (format == 4 && (platform == 3 || platform == 0) && encoding <= 3) bmp = at;
  }
  if (full) return ReadGroups(bytes, *full, shapes, budget);
  if (bmp) return ReadSegments(bytes, *bmp, shapes, budget);
  throw std::invalid_argument("font file has no Unicode character map");
}

// The glyphs a coverage table lists, each with its index.
std::vector<std::pair<std::uint16_t, std::size_t>> Covered(const FontBytes& bytes, std::size_t at,
                                                           Budget& budget) {
  std::vector<std::pair<std::uint16_t, std::size_t>> covered;
  const int format = bytes.U16(at);
  const std::size_t count = bytes.U16(at + 2);
  for (std::size_t i = 0; i < count; ++i) {
    budget.Spend();
    if (format == 1) covered.emplace_back(bytes.U16(at + 4 + 2 * i), i);
    if (format != 2) continue;
    const std::size_t range = at + 4 + 6 * i;
    const std::uint32_t first = bytes.U16(range), last = bytes.U16(range + 2);
    budget.Spend(last >= first ? last - first + 1 : 0);
    for (std::uint32_t g = first; g <= last; ++g)
      covered.emplace_back(std::uint16_t(g), bytes.U16(range + 4) + (g - first));
  }
  return covered;
}

using LigatureLookup = std::unordered_map<std::uint16_t, std::vector<Ligature>>;

// Step: one ligature subtable's sets, each under the first glyph it starts with.
void ReadLigatureSubtable(const FontBytes& bytes, std::size_t at, LigatureLookup& lookup,
                          Budget& budget) {
  if (bytes.U16(at) != 1) return;
  const std::size_t coverage = at + bytes.U16(at + 2), sets = bytes.U16(at + 4);
  for (const auto& [first, index] : Covered(bytes, coverage, budget)) {
    if (index >= sets) continue;
    const std::size_t set = at + bytes.U16(at + 6 + 2 * index);
    for (std::size_t l = 0, n = bytes.U16(set); l < n; ++l) {
      const std::size_t ligature = set + bytes.U16(set + 2 + 2 * l);
      Ligature made{{}, bytes.U16(ligature)};
      const std::size_t count = bytes.U16(ligature + 2);
      budget.Spend(1 + count);
      for (std::size_t c = 1; c < count; ++c) made.rest.push_back(bytes.U16(ligature + 2 + 2 * c));
      lookup[first].push_back(std::move(made));
    }
  }
}

// A lookup's ligatures (type 4, or an extension of type 7 that holds type 4), or none.
LigatureLookup ReadLigatureLookup(const FontBytes& bytes, std::size_t at, Budget& budget) {
  LigatureLookup lookup;
  const int type = bytes.U16(at);
  for (std::size_t s = 0, n = bytes.U16(at + 4); s < n; ++s) {
    const std::size_t subtable = at + bytes.U16(at + 6 + 2 * s);
    if (type == 4) ReadLigatureSubtable(bytes, subtable, lookup, budget);
    if (type == 7 && bytes.U16(subtable + 2) == 4)
      ReadLigatureSubtable(bytes, subtable + bytes.U32(subtable + 4), lookup, budget);
  }
  return lookup;
}

bool IsLigatureFeature(const FontBytes& bytes, std::size_t record) {
  static constexpr std::array<std::string_view, 3> kTags{"liga", "clig", "rlig"};
  return std::any_of(kTags.begin(), kTags.end(), [&](std::string_view tag) {
    return bytes.U16(record) == (std::uint8_t(tag[0]) << 8 | std::uint8_t(tag[1])) &&
           bytes.U16(record + 2) == (std::uint8_t(tag[2]) << 8 | std::uint8_t(tag[3]));
  });
}

// The default language system of the Latin script, or of the default script when the face has
// no Latin one: the features a Latin line is shaped with.
std::optional<std::size_t> LatinLanguage(const FontBytes& bytes, std::size_t scripts) {
  std::optional<std::size_t> fallback;
  for (std::size_t i = 0, n = bytes.U16(scripts); i < n; ++i) {
    const std::size_t record = scripts + 2 + 6 * i;
    const std::uint32_t tag = bytes.U32(record);
    const std::size_t script = scripts + bytes.U16(record + 4);
    if (bytes.U16(script) == 0) continue;
    const std::size_t language = script + bytes.U16(script);
    if (tag == 0x6C61746E) return language;      // "latn"
    if (tag == 0x44464C54) fallback = language;  // "DFLT"
  }
  return fallback;
}

// Step: the ligature lookups the Latin script's ligature features name, in lookup order.
void ReadLigatures(const FontBytes& bytes, FaceShapes& shapes, Budget& budget) {
  const std::optional<std::size_t> gsub = bytes.Table("GSUB", 10);
  if (!gsub) return;
  const std::optional<std::size_t> language = LatinLanguage(bytes, *gsub + bytes.U16(*gsub + 4));
  if (!language) return;
  const std::size_t features = *gsub + bytes.U16(*gsub + 6);
  const std::size_t lookups = *gsub + bytes.U16(*gsub + 8);
  std::vector<std::size_t> indices;
  for (std::size_t i = 0, n = bytes.U16(*language + 4); i < n; ++i) {
    const std::size_t feature = bytes.U16(*language + 6 + 2 * i);
    const std::size_t record = features + 2 + 6 * feature;
    if (feature >= bytes.U16(features) || !IsLigatureFeature(bytes, record)) continue;
    const std::size_t table = features + bytes.U16(record + 4);
    for (std::size_t k = 0, count = bytes.U16(table + 2); k < count; ++k)
      indices.push_back(bytes.U16(table + 4 + 2 * k));
  }
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (const std::size_t index : indices) {
    if (index >= bytes.U16(lookups)) continue;
    LigatureLookup lookup =
        ReadLigatureLookup(bytes, lookups + bytes.U16(lookups + 2 + 2 * index), budget);
    if (!lookup.empty()) shapes.ligatures.push_back(std::move(lookup));
  }
}

// Step: every glyph's box from its outline's header in glyf, found through loca; a glyph with
// no outline has no box.
void ReadGlyphBoxes(const FontBytes& bytes, FaceShapes& shapes) {
  const std::size_t glyf = bytes.NeedTable("glyf", 0), loca = bytes.NeedTable("loca", 0);
  const bool long_offsets = bytes.S16(bytes.NeedTable("head", 54) + 50) != 0;
  const std::size_t count = bytes.U16(bytes.NeedTable("maxp", 6) + 4);
  const auto offset = [&](std::size_t glyph) {
    return long_offsets ? std::size_t(bytes.U32(loca + 4 * glyph))
                        : 2 * std::size_t(bytes.U16(loca + 2 * glyph));
  };
  shapes.boxes.reserve(count);
  for (std::size_t g = 0, start = offset(0); g < count; ++g) {
    const std::size_t end = offset(g + 1);
    GlyphBox box;
    if (end > start) {
      const std::size_t at = glyf + start;
      box = GlyphBox{bytes.S16(at + 2), bytes.S16(at + 4), bytes.S16(at + 6), bytes.S16(at + 8),
                     true};
    }
    shapes.boxes.push_back(box);
    start = end;
  }
}

// Whether the ligature joins the clusters after `at`, and so how many it joins.
bool Joins(const Ligature& ligature, const std::vector<Cluster>& clusters, std::size_t at) {
  if (clusters.size() - at - 1 < ligature.rest.size()) return false;
  for (std::size_t k = 0; k < ligature.rest.size(); ++k)
    if (clusters[at + 1 + k].glyph != ligature.rest[k]) return false;
  return true;
}

}  // namespace

FaceShapes ReadFaceShapes(std::span<const std::uint8_t> file) {
  const FontBytes bytes(file);
  FaceShapes shapes;
  Budget budget;
  ReadCharacterMap(bytes, shapes, budget);
  ReadLigatures(bytes, shapes, budget);
  ReadGlyphBoxes(bytes, shapes);
  return shapes;
}

std::vector<Cluster> ClustersOf(const FaceShapes& face, std::string_view utf8) {
  std::vector<Cluster> clusters;
  ClustersOf(face, utf8, clusters);
  return clusters;
}

void ClustersOf(const FaceShapes& face, std::string_view utf8, std::vector<Cluster>& clusters) {
  // Step: each character its own cluster, with its glyph (0 for one the face lacks).
  clusters.clear();
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!c) ++pos;
    const auto glyph = c ? face.glyphs.find(*c) : face.glyphs.end();
    clusters.push_back(
        Cluster{pos - start, glyph == face.glyphs.end() ? std::uint16_t(0) : glyph->second});
  }
  // Step: each lookup over the whole line, a cluster taking the first ligature that joins it
  // with those after it.
  for (const auto& lookup : face.ligatures) {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      const auto found = lookup.find(clusters[i].glyph);
      if (found == lookup.end()) continue;
      for (const Ligature& ligature : found->second) {
        if (!Joins(ligature, clusters, i)) continue;
        for (std::size_t k = 1; k <= ligature.rest.size(); ++k)
          clusters[i].bytes += clusters[i + k].bytes;
        clusters.erase(clusters.begin() + std::ptrdiff_t(i) + 1,
                       clusters.begin() + std::ptrdiff_t(i + 1 + ligature.rest.size()));
        clusters[i].glyph = ligature.glyph;
        break;
      }
    }
  }
}

InkSpan SlantedInkOf(const GlyphBox& box, double scale) {
  // Step: the box on whole pixels, its top and bottom as far up and down as the box reaches.
  const double left = std::floor(box.x_min * scale), right = std::ceil(box.x_max * scale);
  const double top = std::ceil(box.y_max * scale), bottom = std::floor(box.y_min * scale);
  // Step: the bottom corners lean left and the top ones right.
  return InkSpan{left + kObliqueShear * bottom, right + kObliqueShear * top};
}

}  // namespace clb::web
