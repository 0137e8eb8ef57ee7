#pragma once
// The bot's legs: walks the player's body to a point along a path planned on the navigation mesh,
// the way a player who knows the map would, steering round creatures that come close. Each call
// holds the stick for one frame.
#include <vector>

#include "platform/runtime/Math.h"

class GameHost;
class AutoplayHands;

class AutoplayWalker {
  public:
    AutoplayWalker(GameHost& host, AutoplayHands& hands);

    // One frame towards `goal`: true (and the stick let go) once the body stands within `radius`
    // of it, across the floor. `face` turns the view along the way.
    bool WalkTo(const eng::vec3& goal, float radius, bool face = true);
    // The same towards the object at `path` (a mission's volume); false while it is not there.
    bool WalkInto(const char* path, float radius = 0.8f);
    // Where the body stands, on the floor.
    eng::vec3 Feet();
    // Points to keep away from this frame (creatures); cleared after each WalkTo.
    void Avoid(const eng::vec3& point, float distance);
    // The walk has not got nearer its goal for two game seconds.
    bool Stuck() const { return StillFor() > 2.0; }
    // Game seconds since the walk last got nearer its goal.
    double StillFor() const { return now_ - bestAt_; }
    void Forget() { path_.clear(); }

  private:
    void Plan(const eng::vec3& from, const eng::vec3& goal);

    GameHost& host_;
    AutoplayHands& hands_;
    std::vector<eng::vec3> path_;
    eng::vec3 pathGoal_{1e9f};
    double plannedAt_ = -1;
    size_t next_ = 0;
    struct Danger {
        eng::vec3 at;
        float distance;
    };
    std::vector<Danger> dangers_;
    float bestDistance_ = 1e9f;
    // When the walk last got nearer, and the time of the last step.
    double bestAt_ = 0;
    double now_ = 0;
    bool aside_ = false;
    int sidestep_ = 0;
};
