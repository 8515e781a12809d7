// Base64 as pictures are written in a property file: the standard alphabet with padding, and a
// strict decoder that tells a damaged text from a short one.
#include "clb/hosts/raster/base64.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace clb::raster {
namespace {

std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The published test vectors: every length of the last group, with and without padding.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(EncodeBase64(BytesOf(plain)), encoded);
    EXPECT_EQ(DecodeBase64(encoded), BytesOf(plain));
  }
}

// Bytes with the high bit set are where a signed char would spill into the next digit.
TEST(Base64, EveryByteValueComesBack) {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), 0);
  const std::string text = EncodeBase64(bytes);
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");  // both of the last two digits
  EXPECT_EQ(DecodeBase64(text), bytes);
}

TEST(Base64, RefusesTextsThatAreNotBase64) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"Zg=", "its length"},
      {"Zm9vY", "its length"},
      {"Zm9*", "outside its alphabet"},
      {"Zm9v\nYmFy", "its length"},
      {"Zm9vYmFy\n\n\n\n", "outside its alphabet"},
      {"Zg==Zm9v", "outside its alphabet"},  // padding before the last group
      {"Z===", "outside its alphabet"},      // one digit cannot make a byte
      {"Zm-_", "outside its alphabet"},      // the URL alphabet is another one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      DecodeBase64(c.text);
      ADD_FAILURE() << "decoded";
    } catch (const Base64Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace clb::raster
