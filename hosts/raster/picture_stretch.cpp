// The stretch is taken in the order the cairo path takes it, because every rounding on the way
// shows in the pixels: first the doubles (the pattern's matrix from device pixels to picture
// pixels, and the fill's rectangle), then their fixed-point forms (16.16 for the matrix, 24.8 for
// the rectangle), and last the samples per device pixel. The matrix never rotates, so a column's
// sample position depends on its x alone and a row's on its y alone: both are worked out once, in
// tables, and the pixels then only weigh and add.
#include "clb/hosts/raster/picture_stretch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "clb/host/picture_scaling.h"

namespace clb::raster {
namespace {

using Fixed = std::int64_t;  // 16.16 for positions in the picture, 24.8 for the fill's edges
constexpr Fixed kOne = 1 << 16;
constexpr double kNearOne = 1.0 / 256;  // an area scale this near 1 counts as none
constexpr double kMaxFixedInt = 32767;  // the largest whole part a 16.16 value may have
constexpr double kMaxOffset = 1 << 30;  // a whole-pixel offset beyond any canvas

enum class Filter { Nearest, Bilinear, Box };

// The nearest multiple of 2^-bits, halves to even.
Fixed ToFixed(double v, int bits) {
  return Fixed(std::nearbyint(std::ldexp(v, bits)));
}

// Whether v is a whole pixel to 1/256 pixel, as the fill's 24.8 numbers see it.
bool OnWholePixel(double v) {
  return (ToFixed(v, 8) & 0xff) == 0;
}

// A scale and translation along one axis: source = scale * device + offset.
struct Axis {
  double scale = 1, offset = 0;
};

// The matrix from device pixels to picture pixels, as cairo composes it from the pattern's
// matrix, the drawing's translation and the device scale.
struct DeviceToPicture {
  Axis x, y;
};

bool HasUnityScale(const DeviceToPicture& m) {
  const double det = m.x.scale * m.y.scale;
  return std::fabs(det * det - 1.0) < kNearOne;
}

bool IsPixelExact(const DeviceToPicture& m) {
  return HasUnityScale(m) && OnWholePixel(m.x.offset) && OnWholePixel(m.y.offset);
}

// Whether the filter that is best for shrinking may give way to the bilinear one along an axis:
// for scales above 3/4, and for an exact half on whole pixels.
bool BilinearWillDo(const Axis& a) {
  const double h = a.scale * a.scale;
  if (h < 1.0 / (0.75 * 0.75)) return true;
  return h > 3.99 && h < 4.01 && OnWholePixel(a.offset);
}

bool IsTranslation(const DeviceToPicture& m) {
  return m.x.scale == 1 && m.y.scale == 1;
}

// A translation that nearest sampling takes to whole pixels, or that is whole already.
bool WholeTranslation(const DeviceToPicture& m, Filter filter, std::array<double, 2>& to) {
  if (!IsTranslation(m)) return false;
  to = {m.x.offset, m.y.offset};
  if (filter == Filter::Nearest) {
    for (double& t : to) t = std::ceil(t - 0.5);
  } else if (to[0] != std::floor(to[0]) || to[1] != std::floor(to[1])) {
    return false;
  }
  return std::fabs(to[0]) <= kMaxFixedInt && std::fabs(to[1]) <= kMaxFixedInt;
}

// An integer rectangle: x, y, width, height.
struct IntRect {
  std::int64_t x = 0, y = 0, w = 0, h = 0;
};

// The sampling as the pixels are taken: the 16.16 matrix (scale and translation per axis), the
// offset added to device pixels first, and the filter. Samples off the picture take the nearest
// edge pixel.
struct Sampling {
  Filter filter = Filter::Bilinear;
  Fixed sx = kOne, tx = 0, sy = kOne, ty = 0;
  std::int64_t ix = 0, iy = 0;
  double box_x = 1, box_y = 1;  // the box filter's width, in picture pixels
  bool solid = false;           // every sample is the one pixel `solid_pixel`
  std::uint32_t solid_pixel = 0;
};

// 16.16 position of the centre of device pixel `d` along an axis (pixel d + ix).
Fixed SamplePosition(Fixed scale, Fixed translate, std::int64_t d) {
  return scale * d + translate + ((scale * 0x8000 + 0x8000) >> 16);
}

// Splits the translation between the matrix and a whole-pixel offset, so that both stay small
// (pixman's offsets are 16-bit); false for an offset far beyond any canvas.
bool SplitOffset(DeviceToPicture& m, Sampling& s) {
  if (m.x.offset == 0 && m.y.offset == 0) return true;
  // Of the points that the matrix moves by as much along both axes (and the origin), the one
  // nearest the origin.
  double tx = m.x.offset, ty = m.y.offset;
  double norm = std::max(std::fabs(tx), std::fabs(ty));
  for (int i = -1; i < 2; i += 2) {
    for (int j = -1; j < 2; j += 2) {
      double den = (m.x.scale + i) * (m.y.scale + j);
      if (std::fabs(den) < std::numeric_limits<double>::epsilon()) continue;
      double x = -(m.x.offset * (m.y.scale + j));
      double y = -(m.y.offset * (m.x.scale + i));
      den = 1 / den;
      x *= den;
      y *= den;
      const double new_norm = std::max(std::fabs(x), std::fabs(y));
      if (norm > new_norm) {
        norm = new_norm;
        tx = x;
        ty = y;
      }
    }
  }
  tx = std::floor(tx);
  ty = std::floor(ty);
  if (std::fabs(tx) > kMaxOffset || std::fabs(ty) > kMaxOffset) return false;
  s.ix = std::int64_t(-tx);
  s.iy = std::int64_t(-ty);
  m.x.offset = tx * m.x.scale + m.x.offset;
  m.y.offset = ty * m.y.scale + m.y.offset;
  return true;
}

// The 16.16 matrix, its translation corrected so that it agrees with the doubles at the centre
// (xc, yc) of the drawn part; false when it cannot be held in 16.16.
bool ToFixedMatrix(const DeviceToPicture& m, double xc, double yc, Sampling& s) {
  for (double v : {m.x.scale, m.x.offset, m.y.scale, m.y.offset}) {
    if (std::fabs(v) > kMaxFixedInt) return false;
  }
  s.sx = ToFixed(m.x.scale, 16);
  s.tx = ToFixed(m.x.offset, 16);
  s.sy = ToFixed(m.y.scale, 16);
  s.ty = ToFixed(m.y.offset, 16);
  if (HasUnityScale(m)) return true;
  // The inverse: device = (picture - offset) / scale.
  const double inv_sx = m.x.scale != 1 ? 1 / m.x.scale : 1;
  const double inv_tx = m.x.scale != 1 ? -m.x.offset * inv_sx : -m.x.offset;
  const double inv_sy = m.y.scale != 1 ? 1 / m.y.scale : 1;
  const double inv_ty = m.y.scale != 1 ? -m.y.offset * inv_sy : -m.y.offset;
  const Fixed vx = ToFixed(xc, 16), vy = ToFixed(yc, 16);
  for (int i = 0; i < 5; ++i) {
    const Fixed px = s.sx * (vx >> 16) + s.tx + ((s.sx * (vx & 0xffff) + 0x8000) >> 16);
    const Fixed py = s.sy * (vy >> 16) + s.ty + ((s.sy * (vy & 0xffff) + 0x8000) >> 16);
    double x = inv_sx * (double(px) / kOne) + inv_tx - xc;
    double y = inv_sy * (double(py) / kOne) + inv_ty - yc;
    const Fixed dx = ToFixed(m.x.scale * x, 16), dy = ToFixed(m.y.scale * y, 16);
    s.tx -= dx;
    s.ty -= dy;
    if (dx == 0 && dy == 0) break;
  }
  return true;
}

// The picture pixels that the samples of `bounded` (device pixels) may reach.
IntRect SampledArea(const DeviceToPicture& m, Filter filter, const IntRect& bounded) {
  double x1 = m.x.scale * (bounded.x + 0.5) + m.x.offset;
  double x2 = m.x.scale * (bounded.x + 0.5 + double(bounded.w - 1)) + m.x.offset;
  double y1 = m.y.scale * (bounded.y + 0.5) + m.y.offset;
  double y2 = m.y.scale * (bounded.y + 0.5 + double(bounded.h - 1)) + m.y.offset;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto pad = [filter](double scale) {
    if (filter == Filter::Nearest) return 0.004;
    if (filter == Filter::Bilinear) return 0.495;
    const double h = std::fabs(scale);
    if (h <= 1.0) return 0.495;
    if (h >= 16.0) return 7.92;
    return h * 0.495;
  };
  const double padx = pad(m.x.scale), pady = pad(m.y.scale);
  IntRect r;
  r.x = std::int64_t(std::floor(x1 - padx));
  r.y = std::int64_t(std::floor(y1 - pady));
  r.w = std::int64_t(std::floor(x2 + padx) + 1.0) - r.x;
  r.h = std::int64_t(std::floor(y2 + pady) + 1.0) - r.y;
  return r;
}

// The sampling of the composed matrix `m` over `bounded`, by the filter the pattern asked for.
bool MakeSampling(DeviceToPicture m, Filter asked, const IntRect& bounded,
                  const RasterPicture& picture, Sampling& s) {
  // Filters that change nothing, or little, give way to simpler ones.
  Filter filter = asked;
  if (filter != Filter::Nearest) {
    if (IsPixelExact(m)) {
      filter = Filter::Nearest;
    } else if (filter == Filter::Box && BilinearWillDo(m.x) && BilinearWillDo(m.y)) {
      filter = Filter::Bilinear;
    }
  }
  std::array<double, 2> to{};
  if (WholeTranslation(m, filter, to)) {
    m.x.offset = to[0];
    m.y.offset = to[1];
  }
  // Samples that all fall on one pixel of the picture take its colour as it is.
  const IntRect area = SampledArea(m, filter, bounded);
  if (area.w == 1 && area.h == 1 && area.x >= 0 && area.y >= 0 && area.x < picture.Width() &&
      area.y < picture.Height()) {
    s.solid = true;
    s.solid_pixel = picture.PixelAt(int(area.x), int(area.y));
    return true;
  }
  const double xc = double(bounded.x) + double(bounded.w) / 2.;
  const double yc = double(bounded.y) + double(bounded.h) / 2.;
  if (WholeTranslation(m, filter, to)) {
    s.filter = Filter::Nearest;
    s.ix = std::int64_t(std::lround(to[0]));
    s.iy = std::int64_t(std::lround(to[1]));
    return true;
  }
  if (!SplitOffset(m, s) || !ToFixedMatrix(m, xc, yc, s)) return false;
  s.filter = filter;
  s.box_x = std::min(std::fabs(m.x.scale), 16.0);
  s.box_y = std::min(std::fabs(m.y.scale), 16.0);
  if (s.box_x < 1.0 / 0.75) s.box_x = 1.0;
  if (s.box_y < 1.0 / 0.75) s.box_y = 1.0;
  return true;
}

// --- The box filter's weights, in 16.16, for each of its phases.

struct BoxKernel {
  int width = 2;               // taps
  int phase_bits = 0;          // log2 of the phases
  std::vector<Fixed> weights;  // phases x width
};

// A box r pixels wide against a pixel at distance x: how much of the pixel it holds.
double BoxWeight(double x, double r) {
  return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
}

// Each phase's weights, normalized to sum to one, any rounding left on the middle tap.
void MakeBoxKernel(double r, BoxKernel& k) {
  k.width = r < 1.0 ? 2 : int(std::ceil(r + 1));
  k.phase_bits = 0;
  while (r * double(1 << k.phase_bits) <= 128.0) ++k.phase_bits;
  const int phases = 1 << k.phase_bits;
  k.weights.assign(std::size_t(phases) * std::size_t(k.width), 0);
  const double step = 1.0 / phases;
  for (int i = 0; i < phases; ++i) {
    Fixed* p = k.weights.data() + std::size_t(i) * std::size_t(k.width);
    const double frac = (i + .5) * step;
    const double x1 = std::ceil(frac - k.width / 2.0 - 0.5) - frac + 0.5;
    double total = 0;
    for (int j = 0; j < k.width; ++j) {
      const double v = BoxWeight(x1 + j, r);
      total += v;
      p[j] = std::int32_t(v * 65536.0);
    }
    total = 1 / total;
    Fixed new_total = 0;
    for (int j = 0; j < k.width; ++j) {
      p[j] = std::int32_t(double(p[j]) * total);
      new_total += p[j];
    }
    p[k.width / 2] += kOne - new_total;
  }
}

// --- Per column (and per row) where the samples fall.

// One axis of a sample: the first picture pixel it reads and, for the bilinear filter, the
// weight of the second (7 bits); for the box filter, the phase of its weights.
struct Tap {
  std::int64_t first = 0;
  int weight = 0;
};

// The two pixels around the sample's centre, and the second's share.
Tap BilinearTap(Fixed v) {
  const Fixed x = v - kOne / 2;
  return {x >> 16, int((x >> 9) & 0x7f)};
}

// The sample's centre moved to the middle of its phase, and the filter's taps laid about it.
Tap BoxTap(Fixed v, const BoxKernel& k) {
  const int shift = 16 - k.phase_bits;
  const Fixed x = ((v >> shift) << shift) + ((Fixed(1) << shift) >> 1);
  const Fixed off = ((Fixed(k.width) << 16) - kOne) >> 1;
  return {(x - 1 - off) >> 16, int((x & 0xffff) >> shift)};
}

// The pixel the centre lies in; a centre on a pixel's edge takes the pixel before it.
Tap NearestTap(Fixed v) {
  return {(v - 1) >> 16, 0};
}

// A picture pixel; beyond the picture's edge, the nearest edge pixel.
class Source {
 public:
  explicit Source(const RasterPicture& picture)
      : pixels_(picture.Pixels().data()), width_(picture.Width()), height_(picture.Height()) {}

  std::uint32_t At(std::int64_t x, std::int64_t y) const {
    x = std::clamp<std::int64_t>(x, 0, width_ - 1);
    y = std::clamp<std::int64_t>(y, 0, height_ - 1);
    return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
  }

 private:
  const std::uint32_t* pixels_;
  std::int64_t width_, height_;
};

// The bilinear filter a row at a time: the two picture rows that a device row reads are blended
// once per picture column with the row's weight, and each pixel then blends two neighbouring
// columns. That is the same integer sum as weighing the four pixels at once (8-bit weights each
// way, the sum taken down by 16 bits), so the result is the same too.
class BilinearRows {
 public:
  // For taps whose first columns lie in [lo, hi].
  BilinearRows(std::int64_t lo, std::int64_t hi)
      : lo_(lo), blends_(static_cast<std::size_t>(hi - lo + 2)) {}

  void Start(const Source& src, const Tap& ty) {
    const std::uint32_t dy = std::uint32_t(ty.weight) << 1;
    for (std::size_t i = 0; i < blends_.size(); ++i) {
      const std::int64_t x = lo_ + std::int64_t(i);
      const std::uint32_t top = src.At(x, ty.first), bottom = src.At(x, ty.first + 1);
      for (int c = 0; c < 4; ++c) {
        blends_[i][std::size_t(c)] =
            ((top >> (8 * c)) & 0xff) * (256 - dy) + ((bottom >> (8 * c)) & 0xff) * dy;
      }
    }
  }

  std::uint32_t At(const Tap& tx) const {
    const std::uint32_t dx = std::uint32_t(tx.weight) << 1;
    const Blend& left = blends_[std::size_t(tx.first - lo_)];
    const Blend& right = blends_[std::size_t(tx.first - lo_ + 1)];
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      const std::size_t i = std::size_t(c);
      out |= ((left[i] * (256 - dx) + right[i] * dx) >> 16) << (8 * c);
    }
    return out;
  }

 private:
  using Blend = std::array<std::uint32_t, 4>;
  std::int64_t lo_;
  std::vector<Blend> blends_;
};

// The box filter's weighted sum: each tap's weight is the product of its column's and its row's,
// rounded to 16.16, and each channel's sum rounded to 8 bits.
std::uint32_t Box(const Source& src, const BoxKernel& kx, const BoxKernel& ky, const Tap& tx,
                  const Tap& ty) {
  const Fixed* wy = ky.weights.data() + std::size_t(ty.weight) * std::size_t(ky.width);
  const Fixed* wx0 = kx.weights.data() + std::size_t(tx.weight) * std::size_t(kx.width);
  std::array<std::int64_t, 4> tot{};
  for (int i = 0; i < ky.width; ++i) {
    if (wy[i] == 0) continue;
    for (int j = 0; j < kx.width; ++j) {
      if (wx0[j] == 0) continue;
      const std::uint32_t pixel = src.At(tx.first + j, ty.first + i);
      const std::int64_t f = std::int32_t((wx0[j] * wy[i] + 0x8000) >> 16);
      for (int c = 0; c < 4; ++c)
        tot[std::size_t(c)] += std::int64_t((pixel >> (8 * c)) & 0xff) * f;
    }
  }
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const std::int64_t v = std::clamp<std::int64_t>((tot[std::size_t(c)] + 0x8000) >> 16, 0, 255);
    out |= std::uint32_t(v) << (8 * c);
  }
  return out;
}

// --- Coverage of the fill's rectangle, from its 24.8 edges.

// What a pixel of row or column `p` holds of the span [lo, hi) (24.8), out of 256.
int EdgeShare(std::int64_t p, Fixed lo, Fixed hi) {
  const std::int64_t p1 = lo >> 8, p2 = hi >> 8;
  if (p2 <= p1) return p == p2 ? int(hi - lo) : 0;
  if (p == p1 && (lo & 0xff) != 0) return 256 - int(lo & 0xff);
  if (p == p2) return int(hi & 0xff);
  return p >= p1 && p < p2 ? 256 : 0;
}

// The coverage of a pixel whose row holds `row` of 256 and whose column `column` of 256, as the
// rectangle's scan converter gives it (0 to 255).
int Coverage(int row, int column) {
  if (column == 256) return row - (row >> 8);
  return (row * column) >> 8;
}

// A premultiplied pixel times a coverage, each channel rounded.
std::uint32_t Multiply(std::uint32_t pixel, int coverage) {
  if (coverage == 255) return pixel;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t t = ((pixel >> shift) & 0xff) * std::uint32_t(coverage) + 0x80;
    out |= (((t >> 8) + t) >> 8) << shift;
  }
  return out;
}

// --- The drawing.

// Where the fill lands on its target, in device pixels: its 24.8 edges, and the pixels it may
// change (the surface or clip it is drawn within).
struct Fill {
  Fixed left = 0, top = 0, right = 0, bottom = 0;
  IntRect bounded;
};

// A rectangle in canvas units as cairo turns it into device edges on a target whose device
// pixel (0, 0) lies at canvas `at`.
bool MakeFill(double x, double y, double w, double h, double at_x, double at_y, int scale,
              const IntRect& within, Fill& fill) {
  fill.left = ToFixed(scale * (x - at_x), 8);
  fill.top = ToFixed(scale * (y - at_y), 8);
  fill.right = fill.left + ToFixed(scale * w, 8);
  fill.bottom = fill.top + ToFixed(scale * h, 8);
  if (fill.right <= fill.left || fill.bottom <= fill.top) return false;
  const std::int64_t x0 = std::max(fill.left >> 8, within.x);
  const std::int64_t y0 = std::max(fill.top >> 8, within.y);
  const std::int64_t x1 = std::min((fill.right + 0xff) >> 8, within.x + within.w);
  const std::int64_t y1 = std::min((fill.bottom + 0xff) >> 8, within.y + within.h);
  if (x1 <= x0 || y1 <= y0) return false;
  fill.bounded = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Per column of the output: its share of the fill, and its sample's tap.
struct Column {
  int share = 0;
  Tap tap;
};

// The box filter's weights along each axis, when the sampling uses it.
struct Kernels {
  BoxKernel x, y;
};

Tap TapAt(const Sampling& s, Fixed scale, Fixed translate, std::int64_t d, const BoxKernel& k) {
  const Fixed v = SamplePosition(scale, translate, d);
  if (s.filter == Filter::Box) return BoxTap(v, k);
  if (s.filter == Filter::Bilinear) return BilinearTap(v);
  return NearestTap(v);
}

// The sample of the filters that take no row blends.
std::uint32_t SampleAt(const Source& src, const Sampling& s, const Kernels& k, const Tap& tx,
                       const Tap& ty) {
  if (s.solid) return s.solid_pixel;
  if (s.filter == Filter::Box) return Box(src, k.x, k.y, tx, ty);
  return src.At(tx.first, ty.first);
}

// Each output column's share of the fill and its tap; its device pixel is the target's dx + i.
std::vector<Column> ColumnsOf(const Sampling& s, const Fill& fill, const Kernels& k,
                              std::int64_t dx, std::int64_t width) {
  const IntRect& b = fill.bounded;
  std::vector<Column> columns(static_cast<std::size_t>(width));
  for (std::int64_t i = 0; i < width; ++i) {
    const std::int64_t x = dx + i;
    Column& c = columns[std::size_t(i)];
    c.share = x >= b.x && x < b.x + b.w ? EdgeShare(x, fill.left, fill.right) : 0;
    c.tap = TapAt(s, s.sx, s.tx, x + s.ix, k.x);
  }
  return columns;
}

// Fills out.pixels for the landing, whose device pixel (0, 0) is the target's (dx, dy).
void Render(const RasterPicture& picture, const Sampling& s, const Fill& fill, std::int64_t dx,
            std::int64_t dy, StretchedPicture& out) {
  const std::int64_t width = out.Width(), height = out.Height();
  out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
  Kernels k;
  if (s.filter == Filter::Box) {
    MakeBoxKernel(s.box_x, k.x);
    MakeBoxKernel(s.box_y, k.y);
  }
  const std::vector<Column> columns = ColumnsOf(s, fill, k, dx, width);
  if (columns.empty()) return;
  const Source src(picture);
  // Columns go left to right across the picture, so the first and last taps bound them all.
  std::optional<BilinearRows> rows;
  if (s.filter == Filter::Bilinear && !s.solid) {
    rows.emplace(columns.front().tap.first, columns.back().tap.first);
  }
  const IntRect& b = fill.bounded;
  for (std::int64_t j = 0; j < height; ++j) {
    const std::int64_t y = dy + j;
    const int row_share = y >= b.y && y < b.y + b.h ? EdgeShare(y, fill.top, fill.bottom) : 0;
    if (row_share == 0) continue;
    const Tap ty = TapAt(s, s.sy, s.ty, y + s.iy, k.y);
    if (rows) rows->Start(src, ty);
    std::uint32_t* row = out.pixels.data() + std::size_t(j) * std::size_t(width);
    for (std::int64_t i = 0; i < width; ++i) {
      const Column& c = columns[std::size_t(i)];
      const int coverage = c.share == 0 ? 0 : Coverage(row_share, c.share);
      if (coverage == 0) continue;
      row[i] = Multiply(rows ? rows->At(c.tap) : SampleAt(src, s, k, c.tap, ty), coverage);
    }
  }
}

// The landing's part inside the clip, in canvas units.
struct Landing {
  double x0, y0, x1, y1;
};

// What the picture is drawn onto: a surface of the part's own whose device pixel (0, 0) lies at
// canvas (at_x, at_y), a whole pixel, or the caller's target at `origin`; and the device pixels
// it may change.
struct Target {
  bool apart = true;
  double at_x = 0, at_y = 0;
  IntRect within;
};

Target TargetFor(const VisiblePart& part, int scale, const PixelRect& clip, CanvasPoint origin) {
  Target t;
  t.apart = ScaledApart(part, scale);
  if (t.apart) {
    t.at_x = std::floor(part.dx0);
    t.at_y = std::floor(part.dy0);
    t.within = {0, 0, std::int64_t(std::ceil(part.dx1) - t.at_x) * scale,
                std::int64_t(std::ceil(part.dy1) - t.at_y) * scale};
  } else {
    t.at_x = double(origin.x);
    t.at_y = double(origin.y);
    t.within = {(clip.x0 - origin.x) * scale, (clip.y0 - origin.y) * scale,
                (clip.x1 - clip.x0) * scale, (clip.y1 - clip.y0) * scale};
  }
  return t;
}

// The rectangle filled: on a surface of its own the whole part, in that surface's coordinates;
// on the caller's target the landing.
bool FillFor(const Target& t, const VisiblePart& part, const Landing& landing, int scale,
             Fill& fill) {
  if (t.apart) {
    const double x0 = part.dx0 - t.at_x, y0 = part.dy0 - t.at_y;
    const double x1 = part.dx1 - t.at_x, y1 = part.dy1 - t.at_y;
    return MakeFill(x0, y0, x1 - x0, y1 - y0, 0, 0, scale, t.within, fill);
  }
  return MakeFill(landing.x0, landing.y0, landing.x1 - landing.x0, landing.y1 - landing.y0, t.at_x,
                  t.at_y, scale, t.within, fill);
}

// From device pixels to picture pixels: the pattern's matrix (made for a surface of its own
// with that surface's origin, else for the canvas), after the target's translation and the
// device scale.
DeviceToPicture MatrixFor(const PictureArea& area, const VisiblePart& part, const Target& t,
                          int scale) {
  const double pattern_x = t.apart ? t.at_x : 0, pattern_y = t.apart ? t.at_y : 0;
  DeviceToPicture m;
  m.x.scale = 1 / part.kx;
  m.y.scale = 1 / part.ky;
  m.x.offset = area.x2 - (area.x1 - pattern_x) / part.kx;
  m.y.offset = area.y2 - (area.y1 - pattern_y) / part.ky;
  if (!t.apart) {
    m.x.offset = t.at_x * m.x.scale + m.x.offset;
    m.y.offset = t.at_y * m.y.scale + m.y.offset;
  }
  if (scale != 1) {
    m.x.scale = (1.0 / scale) * m.x.scale;
    m.y.scale = (1.0 / scale) * m.y.scale;
  }
  return m;
}

// The filter the cairo back end sets on the pattern: at device scale 1 an exact copy takes the
// pixels as they are and a stretched one gets the best filter; at other scales every picture
// gets the one all hosts share.
Filter AskedFilter(const VisiblePart& part, int scale) {
  if (scale != 1) {
    return kDeviceScaleFilter == PictureFilter::Nearest ? Filter::Nearest : Filter::Bilinear;
  }
  return part.exact ? Filter::Nearest : Filter::Box;
}

}  // namespace

bool ScaledApart(const VisiblePart& part, double scale) {
  const double cw = std::ceil(part.dx1) - std::floor(part.dx0);
  const double ch = std::ceil(part.dy1) - std::floor(part.dy0);
  return (!part.exact || scale != 1) && cw * ch * scale * scale <= kMaxScaledArea;
}

bool StretchPicture(const RasterPicture& picture, const PictureArea& area, int scale,
                    const PixelRect& clip, StretchedPicture& out, CanvasPoint origin) {
  if (scale < 1 || scale > 8) return false;
  VisiblePart part;
  if (!FindVisiblePart(picture, area, part)) return false;
  // Keep to the landing's part inside the clip.
  const Landing landing{std::max(part.dx0, double(clip.x0)), std::max(part.dy0, double(clip.y0)),
                        std::min(part.dx1, double(clip.x1)), std::min(part.dy1, double(clip.y1))};
  if (landing.x1 <= landing.x0 || landing.y1 <= landing.y0) return false;
  const Target target = TargetFor(part, scale, clip, origin);
  Fill fill;
  if (!FillFor(target, part, landing, scale, fill)) return false;
  Sampling sampling;
  if (!MakeSampling(MatrixFor(area, part, target, scale), AskedFilter(part, scale), fill.bounded,
                    picture, sampling)) {
    return false;
  }
  out.landing = OutwardRect(landing.x0, landing.y0, landing.x1, landing.y1);
  out.scale = scale;
  Render(picture, sampling, fill, std::int64_t(double(out.landing.x0) - target.at_x) * scale,
         std::int64_t(double(out.landing.y0) - target.at_y) * scale, out);
  return true;
}

}  // namespace clb::raster
