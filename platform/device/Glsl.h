#pragma once
// The start every GLSL program of the device shares: the version, and the gamma 2 pair the scene
// and its colours use (a square and a square root are what software GL can afford per pixel; the
// CPU side of the renderer uses the same pair).
namespace eng {

inline constexpr const char* kGlslPreamble = "#version 330 core\n"
                                             "vec3 ToLinear(vec3 c) { return c * c; }\n"
                                             "vec3 ToScreen(vec3 c) { return sqrt(max(c, vec3(0.0))); }\n";

} // namespace eng
