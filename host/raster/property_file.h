// The built-in host's property store, kept in a documented text file (docs/property-file.md):
// one JSON document per control with a format name and version, colours as numbers, Booleans as
// 16-bit values, pictures as lossless PNG with their size, fonts with name, size and attributes.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/property_bag.h"
#include "host/services.h"

namespace clb::raster {

// A file that is not a property file at all: unreadable, not JSON, another format or a newer
// version, a picture that does not decode, sizes made to exhaust memory. Nothing has been applied
// to any control when this is thrown.
class PropertyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PropertyFile : public PropertyBag {
 public:
  PropertyFile() = default;

  // Reads and checks the whole file before anything is handed out; PropertyFileError otherwise.
  static PropertyFile Load(const std::string& path, HostServices& host);
  // Writes a temporary file beside `path`, flushes it and renames it over `path`, so that a failed
  // write leaves the old file as it was; PropertyFileError on failure.
  void Save(const std::string& path) const;

  PropertyValue ReadProperty(const std::string& name, const PropertyValue& fallback) override;
  void WriteProperty(const std::string& name, const PropertyValue& value) override;

 private:
  // In the order in which the keys were first written; a key written again keeps its place.
  std::vector<std::pair<std::string, PropertyValue>> values_;
};

}  // namespace clb::raster
