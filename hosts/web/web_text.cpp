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
    std::vector<PieceMeasure> found(pieces.size());
    std::vector<std::size_t> missing;  // where a piece not kept yet is asked for
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (const PieceMeasure* m = kept.Look(pieces[i], key_)) {
        found[i] = *m;
      } else {
        missing.push_back(i);
      }
    }
    if (!missing.empty()) MeasureMissing(font, kept, pieces, missing, found);
    return found;
  }

 private:
  static constexpr std::size_t kMostPieces = 1 << 15;

  // The pieces of one font: those of up to seven bytes by a number made of their bytes and
  // length, which is found without hashing a string, the rest by their bytes.
  struct Kept {
    Face face;
    double px;
    std::unordered_map<std::uint64_t, PieceMeasure> short_pieces;
    std::unordered_map<std::string, PieceMeasure> long_pieces;

    static bool Short(std::string_view piece) { return piece.size() <= 7; }
    static std::uint64_t Packed(std::string_view piece) {
      std::uint64_t key = std::uint64_t(piece.size()) << 56;
      for (std::size_t i = 0; i < piece.size(); ++i)
        key |= std::uint64_t(static_cast<unsigned char>(piece[i])) << (8 * i);
      return key;
    }
    // The kept measure of a piece, or null; `key` is a buffer for a long piece's bytes, so that a
    // lookup allocates nothing.
    const PieceMeasure* Look(std::string_view piece, std::string& key) const {
      if (Short(piece)) {
        const auto found = short_pieces.find(Packed(piece));
        return found == short_pieces.end() ? nullptr : &found->second;
      }
      key.assign(piece);
      const auto found = long_pieces.find(key);
      return found == long_pieces.end() ? nullptr : &found->second;
    }
    void Keep(std::string_view piece, const PieceMeasure& m) {
      if (Short(piece)) {
        short_pieces.emplace(Packed(piece), m);
      } else {
        long_pieces.emplace(std::string(piece), m);
      }
    }
  };

  Kept& KeptFor(const CanvasFont& font) {
    for (Kept& kept : fonts_) {
      if (kept.face == font.choice.face && kept.px == font.px) return kept;
    }
    return fonts_.emplace_back(Kept{font.choice.face, font.px, {}, {}});
  }

  // Measures the missing pieces, each once, in one call, and keeps them; when that would keep too
  // many, everything kept before is forgotten first.
  void MeasureMissing(const CanvasFont& font, Kept& kept, std::span<const std::string_view> pieces,
                      const std::vector<std::size_t>& missing, std::vector<PieceMeasure>& found) {
    // Step: each missing piece once, its bytes one after another for text.js.
    std::vector<std::string_view> asked;
    std::vector<std::size_t> answer(missing.size());  // each missing one's place among `asked`
    std::string bytes;
    std::vector<int> lengths;
    for (std::size_t k = 0; k < missing.size(); ++k) {
      const std::string_view piece = pieces[missing[k]];
      const auto seen = std::find(asked.begin(), asked.end(), piece);
      answer[k] = std::size_t(seen - asked.begin());
      if (seen != asked.end()) continue;
      asked.push_back(piece);
      bytes.append(piece);
      lengths.push_back(int(piece.size()));
    }
    std::vector<double> out(asked.size() * 5, 0.0);
    clb_text_measure_pieces(int(font.choice.face), font.px, bytes.data(), lengths.data(),
                            int(lengths.size()), out.data());
    // Step: the answers kept and handed out.
    if (count_ + asked.size() > kMostPieces) Forget();
    for (std::size_t j = 0; j < asked.size(); ++j) {
      const double* m = out.data() + j * 5;
      kept.Keep(asked[j], PieceMeasure{m[0], m[1], m[2], m[3], m[4]});
    }
    count_ += asked.size();
    for (std::size_t k = 0; k < missing.size(); ++k) {
      const double* m = out.data() + answer[k] * 5;
      found[missing[k]] = PieceMeasure{m[0], m[1], m[2], m[3], m[4]};
    }
  }

  void Forget() {
    for (Kept& kept : fonts_) {
      kept.short_pieces.clear();
      kept.long_pieces.clear();
    }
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

// A line of a layout as text.js draws it: its bytes in the layout's text, each cluster's UTF-16
// length and start, and its advance.
struct DrawnLine {
  std::size_t at = 0, bytes = 0;
  std::vector<int> units;
  std::vector<double> starts;
  double width = 0;
};

// A line as the canvas measures it, its clusters each at its whole-pixel place, and as it is
// drawn.
LineMeasure Measure(const CanvasFont& font, std::string_view text, std::string_view line,
                    DrawnLine& drawn) {
  const std::vector<Cluster> clusters = ClustersOfLine(font, line);
  PlacedLine placed = PlaceLine(font, line, clusters);
  LineMeasure m = placed.measure;
  if (font.choice.oblique && m.ink_right + m.ink_left > 0)
    SlantInk(font, clusters, placed.starts, m);
  drawn = DrawnLine{std::size_t(line.data() - text.data()), line.size(),
                    Utf16Lengths(line, clusters), std::move(placed.starts), placed.measure.width};
  return m;
}

// A layout keeps its lines as they are drawn, so drawing a kept layout places nothing again.
class WebTextMetrics final : public raster::TextMetrics {
 public:
  WebTextMetrics(const TextExtents& extents, std::string text, std::vector<DrawnLine> lines)
      : extents_(extents), text_(std::move(text)), lines_(std::move(lines)) {}
  double LogicalHeight() const noexcept override { return extents_.logical_height; }
  raster::TextBox Ink() const noexcept override { return extents_.ink; }
  raster::TextBox Logical() const noexcept override { return extents_.logical; }

  const std::string& Text() const { return text_; }
  const std::vector<DrawnLine>& Lines() const { return lines_; }

 private:
  TextExtents extents_;
  std::string text_;  // drawable
  std::vector<DrawnLine> lines_;
};

std::shared_ptr<const raster::TextMetrics> MakeLayout(const raster::FontSpec& font,
                                                      const std::string& utf8) {
  const CanvasFont canvas = CanvasFontOf(font);
  std::string text = DrawableText(utf8);
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<LineMeasure> measures(lines.size());
  std::vector<DrawnLine> drawn(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    measures[i] = Measure(canvas, text, lines[i], drawn[i]);
  }
  return std::make_shared<const WebTextMetrics>(StackLines(canvas.line, measures), std::move(text),
                                                std::move(drawn));
}

int ColourOf(Rgb colour) {
  return colour.Red << 16 | colour.Green << 8 | colour.Blue;
}

}  // namespace

// The layouts are all made by MakeLayout, so each is a WebTextMetrics.
void DrawText(int context, const raster::FontSpec& font, const std::string& utf8, Rgb colour,
              double x, double y) {
  const CanvasFont canvas = CanvasFontOf(font);
  const LineMetrics& line = canvas.line;
  const double no_line = 0;
  const std::shared_ptr<const raster::TextMetrics> layout = LayOutText(font, utf8);
  const auto& laid_out = static_cast<const WebTextMetrics&>(*layout);
  for (std::size_t i = 0; i < laid_out.Lines().size(); ++i) {
    // Step: each line on its own baseline, with the lines the font asks for.
    const DrawnLine& drawn = laid_out.Lines()[i];
    const double baseline = y + double(i) * line.height + line.ascent;
    const int done = clb_text_draw_line(
        context, int(canvas.choice.face), canvas.px, laid_out.Text().data() + drawn.at,
        int(drawn.bytes), drawn.units.data(), drawn.starts.data(), int(drawn.units.size()),
        ColourOf(colour), x, baseline, ShearOf(canvas), drawn.width, line.underline_top,
        font.Underline ? line.underline_thickness : no_line, line.strikeout_top,
        font.Strikethrough ? line.strikeout_thickness : no_line);
    if (!done) {
      throw RuntimeError(kInvalidProcedureCall,
                         "There is no 2D context " + std::to_string(context) + " to draw text on");
    }
  }
}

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
