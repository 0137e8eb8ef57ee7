/*
 * Builds the peer scene's layout as plain data and writes it out as JSON. The level and the loop
 * are fixed, while the patrollers, off-path triggers, rigid bodies and agents are drawn in that
 * order from one generator seeded by the parameters. Adding, removing or reordering a draw
 * therefore shifts everything drawn after it.
 */
#include "bench/peer/PeerLayout.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bench/peer/PeerRng.h"

namespace peer {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kWallHeight = 3, kWallThick = 0.2f;

// Six 10 m rooms in a 3 x 2 grid over x 0-30, z 0-20; each inner wall has a 2 m door at its middle.
std::vector<PeerLayout::Box> Level() {
    std::vector<PeerLayout::Box> boxes;
    // Centred 0.1 m down and 0.2 m thick, so its top lies at y = 0.
    boxes.push_back({"Floor", {15, -0.1f, 10}, {30.2f, 0.2f, 20.2f}});
    const float y = kWallHeight / 2;
    boxes.push_back({"WallWest", {0, y, 10}, {kWallThick, kWallHeight, 20.2f}});
    boxes.push_back({"WallEast", {30, y, 10}, {kWallThick, kWallHeight, 20.2f}});
    boxes.push_back({"WallSouth", {15, y, 0}, {30.2f, kWallHeight, kWallThick}});
    boxes.push_back({"WallNorth", {15, y, 20}, {30.2f, kWallHeight, kWallThick}});
    for (float x : {10.0f, 20.0f})
        for (float row : {0.0f, 10.0f}) {
            // The two 4 m pieces cover row to row + 4 and row + 6 to row + 10, which leaves the
            // door between them.
            boxes.push_back({"WallInner", {x, y, row + 2}, {kWallThick, kWallHeight, 4}});
            boxes.push_back({"WallInner", {x, y, row + 8}, {kWallThick, kWallHeight, 4}});
        }
    for (float column : {0.0f, 10.0f, 20.0f}) {
        boxes.push_back({"WallInner", {column + 2, y, 10}, {4, kWallHeight, kWallThick}});
        boxes.push_back({"WallInner", {column + 8, y, 10}, {4, kWallHeight, kWallThick}});
    }
    return boxes;
}

nlohmann::json Vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

} // namespace

// The corners are the centres of four rooms, and the sides between them run through the middle of
// the doors.
const glm::vec3 PeerLayout::kLoop[kCorners] = {{5, 0, 5}, {15, 0, 5}, {15, 0, 15}, {5, 0, 15}};
const glm::vec3 PeerLayout::kPlayerStart{5, 0.05f, 5};

// Walks the loop from corner 0 and wraps at its ends. On the 40 m loop, 15 falls halfway along
// side 1, at (15, 0, 10), and -5 wraps to 35, at (5, 0, 10).
glm::vec3 PeerLayout::LoopPoint(float arc) {
    const float side = kLoopLength / kCorners;
    float s = std::fmod(arc, kLoopLength);
    if (s < 0) s += kLoopLength;
    // A tiny negative arc can round up to the full loop length after wrapping; the clamp keeps it
    // on the last side, whose end is corner 0.
    const int i = std::min(static_cast<int>(s / side), kCorners - 1);
    const glm::vec3& from = kLoop[i];
    const glm::vec3& to = kLoop[(i + 1) % kCorners];
    return from + (to - from) * ((s - side * i) / side);
}

PeerLayout PeerLayout::Draw(const PeerParams& p) {
    PeerLayout l;
    l.level = Level();
    PeerRng rng(p.seed);
    l.patrollers.reserve(size_t(p.scripted));
    for (int i = 0; i < p.scripted; ++i) {
        Patrol m;
        m.room = rng.Room();
        m.a = rng.InRoom(m.room, 1) + glm::vec3(0, 0.5f, 0);
        m.b = rng.InRoom(m.room, 1) + glm::vec3(0, 0.5f, 0);
        // A draw of 0.5 gives 1.25 m/s.
        m.speed = float(0.5 + 1.5 * rng.Next());
        l.patrollers.push_back(m);
    }
    // The loop's triggers take no draws: arc lengths 1, 3, ... 39 m for the default 20.
    const glm::vec3 triggerLift(0, 1.1f, 0);
    for (int i = 0; i < p.triggersOnPath; ++i)
        l.triggers.push_back({-1, LoopPoint((i + 0.5f) * kLoopLength / p.triggersOnPath) + triggerLift});
    // Counting on from triggersOnPath makes p.triggers the total; if it is no larger, no random
    // ones are added.
    for (int i = p.triggersOnPath; i < p.triggers; ++i) {
        const int room = rng.Room();
        l.triggers.push_back({room, rng.InRoom(room, 1) + triggerLift});
    }
    for (int i = 0; i < p.rigid; ++i) {
        Drop d;
        d.room = rng.Room();
        d.position = rng.InRoom(d.room, 1);
        // Replaces the height InRoom gave, so bodies start above the floor; a draw of 0.5 gives
        // 3.5 m.
        d.position.y = float(2 + 3 * rng.Next());
        d.yaw = float(kTwoPi * rng.Next());
        l.rigid.push_back(d);
    }
    for (int i = 0; i < p.agents; ++i) {
        const int room = rng.Room();
        l.agents.push_back({room, rng.InRoom(room, 1.5)});
    }
    return l;
}

// Returns false and sets error when the file cannot be opened or written; error is left alone on
// success.
bool PeerLayout::WriteJson(const std::string& path, const PeerParams& p, std::string& error) const {
    nlohmann::json j;
    j["seed"] = p.seed;
    for (const Box& b : level)
        j["level"].push_back({{"name", b.name}, {"centre", Vec(b.centre)}, {"size", Vec(b.size)}});
    j["player"] = {{"start", Vec(kPlayerStart)}, {"loop", nlohmann::json::array()}};
    for (const glm::vec3& c : kLoop)
        j["player"]["loop"].push_back(Vec(c));
    // Set to an array first, so an empty list is written as [] and the key is still there.
    j["patrollers"] = nlohmann::json::array();
    for (const Patrol& m : patrollers)
        j["patrollers"].push_back({{"room", m.room}, {"a", Vec(m.a)}, {"b", Vec(m.b)}, {"speed", m.speed}});
    j["triggers"] = nlohmann::json::array();
    // Triggers on the loop carry room -1, which is what marks them here.
    for (const Spot& t : triggers)
        j["triggers"].push_back({{"room", t.room}, {"onPath", t.room < 0}, {"centre", Vec(t.position)}});
    j["rigid"] = nlohmann::json::array();
    for (const Drop& d : rigid)
        j["rigid"].push_back({{"room", d.room}, {"centre", Vec(d.position)}, {"yaw", d.yaw}});
    j["agents"] = nlohmann::json::array();
    for (const Spot& a : agents)
        j["agents"].push_back({{"room", a.room}, {"position", Vec(a.position)}});

    std::ofstream out(path);
    if (!out) {
        error = "cannot write the layout to " + path;
        return false;
    }
    out << j.dump(1) << '\n';
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) {
        error = "cannot write the layout to " + path + " (write failed)";
        return false;
    }
    return true;
}

} // namespace peer
