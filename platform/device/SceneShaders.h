#pragma once
// The scene renderer's GLSL, each program's source with the shared preamble (Glsl.h) in front.
//   lit:   a mesh that moves, lit at each pixel by the lights picked for it
//   baked: meshes that do not move, batched, their colour and light carried by their corners
//          (LightBake.h), the lamps that dim in place scaled by `dimSlots` intensities; with lights > 0
//          the lights that move or change are added at each pixel on top
//   flat:  sprites and 3D text, unlit
// Software GL runs every iteration of a loop and both sides of a branch, so each light count is a
// program of its own rather than a count chosen at run time.
#include <string>

namespace eng::shaders {

std::string LitVertex();
std::string LitFragment(bool textured, int lights);
std::string BakedVertex(int lights, int dimSlots);
std::string BakedFragment(int lights);
std::string FlatVertex();
std::string FlatFragment();

} // namespace eng::shaders
