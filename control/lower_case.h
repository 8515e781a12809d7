// Lower-casing of item texts for the sort: one 16-bit code unit at a time, by a fixed table that
// does not depend on the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace clb {

// The lower-case form of one code unit: A to Z become a to z, other upper-case letters their
// lower-case letter; everything else stays.
char16_t LowerCaseUnit(char16_t unit);

// The text with every code unit lower-cased; the same length as the text.
std::u16string LowerCase(std::u16string_view text);

}  // namespace clb
