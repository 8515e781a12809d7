#include "clb/hosts/web/font_faces.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clb/hosts/web/font_bytes.h"

namespace clb::web {
namespace {

struct FaceFile {
  std::string_view file, css_family;
};

constexpr std::array<FaceFile, kFaceCount> kFaceFiles{{
    {"DejaVuSans.ttf", "DejaVuSans"},
    {"DejaVuSans-Bold.ttf", "DejaVuSans-Bold"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono"},
    {"DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Bold"},
    {"DejaVuSerif.ttf", "DejaVuSerif"},
    {"DejaVuSerif-Bold.ttf", "DejaVuSerif-Bold"},
}};

// The three families; each has a regular and a bold face and no italic one.
enum class Family { kSans, kMono, kSerif };

// How fontconfig's rules place a known name's family in the list it matches. A name of kPlace
// has its family put where the name stands, so the first such name of a list decides. A name of
// kKind only adds its generic family (serif, sans-serif, monospace) at the end of the list, the
// rules for serif names running before those for sans-serif and those before monospace; so a
// list of such names draws in the first of those kinds that any of its names has.
enum class Binding { kPlace, kKind };

struct KnownName {
  std::string_view name;
  Family family;
  Binding binding;
};

using enum Family;
using enum Binding;

// The names fontconfig's configuration knows and where each one leads on a machine with only the
// six faces; a name not here draws in DejaVu Sans.
constexpr KnownName kKnownNames[] = {
    {"Albany", kSans, kKind},
    {"Albany AMT", kSans, kKind},
    {"Andale Mono", kMono, kKind},
    {"AR PL KaitiM Big5", kSans, kKind},
    {"AR PL KaitiM GB", kSans, kKind},
    {"AR PL Mingti2L Big5", kSerif, kKind},
    {"AR PL ShanHeiSun Uni", kSans, kKind},
    {"AR PL SungtiL GB", kSerif, kKind},
    {"AR PL ZenKai Uni", kSerif, kKind},
    {"AR PL Zenkai Uni", kSerif, kKind},
    {"Arev Sans", kSans, kPlace},
    {"Arial", kSans, kKind},
    {"Arial Unicode MS", kSans, kKind},
    {"Arimo", kSans, kKind},
    {"Arshia", kSans, kKind},
    {"Badr", kSerif, kKind},
    {"Baekmuk Batang", kSerif, kKind},
    {"Baekmuk Dotum", kSans, kKind},
    {"Bepa", kSans, kPlace},
    {"Bepa Mono", kMono, kPlace},
    {"Bitstream Prima Sans", kSans, kPlace},
    {"Bitstream Prima Sans Mono", kMono, kPlace},
    {"Bitstream Prima Serif", kSerif, kPlace},
    {"Bitstream Vera Sans", kSans, kPlace},
    {"Bitstream Vera Sans Mono", kMono, kPlace},
    {"Bitstream Vera Serif", kSerif, kPlace},
    {"Britannic", kSans, kKind},
    {"Caladea", kSerif, kKind},
    {"Calibri", kSans, kKind},
    {"Cambria", kSerif, kKind},
    {"Candara", kSans, kKind},
    {"Carlito", kSans, kKind},
    {"Century Gothic", kSans, kKind},
    {"Consolas", kMono, kKind},
    {"Constantia", kSerif, kKind},
    {"Corbel", kSans, kKind},
    {"Courier", kMono, kKind},
    {"Courier New", kMono, kKind},
    {"Courier Std", kMono, kKind},
    {"Cousine", kMono, kKind},
    {"Cumberland", kMono, kKind},
    {"Cumberland AMT", kMono, kKind},
    {"DejaVu LGC Sans", kSans, kPlace},
    {"DejaVu LGC Sans Mono", kMono, kPlace},
    {"DejaVu LGC Serif", kSerif, kPlace},
    {"DejaVu Sans", kSans, kPlace},
    {"DejaVu Sans Mono", kMono, kPlace},
    {"DejaVu Serif", kSerif, kPlace},
    {"Elephant", kSerif, kKind},
    {"Elham", kSans, kKind},
    {"Farnaz", kSans, kKind},
    {"Ferdosi", kSerif, kKind},
    {"Fixedsys", kMono, kKind},
    {"FreeMono", kMono, kKind},
    {"FreeSans", kSans, kKind},
    {"FreeSerif", kSerif, kKind},
    {"Garamond", kSerif, kKind},
    {"Gelasio", kSerif, kKind},
    {"Georgia", kSerif, kKind},
    {"Haettenschweiler", kSans, kKind},
    {"Helvetica", kSans, kKind},
    {"Hunky Sans", kSans, kPlace},
    {"Hunky Serif", kSerif, kPlace},
    {"Inconsolata", kMono, kKind},
    {"Jadid", kSerif, kKind},
    {"Kacst-Qr", kSans, kPlace},
    {"Kochi Gothic", kSans, kKind},
    {"Kochi Mincho", kSerif, kKind},
    {"Koodak", kSans, kKind},
    {"Liberation Mono", kMono, kKind},
    {"Liberation Sans", kSans, kKind},
    {"Liberation Serif", kSerif, kKind},
    {"Lotoos", kSerif, kKind},
    {"Luxi Mono", kMono, kKind},
    {"Luxi Sans", kSans, kKind},
    {"Luxi Serif", kSerif, kKind},
    {"MgOpen Canonica", kSerif, kKind},
    {"MgOpen Cosmetica", kSans, kKind},
    {"MgOpen Modata", kSans, kKind},
    {"MgOpen Moderna", kSans, kKind},
    {"Mitra", kSerif, kKind},
    {"monospace", kMono, kKind},
    {"MS Sans Serif", kSans, kKind},
    {"MS Serif", kSerif, kKind},
    {"NanumGothic", kSans, kKind},
    {"NanumGothicCoding", kMono, kKind},
    {"NanumMyeongjo", kSerif, kKind},
    {"Nasim", kSans, kKind},
    {"Nazli", kSerif, kKind},
    {"Nimbus Mono", kMono, kKind},
    {"Nimbus Mono L", kMono, kKind},
    {"Nimbus Mono PS", kMono, kKind},
    {"Nimbus Roman", kSerif, kKind},
    {"Nimbus Roman No9 L", kSerif, kKind},
    {"Nimbus Sans", kSans, kKind},
    {"Nimbus Sans L", kSans, kKind},
    {"NSimSun", kMono, kKind},
    {"Olwen Sans", kSans, kPlace},
    {"Olwen Sans Mono", kMono, kPlace},
    {"Olwen Serif", kSerif, kPlace},
    {"P052", kSerif, kKind},
    {"Palatino", kSerif, kKind},
    {"Palatino Linotype", kSerif, kKind},
    {"Palladio URW", kSerif, kKind},
    {"Roya", kSans, kKind},
    {"sans-serif", kSans, kPlace},
    {"Sazanami Gothic", kSans, kKind},
    {"Sazanami Mincho", kSerif, kKind},
    {"serif", kSerif, kKind},
    {"SimSun", kSerif, kKind},
    {"Sina", kSans, kKind},
    {"SUSE Sans", kSans, kPlace},
    {"SUSE Sans Mono", kMono, kPlace},
    {"SUSE Serif", kSerif, kPlace},
    {"system-ui", kSans, kPlace},
    {"Tahoma", kSans, kKind},
    {"Terafik", kSans, kKind},
    {"Terminal", kMono, kKind},
    {"TeX Gyre Cursor", kMono, kKind},
    {"TeX Gyre Heros", kSans, kKind},
    {"TeX Gyre Pagella", kSerif, kKind},
    {"TeX Gyre Termes", kSerif, kKind},
    {"Thorndale", kSerif, kKind},
    {"Thorndale AMT", kSerif, kKind},
    {"Times", kSerif, kKind},
    {"Times New Roman", kSerif, kKind},
    {"Tinos", kSerif, kKind},
    {"Titr", kSerif, kKind},
    {"Trebuchet MS", kSans, kKind},
    {"Twentieth Century", kSans, kKind},
    {"UnBatang", kSerif, kKind},
    {"UnDotum", kSans, kKind},
    {"URW Palladio L", kSerif, kKind},
    {"Verajja", kSans, kPlace},
    {"Verajja Serif", kSerif, kPlace},
    {"VerajjaPDA", kSans, kPlace},
    {"Verdana", kSans, kKind},
    {"Zar", kSerif, kKind},
    {"ZYSong18030", kSerif, kKind},
    {"\xEF\xBC\xAD\xEF\xBC\xB3\x20\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", kSans,
     kKind},  // MS Gothic in full-width letters
    {"\xEF\xBC\xAD\xEF\xBC\xB3\x20\xE6\x98\x8E\xE6\x9C\x9D", kSerif, kKind},  // MS Mincho
};

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether two family names are the same to fontconfig: ASCII case and blanks do not count.
bool SameFamily(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == ' ') ++i;
    while (j < b.size() && b[j] == ' ') ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (Folded(a[i++]) != Folded(b[j++])) return false;
  }
}

const KnownName* Known(std::string_view name) {
  for (const KnownName& known : kKnownNames) {
    if (SameFamily(known.name, name)) return &known;
  }
  return nullptr;
}

// The family of a name or list of names: the first name of kPlace, else the first kind in the
// order serif, sans-serif, monospace that a name of kKind brings, else sans-serif.
Family FamilyOf(std::string_view names) {
  bool kinds[3] = {false, false, false};
  for (std::size_t start = 0; start <= names.size();) {
    std::size_t end = names.find(',', start);
    if (end == std::string_view::npos) end = names.size();
    if (const KnownName* known = Known(names.substr(start, end - start))) {
      if (known->binding == kPlace) return known->family;
      kinds[int(known->family)] = true;
    }
    start = end + 1;
  }
  if (kinds[int(kSerif)]) return kSerif;
  if (kinds[int(kSans)]) return kSans;
  return kinds[int(kMono)] ? kMono : kSans;
}

}  // namespace

std::vector<std::string_view> KnownFamilyNames() {
  std::vector<std::string_view> names;
  for (const KnownName& known : kKnownNames) names.push_back(known.name);
  return names;
}

std::string_view FileOf(Face face) {
  return kFaceFiles.at(std::size_t(face)).file;
}

std::string_view CssFamilyOf(Face face) {
  return kFaceFiles.at(std::size_t(face)).css_family;
}

FaceChoice ChooseFace(std::string_view name, bool bold, bool italic) {
  static constexpr Face kRegular[] = {Face::kSans, Face::kMono, Face::kSerif};
  static constexpr Face kBold[] = {Face::kSansBold, Face::kMonoBold, Face::kSerifBold};
  const auto family = std::size_t(FamilyOf(name));
  return FaceChoice{bold ? kBold[family] : kRegular[family], italic};
}

FaceMetrics ReadFaceMetrics(std::span<const std::uint8_t> file) {
  const FontBytes bytes(file);
  // Step: the file is a TrueType (1.0) or an OpenType (OTTO) font.
  const std::uint32_t version = bytes.U32(0);
  if (version != 0x00010000 && version != 0x4F54544F)
    throw std::invalid_argument("not a TrueType or OpenType font file");
  FaceMetrics metrics;
  // Step: the em from head, the line's ascent and descent from hhea.
  metrics.units_per_em = bytes.U16(bytes.NeedTable("head", 54) + 18);
  if (metrics.units_per_em == 0) throw std::invalid_argument("font file's em has no units");
  const std::size_t hhea = bytes.NeedTable("hhea", 36);
  metrics.ascent = bytes.S16(hhea + 4);
  metrics.descent = std::abs(bytes.S16(hhea + 6));
  // Step: the underline from post; the strikeout from OS/2, or where a face without one is given
  // it (as thick as the underline, at two fifths of the ascent).
  const std::size_t post = bytes.NeedTable("post", 32);
  metrics.underline_position = bytes.S16(post + 8);
  metrics.underline_thickness = bytes.S16(post + 10);
  metrics.strikeout_thickness = metrics.underline_thickness;
  metrics.strikeout_position = metrics.ascent * 2 / 5;
  if (const auto os2 = bytes.Table("OS/2", 30)) {
    metrics.strikeout_thickness = bytes.S16(*os2 + 26);
    metrics.strikeout_position = bytes.S16(*os2 + 28);
  }
  return metrics;
}

double PixelSize(double points) {
  return points * 96.0 / 72.0;
}

namespace {

constexpr int kUnits = 1024;  // the text library's units in a pixel

// A length in font units at a size in points, in the text library's units: as its shaper scales
// a font-unit value, from the size in 1024ths of a point, with the em's multiplier in 16.16 fixed
// point and the value rounded.
int ScaledUnits(int value, const FaceMetrics& face, double points) {
  const std::int64_t scale = std::lround(double(std::lround(points * kUnits)) * 96.0 / 72.0);
  const std::int64_t mult = (scale << 16) / face.units_per_em;
  return int((value * mult + 32768) >> 16);
}

}  // namespace

LineMetrics LineMetricsAt(const FaceMetrics& face, double points) {
  const double px = PixelSize(points);
  LineMetrics line;
  // Step: ascent and descent each rounded up to whole pixels, as hinted metrics have them.
  line.ascent = int(std::ceil(face.ascent * px / face.units_per_em));
  line.height = line.ascent + int(std::ceil(face.descent * px / face.units_per_em));
  // Step: the underline and strikeout scaled as the text library's shaper scales them.
  line.underline_top = -ScaledUnits(face.underline_position, face, points) / double(kUnits);
  line.underline_thickness = ScaledUnits(face.underline_thickness, face, points) / double(kUnits);
  line.strikeout_top = -ScaledUnits(face.strikeout_position, face, points) / double(kUnits);
  line.strikeout_thickness = ScaledUnits(face.strikeout_thickness, face, points) / double(kUnits);
  return line;
}

}  // namespace clb::web
