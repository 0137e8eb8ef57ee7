#pragma once
// A playthrough of the built game: the scripts of tests/playthrough/scripts/ from a fresh data
// folder, and what they leave.
#include "tests/app/GameRunFixture.h"

namespace playthrough {

using gamerun::Json;
using gamerun::Outcome;

class PlaythroughFixture : public gamerun::GameRunFixture {
  protected:
    PlaythroughFixture() : GameRunFixture("playthrough/scripts") {}

    // Only the progress events ("MAP_..."), in order.
    std::vector<std::string> ProgressEvents() const {
        std::vector<std::string> out;
        for (auto& n : Analytics())
            if (n.rfind("MAP_", 0) == 0) out.push_back(n);
        return out;
    }

    // The play HUD is up while its jump button shows.
    static bool PlayHud(const Json& dump) { return Button(dump, "ControlPlayer.EventJump"); }
    static double Time(const Json& dump) { return dump["time"].get<double>(); }
    static float Distance(const Json& dump, float x, float y, float z) {
        return glm::length(Position(dump) - glm::vec3(x, y, z));
    }
};

} // namespace playthrough
