#pragma once
// Where everything of the peer scene stands: the level's boxes, the player's loop, and every random
// placement drawn from the portable generator in the peer's order (patrollers, random triggers, rigid
// boxes, agents). Pure data, so the scene, the layout dump and the tests read the same numbers.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "bench/peer/PeerParams.h"

namespace peer {

struct PeerLayout {
    struct Box {
        const char* name;
        glm::vec3 centre;
        glm::vec3 size;
    };
    struct Patrol {
        int room;
        glm::vec3 a, b; // at y 0.5
        float speed;    // m/s, 0.5-2
    };
    struct Spot {
        int room; // -1 for a trigger placed on the loop
        glm::vec3 position;
    };
    struct Drop {
        int room;
        glm::vec3 position; // centre, 2-5 m up
        float yaw;          // radians
    };

    std::vector<Box> level;
    std::vector<Patrol> patrollers;
    std::vector<Spot> triggers; // the ones on the loop first; centres at y 1.1
    std::vector<Drop> rigid;
    std::vector<Spot> agents;

    // The 40 m square loop the player walks, in order, from its start corner.
    static constexpr int kCorners = 4;
    static const glm::vec3 kLoop[kCorners];
    static constexpr float kLoopLength = 40;
    static const glm::vec3 kPlayerStart;

    // Draws the layout for `params` (counts and seed).
    static PeerLayout Draw(const PeerParams& params);
    // The point `arc` metres along the loop from its start corner (y 0).
    static glm::vec3 LoopPoint(float arc);
    // Writes the whole layout as JSON; false with `error` naming the file when it cannot be written.
    bool WriteJson(const std::string& path, const PeerParams& params, std::string& error) const;
};

} // namespace peer
