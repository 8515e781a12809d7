// What both demos (GTK and Qt) write in their logs, free of any toolkit: a call's arguments, an
// event with its arguments, a failed call's message, and the pictures that ship built in.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "clb/control/CustomListBox.h"

namespace demo {

// The most items a list holds.
inline constexpr int kMostItems = 32767;

// A call's arguments as the log shows them.
std::string Quoted(const std::u16string& text);  // "Fig", quotes doubled
std::string Quoted(std::string_view utf8);
std::string ColourArgument(clb::Colour colour);               // 0x00C0C000
std::string PictureArgument(const clb::PictureRef& picture);  // <picture 16 x 16>, Nothing
std::string FontArgument(const clb::FontRef& font);           // <font "Verdana" 7>, Nothing

// "MouseDown Button=1 Shift=0 x=10 y=40", in the order the control's events list arguments.
std::string DescribeEvent(clb::ControlEvent event, const clb::EventArguments& arguments);

// What a failure of `method` on `control` says: a run-time error's number and message, except
// that an AddItem the full list refuses says so in plain words.
std::string FailureMessage(const clb::CustomListBox& control, const std::string& method,
                           std::exception_ptr thrown);

// The pictures that ship with the demos, built into them.
struct ShippedPicture {
  const char* name;
  std::span<const std::uint8_t> (*data)();
};
std::span<const ShippedPicture> ShippedPictures();  // red, green, blue
std::span<const std::uint8_t> TilePictureData();

}  // namespace demo
