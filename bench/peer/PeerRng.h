#pragma once
// The peer scene's portable random generator: a 31-bit LCG any engine can reproduce draw for draw, so
// every patroller, trigger, box and agent lands where it does in the peer's build of the scene.
#include <cstdint>

#include <glm/vec3.hpp>

namespace peer {

class PeerRng {
  public:
    explicit PeerRng(uint32_t seed) : state_(seed % kModulus) {}

    // The next value in [0, 1): the new state over 2^31.
    double Next() {
        state_ = static_cast<uint32_t>((uint64_t(state_) * 1103515245u + 12345u) % kModulus);
        return double(state_) / double(kModulus);
    }
    // One of the six rooms, 0-5: x column room % 3, z row room / 3.
    int Room() { return static_cast<int>(Next() * 6); }
    // A point on the floor (y 0) of `room`, `margin` metres from its walls: x drawn first, then z.
    glm::vec3 InRoom(int room, double margin) {
        const double ox = 10.0 * (room % 3), oz = 10.0 * (room / 3);
        const double x = ox + margin + Next() * (10 - 2 * margin);
        const double z = oz + margin + Next() * (10 - 2 * margin);
        return glm::vec3(float(x), 0, float(z));
    }
    uint32_t State() const { return state_; }

  private:
    static constexpr uint64_t kModulus = uint64_t(1) << 31;
    uint32_t state_;
};

} // namespace peer
