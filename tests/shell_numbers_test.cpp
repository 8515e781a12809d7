// How the shell prints and reads numbers. The printing is checked against the standard library's
// shortest fixed-notation printing where the library has it, over a sweep of every kind of single
// and double; the reading against a table of forms the shell takes and refuses.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "apps/shell/arguments.h"
#include "apps/shell/failure.h"
#include "apps/shell/format.h"
#include "apps/shell/lexer.h"

namespace shell {
namespace {

TEST(ShellNumbers, SinglesPrintAsTheFewestDigitsThatReadBack) {
  struct Case {
    float value;
    const char* text;
  };
  const float smallest = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      {0.1f, "0.1"},
      {-12.133333f, "-12.133333"},
      {425972.f, "425972"},
      {123456789.f, "123456792"},  // whole: its exact digits, not 123456790
      {1e30f, "1000000015047466219876688855040"},
      {-0.f, "0"},
      {smallest, "0.000000000000000000000000000000000000000000001"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      // beside a power of two the nearest text of 36 places falls short; the one above reads back
      {std::ldexp(1.f, -96), "0.000000000000000000000000000012621775"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSingle(c.value), c.text) << c.text;
}

#if defined(__cpp_lib_to_chars)
template <typename T>
std::string StandardFixed(T value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// Every 99991st positive single, each power of two with its neighbours, and their negatives.
std::vector<float> SweptSingles() {
  std::vector<float> values;
  auto add = [&](std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) return;
    values.push_back(value);
    values.push_back(-value);
  };
  for (std::uint64_t bits = 1; bits < 0x7F800000; bits += 99991) add(std::uint32_t(bits));
  for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
    for (const std::uint32_t bits : {exponent << 23, (exponent << 23) + 1, (exponent << 23) - 1}) {
      add(bits);
    }
  }
  return values;
}

TEST(ShellNumbers, SinglesPrintAsTheStandardLibraryPrintsThem) {
  int mismatches = 0;
  for (const float value : SweptSingles()) {
    if (FormatSingle(value) == StandardFixed(value)) continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << StandardFixed(value) << " printed as " << FormatSingle(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ShellNumbers, DoublesPrintAsTheStandardLibraryPrintsThem) {
  // Doubles of every exponent, their mantissas from a fixed sequence.
  std::uint64_t state = 88172645463325252ull;
  int mismatches = 0;
  for (int i = 0; i < 2000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    const std::uint64_t bits = state & 0x7FFFFFFFFFFFFFFFull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    if (FormatDouble(value) == StandardFixed(value)) continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << StandardFixed(value) << " printed as " << FormatDouble(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

// The argument of "cmd ARG" read as a double; nothing when the shell refuses it.
std::optional<double> ReadDouble(const std::string& argument) {
  const std::string line = "cmd " + argument;
  std::vector<Token> tokens = Tokenize(line);
  tokens.erase(tokens.begin());
  try {
    return Arguments(line, tokens, "cmd X").Double(0, "X");
  } catch (const ShellFailure&) {
    return std::nullopt;
  }
}

TEST(ShellNumbers, DecimalsReadInTheirWrittenFormOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.5", 1.5},  {"-.5", -0.5},      {"5.", 5},      {"+2.5e1", 25},  {"1E-3", 0.001},
      {"0e-999", 0}, {"1e-310", 1e-310}, {"0x10", 16},   {"1e", {}},      {"1e+", {}},
      {".", {}},     {"-", {}},          {"1.5e3x", {}}, {"0x1p3", {}},   {"inf", {}},
      {"nan", {}},   {"1e400", {}},      {"1e-400", {}}, {"\"1.5\"", {}}, {"1,5", {}},
  };
  for (const Case& c : cases) {
    const std::optional<double> read = ReadDouble(c.text);
    ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(*read, *c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace shell
