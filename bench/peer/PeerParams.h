#pragma once
// What one run of the peer scene is made of: the counts of each part, the frames to run and the seed,
// read from `--key=value` arguments with the peer's names and defaults.
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct PeerParams {
    int scripted = 2000;     // patrollers with a per-frame hook
    int timers = 2000;       // coroutine timer loops
    int triggers = 200;      // trigger volumes, on the loop and random
    int triggersOnPath = 20; // of those, spread evenly along the player's loop
    int rigid = 50;          // dropped rigid boxes
    int agents = 20;         // navigation agents chasing the player
    int rays = 100;          // rays the player casts each frame
    int frames = 3000;       // timed frames
    int warmup = 60;         // untimed frames before them
    uint32_t seed = 12345;   // the generator's first state
    std::string dumpLayout;  // where to write every random placement as JSON; empty: nowhere

    // Reads `--key=value` arguments over the defaults. False with `error` set on an unknown key, a
    // value that is not a whole number in range, or counts that do not fit together.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    // The arguments that give these values, in the order Parse takes them.
    std::string Describe() const;
};

} // namespace peer
