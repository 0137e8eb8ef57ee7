#pragma once
// The frame clock, sampled once per frame so everything in a frame sees the same time.
#include <cstdint>

namespace eng {

struct Clock {
    double time = 0;         // game seconds: the sum of scaled frame times
    double unscaledTime = 0; // real seconds of frames run
    float deltaTime = 0;     // this frame's game time: unscaled step x time scale
    float unscaledDeltaTime = 0;
    float timeScale = 1;   // 0 freezes scaled waits, tweens and movement
    uint64_t frame = 0;    // frames run so far; the first frame is 1
    bool fixedStep = true; // headless: every frame is exactly `step` seconds
    float step = 1.0f / 60.0f;
    float maxStep = 0.1f; // window: the longest frame time one frame may take
};

} // namespace eng
