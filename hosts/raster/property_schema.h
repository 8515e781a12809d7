// The form of a property file, and the checks that every file passes, shared by loading and
// saving so that a file that is saved always loads again (docs/property-file.md).
//
// A document is one JSON object: {"format": "CustomListBox properties", "version": 1,
// "properties": {...}}. A property's value is null, true or false, a number, a text, or an object
// with a single member that tags it as a "boolean" (a 16-bit number), a "picture" (width, height
// and a base64 PNG) or a "font" (name, size and four attributes). Only the values under the
// control's nine property names are made into pictures and fonts; any other key is checked and
// then kept as its JSON text.
//
// The parser is kept on a short leash as it goes: no lists, a few levels of nesting, a bounded
// number of members, each member once. A picture's size is checked against its PNG header, and
// the pixels of all the pictures a file brings against a budget, before any pixel is decoded.
//
// The property file's own part, not for applications: they include property_file.h.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "clb/hosts/raster/property_file.h"

namespace clb::raster::property_schema {

using Json = nlohmann::ordered_json;

inline constexpr const char* kFormatName = "CustomListBox properties";
inline constexpr std::int64_t kFormatVersion = 1;

// Throws PropertyFileError with the message.
[[noreturn]] void Fail(const std::string& message);

// The text in double quotes, as a key is named in a message.
std::string Quoted(const std::string& text);

// `what` is "it is" for a file that is read and "the file would be" for one that is saved.
void CheckFileSize(std::uint64_t bytes, const PropertyFileLimits& limits, const char* what);

void CheckPictureSize(std::int64_t width, std::int64_t height);

// The library's message without the library's own prefix, for a person to read.
std::string WithoutLibraryPrefix(const std::string& message);

// Parses the text, refusing lists, deep nesting, repeated members and objects with more members
// than a property file can need, as they come, before the document grows.
Json ParseDocument(const std::string& text);

// The whole document around the properties.
Json MakeDocument(Json properties);

// A picture whose form has been checked, its image not yet decoded: an empty picture has no
// image.
struct PictureForm {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<std::uint8_t> png;
};

// A value whose form has been checked: pictures and fonts are still to be made by the host.
using ValueForm = std::variant<PropertyValue, PictureForm, Font>;

// Each property in the file's order with its checked form, or none for a key that the control
// does not read (its form is checked all the same, and dropped).
using CheckedProperties = std::vector<std::pair<std::string, std::optional<ValueForm>>>;

// Every check that a file must pass, in one place for loading and saving: the format, each
// value's form, and the pixels of the pictures under the control's keys together. No picture is
// decoded here.
CheckedProperties CheckDocument(const Json& document, const PropertyFileLimits& limits);

}  // namespace clb::raster::property_schema
