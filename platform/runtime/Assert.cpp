#include "platform/runtime/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

void InvariantFailed(const char* file, int line, const char* condition, const std::string& message) {
    std::string text = Log::Join(file, ":", line, ": invariant failed: ", condition, ": ", message);
    Log::SetEcho(false);
    Log::Error(text);
    // Straight to stderr as well: the echo may have been switched off by a test that expects errors.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace eng
