// The web host's fonts, checked where the built-in host's answers can be had: which face a name
// draws in, against fontconfig set up with only the six faces the page ships, and the line
// heights and line positions read from the font files, against Pango's at the sizes a list uses,
// and the ligatures and slanted glyph boxes read from them, against the glyphs Pango shapes and
// the ink it gives a slanted face.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "clb/hosts/raster/cairo_handles.h"
#include "clb/hosts/raster/text.h"
#include "clb/hosts/web/font_faces.h"
#include "clb/hosts/web/font_shaping.h"

namespace clb::web {
namespace {

const std::filesystem::path kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr Face kFaces[] = {Face::kSans,     Face::kSansBold, Face::kMono,
                           Face::kMonoBold, Face::kSerif,    Face::kSerifBold};

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

FaceMetrics MetricsOf(Face face) {
  return ReadFaceMetrics(FileBytes(kFontFolder / FileOf(face)));
}

// Fontconfig with the machine's configuration and only the six faces as its fonts.
class OnlyShippedFaces {
 public:
  // A folder of each process's own, since the tests that set it up run side by side.
  OnlyShippedFaces()
      : folder_(std::filesystem::temp_directory_path() /
                ("clb-web-fonts-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "fonts");
    for (const Face face : kFaces)
      std::filesystem::create_symlink(kFontFolder / FileOf(face), folder_ / "fonts" / FileOf(face));
    const std::string conf = "<?xml version=\"1.0\"?><fontconfig><dir>" +
                             (folder_ / "fonts").string() + "</dir><cachedir>" +
                             (folder_ / "cache").string() +
                             "</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d"
                             "</include></fontconfig>";
    config_ = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
    FcConfigBuildFonts(config_);
  }
  ~OnlyShippedFaces() {
    FcConfigDestroy(config_);
    std::filesystem::remove_all(folder_);
  }

  // What fontconfig draws the name in, each comma-separated family added as Pango adds it.
  FaceChoice Match(const std::string& names, bool bold, bool italic) const {
    FcPattern* pattern = FcPatternCreate();
    for (std::size_t start = 0; start <= names.size();) {
      std::size_t end = names.find(',', start);
      if (end == std::string::npos) end = names.size();
      const std::string family = names.substr(start, end - start);
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      start = end + 1;
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    FaceChoice choice{Face::kSans, false};
    FcChar8* file = nullptr;
    FcMatrix* matrix = nullptr;
    bool found = false;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      const std::string name = std::filesystem::path(reinterpret_cast<char*>(file)).filename();
      for (const Face face : kFaces) {
        if (FileOf(face) == name) choice.face = face, found = true;
      }
      choice.oblique = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                       matrix->xy == kObliqueShear;
    }
    if (match) FcPatternDestroy(match);
    EXPECT_TRUE(found) << names << " matched no shipped face";
    return choice;
  }

  FcConfig* Config() const { return config_; }

 private:
  std::filesystem::path folder_;
  FcConfig* config_ = nullptr;
};

std::string Describe(Face face) {
  return std::string(FileOf(face));
}

TEST(WebFonts, EveryNameDrawsInTheFaceFontconfigMatches) {
  const OnlyShippedFaces fontconfig;
  std::vector<std::string> names = {
      "", "Sans", "Serif", "Monospace", "Arial", "Courier New", "Times New Roman",
      "DejaVu Sans Mono", "dejavusansmono", "DEJAVU  SERIF", "Foo", "mono", "DejaVu",
      // Lists: a family placed by its name decides, else the kinds its names bring.
      "Arial,Serif", "Foo,Serif", "Foo,Courier New", "Arial,Courier New", "Times,Arial",
      "Arial,DejaVu Serif", "Courier New,Serif", "Cousine,Arial", "Tinos,Arial",
      "Impact,Courier New"};
  for (const std::string_view known : KnownFamilyNames()) names.emplace_back(known);
  for (const std::string& name : names) {
    for (const bool bold : {false, true}) {
      for (const bool italic : {false, true}) {
        const FaceChoice want = fontconfig.Match(name, bold, italic);
        const FaceChoice got = ChooseFace(name, bold, italic);
        EXPECT_EQ(got, want) << "\"" << name << "\" bold " << bold << " italic " << italic << ": "
                             << Describe(got.face) << " for " << Describe(want.face);
      }
    }
  }
}

TEST(WebFonts, BrokenFontFilesAreRefusedWithTheirFault) {
  std::vector<std::uint8_t> sans = FileBytes(kFontFolder / FileOf(Face::kSans));
  ASSERT_GT(sans.size(), 1000u);
  const std::vector<std::uint8_t> not_font = {'<', 'h', 't', 'm', 'l', '>', 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> cut(sans.begin(), sans.begin() + 40);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"empty", {}, "cut short"},
      {"a page", not_font, "not a TrueType"},
      {"its table list cut", cut, "cut short"},
      {"its tables gone", std::vector<std::uint8_t>(sans.begin(), sans.begin() + 2000),
       "cut short"},
  };
  for (const Case& c : cases) {
    try {
      ReadFaceMetrics(c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// A Pango context set up as the built-in host's, with the machine's fonts or with those of a
// fontconfig set-up of its own.
class HostLikeContext {
  static std::vector<PangoFontMap*>& KeptMaps() {
    static std::vector<PangoFontMap*> maps;
    return maps;
  }

 public:
  explicit HostLikeContext(FcConfig* fonts = nullptr) {
    map_ = fonts ? pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT)
                 : pango_cairo_font_map_new();
    if (fonts) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), fonts);
    context_ = pango_font_map_create_context(map_);
    pango_cairo_context_set_resolution(context_, 96.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
  }
  ~HostLikeContext() {
    g_object_unref(context_);
    // The font map is kept for the rest of the run: Pango reads the fonts in a thread of its own,
    // which may still be using the map after the test is done with it, and freeing it then
    // crashes that thread.
    KeptMaps().push_back(map_);
  }

  // The baseline of a line of "M", and the font's underline and strikethrough, in Pango units.
  struct Lines {
    int baseline, under_position, under_thickness, strike_position, strike_thickness;
  };
  Lines Measure(const raster::FontSpec& font) const {
    PangoFontDescription* description = DescriptionOf(font);
    PangoLayout* layout = LayOut(font, "M");
    PangoFont* loaded = pango_context_load_font(context_, description);
    PangoFontMetrics* metrics = pango_font_get_metrics(loaded, nullptr);
    const Lines lines{pango_layout_get_baseline(layout),
                      pango_font_metrics_get_underline_position(metrics),
                      pango_font_metrics_get_underline_thickness(metrics),
                      pango_font_metrics_get_strikethrough_position(metrics),
                      pango_font_metrics_get_strikethrough_thickness(metrics)};
    pango_font_metrics_unref(metrics);
    g_object_unref(loaded);
    g_object_unref(layout);
    pango_font_description_free(description);
    return lines;
  }

  // The glyphs of a text's first line and its ink, in pixels.
  struct Shaped {
    std::vector<std::uint16_t> glyphs;
    double ink_x0, ink_x1;
  };
  Shaped Shape(const raster::FontSpec& font, const std::string& text) const {
    PangoLayout* layout = LayOut(font, text);
    Shaped shaped{};
    for (GSList* run = pango_layout_get_line_readonly(layout, 0)->runs; run; run = run->next) {
      const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
      for (int i = 0; i < glyphs->num_glyphs; ++i)
        shaped.glyphs.push_back(std::uint16_t(glyphs->glyphs[i].glyph));
    }
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    shaped.ink_x0 = ink.x / double(PANGO_SCALE);
    shaped.ink_x1 = (ink.x + ink.width) / double(PANGO_SCALE);
    g_object_unref(layout);
    return shaped;
  }

 private:
  static PangoFontDescription* DescriptionOf(const raster::FontSpec& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Name.c_str());
    pango_font_description_set_size(description, int(std::lround(font.Size * PANGO_SCALE)));
    pango_font_description_set_weight(description,
                                      font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
  }
  PangoLayout* LayOut(const raster::FontSpec& font, const std::string& text) const {
    PangoFontDescription* description = DescriptionOf(font);
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    pango_font_description_free(description);
    return layout;
  }

  PangoFontMap* map_;
  PangoContext* context_;
};

// The sizes a list is drawn at: every quarter point up to 20, every point up to 72, then a few
// large ones.
std::vector<double> ListSizes() {
  std::vector<double> sizes;
  for (int quarters = 2; quarters <= 80; ++quarters) sizes.push_back(quarters / 4.0);
  for (int points = 21; points <= 72; ++points) sizes.push_back(points);
  for (const double size : {100.1, 127.5, 333.0, 999.75, raster::kLargestDrawnSize})
    sizes.push_back(size);
  return sizes;
}

raster::FontSpec SpecFor(Face face, double size) {
  static constexpr const char* kNames[] = {"DejaVu Sans",      "DejaVu Sans",  "DejaVu Sans Mono",
                                           "DejaVu Sans Mono", "DejaVu Serif", "DejaVu Serif"};
  const bool bold = face == Face::kSansBold || face == Face::kMonoBold || face == Face::kSerifBold;
  return raster::FontSpec{.Name = kNames[int(face)], .Size = size, .Bold = bold};
}

TEST(WebFonts, LinesAreAsHighAsTheBuiltInHostsAtEverySize) {
  for (const Face face : kFaces) {
    const FaceMetrics metrics = MetricsOf(face);
    for (const double size : ListSizes()) {
      const raster::FontSpec spec = SpecFor(face, size);
      const LineMetrics line = LineMetricsAt(metrics, size);
      const raster::TextLayout one(spec, "M", raster::TextPath::kLayoutOnly);
      ASSERT_EQ(line.height, one.LogicalHeight()) << Describe(face) << " at " << size;
      // Each line break starts a line as high as the first, however it is written.
      const raster::TextLayout four(spec, "a\nb\r\nc\rd", raster::TextPath::kLayoutOnly);
      ASSERT_EQ(4 * line.height, four.LogicalHeight()) << Describe(face) << " at " << size;
    }
  }
}

TEST(WebFonts, BaselineAndLinesSitWherePangoDrawsThem) {
  const HostLikeContext pango;
  for (const Face face : kFaces) {
    const FaceMetrics metrics = MetricsOf(face);
    for (const double size : ListSizes()) {
      const LineMetrics line = LineMetricsAt(metrics, size);
      const HostLikeContext::Lines want = pango.Measure(SpecFor(face, size));
      const std::string at = Describe(face) + " at " + std::to_string(size);
      ASSERT_EQ(line.ascent * PANGO_SCALE, want.baseline) << at;
      ASSERT_EQ(line.underline_top, -want.under_position / double(PANGO_SCALE)) << at;
      ASSERT_EQ(line.underline_thickness, want.under_thickness / double(PANGO_SCALE)) << at;
      ASSERT_EQ(line.strikeout_top, -want.strike_position / double(PANGO_SCALE)) << at;
      ASSERT_EQ(line.strikeout_thickness, want.strike_thickness / double(PANGO_SCALE)) << at;
    }
  }
}

// The texts whose shaping is checked: ligatures alone, within words and after one another,
// letters that join none, and accented letters made of components.
const std::string kShapedTexts[] = {"fi ffl \u00e9\u00df",
                                    "office affluent fjord",
                                    "Hello World",
                                    "ffi fl ff fff",
                                    "0123 (x)",
                                    "f"};

TEST(WebFontShaping, LinesJoinIntoTheGlyphsPangoShapesThemInto) {
  const OnlyShippedFaces fontconfig;
  const HostLikeContext pango(fontconfig.Config());
  for (const Face face : kFaces) {
    const FaceShapes shapes = ReadFaceShapes(FileBytes(kFontFolder / FileOf(face)));
    for (const std::string& text : kShapedTexts) {
      std::vector<std::uint16_t> glyphs;
      std::size_t bytes = 0;
      for (const Cluster& cluster : ClustersOf(shapes, text)) {
        glyphs.push_back(cluster.glyph);
        bytes += cluster.bytes;
      }
      EXPECT_EQ(bytes, text.size()) << Describe(face) << " \"" << text << "\"";
      EXPECT_EQ(glyphs, pango.Shape(SpecFor(face, 12), text).glyphs)
          << Describe(face) << " \"" << text << "\"";
    }
  }
}

TEST(WebFontShaping, ACharacterTheFaceLacksIsAClusterOfItsOwnDrawnByGlyphZero) {
  const FaceShapes sans = ReadFaceShapes(FileBytes(kFontFolder / FileOf(Face::kSans)));
  const std::vector<Cluster> lacking = ClustersOf(sans, "\xF0\xA0\x80\x80x");
  ASSERT_EQ(lacking.size(), 2u);
  EXPECT_EQ(lacking[0].bytes, 4u);
  EXPECT_EQ(lacking[0].glyph, 0);
  EXPECT_EQ(ClustersOf(sans, "").size(), 0u);
}

TEST(WebFontShaping, SlantedGlyphsInkAsFarAsPangoInksThem) {
  const OnlyShippedFaces fontconfig;
  const HostLikeContext pango(fontconfig.Config());
  // Simple glyphs, composite ones (accented letters) and a ligature.
  const std::string texts[] = {"f", "A", "g", "j", "l", "W", "\u00e9", "\u00c5", "\u00df", "fi"};
  for (const Face face : kFaces) {
    const std::vector<std::uint8_t> file = FileBytes(kFontFolder / FileOf(face));
    const FaceShapes shapes = ReadFaceShapes(file);
    const FaceMetrics metrics = ReadFaceMetrics(file);
    for (const double points : {9.75, 20.0, 72.0}) {
      raster::FontSpec spec = SpecFor(face, points);
      spec.Italic = true;
      const double scale = PixelSize(points) / metrics.units_per_em;
      for (const std::string& text : texts) {
        const std::vector<Cluster> clusters = ClustersOf(shapes, text);
        ASSERT_FALSE(clusters.empty());
        if (clusters.size() > 1) continue;  // the face has no ligature for it
        const InkSpan ink = SlantedInkOf(shapes.boxes.at(clusters[0].glyph), scale);
        const HostLikeContext::Shaped want = pango.Shape(spec, text);
        const std::string at = Describe(face) + " at " + std::to_string(points) + " " + text;
        // Pango's box has hinted top and bottom, a pixel from the outline's at most, which the
        // slant turns into a fifth of a pixel.
        EXPECT_NEAR(ink.x0, want.ink_x0, 0.5) << at;
        EXPECT_NEAR(ink.x1, want.ink_x1, 0.5) << at;
      }
    }
  }
}

TEST(WebFontShaping, ASpaceHasNoInkAndADamagedFileIsRefused) {
  const std::vector<std::uint8_t> file = FileBytes(kFontFolder / FileOf(Face::kSerif));
  const FaceShapes shapes = ReadFaceShapes(file);
  EXPECT_FALSE(shapes.boxes.at(ClustersOf(shapes, " ")[0].glyph).inked);
  EXPECT_TRUE(shapes.boxes.at(ClustersOf(shapes, "x")[0].glyph).inked);
  for (const std::size_t kept :
       {std::size_t(0), std::size_t(12), std::size_t(3000), file.size() / 2}) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(kept));
    EXPECT_THROW(ReadFaceShapes(cut), std::invalid_argument) << kept << " bytes";
  }
}

// A font of a character map alone whose 1,000 groups each map every code point: read in full it
// would take a billion steps.
std::vector<std::uint8_t> EndlessCharacterMap() {
  std::vector<std::uint8_t> file;
  const auto put = [&](std::uint64_t value, int bytes) {
    for (int b = bytes - 1; b >= 0; --b) file.push_back(std::uint8_t(value >> (8 * b)));
  };
  const std::uint32_t groups = 1000, cmap_size = 12 + 16 + 12 * groups;
  put(0x00010000, 4), put(1, 2), put(0, 6);  // one table
  file.insert(file.end(), {'c', 'm', 'a', 'p'}), put(0, 4), put(28, 4), put(cmap_size, 4);
  put(0, 2), put(1, 2), put(3, 2), put(10, 2), put(12, 4);  // one map, Unicode in full
  put(12, 2), put(0, 2), put(16 + 12 * groups, 4), put(0, 4), put(groups, 4);
  for (std::uint32_t g = 0; g < groups; ++g) put(0, 4), put(0x10FFFF, 4), put(1, 4);
  return file;
}

TEST(WebFontShaping, TablesThatRepeatWithoutEndAreRefused) {
  try {
    ReadFaceShapes(EndlessCharacterMap());
    ADD_FAILURE() << "read to the end";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("repeat"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace clb::web
