#pragma once
// An append-only record file of one JSON object per line (ads.jsonl, analytics.jsonl, attribution.jsonl).
// Each line is written and the file closed before Append returns, so a line survives a crash right after.
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class JsonLines {
  public:
    // `path` is the file; `tag` starts the error lines it logs ("ads").
    JsonLines(std::string path, std::string tag);

    // Appends `line` as one line, creating the file and its folder as needed. On failure logs one error
    // naming the file (then stays quiet until a write succeeds) and returns false.
    bool Append(const nlohmann::ordered_json& line);
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string tag_;
    bool failing_ = false;
};

} // namespace eng
