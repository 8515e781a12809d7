// Base64 as the property file writes pictures: the standard alphabet (A-Z, a-z, 0-9, "+", "/")
// with "=" padding to a whole group of four characters and no line breaks. Decoding is strict:
// a text of another length or with a character outside the alphabet is refused, so that a
// damaged picture is told apart from a short one.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace clb::raster {

// A text that is not base64; the message says why ("not valid base64 (its length)").
class Base64Error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// The bytes that the text encodes; Base64Error when it is not base64.
std::vector<std::uint8_t> DecodeBase64(const std::string& text);

}  // namespace clb::raster
