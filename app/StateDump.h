#pragma once
// The scripted runner's state dump: one JSON object whose keys docs/scripted-runner.md lists.
#include <nlohmann/json.hpp>
#include <string>

class GameHost;

// The dump; with `className`, also every declared field of every instance of that class.
nlohmann::json StateDump(GameHost& host, const std::string& className = "");
