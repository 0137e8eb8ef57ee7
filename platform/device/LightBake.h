#pragma once
// Light worked out once on the CPU for a mesh that does not move: each face is cut into cells, finer
// only where the light needs it, so that light spread linearly between the corners stays within
// about a step of 8-bit colour of the light worked out at each pixel, and every corner carries the
// light it gets from the ambient and the lights that reach it. The scene's fragment program then
// only mixes in the fog. Software GL pays per pixel and per triangle edge, not per corner.
#include <cstdint>
#include <vector>

#include "platform/content/MeshRenderer.h"
#include "platform/runtime/Math.h"

namespace eng {

// A light as the lit program takes it. pos: xyz and 1 for a lamp there, or the way to the light and 0
// for a directional one. col: linear rgb times intensity, w 1 / range^2 (0 reaches everywhere).
// dir: a spot's axis, w the cosine of its cone's half angle (-2 for no cone).
struct ShaderLight {
    vec4 pos{0}, col{0}, dir{0, 0, 1, -2};
    bool operator==(const ShaderLight&) const = default;
};

// What `light` adds at world point `p` on a surface of unit normal `n`: the lit program's AddLight.
vec3 LightAt(const ShaderLight& light, const vec3& p, const vec3& n);

// Lights that stay put but dim, flicker or switch are baked apart, each into a channel of its own that
// the program scales by the light's intensity now: a corner carries up to this many.
constexpr int kDimChannels = 2;

struct BakedVertex {
    vec3 position;                            // world
    vec3 normal;                              // world, unit
    vec3 light;                               // linear: the ambient plus every steady light given
    vec3 dim[kDimChannels]{vec3(0), vec3(0)}; // what each dimmed light adds at the intensity it was baked at
};

// A run of a baked mesh's triangles: those whose middle falls in one cube of kPieceMetres, so that
// a long wall or rail is drawn with what else lies in that cube and only where it is seen.
struct BakedPiece {
    uint32_t first = 0, count = 0; // indices
    vec3 centre{0};
    float radius = 0;
    vec3 half{0};       // of its box about the centre
    glm::ivec3 cell{0}; // the cube, in kPieceMetres from the origin
};

struct BakedMesh {
    static constexpr float kPieceMetres = 4; // small enough for a wall to hide the cubes behind it
    std::vector<BakedVertex> vertices;
    std::vector<uint32_t> indices; // wound as MakePrimitive winds them
    std::vector<BakedPiece> pieces;
};

struct BakeOptions {
    // The largest step, in 8-bit screen levels, between the light spread over a cell and the true
    // light; 2 is below what shows in the dark rooms and keeps a lit room to a few thousand triangles.
    float tolerance = 2.0f;
    float smallest = 0.08f; // metres: no cell is cut finer
    float largest = 2.0f;   // metres: no cell is longer (the fog is spread from the corners too)
    int maxCells = 4096;    // cells on one face of one mesh
};

// The mesh `primitive` placed by `model`, lit by `ambient` and `lights` (those that may reach it), for
// a surface of linear colour `base` and glow `emissive` (they set how visible a difference of light
// is). Boxes and planes have their faces cut; round shapes keep their `segments` and are lit at
// their corners. `dimmed` (at most kDimChannels) go into the corners' dim channels, in order; the
// cells follow them as they follow the others.
BakedMesh Bake(MeshPrimitive primitive, const glm::mat4& model, const vec3& ambient,
               const std::vector<ShaderLight>& lights, const vec3& base, const vec3& emissive = vec3(0),
               int segments = 24, const BakeOptions& options = {},
               const std::vector<ShaderLight>& dimmed = {});

} // namespace eng
