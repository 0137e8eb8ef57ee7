#pragma once
// The shell prefix that runs a command in a virtual X display of its own at 1280 x 720. Tests run
// side by side look for a free display starting from a number of their own: two starting from the
// same number can both take it, and the one that loses gets no window (SDL falls back to drawing
// offscreen, so the test fails far from the cause).
#include <string>

#include <unistd.h>

namespace testkit {

inline std::string VirtualDisplay() {
    return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x720x24'";
}

} // namespace testkit
