// The host's property store: keyed values that the host saves with its form. A value is a
// variant, as the host's store keeps it; the control converts what it reads back.
#pragma once

#include <string>
#include <variant>

#include "clb/host/font.h"
#include "clb/core/numbers.h"
#include "clb/host/picture.h"

namespace clb {

// A Boolean kept as such (its 16 bits alone would read as an integer).
struct BooleanValue {
  Boolean Value = kFalse;
  bool operator==(const BooleanValue&) const = default;
};

// An object reference that refers to no object.
struct NothingValue {
  bool operator==(const NothingValue&) const = default;
};

using PropertyValue = std::variant<std::monostate, BooleanValue, Integer, Long, double, std::string,
                                   NothingValue, PictureRef, FontRef>;

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // The stored value, or the default when the key is absent.
  virtual PropertyValue ReadProperty(const std::string& name, const PropertyValue& fallback) = 0;
  // Stores the value under the key, whatever it is.
  virtual void WriteProperty(const std::string& name, const PropertyValue& value) = 0;
};

// Conversions as the host's variants make them: error 13 for a value of the wrong kind, error 6
// for a number outside the range.
Long ToLongValue(const PropertyValue& value);
Boolean ToBooleanValue(const PropertyValue& value);
PictureRef ToPictureValue(const PropertyValue& value);  // null for NothingValue
FontRef ToFontValue(const PropertyValue& value);        // null for NothingValue

}  // namespace clb
