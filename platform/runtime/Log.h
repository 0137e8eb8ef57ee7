#pragma once
// The debug log: information and error lines stamped with game time, written to stderr and to
// facility.log in the data folder. Diagnostics only; nothing reads it back except tests and the inspector.
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    double time; // game seconds when written
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    // Builds the line from pieces, writing bools as true/false: Log::InfoF("CMP: ", flag).
    template <class... A> static void InfoF(const A&... parts) { Info(Join(parts...)); }
    template <class... A> static void WarningF(const A&... parts) { Warning(Join(parts...)); }
    template <class... A> static void ErrorF(const A&... parts) { Error(Join(parts...)); }

    // Also append every line to this file (facility.log); an empty path closes it.
    static void OpenFile(const std::string& path);
    // Where the stamp comes from; the world sets it to its game clock.
    static void SetClock(std::function<double()> clock);
    // stderr echo on or off (tests that provoke errors on purpose keep the console readable).
    static void SetEcho(bool echo);
    // The last lines written, oldest first (inspector, tests).
    static const std::deque<LogLine>& Recent();
    static void ClearRecent();
    // Counts lines at a level whose text contains `needle` among the recent lines.
    static int Count(LogLevel level, std::string_view needle);

    template <class... A> static std::string Join(const A&... parts) {
        std::ostringstream out;
        out << std::boolalpha;
        (out << ... << parts);
        return out.str();
    }

  private:
    static void Write(LogLevel level, std::string_view text);
};

} // namespace eng
