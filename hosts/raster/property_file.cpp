// The property file: a control's saved settings as one JSON document (docs/property-file.md).
//
// Loading is all or nothing. The whole file is parsed and every value's form is checked before
// a single picture is decoded, and every value is built (pictures decoded, fonts made) before a
// single value is handed out, so a damaged file is reported before any control has taken
// anything from it. The parser itself is kept on a short leash: no lists, a few levels of
// nesting, a bounded number of members, a bounded file size. Picture sizes are checked against
// the PNG header, and the pictures a file brings against a budget of pixels in all, before any
// pixel is decoded. Only the control's nine keys are decoded: a key it never reads is kept as
// its JSON text, so a file cannot make the host hold pictures that nobody asked for.
//
// What a file may hold is what a variant may hold. A colour saved as the text "12" is still a
// valid value: the control converts it when it reads the key, and fails there if it cannot.
//
// Saving never loses the previous file: everything is encoded in memory first and the document
// goes through the very checks that loading makes, so a file it writes always loads again. Only
// then is it written to a new file in the folder of the file that the path names (after its
// symbolic links), flushed to the disk and renamed over that file, with that file's mode and
// owner. The temporary file's name carries the writer's process id, so that a later save can
// tell the leftovers of a killed writer from the file of one that still runs.
#include "clb/hosts/raster/property_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "clb/core/errors.h"
#include "clb/hosts/raster/picture_io.h"

namespace clb::raster {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatName = "CustomListBox properties";
constexpr std::int64_t kFormatVersion = 1;

// Limits of the document's shape that keep a made-up file from exhausting memory; a control's
// real settings stay far below them.
constexpr std::size_t kMaxNesting = 4;  // file, properties, a tagged value, its picture or font
constexpr std::size_t kMaxMembers = 1024;
constexpr double kMaxFontSize = 2048;

// The keys that the control writes and reads; only their values are decoded.
constexpr std::array<std::string_view, 9> kControlKeys = {"BackColor",
                                                          "FontInfo",
                                                          "ForeColor",
                                                          "Graphical",
                                                          "Picture",
                                                          "ScrollBarBackColor",
                                                          "ScrollBarBorderColor",
                                                          "SelBoxColor",
                                                          "Sorted"};

[[noreturn]] void Fail(const std::string& message) {
  throw PropertyFileError(message);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool IsControlKey(const std::string& name) {
  return std::find(kControlKeys.begin(), kControlKeys.end(), name) != kControlKeys.end();
}

// --- Base64, the standard alphabet with padding and no line breaks.

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = std::uint32_t{bytes[at]} << 16;
    if (count > 1) group |= std::uint32_t{bytes[at + 1]} << 8;
    if (count > 2) group |= bytes[at + 2];
    for (std::size_t i = 0; i < 4; ++i) {
      text += i <= count ? kBase64Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return text;
}

int Base64Digit(char c) {
  const std::size_t at = kBase64Alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) Fail("the PNG image is not valid base64 (its length)");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::size_t padding = 0;
    if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int digit = i < 4 - padding ? Base64Digit(text[at + i]) : 0;
      if (digit < 0) Fail("the PNG image is not valid base64 (a character outside its alphabet)");
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    for (std::size_t i = 0; i < 3 - padding; ++i) bytes.push_back((group >> (16 - 8 * i)) & 0xFF);
  }
  return bytes;
}

// --- Limits shared by saving and loading.

std::string BytesText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// `what` is "it is" for a file that is read and "the file would be" for one that is saved.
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
  if ((width == 0) != (height == 0)) {
    Fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels: only an empty picture has a side of 0");
  }
}

std::string NumberText(double number) {
  return std::isfinite(number) ? Json(number).dump() : std::isnan(number) ? "NaN" : "infinity";
}

// A font name may be of any length: the file's own size bounds it.
void CheckFont(const Font& font) {
  if (!(font.Size > 0 && font.Size <= kMaxFontSize)) {
    Fail("a font size of " + NumberText(font.Size) + " points is outside 0 to " +
         Json(kMaxFontSize).dump());
  }
}

// --- The document's shape and each value's form, checked without decoding any picture.

std::string WithoutLibraryPrefix(const std::string& message) {
  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  const std::size_t end = message.find("] ");
  return message.front() == '[' && end != std::string::npos ? message.substr(end + 2) : message;
}

// Parses the text, refusing lists, deep nesting, repeated members and objects with more members
// than a property file can need, as they come, before the document grows.
Json ParseDocument(const std::string& text) {
  std::vector<std::set<std::string>> open_objects;
  const Json::parser_callback_t guard = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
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
        if (!keys.insert(key).second) Fail("the member " + Quoted(key) + " appears twice");
        break;
      }
      default:
        break;
    }
    return true;
  };
  try {
    return Json::parse(text, guard);
  } catch (const Json::exception& e) {
    Fail("not JSON: " + WithoutLibraryPrefix(e.what()));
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

void CheckMembers(const Json& object, std::initializer_list<std::string_view> allowed,
                  const std::string& what) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      Fail(what + " has an unknown member " + Quoted(key));
    }
  }
}

const Json& Member(const Json& object, const char* name, const std::string& what) {
  const auto found = object.find(name);
  if (found == object.end()) Fail(what + " has no member " + Quoted(name));
  return *found;
}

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

BooleanValue BooleanOfJson(const Json& json) {
  if (!json.is_number_integer()) {
    Fail("a Boolean is " + std::string(KindName(json)) + ", not a 16-bit whole number");
  }
  // An unsigned number above the 64-bit signed range reads as negative here, and fails as well.
  const std::int64_t value = json.get<std::int64_t>();
  if (json.is_number_unsigned() && value < 0) Fail("a Boolean outside -32768 to 32767");
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max()) {
    Fail("a Boolean of " + std::to_string(value) + " is outside -32768 to 32767");
  }
  return BooleanValue{static_cast<Integer>(value)};
}

// The width and height that a PNG's header declares; the picture must match them before its
// pixels are decoded.
std::pair<std::uint32_t, std::uint32_t> PngHeaderSize(std::span<const std::uint8_t> png) {
  constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto big_endian = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
           std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
  };
  if (png.size() < 24 || !std::equal(kSignature.begin(), kSignature.end(), png.begin()) ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    Fail("the picture's image is not a PNG image");
  }
  return {big_endian(16), big_endian(20)};
}

// A picture whose form has been checked, its image not yet decoded: an empty picture has no
// image.
struct PictureForm {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> png;
};

PictureForm PictureFormOfJson(const Json& json) {
  const std::string what = "the picture";
  if (!json.is_object()) Fail("a picture is " + std::string(KindName(json)) + ", not an object");
  CheckMembers(json, {"width", "height", "png"}, what);
  PictureForm form;
  form.width = WholeNumber(Member(json, "width", what), "the picture's width");
  form.height = WholeNumber(Member(json, "height", what), "the picture's height");
  CheckPictureSize(form.width, form.height);
  const auto png_member = json.find("png");
  if (form.width == 0) {
    if (png_member != json.end()) Fail("an empty picture (0 x 0) with an image");
    return form;
  }
  if (png_member == json.end()) Fail("a picture of a size other than 0 x 0 without its image");
  if (!png_member->is_string()) Fail("the picture's png is " + std::string(KindName(*png_member)));

  form.png = DecodeBase64(png_member->get_ref<const std::string&>());
  const auto [png_width, png_height] = PngHeaderSize(form.png);
  if (png_width != form.width || png_height != form.height) {
    Fail("the picture is said to be " + std::to_string(form.width) + " x " +
         std::to_string(form.height) + " pixels, but its PNG image is " +
         std::to_string(png_width) + " x " + std::to_string(png_height));
  }
  return form;
}

Font FontOfJson(const Json& json) {
  const std::string what = "the font";
  if (!json.is_object()) Fail("a font is " + std::string(KindName(json)) + ", not an object");
  CheckMembers(json, {"name", "size", "bold", "italic", "underline", "strikethrough"}, what);
  const Json& name = Member(json, "name", what);
  if (!name.is_string()) Fail("the font's name is " + std::string(KindName(name)) + ", not a text");
  const Json& size = Member(json, "size", what);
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

// A value whose form has been checked: pictures and fonts are still to be made by the host.
using ValueForm = std::variant<PropertyValue, PictureForm, Font>;

// An object with one member that names the kind of value it holds.
ValueForm TaggedFormOfJson(const Json& json) {
  if (json.size() != 1) {
    Fail("a value object has " + std::to_string(json.size()) +
         " members, not one of \"boolean\", \"picture\" or \"font\"");
  }
  const auto member = json.begin();
  const std::string& kind = member.key();
  const Json& content = member.value();
  if (kind == "boolean") return PropertyValue(BooleanOfJson(content));
  if (kind == "picture") return PictureFormOfJson(content);
  if (kind == "font") return FontOfJson(content);
  Fail("an unknown kind of value " + Quoted(kind));
}

// Whole numbers become longs while they fit 32 bits and doubles beyond, so that reading them as
// a colour overflows there instead of being cut.
PropertyValue NumberOfJson(const Json& json) {
  if (json.is_number_float()) return json.get<double>();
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
  if (json.is_boolean()) return PropertyValue(BooleanValue{ToBoolean(json.get<bool>())});
  if (json.is_number()) return NumberOfJson(json);
  if (json.is_string()) return PropertyValue(json.get<std::string>());
  if (json.is_object()) return TaggedFormOfJson(json);
  Fail("a value that is " + std::string(KindName(json)));
}

std::int64_t PixelsOf(const ValueForm& form) {
  const auto* picture = std::get_if<PictureForm>(&form);
  return picture ? picture->width * picture->height : 0;
}

void CheckFormat(const Json& document) {
  if (!document.is_object()) Fail("not a property file: the document is not an object");
  const auto format = document.find("format");
  if (format == document.end()) Fail("not a property file: it has no format name");
  if (!format->is_string() || format->get_ref<const std::string&>() != kFormatName) {
    Fail("not a property file: its format is " + format->dump() + ", not " + Quoted(kFormatName));
  }
  const std::int64_t version = WholeNumber(Member(document, "version", "the file"), "the version");
  if (version > kFormatVersion) {
    Fail("version " + std::to_string(version) + " is newer than this host reads (" +
         std::to_string(kFormatVersion) + ")");
  }
  if (version < 1) Fail("version " + std::to_string(version) + " does not exist");
  CheckMembers(document, {"format", "version", "properties"}, "the file");
}

// Each property in the file's order with its checked form, or none for a key that the control
// does not read (its form is checked all the same, and dropped).
using CheckedProperties = std::vector<std::pair<std::string, std::optional<ValueForm>>>;

void CheckPictureBudget(std::int64_t pixels, const PropertyFileLimits& limits) {
  if (pixels > limits.max_decoded_pixels) {
    Fail("its pictures hold " + std::to_string(pixels) + " pixels in all, more than the " +
         std::to_string(limits.max_decoded_pixels) + " that a property file may bring");
  }
}

// Every check that a file must pass, in one place for loading and saving: the format, each
// value's form, and the pixels of the pictures under the control's keys together. No picture is
// decoded here.
CheckedProperties CheckDocument(const Json& document, const PropertyFileLimits& limits) {
  CheckFormat(document);
  const Json& properties = Member(document, "properties", "the file");
  if (!properties.is_object()) Fail("its properties are " + std::string(KindName(properties)));
  CheckedProperties checked;
  std::int64_t pixels = 0;  // at most 1024 pictures of 2^26 pixels: no overflow
  for (const auto& [name, json] : properties.items()) {
    try {
      ValueForm form = FormOfJson(json);
      if (!IsControlKey(name)) {
        checked.emplace_back(name, std::nullopt);
        continue;
      }
      pixels += PixelsOf(form);
      checked.emplace_back(name, std::move(form));
    } catch (const PropertyFileError& e) {
      Fail("property " + Quoted(name) + ": " + e.what());
    }
  }
  CheckPictureBudget(pixels, limits);
  return checked;
}

// --- Loading: the checked forms become values.

PictureRef PictureOfForm(const PictureForm& form, HostServices& host) {
  if (form.width == 0) return host.LoadPicture("");
  PictureRef picture;
  try {
    picture = host.LoadPictureData(form.png);
  } catch (const RuntimeError& e) {
    Fail("the picture's PNG image does not decode: " + std::string(e.what()));
  }
  if (!picture || picture->Width() != form.width || picture->Height() != form.height) {
    Fail("the picture's PNG image does not decode to its own size");
  }
  return picture;
}

FontRef FontOfForm(const Font& font, HostServices& host) {
  FontRef made = host.NewFont();
  *made = font;
  return made;
}

PropertyValue ValueOfForm(const ValueForm& form, HostServices& host) {
  if (const auto* picture = std::get_if<PictureForm>(&form)) return PictureOfForm(*picture, host);
  if (const auto* font = std::get_if<Font>(&form)) return FontOfForm(*font, host);
  return std::get<PropertyValue>(form);
}

// --- Saving.

std::vector<std::uint8_t> PngOf(const Picture& picture) {
  try {
    return EncodePng(picture);
  } catch (const std::exception& e) {
    Fail("the picture cannot be encoded as PNG: " + std::string(e.what()));
  }
}

// A picture whose image alone would make the file too large is refused before its text is made.
Json JsonOfPicture(const PictureRef& picture, const PropertyFileLimits& limits) {
  if (!picture) return nullptr;
  CheckPictureSize(picture->Width(), picture->Height());
  Json json = {{"width", picture->Width()}, {"height", picture->Height()}};
  if (picture->HasImage()) {
    const std::vector<std::uint8_t> png = PngOf(*picture);
    CheckFileSize((png.size() + 2) / 3 * 4, limits, "the file would be");
    json["png"] = EncodeBase64(png);
  }
  return {{"picture", json}};
}

Json JsonOfFont(const FontRef& font) {
  if (!font) return nullptr;
  return {{"font",
           {{"name", font->Name},
            {"size", font->Size},
            {"bold", font->Bold},
            {"italic", font->Italic},
            {"underline", font->Underline},
            {"strikethrough", font->Strikethrough}}}};
}

Json JsonOfValue(const PropertyValue& value, const PropertyFileLimits& limits) {
  struct Encoder {
    const PropertyFileLimits& limits;
    Json operator()(std::monostate) { Fail("an unset value (Empty) cannot be saved"); }
    Json operator()(const BooleanValue& b) { return {{"boolean", b.Value}}; }
    Json operator()(Integer i) { return i; }
    Json operator()(Long l) { return l; }
    Json operator()(double d) {
      if (!std::isfinite(d)) Fail("a number that is not finite cannot be saved");
      return d;
    }
    Json operator()(const std::string& text) { return text; }
    Json operator()(NothingValue) { return nullptr; }
    Json operator()(const PictureRef& picture) { return JsonOfPicture(picture, limits); }
    Json operator()(const FontRef& font) { return JsonOfFont(font); }
  };
  return std::visit(Encoder{limits}, value);
}

std::string DocumentText(const Json& document) {
  try {
    return document.dump(2) + "\n";
  } catch (const Json::exception& e) {
    Fail("a text that is not valid UTF-8: " + WithoutLibraryPrefix(e.what()));
  }
}

// --- Files.

std::string ErrorText() {
  return std::strerror(errno);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failure to close can be reported; false on failure.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opening does not wait: a FIFO or a device is opened at once and then refused, never read.
std::string ReadWholeFile(const std::string& path, const PropertyFileLimits& limits) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) Fail("cannot open it: " + ErrorText());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) Fail("cannot read it: " + ErrorText());
  if (!S_ISREG(info.st_mode)) Fail("it is not a regular file");
  CheckFileSize(std::uint64_t(info.st_size), limits, "it is");
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(file.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot read it: " + ErrorText());
    if (got == 0) break;  // it shrank while being read; the parser sees the end
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("cannot write it: " + ErrorText());
    done += static_cast<std::size_t>(put);
  }
}

// The file that a path names once its symbolic links are followed, also when the last link
// points at a file that does not exist yet; a relative link is taken from the link's folder.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;  // as the system's own limit, so that a loop of links ends
  std::filesystem::path target = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
      return target;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) Fail("cannot follow its symbolic link: " + error.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  Fail("cannot follow its symbolic links: more than 40 in a row");
}

// The mode and owner of the file that is replaced, or none when there is no file yet; anything
// but a regular file is refused before a byte is written.
std::optional<struct stat> ReplacedFileInfo(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail("cannot look at it: " + ErrorText());
  }
  if (!S_ISREG(info.st_mode)) Fail("it is not a regular file, and is left as it is");
  return info;
}

// Temporary files are named ".NAME.tmp-PID-COUNT-ATTEMPT" beside the file NAME. A name too long
// to take the additions within a folder entry's 255 bytes is cut, and a hash of the whole name
// keeps it apart from other long names that begin alike.
std::string TemporaryPrefix(const std::filesystem::path& target) {
  constexpr std::size_t kMaxNameKept = 180;  // leaves room for ".", ".tmp-" and three numbers
  const std::string name = target.filename().string();
  if (name.size() <= kMaxNameKept) return "." + name + ".tmp-";
  std::uint64_t hash = 14695981039346656037u;  // 64-bit FNV-1a: the same in every build
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "." + name.substr(0, kMaxNameKept - 17) + "~" + hex + ".tmp-";
}

// A name for the temporary file beside the target that no other save is using.
std::filesystem::path TemporaryPath(const std::filesystem::path& target, int attempt) {
  static unsigned counter = 0;
  std::filesystem::path temporary = target;
  temporary.replace_filename(TemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
                             std::to_string(++counter) + "-" + std::to_string(attempt));
  return temporary;
}

// The writer's process id in a temporary file's name after its prefix, or none when the rest of
// the name is not "PID-COUNT-ATTEMPT".
std::optional<pid_t> WriterOf(std::string_view rest) {
  pid_t pid = 0;
  int dashes = 0;
  bool digit_before = false;
  for (const char c : rest) {
    if (c == '-' && digit_before && dashes < 2) {
      ++dashes;
      digit_before = false;
    } else if (c >= '0' && c <= '9') {
      if (dashes == 0) {
        if (pid > (std::numeric_limits<pid_t>::max() - 9) / 10) return std::nullopt;
        pid = pid * 10 + (c - '0');
      }
      digit_before = true;
    } else {
      return std::nullopt;
    }
  }
  if (dashes != 2 || !digit_before || pid <= 0) return std::nullopt;
  return pid;
}

bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that earlier saves of this target left behind when they were
// killed: only regular files named for this target whose writer no longer runs.
void RemoveLeftovers(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = TemporaryPrefix(target);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::optional<pid_t> writer = WriterOf(std::string_view(name).substr(prefix.size()));
    std::error_code ignored;
    if (writer && ProcessIsGone(*writer) && entry.is_regular_file(ignored) &&
        !entry.is_symlink(ignored)) {
      ::unlink(entry.path().c_str());
    }
  }
}

int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryPath(target, attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file takes the old one's mode, and its owner where the system allows it: a user who
// may not give a file away becomes its owner, as with any editor. The owner comes first, since
// changing it may clear the set-user bits of the mode.
void TakeModeAndOwner(int fd, const std::optional<struct stat>& replaced) {
  if (!replaced) return;
  if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM) {
    Fail("cannot set its owner: " + ErrorText());
  }
  if (::fchmod(fd, replaced->st_mode & 07777) != 0) Fail("cannot set its mode: " + ErrorText());
}

// The folder's entry for the renamed file reaches the disk too; a failure here loses nothing,
// since the new file is complete whichever entry the folder keeps.
void FlushFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void ReplaceFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target = LinkTarget(path);
  const std::optional<struct stat> replaced = ReplacedFileInfo(target);
  RemoveLeftovers(target);
  std::filesystem::path temporary;
  FileDescriptor file(CreateTemporary(target, temporary));
  if (file.get() < 0) Fail("cannot create a temporary file beside it: " + ErrorText());
  try {
    TakeModeAndOwner(file.get(), replaced);
    WriteAll(file.get(), text);
    if (::fsync(file.get()) != 0) Fail("cannot flush it to the disk: " + ErrorText());
    if (!file.Close()) Fail("cannot close it: " + ErrorText());
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      Fail("cannot put it in place of the old one: " + ErrorText());
    }
  } catch (const PropertyFileError&) {
    ::unlink(temporary.c_str());
    throw;
  }
  FlushFolder(target);
}

}  // namespace

PropertyFile PropertyFile::Load(const std::string& path, HostServices& host,
                                const PropertyFileLimits& limits) {
  try {
    const Json document = ParseDocument(ReadWholeFile(path, limits));
    const CheckedProperties checked = CheckDocument(document, limits);
    const Json& properties = document["properties"];
    PropertyFile file;
    for (const auto& [name, form] : checked) {
      try {
        if (form) {
          file.values_.emplace_back(name, ValueOfForm(*form, host));
        } else {
          file.values_.emplace_back(name, KeptValue{properties.at(name).dump()});
        }
      } catch (const PropertyFileError& e) {
        Fail("property " + Quoted(name) + ": " + e.what());
      }
    }
    return file;
  } catch (const PropertyFileError& e) {
    throw PropertyFileError(path + ": " + e.what());
  }
}

void PropertyFile::Save(const std::string& path, const PropertyFileLimits& limits) const {
  try {
    Json properties = Json::object();
    for (const auto& [name, entry] : values_) {
      try {
        const auto* kept = std::get_if<KeptValue>(&entry);
        properties[name] =
            kept ? Json::parse(kept->json) : JsonOfValue(std::get<PropertyValue>(entry), limits);
      } catch (const PropertyFileError& e) {
        Fail("property " + Quoted(name) + ": " + e.what());
      }
    }
    const Json document = {
        {"format", kFormatName}, {"version", kFormatVersion}, {"properties", properties}};
    const std::string text = DocumentText(document);
    // What is written must pass everything that loading checks.
    CheckFileSize(text.size(), limits, "the file would be");
    CheckDocument(ParseDocument(text), limits);
    ReplaceFile(path, text);
  } catch (const PropertyFileError& e) {
    throw PropertyFileError(path + ": cannot save: " + e.what());
  }
}

PropertyValue PropertyFile::ReadProperty(const std::string& name, const PropertyValue& fallback) {
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  if (found == values_.end()) return fallback;
  const auto* value = std::get_if<PropertyValue>(&found->second);
  return value ? *value : fallback;  // a kept value is never read
}

void PropertyFile::WriteProperty(const std::string& name, const PropertyValue& value) {
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  if (found == values_.end()) {
    values_.emplace_back(name, value);
  } else {
    found->second = value;
  }
}

}  // namespace clb::raster
