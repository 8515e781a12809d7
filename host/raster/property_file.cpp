// The property file: a control's saved settings as one JSON document (docs/property-file.md).
//
// Loading is all or nothing. The whole file is parsed and every value is checked and built
// (pictures decoded, fonts made) before a single value is handed out, so a damaged file is
// reported before any control has taken anything from it. The parser itself is kept on a short
// leash: no lists, a few levels of nesting, a bounded number of members, a bounded file size, and
// picture sizes checked against the PNG header before any pixel is decoded.
//
// What a file may hold is what a variant may hold. A colour saved as the text "12" is still a
// valid value: the control converts it when it reads the key, and fails there if it cannot.
//
// Saving never loses the previous file: everything is encoded in memory first, then written to
// a new file in the same folder, flushed to the disk and renamed over the old one. Save refuses
// what Load would refuse, so a file it writes always loads again.
#include "host/raster/property_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "host/errors.h"
#include "host/raster/picture_io.h"

namespace clb::raster {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatName = "CustomListBox properties";
constexpr std::int64_t kFormatVersion = 1;

// Limits that keep a made-up file from exhausting memory; a control's real settings stay far
// below them.
constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr std::size_t kMaxNesting = 4;  // file, properties, a tagged value, its picture or font
constexpr std::size_t kMaxMembers = 1024;
constexpr double kMaxFontSize = 2048;
constexpr std::size_t kMaxFontNameBytes = 255;

[[noreturn]] void Fail(const std::string& message) {
  throw PropertyFileError(message);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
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

// --- Checks shared by saving and loading.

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

void CheckFont(const Font& font) {
  if (font.Name.size() > kMaxFontNameBytes) {
    Fail("a font name longer than " + std::to_string(kMaxFontNameBytes) + " bytes");
  }
  if (!(font.Size > 0 && font.Size <= kMaxFontSize)) {
    Fail("a font size of " + NumberText(font.Size) + " points is outside 0 to " +
         Json(kMaxFontSize).dump());
  }
}

// --- Saving.

std::vector<std::uint8_t> PngOf(const Picture& picture) {
  try {
    return EncodePng(picture);
  } catch (const std::exception& e) {
    Fail("the picture cannot be encoded as PNG: " + std::string(e.what()));
  }
}

Json JsonOfPicture(const PictureRef& picture) {
  if (!picture) return nullptr;
  CheckPictureSize(picture->Width(), picture->Height());
  Json json = {{"width", picture->Width()}, {"height", picture->Height()}};
  if (picture->HasImage()) json["png"] = EncodeBase64(PngOf(*picture));
  return {{"picture", json}};
}

Json JsonOfFont(const FontRef& font) {
  if (!font) return nullptr;
  CheckFont(*font);
  return {{"font",
           {{"name", font->Name},
            {"size", font->Size},
            {"bold", font->Bold},
            {"italic", font->Italic},
            {"underline", font->Underline},
            {"strikethrough", font->Strikethrough}}}};
}

Json JsonOfValue(const PropertyValue& value) {
  struct Encoder {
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
    Json operator()(const PictureRef& picture) { return JsonOfPicture(picture); }
    Json operator()(const FontRef& font) { return JsonOfFont(font); }
  };
  return std::visit(Encoder{}, value);
}

// --- Loading: the document's shape, then each value.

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

PictureRef PictureOfJson(const Json& json, HostServices& host) {
  const std::string what = "the picture";
  if (!json.is_object()) Fail("a picture is " + std::string(KindName(json)) + ", not an object");
  CheckMembers(json, {"width", "height", "png"}, what);
  const std::int64_t width = WholeNumber(Member(json, "width", what), "the picture's width");
  const std::int64_t height = WholeNumber(Member(json, "height", what), "the picture's height");
  CheckPictureSize(width, height);
  const auto png_member = json.find("png");
  if (width == 0) {
    if (png_member != json.end()) Fail("an empty picture (0 x 0) with an image");
    return host.LoadPicture("");
  }
  if (png_member == json.end()) Fail("a picture of a size other than 0 x 0 without its image");
  if (!png_member->is_string()) Fail("the picture's png is " + std::string(KindName(*png_member)));

  const std::vector<std::uint8_t> png = DecodeBase64(png_member->get_ref<const std::string&>());
  const auto [png_width, png_height] = PngHeaderSize(png);
  if (png_width != width || png_height != height) {
    Fail("the picture is said to be " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, but its PNG image is " + std::to_string(png_width) + " x " +
         std::to_string(png_height));
  }
  PictureRef picture;
  try {
    picture = host.LoadPictureData(png);
  } catch (const RuntimeError& e) {
    Fail("the picture's PNG image does not decode: " + std::string(e.what()));
  }
  if (!picture || picture->Width() != width || picture->Height() != height) {
    Fail("the picture's PNG image does not decode to its own size");
  }
  return picture;
}

FontRef FontOfJson(const Json& json, HostServices& host) {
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

  FontRef made = host.NewFont();
  *made = font;
  return made;
}

// An object with one member that names the kind of value it holds.
PropertyValue TaggedValueOfJson(const Json& json, HostServices& host) {
  if (json.size() != 1) {
    Fail("a value object has " + std::to_string(json.size()) +
         " members, not one of \"boolean\", \"picture\" or \"font\"");
  }
  const auto& [kind, content] = *json.items().begin();
  if (kind == "boolean") return BooleanOfJson(content);
  if (kind == "picture") return PictureOfJson(content, host);
  if (kind == "font") return FontOfJson(content, host);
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

PropertyValue ValueOfJson(const Json& json, HostServices& host) {
  if (json.is_null()) return NothingValue{};
  if (json.is_boolean()) return BooleanValue{ToBoolean(json.get<bool>())};
  if (json.is_number()) return NumberOfJson(json);
  if (json.is_string()) return json.get<std::string>();
  if (json.is_object()) return TaggedValueOfJson(json, host);
  Fail("a value that is " + std::string(KindName(json)));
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

std::string ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) Fail("cannot open it: " + ErrorText());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) Fail("cannot read it: " + ErrorText());
  if (!S_ISREG(info.st_mode)) Fail("it is not a regular file");
  if (std::uint64_t(info.st_size) > kMaxFileBytes) {
    Fail("it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
  }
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

// A name for the temporary file beside the target that no other save is using.
std::filesystem::path TemporaryPath(const std::filesystem::path& target, int attempt) {
  static unsigned counter = 0;
  std::filesystem::path temporary = target;
  temporary.replace_filename("." + target.filename().string() + ".tmp-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                             std::to_string(attempt));
  return temporary;
}

int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryPath(target, attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The folder's entry for the renamed file reaches the disk too; a failure here loses nothing,
// since the new file is complete whichever entry the folder keeps.
void FlushFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void ReplaceFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::filesystem::path temporary;
  FileDescriptor file(CreateTemporary(target, temporary));
  if (file.get() < 0) Fail("cannot create a temporary file beside it: " + ErrorText());
  try {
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

PropertyFile PropertyFile::Load(const std::string& path, HostServices& host) {
  try {
    const Json document = ParseDocument(ReadWholeFile(path));
    CheckFormat(document);
    const Json& properties = Member(document, "properties", "the file");
    if (!properties.is_object()) Fail("its properties are " + std::string(KindName(properties)));
    PropertyFile file;
    for (const auto& [name, json] : properties.items()) {
      try {
        file.values_.emplace_back(name, ValueOfJson(json, host));
      } catch (const PropertyFileError& e) {
        Fail("property " + Quoted(name) + ": " + e.what());
      }
    }
    return file;
  } catch (const PropertyFileError& e) {
    throw PropertyFileError(path + ": " + e.what());
  }
}

void PropertyFile::Save(const std::string& path) const {
  try {
    Json properties = Json::object();
    for (const auto& [name, value] : values_) {
      try {
        properties[name] = JsonOfValue(value);
      } catch (const PropertyFileError& e) {
        Fail("property " + Quoted(name) + ": " + e.what());
      }
    }
    const Json document = {
        {"format", kFormatName}, {"version", kFormatVersion}, {"properties", properties}};
    std::string text;
    try {
      text = document.dump(2) + "\n";
    } catch (const Json::exception& e) {
      Fail("a text that is not valid UTF-8: " + WithoutLibraryPrefix(e.what()));
    }
    ReplaceFile(path, text);
  } catch (const PropertyFileError& e) {
    throw PropertyFileError(path + ": cannot save: " + e.what());
  }
}

PropertyValue PropertyFile::ReadProperty(const std::string& name, const PropertyValue& fallback) {
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  return found == values_.end() ? fallback : found->second;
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
