#pragma once
// Blend-shape weights of a mesh, by shape index (0 = rest, 1 = full shape). Data only: the
// renderer reads them; content sets how many shapes there are by the length of `weights`.
#include <vector>

#include "platform/content/Declaration.h"

namespace eng {

class BlendShapes : public Component {
    FACILITY_DECLARE(BlendShapes)
  public:
    std::vector<float> weights;

    int Count() const { return static_cast<int>(weights.size()); }
    // The weight of shape `index`; 0 (and an error logged) when there is no such shape.
    float GetWeight(int index) const;
    // Sets the weight of shape `index`; a missing shape is logged and nothing changes.
    void SetWeight(int index, float weight);
};

} // namespace eng
