#pragma once
// A box collider: `size` along the object's axes, centred at `center` (both in the object's local
// units, so the object's scale stretches them).
#include "platform/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
    FACILITY_DECLARE(BoxCollider)
  public:
    vec3 size{1};
    vec3 center{0};

    ShapeSpec Spec(const vec3& lossyScale) const override;
};

} // namespace eng
