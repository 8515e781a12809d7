#include "clb/hosts/web/web_text.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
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
// as its bytes and, for each of its clusters (the runs drawn as one glyph), where it starts and its
// UTF-16 length, in a PlacedCluster each.
extern "C" {
void clb_text_measure_pieces(int face, double px, const char* text, const int* lengths, int count,
                             double* out);
int clb_text_draw_line(int context, int face, double px, const char* text, int bytes,
                       const void* clusters, int count, int colour, double x, double baseline,
                       double shear, double width, double underline_top, double underline_thickness,
                       double strikeout_top, double strikeout_thickness);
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

// The canvas fonts of the last few font specs asked for, so that a row drawn or laid out again
// finds its face and metrics without matching the font's name again. A face handed over anew
// forgets them all.
class KeptFonts {
 public:
  const CanvasFont& Of(const raster::FontSpec& font) {
    for (const Kept& kept : kept_) {
      if (kept.used && kept.size == font.Size && kept.bold == font.Bold &&
          kept.italic == font.Italic && kept.name == font.Name) {
        return kept.font;
      }
    }
    // Step: the font made first (it fails while the faces are not loaded), then kept in the
    // oldest place.
    const CanvasFont made = Make(font);
    Kept& kept = kept_[next_];
    kept.used = false;
    kept.name = font.Name;
    kept.size = font.Size, kept.bold = font.Bold, kept.italic = font.Italic;
    kept.font = made;
    kept.used = true;
    next_ = (next_ + 1) % kept_.size();
    return kept.font;
  }

  void Forget() noexcept {
    for (Kept& kept : kept_) kept.used = false;
  }

 private:
  struct Kept {
    bool used = false;
    std::string name;
    double size = 0;
    bool bold = false, italic = false;
    CanvasFont font{};
  };

  static CanvasFont Make(const raster::FontSpec& font) {
    const FaceChoice choice = ChooseFace(font.Name, font.Bold, font.Italic);
    const FaceMetrics& metrics = MetricsOf(choice.face);
    const double px = PixelSize(font.Size);
    return CanvasFont{choice, px, LineMetricsAt(metrics, font.Size), px / metrics.units_per_em,
                      &Store().shapes[std::size_t(choice.face)]};
  }

  std::array<Kept, 4> kept_;
  std::size_t next_ = 0;
};

KeptFonts& Fonts() {
  static KeptFonts fonts;
  return fonts;
}

const CanvasFont& CanvasFontOf(const raster::FontSpec& font) {
  return Fonts().Of(font);
}

double ShearOf(const CanvasFont& font) {
  return font.choice.oblique ? kObliqueShear : 0.0;
}

// What the canvas measured of each piece of a line (a cluster, or a cluster with the next one) in
// each font. Rows repeat the same few letters, so a line of pieces seen before makes no call to
// the browser at all, and one with new pieces makes a single call for all of them. Everything is
// forgotten when too many pieces are kept. The lists a lookup fills are kept from one to the
// next, so that a lookup allocates nothing once they have room.
class PieceMeasures {
 public:
  // The measures of `pieces` in the font, in their order, valid until the next lookup.
  std::span<const PieceMeasure> Find(const CanvasFont& font,
                                     std::span<const std::string_view> pieces) {
    Kept& kept = KeptFor(font);
    found_.assign(pieces.size(), PieceMeasure{});
    missing_.clear();  // where a piece not kept yet is asked for
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (const PieceMeasure* m = kept.Look(pieces[i], key_)) {
        found_[i] = *m;
      } else {
        missing_.push_back(i);
      }
    }
    if (!missing_.empty()) MeasureMissing(font, kept, pieces);
    return found_;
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
  void MeasureMissing(const CanvasFont& font, Kept& kept,
                      std::span<const std::string_view> pieces) {
    // Step: each missing piece once, its bytes one after another for text.js.
    asked_.clear();
    answer_.resize(missing_.size());  // each missing one's place among `asked_`
    bytes_.clear();
    lengths_.clear();
    for (std::size_t k = 0; k < missing_.size(); ++k) {
      const std::string_view piece = pieces[missing_[k]];
      const auto seen = std::find(asked_.begin(), asked_.end(), piece);
      answer_[k] = std::size_t(seen - asked_.begin());
      if (seen != asked_.end()) continue;
      asked_.push_back(piece);
      bytes_.append(piece);
      lengths_.push_back(int(piece.size()));
    }
    out_.assign(asked_.size() * 5, 0.0);
    clb_text_measure_pieces(int(font.choice.face), font.px, bytes_.data(), lengths_.data(),
                            int(lengths_.size()), out_.data());
    // Step: the answers kept and handed out.
    if (count_ + asked_.size() > kMostPieces) Forget();
    for (std::size_t j = 0; j < asked_.size(); ++j) {
      const double* m = out_.data() + j * 5;
      kept.Keep(asked_[j], PieceMeasure{m[0], m[1], m[2], m[3], m[4]});
    }
    count_ += asked_.size();
    for (std::size_t k = 0; k < missing_.size(); ++k) {
      const double* m = out_.data() + answer_[k] * 5;
      found_[missing_[k]] = PieceMeasure{m[0], m[1], m[2], m[3], m[4]};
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
  // A lookup's lists.
  std::vector<PieceMeasure> found_;
  std::vector<std::size_t> missing_, answer_;
  std::vector<std::string_view> asked_;
  std::string bytes_;
  std::vector<int> lengths_;
  std::vector<double> out_;
};

// The lists that laying out a text fills on the way, kept from one text to the next, so that a
// layout allocates only what it keeps.
struct LayoutRoom {
  std::vector<std::string_view> lines;
  std::vector<LineMeasure> measures;
  std::vector<Cluster> clusters;
  std::vector<std::string_view> pieces;
  std::vector<double> pairs;
  std::vector<double> starts;
  std::vector<int> units;
  PieceMeasures kept;
};

LayoutRoom& Room() {
  static LayoutRoom room;
  return room;
}

// A line's clusters at their whole-pixel places, appended to `starts`, from the measures of its
// pieces; gives the line's measure.
LineMeasure PlaceLine(const CanvasFont& font, std::string_view line, LayoutRoom& room,
                      std::vector<double>& starts) {
  // Step: each cluster alone, then each with the next one, as views of the line's bytes.
  const std::vector<Cluster>& clusters = room.clusters;
  room.pieces.clear();
  std::size_t at = 0;
  for (const Cluster& cluster : clusters) {
    room.pieces.push_back(line.substr(at, cluster.bytes));
    at += cluster.bytes;
  }
  for (std::size_t i = 0; i + 1 < clusters.size(); ++i) {
    const std::string_view first = room.pieces[i];
    room.pieces.push_back(
        line.substr(std::size_t(first.data() - line.data()), first.size() + clusters[i + 1].bytes));
  }
  const std::span<const PieceMeasure> measures = room.kept.Find(font, room.pieces);
  room.pairs.clear();
  for (std::size_t i = clusters.size(); i < measures.size(); ++i)
    room.pairs.push_back(measures[i].width);
  return PlaceClusters(measures.first(clusters.size()), room.pairs, starts);
}

// The ink of a slanted line left and right: each cluster's glyph box slanted as the built-in
// host slants it, at the cluster's start (the canvas measures a glyph as if it stood upright).
void SlantInk(const CanvasFont& font, std::span<const Cluster> clusters,
              std::span<const double> starts, LineMeasure& m) {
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

// The UTF-16 length of each cluster of a well-formed line, as the browser counts its string,
// appended to `units`.
void Utf16Lengths(std::string_view line, std::span<const Cluster> clusters,
                  std::vector<int>& units) {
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
}

// A line of a layout as text.js draws it: its bytes in the layout's text, where its clusters
// start among the layout's, how many there are, and its advance.
struct DrawnLine {
  std::size_t at = 0, bytes = 0;
  std::size_t first = 0, count = 0;
  double width = 0;
};

// A cluster of a line as text.js reads it: its whole-pixel start, then its UTF-16 length.
struct PlacedCluster {
  double start = 0;
  std::int32_t units = 0;
};
static_assert(sizeof(PlacedCluster) == 16 && offsetof(PlacedCluster, units) == 8,
              "text.js reads a cluster's start and length at these places");

// A list whose first `N` items lie in the object that holds it, and any more in a block of their
// own (which then holds them all, so that they lie one after another).
template <typename T, std::size_t N>
class ShortList {
 public:
  void push_back(const T& item) {
    if (size_ < N) {
      near_[size_++] = item;
      return;
    }
    if (size_ == N) far_.assign(near_.begin(), near_.end());
    far_.push_back(item);
    ++size_;
  }
  std::size_t size() const { return size_; }
  const T* data() const { return size_ <= N ? near_.data() : far_.data(); }
  const T& operator[](std::size_t i) const { return data()[i]; }

 private:
  std::array<T, N> near_{};
  std::vector<T> far_;
  std::size_t size_ = 0;
};

// A layout keeps its lines as they are drawn, so drawing a kept layout places nothing again. Its
// clusters lie in one list for all its lines. A row's text is most often one short line, whose
// line and clusters the layout holds in itself: its layout is then one block (two when its text is
// too long to lie in its string).
class WebTextMetrics final : public raster::TextMetrics {
 public:
  explicit WebTextMetrics(std::string text) : text_(std::move(text)) {}
  double LogicalHeight() const noexcept override { return extents_.logical_height; }
  raster::TextBox Ink() const noexcept override { return extents_.ink; }
  raster::TextBox Logical() const noexcept override { return extents_.logical; }

  const std::string& Text() const { return text_; }
  const ShortList<DrawnLine, 1>& Lines() const { return lines_; }
  const PlacedCluster* Clusters(const DrawnLine& line) const {
    return clusters_.data() + line.first;
  }

  // Lays out the text's lines in the font.
  void LayOut(const CanvasFont& font, LayoutRoom& room) {
    SplitLines(text_, room.lines);
    room.measures.clear();
    for (const std::string_view line : room.lines)
      room.measures.push_back(Measure(font, line, room));
    extents_ = StackLines(font.line, room.measures);
  }

 private:
  // A line as the canvas measures it, its clusters each at its whole-pixel place, and as it is
  // drawn.
  LineMeasure Measure(const CanvasFont& font, std::string_view line, LayoutRoom& room) {
    ClustersOf(*font.shapes, line, room.clusters);
    room.starts.clear();
    LineMeasure m = PlaceLine(font, line, room, room.starts);
    const double width = m.width;
    if (font.choice.oblique && m.ink_right + m.ink_left > 0)
      SlantInk(font, room.clusters, room.starts, m);
    room.units.clear();
    Utf16Lengths(line, room.clusters, room.units);
    // Step: the line and its clusters kept as they are drawn.
    const std::size_t first = clusters_.size();
    for (std::size_t i = 0; i < room.clusters.size(); ++i)
      clusters_.push_back(PlacedCluster{room.starts[i], room.units[i]});
    lines_.push_back(DrawnLine{std::size_t(line.data() - text_.data()), line.size(), first,
                               room.clusters.size(), width});
    return m;
  }

  // Clusters a layout holds in itself: a row's text of a word or two.
  static constexpr std::size_t kNearClusters = 24;

  TextExtents extents_;
  std::string text_;  // drawable
  ShortList<DrawnLine, 1> lines_;
  ShortList<PlacedCluster, kNearClusters> clusters_;
};

std::shared_ptr<const raster::TextMetrics> MakeLayout(const raster::FontSpec& font,
                                                      const std::string& utf8) {
  const CanvasFont& canvas = CanvasFontOf(font);
  const auto layout = std::make_shared<WebTextMetrics>(DrawableText(utf8));
  layout->LayOut(canvas, Room());
  return layout;
}

int ColourOf(Rgb colour) {
  return colour.Red << 16 | colour.Green << 8 | colour.Blue;
}

}  // namespace

// The layouts are all made by MakeLayout, so each is a WebTextMetrics.
void DrawText(int context, const raster::FontSpec& font, const std::string& utf8, Rgb colour,
              double x, double y) {
  const CanvasFont& canvas = CanvasFontOf(font);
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
        int(drawn.bytes), laid_out.Clusters(drawn), int(drawn.count), ColourOf(colour), x, baseline,
        ShearOf(canvas), drawn.width, line.underline_top,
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
    clb::web::Fonts().Forget();
    store.fault.clear();
  } catch (const std::exception& e) {
    store.fault = e.what();
  }
  store.file = {};
  return store.fault.empty() ? nullptr : store.fault.c_str();
}

}  // extern "C"
