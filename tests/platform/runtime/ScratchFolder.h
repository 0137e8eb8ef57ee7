#pragma once
// A fresh, empty folder under the system's temporary folder for one test, removed with everything in
// it when the test ends. The name is `prefix` and a random number, so parallel tests never share one.
// It sits with the runtime's tests, the lowest folder, so that every test folder may include it.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testkit {

struct ScratchFolder {
    explicit ScratchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path path;
};

} // namespace testkit
