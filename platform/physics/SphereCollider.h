#pragma once
// A sphere collider of `radius` around `center` (local units). A sphere stays round: under an
// uneven scale its radius follows the largest axis.
#include "platform/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
    FACILITY_DECLARE(SphereCollider)
  public:
    float radius = 0.5f;
    vec3 center{0};

    ShapeSpec Spec(const vec3& lossyScale) const override;
};

} // namespace eng
