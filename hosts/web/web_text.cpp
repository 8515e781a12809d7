#include "clb/hosts/web/web_text.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/raster/kept_layouts.h"
#include "clb/hosts/web/font_faces.h"
#include "clb/hosts/web/font_shaping.h"
#include "clb/hosts/web/text_lines.h"

// What text.js gives the module: a line measured or drawn by a canvas in a face at a pixel size
// (drawing answers 0 when there is no 2D context of that handle). A line comes as its bytes and
// the byte lengths of its clusters, the runs drawn as one glyph; measuring gives the line's
// advance, its ink and where each cluster starts.
extern "C" {
void clb_text_measure(int face, double px, const char* text, const int* clusters, int count,
                      double* out);
int clb_text_draw_line(int context, int face, double px, const char* text, const int* clusters,
                       int count, int colour, double x, double baseline, double shear,
                       double underline_top, double underline_thickness, double strikeout_top,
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
struct ClusteredLine {
  std::vector<Cluster> clusters;
  std::vector<int> lengths;  // each cluster's bytes, as text.js reads them
};

ClusteredLine ClusteredLineOf(const CanvasFont& font, std::string_view line) {
  ClusteredLine clustered{ClustersOf(*font.shapes, line), {}};
  for (const Cluster& cluster : clustered.clusters) clustered.lengths.push_back(int(cluster.bytes));
  return clustered;
}

double ShearOf(const CanvasFont& font) {
  return font.choice.oblique ? kObliqueShear : 0.0;
}

// The ink of a slanted line left and right: each cluster's glyph box slanted as the built-in
// host slants it, at the cluster's start (the canvas measures a glyph as if it stood upright).
void SlantInk(const CanvasFont& font, const ClusteredLine& line, const double* starts,
              LineMeasure& m) {
  double left = 0, right = 0;
  bool inked = false;
  for (std::size_t i = 0; i < line.clusters.size(); ++i) {
    const std::uint16_t glyph = line.clusters[i].glyph;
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
  const ClusteredLine clustered = ClusteredLineOf(font, line);
  std::vector<double> out(5 + clustered.lengths.size(), 0.0);
  clb_text_measure(int(font.choice.face), font.px, line.data(), clustered.lengths.data(),
                   int(clustered.lengths.size()), out.data());
  LineMeasure m{out[0], out[1], out[2], out[3], out[4]};
  if (font.choice.oblique && m.ink_right + m.ink_left > 0)
    SlantInk(font, clustered, out.data() + 5, m);
  return m;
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
    const ClusteredLine clustered = ClusteredLineOf(canvas, lines[i]);
    const int drawn = clb_text_draw_line(
        context, int(canvas.choice.face), canvas.px, lines[i].data(), clustered.lengths.data(),
        int(clustered.lengths.size()), ColourOf(colour), x, baseline, ShearOf(canvas),
        line.underline_top, font.Underline ? line.underline_thickness : no_line, line.strikeout_top,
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
