#pragma once
// The form in which keys, tokens and personal data appear in logs and records: keys never in full,
// personal data (consent strings, preference values, device and ad ids) in full only in debug builds.
#include <string>
#include <string_view>

namespace eng {

// "1a2b3c4d" -> "1a…4d": the first and last two characters; a value under 6 characters shows none of
// them ("…"), an empty one reads "(empty)".
std::string MaskSecret(std::string_view secret);

// True in a release build (NDEBUG): personal data is then logged only as present or empty.
constexpr bool ReleaseBuild() {
#ifdef NDEBUG
    return true;
#else
    return false;
#endif
}

// `value` itself in a debug build; "(present)" or "(empty)" in a release build.
std::string PersonalText(std::string_view value);

} // namespace eng
