// How the shell writes its answers: numbers in decimal, colours as 0x and eight upper-case
// hexadecimal digits, texts in double quotes with the escapes the scripts use, singles as the
// shortest decimal that reads back as the same single, and JSON with ", " and ": " between its
// parts. Every line the shell prints is plain ASCII: anything else in a text is written as
// \uXXXX, one 16-bit code unit at a time, so unpaired surrogates and NULs show as they are.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "clb/core/numbers.h"
#include "clb/host/picture.h"

namespace shell {

using Json = nlohmann::ordered_json;

// The shortest decimal that reads back as the same single, never with an exponent: 0, 425972,
// -12.133333. Negative zero prints as 0; non-finite values as nan, inf, -inf.
std::string FormatSingle(float value);
// Likewise for a double (font sizes, the clock).
std::string FormatDouble(double value);
// 0x00C0C000.
std::string FormatColour(clb::Colour colour);
// #RRGGBB of a 0x00RRGGBB pixel.
std::string FormatPixel(std::uint32_t pixel);
// The text's code units with \" \\ \n \t, printable ASCII as is, everything else as \uXXXX.
std::string EscapeText(std::u16string_view text);
// "text", escaped.
std::string QuoteText(std::u16string_view text);

// A picture as `get Picture` prints it: nothing (no object), empty (no image) or 16x16.
std::string DescribePicture(const clb::PictureRef& picture);

// The value on one line. Strings are read as WTF-8 (so a text kept with clb::Wtf8FromUtf16 comes
// back whole) and escaped as texts are; floating-point numbers are singles
// (every position and size the shell reports is one) and print as FormatSingle does, null when
// not finite.
std::string WriteJson(const Json& value);

// The message made fit for one ASCII line: line breaks and other control characters become
// blanks, other characters beyond ASCII \uXXXX (U+FFFD for bytes that are not UTF-8).
std::string OneLine(std::string_view message);

}  // namespace shell
