#pragma once
// The error a host bridge call raises: the host is absent, or a class, member or field is missing.
#include <stdexcept>
#include <string>

namespace eng {

class HostError : public std::runtime_error {
  public:
    HostError(const std::string& message, std::string stackTrace)
        : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
    // The host-side calls that led to the error, innermost first, one per line.
    const std::string& StackTrace() const { return stackTrace_; }

  private:
    std::string stackTrace_;
};

} // namespace eng
