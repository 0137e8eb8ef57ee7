#pragma once
// Draws one greybox primitive at its object's transform with a material. Every primitive is centred
// on the object's origin; the transform's scale sizes it:
//   Box 1 x 1 x 1; Plane 1 x 1 in x-z facing +Y; Sphere diameter 1;
//   Cylinder and Capsule diameter 1, height 2 along Y (the capsule's ends are half spheres).
#include "platform/content/Declaration.h"
#include "platform/content/Material.h"

namespace eng {

enum class MeshPrimitive { Box, Plane, Sphere, Capsule, Cylinder };

class MeshRenderer : public Component {
    FACILITY_DECLARE(MeshRenderer)
  public:
    MeshPrimitive mesh = MeshPrimitive::Box;
    MaterialPtr material; // null draws with Material::Default()
    bool enabled = true;  // false hides the mesh; the object stays active

    // Switches the material from now on; null goes back to the default.
    void SetMaterial(MaterialPtr m) { material = std::move(m); }
    // The material drawn with.
    const Material& GetMaterial() const { return material ? *material : Material::Default(); }

    // Joins and leaves the world's render list.
    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng

FACILITY_ENUM(eng::MeshPrimitive, "Box", "Plane", "Sphere", "Capsule", "Cylinder")
