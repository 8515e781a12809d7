#include "clb/hosts/web/web_text.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/kept_layouts.h"
#include "clb/hosts/web/font_faces.h"
#include "clb/hosts/web/font_shaping.h"
#include "clb/hosts/web/text_lines.h"

// What text.js gives the module: pieces of a line measured by a canvas in a face at a pixel size,
// and a line drawn (0 when there is no 2D context of that handle). Pieces come as their bytes one
// after another and the byte length of each; measuring gives five numbers a piece: its advance and
// its ink left, right, above and below, all nothing where there is no canvas. A line to draw comes
// as its bytes, the UTF-16 length of each of its clusters (the runs drawn as one glyph) and where
// each starts.
extern "C" {
void clb_text_measure_pieces(int face, double px, const char* text, const int* lengths, int count,
                             double* out);
int clb_text_draw_line(int context, int face, double px, const char* text, int bytes,
                       const int* units, const double* starts, int count, int colour, double x,
                       double baseline, double shear, double width, double underline_top,
                       double underline_thickness, double strikeout_top,
                       double strikeout_thickness);
}

namespace clb::web {
namespace {

// The faces' metrics and shapes, each kept once the page has handed its file over.
struct FaceStore {
  std::array<std::optional<FaceMetrics>, kFaceCount> metrics;
  std::array<FaceShapes, kFaceCount> shapes;
  std::vector<std::uint8_t> file;  // the file being handed over
  std::string fault;               // why the last one was refused
};

FaceStore& Store() {
  static FaceStore store;
  return store;
}

const FaceMetrics& MetricsOf(Face face) {
  const std::optional<FaceMetrics>& metrics = Store().metrics[std::size_t(face)];
  if (!metrics) {
    throw RuntimeError(kInvalidProcedureCall, "The font " + std::string(FileOf(face)) +
                                                  " is not loaded: the page loads the fonts "
                                                  "(Module.clbLoadFonts) before it draws");
  }
  return *metrics;
}

// A font as the canvas draws it: the face, its pixel size, its line metrics and its shapes.
struct CanvasFont {
  FaceChoice choice;
  double px;
  LineMetrics line;
  double scale;  // pixels per font unit
  const FaceShapes* shapes;
};

CanvasFont CanvasFontOf(const raster::FontSpec& font) {
  const FaceChoice choice = ChooseFace(font.Name, font.Bold, font.Italic);
  const FaceMetrics& metrics = MetricsOf(choice.face);
  const double px = PixelSize(font.Size);
  return CanvasFont{choice, px, LineMetricsAt(metrics, font.Size), px / metrics.units_per_em,
                    &Store().shapes[std::size_t(choice.face)]};
}

// A line cut into the runs its face draws as one glyph.
std::vector<Cluster> ClustersOfLine(const CanvasFont& font, std::string_view line) {
  return ClustersOf(*font.shapes, line);
}

double ShearOf(const CanvasFont& font) {
  return font.choice.oblique ? kObliqueShear : 0.0;
}

// What the canvas measured of each piece of a line (a cluster, or a cluster with the next one) in
// each font. Rows repeat the same few letters, so a line of pieces seen before makes no call to
// the browser at all, and one with new pieces makes a single call for all of them. Everything is
// forgotten when too many pieces are kept.
class PieceMeasures {
 public:
  // The measures of `pieces` in the font, in their order.
  std::vector<PieceMeasure> Find(const CanvasFont& font, std::span<const std::string_view> pieces) {
    Kept& kept = KeptFor(font);
    MeasureMissing(font, kept, pieces);
    std::vector<PieceMeasure> found;
    found.reserve(pieces.size());
    for (const std::string_view piece : pieces) found.push_back(kept.pieces[Key(piece)]);
    return found;
  }

 private:
  static constexpr std::size_t kMostPieces = 1 << 15;

  struct Kept {
    Face face;
    double px;
    std::unordered_map<std::string, PieceMeasure> pieces;
  };

  // The lookup key in a buffer kept for it, so that a lookup allocates nothing.
  const std::string& Key(std::string_view piece) {
    key_.assign(piece);
    return key_;
  }

  Kept& KeptFor(const CanvasFont& font) {
    for (Kept& kept : fonts_) {
      if (kept.face == font.choice.face && kept.px == font.px) return kept;
    }
    return fonts_.emplace_back(Kept{font.choice.face, font.px, {}});
  }

  // The pieces not kept yet, each once.
  std::vector<std::string_view> Missing(Kept& kept, std::span<const std::string_view> pieces) {
    std::vector<std::string_view> missing;
    for (const std::string_view piece : pieces) {
      if (kept.pieces.count(Key(piece)) != 0) continue;
      if (std::find(missing.begin(), missing.end(), piece) != missing.end()) continue;
      missing.push_back(piece);
    }
    return missing;
  }

  // Measures the pieces not kept yet in one call and keeps them; when that would keep too many,
  // everything is forgotten first (and so all of the line's pieces are measured).
  void MeasureMissing(const CanvasFont& font, Kept& kept,
                      std::span<const std::string_view> pieces) {
    std::vector<std::string_view> missing = Missing(kept, pieces);
    if (missing.empty()) return;
    if (count_ + missing.size() > kMostPieces) {
      Forget();
      missing = Missing(kept, pieces);
    }
    std::string bytes;
    std::vector<int> lengths;
    for (const std::string_view piece : missing) {
      bytes.append(piece);
      lengths.push_back(int(piece.size()));
    }
    std::vector<double> out(missing.size() * 5, 0.0);
    clb_text_measure_pieces(int(font.choice.face), font.px, bytes.data(), lengths.data(),
                            int(lengths.size()), out.data());
    for (std::size_t i = 0; i < missing.size(); ++i) {
      const double* m = out.data() + i * 5;
      kept.pieces.emplace(std::string(missing[i]), PieceMeasure{m[0], m[1], m[2], m[3], m[4]});
    }
    count_ += missing.size();
  }

  void Forget() {
    for (Kept& kept : fonts_) kept.pieces.clear();
    count_ = 0;
  }

  std::vector<Kept> fonts_;
  std::size_t count_ = 0;  // pieces kept, in every font
  std::string key_;
};

// A line's clusters at their whole-pixel places, from the measures of its pieces.
PlacedLine PlaceLine(const CanvasFont& font, std::string_view line,
                     const std::vector<Cluster>& clusters) {
  // Step: each cluster alone, then each with the next one, as views of the line's bytes.
  std::vector<std::string_view> pieces;
  pieces.reserve(clusters.size() * 2);
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const Cluster& cluster : clusters) {
    starts.push_back(at);
    pieces.push_back(line.substr(at, cluster.bytes));
    at += cluster.bytes;
  }
  for (std::size_t i = 0; i + 1 < clusters.size(); ++i) {
    pieces.push_back(line.substr(starts[i], clusters[i].bytes + clusters[i + 1].bytes));
  }
  static PieceMeasures kept;
  const std::vector<PieceMeasure> measures = kept.Find(font, pieces);
  std::vector<double> pairs;
  pairs.reserve(pieces.size() - clusters.size());
  for (std::size_t i = clusters.size(); i < measures.size(); ++i)
    pairs.push_back(measures[i].width);
  return PlaceClusters(std::span(measures).first(clusters.size()), pairs);
}

// The ink of a slanted line left and right: each cluster's glyph box slanted as the built-in
// host slants it, at the cluster's start (the canvas measures a glyph as if it stood upright).
void SlantInk(const CanvasFont& font, const std::vector<Cluster>& clusters,
              const std::vector<double>& starts, LineMeasure& m) {
  double left = 0, right = 0;
  bool inked = false;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const std::uint16_t glyph = clusters[i].glyph;
    if (glyph >= font.shapes->boxes.size() || !font.shapes->boxes[glyph].inked) continue;
    const InkSpan span = SlantedInkOf(font.shapes->boxes[glyph], font.scale);
    left = inked ? std::min(left, starts[i] + span.x0) : starts[i] + span.x0;
    right = inked ? std::max(right, starts[i] + span.x1) : starts[i] + span.x1;
    inked = true;
  }
  if (inked) m.ink_left = -left, m.ink_right = right;
}

// A line as the canvas measures it, its clusters each at its whole-pixel place.
LineMeasure Measure(const CanvasFont& font, std::string_view line) {
  const std::vector<Cluster> clusters = ClustersOfLine(font, line);
  const PlacedLine placed = PlaceLine(font, line, clusters);
  LineMeasure m = placed.measure;
  if (font.choice.oblique && m.ink_right + m.ink_left > 0)
    SlantInk(font, clusters, placed.starts, m);
  return m;
}

// The UTF-16 length of each cluster of a well-formed line, as the browser counts its string.
std::vector<int> Utf16Lengths(std::string_view line, const std::vector<Cluster>& clusters) {
  std::vector<int> units;
  units.reserve(clusters.size());
  std::size_t at = 0;
  for (const Cluster& cluster : clusters) {
    int count = 0;
    for (std::size_t i = at; i < at + cluster.bytes; ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if ((byte & 0xC0) != 0x80) count += byte >= 0xF0 ? 2 : 1;
    }
    units.push_back(count);
    at += cluster.bytes;
  }
  return units;
}

class WebTextMetrics final : public raster::TextMetrics {
 public:
  explicit WebTextMetrics(const TextExtents& extents) : extents_(extents) {}
  double LogicalHeight() const override { return extents_.logical_height; }
  raster::TextBox Ink() const override { return extents_.ink; }
  raster::TextBox Logical() const override { return extents_.logical; }

 private:
  TextExtents extents_;
};

int ColourOf(Rgb colour) {
  return colour.Red << 16 | colour.Green << 8 | colour.Blue;
}

}  // namespace

void DrawText(int context, const raster::FontSpec& font, const std::string& utf8, Rgb colour,
              double x, double y) {
  const CanvasFont canvas = CanvasFontOf(font);
  const LineMetrics& line = canvas.line;
  const double no_line = 0;
  const std::string text = DrawableText(utf8);
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Step: each line on its own baseline, with the lines the font asks for.
    const double baseline = y + double(i) * line.height + line.ascent;
    const std::vector<Cluster> clusters = ClustersOfLine(canvas, lines[i]);
    const PlacedLine placed = PlaceLine(canvas, lines[i], clusters);
    const std::vector<int> units = Utf16Lengths(lines[i], clusters);
    const int drawn = clb_text_draw_line(
        context, int(canvas.choice.face), canvas.px, lines[i].data(), int(lines[i].size()),
        units.data(), placed.starts.data(), int(clusters.size()), ColourOf(colour), x, baseline,
        ShearOf(canvas), placed.measure.width, line.underline_top,
        font.Underline ? line.underline_thickness : no_line, line.strikeout_top,
        font.Strikethrough ? line.strikeout_thickness : no_line);
    if (!drawn) {
      throw RuntimeError(kInvalidProcedureCall,
                         "There is no 2D context " + std::to_string(context) + " to draw text on");
    }
  }
}

namespace {

std::shared_ptr<const raster::TextMetrics> MakeLayout(const raster::FontSpec& font,
                                                      const std::string& utf8) {
  const CanvasFont canvas = CanvasFontOf(font);
  const std::string text = DrawableText(utf8);
  std::vector<LineMeasure> measures;
  for (const std::string_view line : SplitLines(text)) measures.push_back(Measure(canvas, line));
  return std::make_shared<const WebTextMetrics>(StackLines(canvas.line, measures));
}

}  // namespace

// A layout needs the faces loaded and fails before they are, so none is kept that a load would
// change.
std::shared_ptr<const raster::TextMetrics> LayOutText(const raster::FontSpec& font,
                                                      const std::string& utf8) {
  static raster::KeptLayouts kept(MakeLayout);
  return kept.Get(font, utf8);
}

}  // namespace clb::web

// What text.js calls to hand the font files over: the faces' files and CSS families, a buffer
// for a file's bytes, and the reading of its metrics (null, or why the file was refused).
extern "C" {

EMSCRIPTEN_KEEPALIVE int clb_web_face_count() {
  return clb::web::kFaceCount;
}

EMSCRIPTEN_KEEPALIVE const char* clb_web_face_file(int face) {
  return clb::web::FileOf(clb::web::Face(face)).data();
}

EMSCRIPTEN_KEEPALIVE const char* clb_web_face_family(int face) {
  return clb::web::CssFamilyOf(clb::web::Face(face)).data();
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* clb_web_face_buffer(int size) {
  clb::web::FaceStore& store = clb::web::Store();
  store.file.assign(std::size_t(std::max(size, 0)), 0);
  return store.file.data();
}

EMSCRIPTEN_KEEPALIVE const char* clb_web_add_face(int face) {
  clb::web::FaceStore& store = clb::web::Store();
  try {
    // Step: the whole file read before either is kept, so a refused one keeps nothing.
    const clb::web::FaceMetrics metrics = clb::web::ReadFaceMetrics(store.file);
    clb::web::FaceShapes shapes = clb::web::ReadFaceShapes(store.file);
    store.shapes.at(std::size_t(face)) = std::move(shapes);
    store.metrics.at(std::size_t(face)) = metrics;
    store.fault.clear();
  } catch (const std::exception& e) {
    store.fault = e.what();
  }
  store.file = {};
  return store.fault.empty() ? nullptr : store.fault.c_str();
}

}  // extern "C"
