/*
 * Shortens or hides sensitive values before they reach logs.
 */
#include "platform/services/MaskSecret.h"

namespace eng {

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return "(empty)";
    // From six characters up, at least two stay hidden between the ends shown.
    if (secret.size() < 6) return "…";
    return std::string(secret.substr(0, 2)) + "…" + std::string(secret.substr(secret.size() - 2));
}

} // namespace eng

namespace eng {

std::string PersonalText(std::string_view value) {
    if (!ReleaseBuild()) return std::string(value);
    return value.empty() ? "(empty)" : "(present)";
}

} // namespace eng
