#include "clb/hosts/web/web_text.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "clb/core/errors.h"
#include "clb/hosts/web/font_faces.h"
#include "clb/hosts/web/text_lines.h"

// What text.js gives the module: a line measured or drawn by a canvas in a face at a pixel size
// (drawing answers 0 when there is no 2D context of that handle).
extern "C" {
void clb_text_measure(int face, double px, const char* text, int length, double* out);
int clb_text_draw_line(int context, int face, double px, const char* text, int length, int colour,
                       double x, double baseline, double shear, double underline_top,
                       double underline_thickness, double strikeout_top,
                       double strikeout_thickness);
}

namespace clb::web {
namespace {

// The faces' metrics, each kept once the page has handed its file over.
struct FaceStore {
  std::array<std::optional<FaceMetrics>, kFaceCount> metrics;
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

// A font as the canvas draws it: the face, its pixel size and its line metrics.
struct CanvasFont {
  FaceChoice choice;
  double px;
  LineMetrics line;
};

CanvasFont CanvasFontOf(const raster::FontSpec& font) {
  const FaceChoice choice = ChooseFace(font.Name, font.Bold, font.Italic);
  return CanvasFont{choice, PixelSize(font.Size), LineMetricsAt(MetricsOf(choice.face), font.Size)};
}

double ShearOf(const CanvasFont& font) {
  return font.choice.oblique ? kObliqueShear : 0.0;
}

// A line as the canvas measures it; a slanted line's ink leans by the shear, its top to the
// right and its bottom to the left.
LineMeasure Measure(const CanvasFont& font, std::string_view line) {
  double out[5] = {0, 0, 0, 0, 0};
  clb_text_measure(int(font.choice.face), font.px, line.data(), int(line.size()), out);
  LineMeasure m{out[0], out[1], out[2], out[3], out[4]};
  const double shear = ShearOf(font);
  if (shear != 0 && m.ink_right + m.ink_left > 0) {
    m.ink_left += shear * m.ink_descent;
    m.ink_right += shear * m.ink_ascent;
  }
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
    const int drawn = clb_text_draw_line(
        context, int(canvas.choice.face), canvas.px, lines[i].data(), int(lines[i].size()),
        ColourOf(colour), x, baseline, ShearOf(canvas), line.underline_top,
        font.Underline ? line.underline_thickness : no_line, line.strikeout_top,
        font.Strikethrough ? line.strikeout_thickness : no_line);
    if (!drawn) {
      throw RuntimeError(kInvalidProcedureCall,
                         "There is no 2D context " + std::to_string(context) + " to draw text on");
    }
  }
}

std::shared_ptr<const raster::TextMetrics> LayOutText(const raster::FontSpec& font,
                                                      const std::string& utf8) {
  const CanvasFont canvas = CanvasFontOf(font);
  const std::string text = DrawableText(utf8);
  std::vector<LineMeasure> measures;
  for (const std::string_view line : SplitLines(text)) measures.push_back(Measure(canvas, line));
  return std::make_shared<const WebTextMetrics>(StackLines(canvas.line, measures));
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
    store.metrics.at(std::size_t(face)) = clb::web::ReadFaceMetrics(store.file);
    store.fault.clear();
  } catch (const std::exception& e) {
    store.fault = e.what();
  }
  store.file = {};
  return store.fault.empty() ? nullptr : store.fault.c_str();
}

}  // extern "C"
