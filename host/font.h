/// \file
/// Font objects: a name, a size in points and four attributes, shared by reference. Surfaces read
/// the object when they draw or measure, so a change to it shows at the next use.
#pragma once

#include <memory>
#include <string>

namespace clb {

/// A font as the control and its surfaces share it.
struct Font {
  std::string Name;            ///< UTF-8; kept as given even when no installed font has that name
  double Size = 8.0;           ///< points, at 96 pixels per inch
  bool Bold = false;           ///< drawn bold
  bool Italic = false;         ///< drawn italic
  bool Underline = false;      ///< drawn underlined
  bool Strikethrough = false;  ///< drawn struck through
};

/// A shared font object; null stands for "no object".
using FontRef = std::shared_ptr<Font>;

}  // namespace clb
