#pragma once
// The fault campaign's tools: run the game (or this test binary) as a child with a time limit, kill
// it on purpose, read what it printed, and report a figure for scripts/soak's table.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace fault {
namespace fs = std::filesystem;

// How many of each fault to try: the short mode's count, or FACILITY_SOAK_<NAME> in the long mode.
inline int Count(const char* name, int shortMode) {
    std::string var = std::string("FACILITY_SOAK_") + name;
    const char* v = std::getenv(var.c_str());
    return v && std::atoi(v) > 0 ? std::atoi(v) : shortMode;
}

// One line scripts/soak collects: "fault figure: NAME TRIED FAILED".
inline void Figure(const char* name, double tried, int failed) {
    std::printf("fault figure: %s %g %d\n", name, tried, failed);
    std::fflush(stdout);
}

struct Child {
    pid_t pid = -1;
    fs::path out; // standard output and error, interleaved
    int status = -1;

    bool Exited() const { return WIFEXITED(status); }
    int Code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    bool Signalled() const { return WIFSIGNALED(status); }
    std::string Output() const {
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

// Starts `cmd` under /bin/sh (exec'd, so the pid is the program's own) with its output in `out`.
inline Child Start(const std::string& cmd, const fs::path& out) {
    Child c;
    c.out = out;
    c.pid = fork();
    if (c.pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Waits up to `seconds`; false (and the child killed) when it was still running then.
inline bool Wait(Child& c, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(c.pid, &c.status, WNOHANG) == c.pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &c.status, 0);
    return false;
}

inline void Kill(Child& c) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &c.status, 0);
}

inline std::string Game() {
    return FACILITY_BINARY;
}
inline std::string Content() {
    return std::string(FACILITY_SOURCE_DIR) + "/content";
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag) {
        std::random_device rd;
        path = fs::temp_directory_path() / ("facility-fault-" + tag + "-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

} // namespace fault
