// Texts for the log, the same in every demo so that a person (or a test) reads one style.
#include "apps/demo/call_text.h"

#include <cstdio>
#include <sstream>

#include "clb/core/errors.h"
#include "clb/core/failure.h"
#include "clb/core/text_encoding.h"

namespace clb {
// Generated from resources/demo/.
std::span<const std::uint8_t> DemoRedPictureData();
std::span<const std::uint8_t> DemoGreenPictureData();
std::span<const std::uint8_t> DemoBluePictureData();
std::span<const std::uint8_t> DemoTilePictureData();
}  // namespace clb

namespace demo {
namespace {

// Default stream formatting keeps six significant digits and drops trailing zeros, so 10.0 logs as
// "10" and 12.5 as "12.5", where std::to_string would give "10.000000".
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::string Quoted(const std::u16string& text) {
  return Quoted(clb::DrawableUtf8FromUtf16(text));
}

std::string Quoted(std::string_view utf8) {
  std::string quoted = "\"";
  for (const char c : utf8) {
    quoted += c;
    // The quote is appended a second time, so a"b comes out as "a""b" and the end of the text
    // stays unambiguous.
    if (c == '"') quoted += c;
  }
  return quoted + "\"";
}

std::string ColourArgument(clb::Colour colour) {
  // "0x", eight hex digits and the terminator take 11 of the 16 characters.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(colour));
  return text;
}

std::string PictureArgument(const clb::PictureRef& picture) {
  if (!picture) return "Nothing";
  if (!picture->HasImage()) return "<empty picture>";
  return "<picture " + std::to_string(picture->Width()) + " x " +
         std::to_string(picture->Height()) + ">";
}

std::string FontArgument(const clb::FontRef& font) {
  if (!font) return "Nothing";
  char size[32];
  std::snprintf(size, sizeof size, "%g", double(font->Size));
  return "<font " + Quoted(font->Name) + " " + size + ">";
}

std::string DescribeEvent(clb::ControlEvent event, const clb::EventArguments& a) {
  std::string line = clb::EventName(event);
  // Each test asks whether the event carries the argument, not whether it is nonzero, so a present
  // Shift of 0 still prints as " Shift=0".
  if (a.KeyCode) line += " KeyCode=" + std::to_string(*a.KeyCode);
  if (a.KeyAscii) line += " KeyAscii=" + std::to_string(*a.KeyAscii);
  if (a.Button) line += " Button=" + std::to_string(*a.Button);
  if (a.Shift) line += " Shift=" + std::to_string(*a.Shift);
  if (a.x) line += " x=" + Number(*a.x);
  if (a.y) line += " y=" + Number(*a.y);
  return line;
}

std::string FailureMessage(const clb::CustomListBox& control, const std::string& method,
                           std::exception_ptr thrown) {
  const clb::Failure failure = clb::DescribeFailure(thrown);
  // All three conditions must hold: an overflow from another method, or from AddItem while the
  // list has room, keeps its ordinary run-time error text.
  if (method == "AddItem" && failure.ErrorNumber == clb::kOverflow &&
      control.LCount() == kMostItems) {
    return "the list holds its most, 32,767 items";
  }
  return clb::FailureText(thrown);
}

std::span<const ShippedPicture> ShippedPictures() {
  // Static storage keeps the returned span valid after the call; the item panel's buttons also
  // hold references to these entries for as long as they live.
  static const ShippedPicture pictures[] = {
      {"red", clb::DemoRedPictureData},
      {"green", clb::DemoGreenPictureData},
      {"blue", clb::DemoBluePictureData},
  };
  return pictures;
}

std::span<const std::uint8_t> TilePictureData() {
  return clb::DemoTilePictureData();
}

}  // namespace demo
