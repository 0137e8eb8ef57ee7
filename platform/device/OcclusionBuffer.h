#pragma once
// A coarse depth picture of the large opaque faces in view, drawn on the CPU before the frame is sent
// to GL, so that what lies wholly behind them is never sent at all: software GL pays for every
// triangle it is given, seen or not. It never hides what would show: a cell takes a face's depth
// only where that face covers the whole cell, and the farthest the face is within it; a box is
// hidden only when every cell it touches holds a depth nearer than the box's nearest corner.
#include <vector>

#include "platform/runtime/Math.h"

namespace eng {

class OcclusionBuffer {
  public:
    // Starts an empty picture of the view `viewProj` (GL clip space), `cells` across and down.
    void Begin(const glm::mat4& viewProj, const glm::ivec2& cells);
    // A flat convex face that GL will draw opaque, its `count` world corners in order (either way
    // round). What lies past the view's near and far planes is cut off first, as GL does.
    void AddFace(const vec3* corners, int count);
    // True when every part of the world box `lo`..`hi` lies behind the faces added so far.
    bool Hidden(const vec3& lo, const vec3& hi) const;

    // The depth held in a cell (the view's w, its distance along the view axis), or infinity.
    float DepthAt(int x, int y) const { return depth_[size_t(y) * size_t(size_.x) + size_t(x)]; }

  private:
    glm::mat4 viewProj_{1};
    glm::ivec2 size_{0};
    std::vector<float> depth_;
};

} // namespace eng
