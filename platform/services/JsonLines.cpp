/*
 * Appends JSON records to a file, opening and closing it for each line and logging only the first
 * of a run of failures.
 */
#include "platform/services/JsonLines.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/runtime/Log.h"

namespace eng {

JsonLines::JsonLines(std::string path, std::string tag) : path_(std::move(path)), tag_(std::move(tag)) {}

// The replace handler swaps invalid UTF-8 for U+FFFD, where dump would otherwise throw.
bool JsonLines::Append(const nlohmann::ordered_json& line) {
    // Non-finite numbers become null rather than failing the whole line.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    // An error here is not tested; it surfaces when the open below fails.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) {
        out << text << '\n';
        // Closing flushes the buffer, so a late write error shows in the test below.
        out.close();
    }
    if (!out) {
        if (!failing_) Log::ErrorF(tag_, ": cannot write ", path_, ": ", std::strerror(errno));
        failing_ = true;
        return false;
    }
    failing_ = false;
    return true;
}

} // namespace eng
