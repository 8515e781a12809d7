/// \file
/// Conversions between UTF-8 and the control's 16-bit texts (UTF-16), written once for every host
/// and application. A 16-bit text may hold what UTF-8 cannot carry as it is, an unpaired
/// surrogate, and a byte string may be ill-formed UTF-8 (overlong forms, encoded surrogates,
/// values above U+10FFFF, stray or cut sequences); each caller wants its own answer to that, so
/// each answer is a function of its own:
///   - strict: nothing comes back (a script line or a font name must be exactly what it shows);
///   - WTF-8 (the generalized UTF-8 that also encodes lone surrogates, three bytes each): every
///     code unit is kept, for a text stored in a JSON string and read back;
///   - for drawing: an unpaired surrogate or a NUL becomes U+FFFD, so that a text drawer that
///     stops at a NUL never cuts a row short.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace clb {

/// U+FFFD, the character that stands in for one that cannot be kept or drawn.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// The code point of the well-formed UTF-8 sequence at `pos`, moving `pos` past it; nothing (and
/// `pos` kept) for an ill-formed one.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& pos);
/// Whether the bytes are well-formed UTF-8 from end to end.
bool IsUtf8(std::string_view bytes);

/// Appends a code point as one code unit, or as a surrogate pair beyond U+FFFF.
void AppendUtf16(std::u16string& out, char32_t code_point);
/// Appends a code point in one to four bytes; a surrogate's own value takes three.
void AppendUtf8(std::string& out, char32_t code_point);

/// Well-formed UTF-8 as UTF-16; nothing for bytes that are not.
std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes);
/// WTF-8 as UTF-16: an encoded surrogate becomes the code unit it stands for, any other
/// ill-formed sequence one U+FFFD (a whole overlong or out-of-range sequence, else one byte).
std::u16string Utf16FromWtf8(std::string_view bytes);

/// UTF-16 as well-formed UTF-8; nothing for a text that holds an unpaired surrogate.
std::optional<std::string> Utf8FromUtf16(std::u16string_view text);
/// UTF-16 as WTF-8: an unpaired surrogate keeps its own three bytes.
std::string Wtf8FromUtf16(std::u16string_view text);
/// UTF-16 as UTF-8 for drawing: an unpaired surrogate or a NUL becomes U+FFFD.
std::string DrawableUtf8FromUtf16(std::u16string_view text);

}  // namespace clb
