// The property file: a control's saved settings as one JSON document (docs/property-file.md).
// Here checked forms become values on loading and values become a document on saving; the
// document's form and the checks that loading and saving share are the property schema's, and
// putting the new file in place of the old one is the atomic file writer's.
//
// Loading is all or nothing. The whole file is read and every value's form is checked before a
// single picture is decoded, and every value is built (pictures decoded, fonts made) before a
// single value is handed out, so a damaged file is reported before any control has taken
// anything from it. Only the control's nine keys are decoded: a key it never reads is kept as its
// JSON text, so a file cannot make the host hold pictures that nobody asked for.
//
// What a file may hold is what a variant may hold. A colour saved as the text "12" is still a
// valid value: the control converts it when it reads the key, and fails there if it cannot.
//
// Saving never loses the previous file: everything is encoded in memory first and the document
// goes through the very checks that loading makes, so a file it writes always loads again. Only
// then does it replace the old file, as one step.
#include "clb/hosts/raster/property_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "clb/core/errors.h"
#include "clb/hosts/raster/atomic_file.h"
#include "clb/hosts/raster/base64.h"
#include "clb/hosts/raster/file_descriptor.h"
#include "clb/hosts/raster/picture_io.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/property_schema.h"

namespace clb::raster {
namespace {

using property_schema::CheckDocument;
using property_schema::CheckedProperties;
using property_schema::CheckFileSize;
using property_schema::CheckPictureSize;
using property_schema::Fail;
using property_schema::Json;
using property_schema::ParseDocument;
using property_schema::PictureForm;
using property_schema::Quoted;
using property_schema::ValueForm;
using property_schema::WithoutLibraryPrefix;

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
    return ThePlatform().EncodePng(picture.Width(), picture.Height(), PixelsOf(picture).Pixels());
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

// Opening does not wait: a FIFO or a device is opened at once and then refused, never read.
std::string ReadWholeFile(const std::string& path, const PropertyFileLimits& limits) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) Fail("cannot open it: " + ErrnoText());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) Fail("cannot read it: " + ErrnoText());
  if (!S_ISREG(info.st_mode)) Fail("it is not a regular file");
  CheckFileSize(std::uint64_t(info.st_size), limits, "it is");
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(file.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot read it: " + ErrnoText());
    if (got == 0) break;  // it shrank while being read; the parser sees the end
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

// The file replaced as one step; its failure is the save's.
void PutInPlace(const std::string& path, const std::string& text) {
  try {
    ReplaceFile(path, text);
  } catch (const AtomicFileError& e) {
    Fail(e.what());
  }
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
    const Json document = property_schema::MakeDocument(std::move(properties));
    const std::string text = DocumentText(document);
    // What is written must pass everything that loading checks.
    CheckFileSize(text.size(), limits, "the file would be");
    CheckDocument(ParseDocument(text), limits);
    PutInPlace(path, text);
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
