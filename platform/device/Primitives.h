#pragma once
// The content's greybox primitives as triangle meshes, sized as MeshRenderer documents them (box
// 1 x 1 x 1, plane 1 x 1 facing +Y, sphere diameter 1, cylinder and capsule diameter 1 and height 2
// along Y), centred on the origin. Triangles wind counter-clockwise around their outward normal.
#include <cstdint>
#include <vector>

#include "platform/content/MeshRenderer.h"
#include "platform/runtime/Math.h"

namespace eng {

struct MeshVertex {
    vec3 position;
    vec3 normal;
    vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    float radius = 0; // of the bounding sphere about the origin
};

// `segments`: around the Y axis of the round shapes (even; half as many rings per half sphere).
MeshData MakePrimitive(MeshPrimitive primitive, int segments = 24);

} // namespace eng
