/// \file
/// The host's property store: keyed values that the host saves with its form. A value is a
/// variant, as the host's store keeps it; the control converts what it reads back.
#pragma once

#include <string>
#include <variant>

#include "clb/core/numbers.h"
#include "clb/host/font.h"
#include "clb/host/picture.h"

namespace clb {

/// A Boolean kept as such (its 16 bits alone would read as an integer).
struct BooleanValue {
  Boolean Value = kFalse;  ///< -1 or 0, or any other 16-bit value a store held
  /// Equal when the values are.
  bool operator==(const BooleanValue&) const = default;
};

/// An object reference that refers to no object.
struct NothingValue {
  /// Every NothingValue equals every other.
  bool operator==(const NothingValue&) const = default;
};

/// One stored value: empty (std::monostate), a Boolean, a number, a string, no object, a picture
/// or a font.
using PropertyValue = std::variant<std::monostate, BooleanValue, Integer, Long, double, std::string,
                                   NothingValue, PictureRef, FontRef>;

/// A store of values by key, which the control writes its settings into and reads them back from.
class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  /// The stored value, or the default when the key is absent.
  virtual PropertyValue ReadProperty(const std::string& name, const PropertyValue& fallback) = 0;
  /// Stores the value under the key, whatever it is.
  virtual void WriteProperty(const std::string& name, const PropertyValue& value) = 0;
};

/// Conversions as the host's variants make them: error 13 for a value of the wrong kind, error 6
/// for a number outside the range.
///@{
Long ToLongValue(const PropertyValue& value);
Boolean ToBooleanValue(const PropertyValue& value);
///@}
/// The picture a value holds; null for NothingValue, error 13 for a value of any other kind.
PictureRef ToPictureValue(const PropertyValue& value);
/// The font a value holds; null for NothingValue, error 13 for a value of any other kind.
FontRef ToFontValue(const PropertyValue& value);

}  // namespace clb
