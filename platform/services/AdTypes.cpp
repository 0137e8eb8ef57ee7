/*
 * Formats an impression record as one log line, without its raw text.
 */
#include "platform/services/AdTypes.h"

#include <cstdio>

namespace eng {

std::string ImpressionData::ToString() const {
    std::string value = "none";
    if (revenue) {
        char buf[40];
        // Seventeen significant digits let the double be read back exactly: 0.1 prints as
        // 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *revenue);
        value = buf;
    }
    return "ImpressionData{adUnit: " + adUnit + ", placement: " + placement + ", adNetwork: " + adNetwork +
           ", instanceName: " + instanceName + ", revenue: " + value + "}";
}

} // namespace eng
