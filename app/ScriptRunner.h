#pragma once
// Plays the game from a script of commands (docs/scripted-runner.md): press buttons by the operation
// they are bound to, hold the stick, drag the view, aim at items, wait, and dump the state as JSON.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class GameHost;

class ScriptRunner {
  public:
    explicit ScriptRunner(GameHost& host, std::ostream* out = nullptr, std::ostream* err = nullptr);

    // Runs every command; returns the exit status: 0 at the end or at `quit`, 2 at the first command
    // that is unknown, malformed or cannot act (with "name:line: reason" on the error stream).
    int Run(std::istream& in, const std::string& name, bool interactive = false);
    int RunFile(const std::string& path);
    // Runs one command line; "" when it worked, else the reason. `quit` sets Finished().
    std::string Execute(const std::string& line);
    bool Finished() const { return finished_; }

    // One frame, through the window's frame driver when there is one. False when the window closed.
    bool Frame();
    // The window's screenshot, when there is a window.
    bool Screenshot(const std::string& path);
    void SetScreenshot(std::function<bool(const std::string&)> fn) { screenshot_ = std::move(fn); }
    void SetFrameDriver(std::function<bool()> fn) { frameDriver_ = std::move(fn); }

    // The state dump line (without a newline): every key of docs/scripted-runner.md.
    std::string Dump(const std::string& className = "");

  private:
    std::string Wait(double seconds);
    std::string Frames(long count);
    std::string Press(const std::string& op);
    std::string Drag(float dx, float dy, int events);
    std::string Tap();
    std::string Aim(const std::string& className, int index);
    std::string Goto(const std::string& where);
    std::string Slide(const std::string& op, double value);

    GameHost& host_;
    std::ostream& out_;
    std::ostream& err_;
    bool finished_ = false;
    std::function<bool(const std::string&)> screenshot_;
    std::function<bool()> frameDriver_;
};
