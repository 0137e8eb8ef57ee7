/*
 * Stamps each line with the time and sends it to stderr, an optional file and a bounded in-memory
 * list. The public level methods all end in Write, which reads the one shared state that the
 * setters change.
 */
#include "platform/runtime/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace eng {
namespace {
struct LogState {
    std::function<double()> clock;
    std::ofstream file;
    bool echo = true;
    std::deque<LogLine> recent;
};
LogState& State() {
    static LogState s;
    return s;
}
constexpr size_t kRecentMax = 2000;
} // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::OpenFile(const std::string& path) {
    auto& s = State();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return;
    s.file.open(path, std::ios::app);
    // The file is not open here, so Write skips it and this error reaches only stderr and the
    // recent list.
    if (!s.file) Error("log: cannot write " + path);
}

void Log::SetClock(std::function<double()> clock) {
    State().clock = std::move(clock);
}
void Log::SetEcho(bool echo) {
    State().echo = echo;
}
const std::deque<LogLine>& Log::Recent() {
    return State().recent;
}
void Log::ClearRecent() {
    State().recent.clear();
}

int Log::Count(LogLevel level, std::string_view needle) {
    int n = 0;
    // An empty needle matches every line of the level.
    for (auto& l : State().recent)
        if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
    return n;
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // Lines written before a clock is set are stamped 0.
    double t = s.clock ? s.clock() : 0.0;
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%9.3f] %s: ", t, tag);
    if (s.echo) std::cerr << stamp << text << '\n';
    // Flushed per line so the text is in the file even if the process aborts next, as
    // InvariantFailed does.
    if (s.file.is_open()) s.file << stamp << text << '\n' << std::flush;
    s.recent.push_back({level, t, std::string(text)});
    // One line is added per call, so dropping one keeps the list at 2000.
    if (s.recent.size() > kRecentMax) s.recent.pop_front();
}

} // namespace eng
