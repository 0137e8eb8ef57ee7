#pragma once
// The form in which keys and tokens appear in logs and records: never in full.
#include <string>
#include <string_view>

namespace eng {

// "1a2b3c4d" -> "1a…4d": the first and last two characters; a value under 6 characters shows none of
// them ("…"), an empty one reads "(empty)".
std::string MaskSecret(std::string_view secret);

} // namespace eng
