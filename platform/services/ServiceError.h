#pragma once
// An error a service reports to its caller (a failed load, show, consent update): a code and a message.
#include <string>

namespace eng {

struct ServiceError {
    int code = 0;
    std::string message;

    // "code 3: no fill", the form the game writes to its log.
    std::string ToString() const { return "code " + std::to_string(code) + ": " + message; }
};

} // namespace eng
