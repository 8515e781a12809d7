#include "clb/core/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace clb {
namespace {

using namespace std::string_view_literals;

// The replacement character's three bytes.
const std::string kFffd = "\xEF\xBF\xBD";

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char byte : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", unsigned(byte));
    out += hex;
  }
  return out;
}

struct FromUtf8Case {
  const char* name;
  std::string_view bytes;
  std::optional<std::u16string> strict;  // what a script line or a font name becomes
  std::u16string wtf8;                   // what a JSON string or a message becomes
};

TEST(TextEncoding, ReadsUtf8StrictlyOrAsWtf8) {
  const FromUtf8Case table[] = {
      {"empty", ""sv, u"", u""},
      {"ASCII", "Az~"sv, u"Az~", u"Az~"},
      {"NUL", "a\0b"sv, std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
      {"2-byte", "\xC3\xA9"sv, u"\u00E9", u"\u00E9"},
      {"3-byte", "\xE2\x82\xAC"sv, u"\u20AC", u"\u20AC"},
      {"4-byte", "\xF0\x9F\x98\x80"sv, u"\U0001F600", u"\U0001F600"},
      {"length boundaries", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"sv,
       u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF", u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
      // An encoded surrogate is WTF-8's way to keep a lone code unit.
      {"encoded surrogate", "\xED\xA0\x80x"sv, std::nullopt, u"\xD800x"},
      {"encoded pair halves", "\xED\xA0\xBD\xED\xB8\x80"sv, std::nullopt, u"\U0001F600"},
      // A complete overlong or out-of-range sequence is one replacement...
      {"overlong 2-byte", "\xC0\x80"sv, std::nullopt, u"\uFFFD"},
      {"overlong 3-byte", "\xE0\x80\xAF"sv, std::nullopt, u"\uFFFD"},
      {"overlong 4-byte", "\xF0\x80\x80\xAF"sv, std::nullopt, u"\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80z"sv, std::nullopt, u"\uFFFDz"},
      // ... and a broken one a replacement for each byte that cannot start a sequence.
      {"stray continuation",
       "\x80"
       "a"sv,
       std::nullopt, u"\uFFFDa"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80"sv, std::nullopt, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", "A\xE2\x82"sv, std::nullopt, u"A\uFFFD\uFFFD"},
      {"cut by ASCII",
       "\xE2\x82"
       "A"sv,
       std::nullopt, u"\uFFFD\uFFFDA"},
      {"lead without continuation", "\xC3("sv, std::nullopt, u"\uFFFD("},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16FromUtf8(row.bytes), row.strict);
    EXPECT_EQ(IsUtf8(row.bytes), row.strict.has_value());
    EXPECT_EQ(Utf16FromWtf8(row.bytes), row.wtf8);
  }
}

TEST(TextEncoding, DecodingStopsAtAnIllFormedSequenceAndKeepsItsPlace) {
  const std::string_view bytes = "\xC3\xA9\xC0\x80"sv;
  std::size_t pos = 0;
  EXPECT_EQ(DecodeUtf8(bytes, pos), char32_t(0xE9));
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(DecodeUtf8(bytes, pos), std::nullopt);
  EXPECT_EQ(pos, 2u);
}

struct FromUtf16Case {
  const char* name;
  std::u16string text;
  std::optional<std::string> strict;  // what a font name or a script argument becomes
  std::string wtf8;                   // what a JSON string keeps
  std::string drawable;               // what the text drawer is given
};

TEST(TextEncoding, WritesUtf8StrictlyAsWtf8OrForDrawing) {
  const FromUtf16Case table[] = {
      {"empty", u"", "", "", ""},
      {"ASCII", u"Az~", "Az~", "Az~", "Az~"},
      // Plain ASCII is narrowed in one go; one unit past it anywhere takes the whole text the
      // long way.
      {"ASCII to DEL", u" Row 12\x7F", " Row 12\x7F", " Row 12\x7F", " Row 12\x7F"},
      {"ASCII then one more", u"Row 12 \u00E9", "Row 12 \xC3\xA9", "Row 12 \xC3\xA9",
       "Row 12 \xC3\xA9"},
      {"NUL last", std::u16string(u"Row\0", 4), std::string("Row\0", 4), std::string("Row\0", 4),
       "Row" + kFffd},
      {"lone low last", u"Row 12\xDC00", std::nullopt, "Row 12\xED\xB0\x80", "Row 12" + kFffd},
      {"2- and 3-byte", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC",
       "\xC3\xA9\xE2\x82\xAC"},
      {"length boundaries", u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      // A drawer that stops at a NUL would cut the row short.
      {"NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3),
       "a" + kFffd + "b"},
      {"lone high", u"\xD800x", std::nullopt, "\xED\xA0\x80x", kFffd + "x"},
      {"lone low", u"\xDC00", std::nullopt, "\xED\xB0\x80", kFffd},
      {"high at the end", u"x\xD83D", std::nullopt, "x\xED\xA0\xBD", "x" + kFffd},
      {"pair reversed", u"\xDE00\xD83D", std::nullopt, "\xED\xB8\x80\xED\xA0\xBD", kFffd + kFffd},
      {"high before a pair", u"\xD83D\xD83D\xDE00", std::nullopt, "\xED\xA0\xBD\xF0\x9F\x98\x80",
       kFffd + "\xF0\x9F\x98\x80"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const auto strict = Utf8FromUtf16(row.text);
    EXPECT_EQ(strict.has_value(), row.strict.has_value());
    if (strict && row.strict) {
      EXPECT_EQ(Printable(*strict), Printable(*row.strict));
    }
    EXPECT_EQ(Printable(Wtf8FromUtf16(row.text)), Printable(row.wtf8));
    EXPECT_EQ(Printable(DrawableUtf8FromUtf16(row.text)), Printable(row.drawable));
    // WTF-8 keeps every code unit, so a text stored in a JSON string comes back whole; and so
    // does well-formed UTF-8.
    EXPECT_EQ(Utf16FromWtf8(Wtf8FromUtf16(row.text)), row.text);
    if (strict) {
      EXPECT_EQ(Utf16FromUtf8(*strict), row.text);
    }
  }
}

}  // namespace
}  // namespace clb
