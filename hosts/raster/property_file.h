/// \file
/// The built-in host's property store, kept in a documented text file (docs/property-file.md):
/// one JSON document per control with a format name and version, colours as numbers, Booleans as
/// 16-bit values, pictures as lossless PNG with their size, fonts with name, size and attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "clb/host/property_bag.h"
#include "clb/host/services.h"
#include "clb/hosts/raster/limits.h"

namespace clb::raster {

/// A file that is not a property file at all: unreadable, not JSON, another format or a newer
/// version, a picture that does not decode, sizes made to exhaust memory. Nothing has been applied
/// to any control when this is thrown.
class PropertyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a property file may hold at most. Loading and saving check the same limits, so that a
/// file that is saved always loads again; tests scale them down.
struct PropertyFileLimits {
  /// The file's size in bytes: 64 MiB.
  std::size_t max_file_bytes = kMaxPropertyFileBytes;
  /// The pixels of all the pictures that a file brings for the control's keys together: one
  /// picture of the largest size.
  std::int64_t max_decoded_pixels = kMaxPropertyFilePixels;
};

/// The built-in host's property store, read from and saved to a property file.
class PropertyFile : public PropertyBag {
 public:
  /// An empty store.
  PropertyFile() = default;

  /// Reads and checks the whole file before anything is handed out; PropertyFileError otherwise.
  /// Only the control's own keys are decoded; any other key is kept as it was read, reads as
  /// absent, and is written back unchanged by Save.
  static PropertyFile Load(const std::string& path, HostServices& host,
                           const PropertyFileLimits& limits = {});
  /// Refuses what Load would refuse, then writes a temporary file beside the file that `path`
  /// names (after its symbolic links), flushes it and renames it over that file, so that a failed
  /// write leaves the old file as it was; PropertyFileError on failure.
  void Save(const std::string& path, const PropertyFileLimits& limits = {}) const;

  /// The value stored under the key; the fallback when the key is absent or is one that the
  /// control does not read.
  PropertyValue ReadProperty(const std::string& name, const PropertyValue& fallback) override;
  /// Stores the value under the key, in the place where the key was first written.
  void WriteProperty(const std::string& name, const PropertyValue& value) override;

 private:
  // A value under a key that the control does not read: its JSON text as the file held it.
  struct KeptValue {
    std::string json;
  };
  using Entry = std::variant<PropertyValue, KeptValue>;

  // In the order in which the keys were first written; a key written again keeps its place.
  std::vector<std::pair<std::string, Entry>> values_;
};

}  // namespace clb::raster
