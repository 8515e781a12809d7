// Checking a property file's form: each check throws PropertyFileError with a message that
// names what is wrong, and a value that fails is named by its key on the way out.
#include "clb/hosts/raster/property_schema.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <span>
#include <string_view>

#include "clb/control/design.h"
#include "clb/hosts/raster/base64.h"
#include "clb/hosts/raster/picture_io.h"

namespace clb::raster::property_schema {
namespace {

// Limits of the document's shape that keep a made-up file from exhausting memory; a control's
// real settings stay far below them.
constexpr std::size_t kMaxNesting = 4;  // file, properties, a tagged value, its picture or font
// This holds for each object separately, not for the file as a whole. CheckDocument's pixel sum
// relies on it to stay within 64 bits, and the message in ParseDocument spells the number out, so
// all three change together.
constexpr std::size_t kMaxMembers = 1024;
constexpr double kMaxFontSize = 2048;

// Only the values under the control's own property names are decoded.
bool IsControlKey(const std::string& name) {
  return std::any_of(kPropertyNames.begin(), kPropertyNames.end(),
                     [&](const char* key) { return name == key; });
}

// Exact multiples of 2^20 read as MiB, so 67108864 gives "64 MiB", while a limit scaled down to
// 1000 gives "1000 bytes".
std::string BytesText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// JSON has no form for NaN or infinity and the library would dump them as null, so they are put in
// words here.
std::string NumberText(double number) {
  return std::isfinite(number) ? Json(number).dump() : std::isnan(number) ? "NaN" : "infinity";
}

// A font name may be of any length: the file's own size bounds it.
void CheckFont(const Font& font) {
  // The range is tested as a negated whole because each comparison with NaN is false: written as
  // two "outside" tests joined by "or", NaN would pass.
  if (!(font.Size > 0 && font.Size <= kMaxFontSize)) {
    Fail("a font size of " + NumberText(font.Size) + " points is outside 0 to " +
         Json(kMaxFontSize).dump());
  }
}

const char* KindName(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true or false";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_float:
      return "a number with a fraction";
    default:
      return json.is_number() ? "a whole number" : "something else";
  }
}

// Refuses only members that are not allowed; one that is missing is found later, when Member asks
// for it.
void CheckMembers(const Json& object, std::initializer_list<std::string_view> allowed,
                  const std::string& what) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      Fail(what + " has an unknown member " + Quoted(key));
    }
  }
}

// The result refers into the object itself, so the document must outlive it.
const Json& Member(const Json& object, const char* name, const std::string& what) {
  const auto found = object.find(name);
  if (found == object.end()) Fail(what + " has no member " + Quoted(name));
  return *found;
}

// An unsigned number above the signed 64-bit range comes out negative, 18446744073709551615 as -1,
// so a caller must refuse negatives: the version check does so with its lower bound of 1, the
// picture sides in CheckPictureSize. A number written as 3.0 is stored as a fraction and is
// refused.
std::int64_t WholeNumber(const Json& json, const std::string& what) {
  if (json.is_number_integer()) return json.get<std::int64_t>();  // signed or unsigned
  Fail(what + " is " + KindName(json) + ", not a whole number");
}

bool Flag(const Json& object, const char* name, const std::string& what) {
  const Json& json = Member(object, name, what);
  if (!json.is_boolean())
    Fail(what + "'s " + name + " is " + KindName(json) + ", not true or false");
  return json.get<bool>();
}

// The 16-bit value is kept as it stands rather than reduced to true or false, so a stored 5 stays
// 5.
BooleanValue BooleanOfJson(const Json& json) {
  if (!json.is_number_integer()) {
    Fail("a Boolean is " + std::string(KindName(json)) + ", not a 16-bit whole number");
  }
  // An unsigned number above the 64-bit signed range reads as negative here, and fails as well.
  const std::int64_t value = json.get<std::int64_t>();
  // A number that wrapped has its own message, since printing the value would show a negative
  // number that the file does not hold. An unsigned 40000 does not wrap and is left to the range
  // check below.
  if (json.is_number_unsigned() && value < 0) Fail("a Boolean outside -32768 to 32767");
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max()) {
    Fail("a Boolean of " + std::to_string(value) + " is outside -32768 to 32767");
  }
  return BooleanValue{static_cast<Integer>(value)};
}

// The width and height that a PNG's header declares; the picture must match them before its
// pixels are decoded.
std::pair<std::uint32_t, std::uint32_t> PngHeaderSize(std::span<const std::uint8_t> png) {
  // PNG stores its numbers with the highest byte first: bytes 0, 0, 1, 44 give 300. Each byte is
  // widened to unsigned 32 bits before the shift, so a high first byte never reaches the sign bit
  // of an int.
  const auto big_endian = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
           std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
  };
  // The length is tested first because the later tests and the reads below rely on it. A PNG
  // starts with 8 bytes of signature, 4 of chunk length and 4 of chunk type at 12, then the width
  // at 16 and the height at 20, which ends at byte 24.
  if (png.size() < 24 || !HasPngSignature(png) || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    Fail("the picture's image is not a PNG image");
  }
  return {big_endian(16), big_endian(20)};
}

PictureForm PictureFormOfJson(const Json& json) {
  const std::string what = "the picture";
  if (!json.is_object()) Fail("a picture is " + std::string(KindName(json)) + ", not an object");
  CheckMembers(json, {"width", "height", "png"}, what);
  PictureForm form;
  form.width = WholeNumber(Member(json, "width", what), "the picture's width");
  form.height = WholeNumber(Member(json, "height", what), "the picture's height");
  CheckPictureSize(form.width, form.height);
  // Looked up with find rather than Member, because whether the image must be there or must be
  // absent depends on the size.
  const auto png_member = json.find("png");
  // CheckPictureSize has already refused a picture with just one side of 0, so a width of 0 means
  // 0 x 0 here.
  if (form.width == 0) {
    if (png_member != json.end()) Fail("an empty picture (0 x 0) with an image");
    return form;
  }
  if (png_member == json.end()) Fail("a picture of a size other than 0 x 0 without its image");
  if (!png_member->is_string()) Fail("the picture's png is " + std::string(KindName(*png_member)));

  // The decoder's error is turned into a PropertyFileError, the one type that CheckDocument
  // catches to add the property's name.
  try {
    form.png = DecodeBase64(png_member->get_ref<const std::string&>());
  } catch (const Base64Error& e) {
    Fail("the PNG image is " + std::string(e.what()));
  }
  const auto [png_width, png_height] = PngHeaderSize(form.png);
  // The pixel budget is counted from the stated size, so this match is what makes it hold for the
  // image too: a file cannot state 1 x 1 and bring a PNG whose header declares 4000 x 4000.
  if (png_width != form.width || png_height != form.height) {
    Fail("the picture is said to be " + std::to_string(form.width) + " x " +
         std::to_string(form.height) + " pixels, but its PNG image is " +
         std::to_string(png_width) + " x " + std::to_string(png_height));
  }
  return form;
}

// All six members are required; none falls back to a default.
Font FontOfJson(const Json& json) {
  const std::string what = "the font";
  if (!json.is_object()) Fail("a font is " + std::string(KindName(json)) + ", not an object");
  CheckMembers(json, {"name", "size", "bold", "italic", "underline", "strikethrough"}, what);
  const Json& name = Member(json, "name", what);
  if (!name.is_string()) Fail("the font's name is " + std::string(KindName(name)) + ", not a text");
  const Json& size = Member(json, "size", what);
  // Whole numbers and fractions both pass, so 12 and 12.5 are equally good sizes; the range is
  // left to CheckFont once the size is a double.
  if (!size.is_number()) Fail("the font's size is " + std::string(KindName(size)));

  Font font;
  font.Name = name.get<std::string>();
  font.Size = size.get<double>();
  font.Bold = Flag(json, "bold", what);
  font.Italic = Flag(json, "italic", what);
  font.Underline = Flag(json, "underline", what);
  font.Strikethrough = Flag(json, "strikethrough", what);
  CheckFont(font);
  return font;
}

// An object with one member that names the kind of value it holds.
ValueForm TaggedFormOfJson(const Json& json) {
  // This also refuses an empty object, which begin() below could not be read from.
  if (json.size() != 1) {
    Fail("a value object has " + std::to_string(json.size()) +
         " members, not one of \"boolean\", \"picture\" or \"font\"");
  }
  const auto member = json.begin();
  const std::string& kind = member.key();
  const Json& content = member.value();
  // A Boolean leaves as a finished PropertyValue; a picture or font leaves as its own alternative
  // of ValueForm, for the host to make later.
  if (kind == "boolean") return PropertyValue(BooleanOfJson(content));
  if (kind == "picture") return PictureFormOfJson(content);
  if (kind == "font") return FontOfJson(content);
  Fail("an unknown kind of value " + Quoted(kind));
}

// Whole numbers become longs while they fit 32 bits and doubles beyond, so that reading them as
// a colour overflows there instead of being cut.
PropertyValue NumberOfJson(const Json& json) {
  if (json.is_number_float()) return json.get<double>();
  // Unsigned numbers are taken before the signed read below, where one above the signed range
  // would turn negative. 2147483647 becomes a Long, 2147483648 a double.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value <= std::uint64_t{std::numeric_limits<Long>::max()}) return static_cast<Long>(value);
    return static_cast<double>(value);
  }
  const auto value = json.get<std::int64_t>();
  if (value >= std::numeric_limits<Long>::min() && value <= std::numeric_limits<Long>::max()) {
    return static_cast<Long>(value);
  }
  return static_cast<double>(value);
}

ValueForm FormOfJson(const Json& json) {
  if (json.is_null()) return PropertyValue(NothingValue{});
  // A plain true or false goes through ToBoolean; other 16-bit values need the "boolean" tag.
  if (json.is_boolean()) return PropertyValue(BooleanValue{ToBoolean(json.get<bool>())});
  if (json.is_number()) return NumberOfJson(json);
  if (json.is_string()) return PropertyValue(json.get<std::string>());
  if (json.is_object()) return TaggedFormOfJson(json);
  Fail("a value that is " + std::string(KindName(json)));
}

// Needs a form that passed CheckPictureSize: the bounded sides keep the product from overflowing.
// Values other than pictures count as 0.
std::int64_t PixelsOf(const ValueForm& form) {
  const auto* picture = std::get_if<PictureForm>(&form);
  return picture ? picture->width * picture->height : 0;
}

void CheckFormat(const Json& document) {
  if (!document.is_object()) Fail("not a property file: the document is not an object");
  const auto format = document.find("format");
  if (format == document.end()) Fail("not a property file: it has no format name");
  // The type is tested first because get_ref throws the library's own exception on anything but a
  // string.
  if (!format->is_string() || format->get_ref<const std::string&>() != kFormatName) {
    Fail("not a property file: its format is " + format->dump() + ", not " + Quoted(kFormatName));
  }
  const std::int64_t version = WholeNumber(Member(document, "version", "the file"), "the version");
  if (version > kFormatVersion) {
    Fail("version " + std::to_string(version) + " is newer than this host reads (" +
         std::to_string(kFormatVersion) + ")");
  }
  if (version < 1) Fail("version " + std::to_string(version) + " does not exist");
  // Checked after the version, so that a newer file with further members is reported as newer and
  // not as having an unknown member.
  CheckMembers(document, {"format", "version", "properties"}, "the file");
}

void CheckPictureBudget(std::int64_t pixels, const PropertyFileLimits& limits) {
  if (pixels > limits.max_decoded_pixels) {
    Fail("its pictures hold " + std::to_string(pixels) + " pixels in all, more than the " +
         std::to_string(limits.max_decoded_pixels) + " that a property file may bring");
  }
}

}  // namespace

[[noreturn]] void Fail(const std::string& message) {
  throw PropertyFileError(message);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

void CheckFileSize(std::uint64_t bytes, const PropertyFileLimits& limits, const char* what) {
  if (bytes > limits.max_file_bytes) {
    Fail(std::string(what) + " larger than " + BytesText(limits.max_file_bytes));
  }
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    Fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels is outside 0 to " + std::to_string(kMaxPictureSide) + " on a side");
  }
  // Comparing the two tests finds exactly one side of 0: 300 x 0 fails, 0 x 0 passes.
  if ((width == 0) != (height == 0)) {
    Fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels: only an empty picture has a side of 0");
  }
}

std::string WithoutLibraryPrefix(const std::string& message) {
  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  const std::size_t end = message.find("] ");
  return message.front() == '[' && end != std::string::npos ? message.substr(end + 2) : message;
}

Json ParseDocument(const std::string& text) {
  // A stack with one set of keys for each object still open, so the same key may appear in two
  // different objects; its size is the current depth.
  std::vector<std::set<std::string>> open_objects;
  const Json::parser_callback_t guard = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        // Tested before the push, so four objects may be open at once and the start of a fifth
        // fails.
        if (open_objects.size() == kMaxNesting) Fail("objects nested deeper than a property file");
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::array_start:
        Fail("a list ([...]) where a property file has none");
      case Json::parse_event_t::key: {
        std::set<std::string>& keys = open_objects.back();
        if (keys.size() == kMaxMembers) Fail("an object with more than 1024 members");
        const std::string& key = parsed.get_ref<const std::string&>();
        // Repeats must be caught here, since the parsed object holds a single value per key and
        // would no longer show them.
        if (!keys.insert(key).second) Fail("the member " + Quoted(key) + " appears twice");
        break;
      }
      default:
        break;
    }
    // True keeps the value in the document; false would make the parser drop it.
    return true;
  };
  try {
    // What the guard throws is a PropertyFileError, not a Json::exception, so it passes the catch
    // below with its message unchanged.
    return Json::parse(text, guard);
  } catch (const Json::exception& e) {
    Fail("not JSON: " + WithoutLibraryPrefix(e.what()));
  }
}

Json MakeDocument(Json properties) {
  return {
      {"format", kFormatName}, {"version", kFormatVersion}, {"properties", std::move(properties)}};
}

CheckedProperties CheckDocument(const Json& document, const PropertyFileLimits& limits) {
  CheckFormat(document);
  const Json& properties = Member(document, "properties", "the file");
  if (!properties.is_object()) Fail("its properties are " + std::string(KindName(properties)));
  CheckedProperties checked;
  std::int64_t pixels = 0;  // at most 1024 pictures of 2^26 pixels: no overflow
  for (const auto& [name, json] : properties.items()) {
    try {
      // The form is checked before the key is looked at, so a malformed value fails the file even
      // under a key that the control does not read.
      ValueForm form = FormOfJson(json);
      if (!IsControlKey(name)) {
        checked.emplace_back(name, std::nullopt);
        continue;
      }
      // Counted before the form is moved into the list.
      pixels += PixelsOf(form);
      checked.emplace_back(name, std::move(form));
    } catch (const PropertyFileError& e) {
      // The name is put in front of the inner message, as in: property "A": a Boolean of 40000 is
      // outside -32768 to 32767.
      Fail("property " + Quoted(name) + ": " + e.what());
    }
  }
  // Stands outside the loop because the total belongs to the file and not to one property.
  CheckPictureBudget(pixels, limits);
  return checked;
}

}  // namespace clb::raster::property_schema
