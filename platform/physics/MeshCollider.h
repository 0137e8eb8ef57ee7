#pragma once
// A collider shaped like a greybox mesh, the primitives the levels are built from. It takes its
// primitive from the object's MeshRenderer when there is one (so the collider always matches what
// is drawn), else from its own `mesh`; the object's scale sizes it as it sizes the drawn mesh:
//   Box 1 x 1 x 1; Plane 1 x 1 on x-z facing +Y (a box 5 mm thick); Sphere 1 across;
//   Cylinder and Capsule 1 across and 2 tall along Y.
// Every primitive is convex, so `convex` does not change the shape; it is kept because content sets
// it (a moving body's mesh collider is made convex before it gets a rigid body).
#include <cstddef>
#include <cstdint>

#include "platform/content/MeshRenderer.h"
#include "platform/physics/Collider.h"

namespace eng {

class MeshCollider : public Collider {
    FACILITY_DECLARE(MeshCollider)
  public:
    // Used when the object has no MeshRenderer.
    MeshPrimitive mesh = MeshPrimitive::Box;
    bool convex = false;

    // The primitive in use: the renderer's, else `mesh`. Inline: the physics sync asks it of every
    // mesh collider twice a frame.
    MeshPrimitive Primitive() const {
        // Adding or removing a component changes the count; a renderer destroyed empties the Ref.
        if (Object().Components().size() != componentsSeen_) FindRenderer();
        const MeshRenderer* r = renderer_.Get();
        return r ? r->mesh : mesh;
    }
    ShapeSpec Spec(const vec3& lossyScale) const override;

  private:
    void FindRenderer() const;
    // The renderer found when the object last had this many components (asked at every step).
    mutable Ref<MeshRenderer> renderer_;
    mutable size_t componentsSeen_ = SIZE_MAX;
};

} // namespace eng
