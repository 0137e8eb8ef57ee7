#pragma once
// A capsule collider: a cylinder with round caps, `height` overall (caps included) along
// `direction`, `radius` round, centred at `center` (local units). The scale along the direction
// stretches the height; the larger of the other two scales the radius.
#include "platform/physics/Collider.h"

namespace eng {

enum class CapsuleDirection { X, Y, Z };

class CapsuleCollider : public Collider {
    FACILITY_DECLARE(CapsuleCollider)
  public:
    float radius = 0.5f;
    float height = 2;
    CapsuleDirection direction = CapsuleDirection::Y;
    vec3 center{0};

    ShapeSpec Spec(const vec3& lossyScale) const override;
};

} // namespace eng

FACILITY_ENUM(eng::CapsuleDirection, "X", "Y", "Z")
