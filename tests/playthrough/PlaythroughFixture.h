#pragma once
// A playthrough of the built game: the scripts of tests/playthrough/scripts/ from a fresh data
// folder, and what they leave.
#include <cmath>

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
    static const Json& First(const Json& dump, const std::string& cls) { return dump["components"][cls][0]; }
    static double Time(const Json& dump) { return dump["time"].get<double>(); }
    static float Distance(const Json& dump, float x, float y, float z) {
        auto& p = dump["player"]["position"];
        float dx = p[0].get<float>() - x, dy = p[1].get<float>() - y, dz = p[2].get<float>() - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

} // namespace playthrough
