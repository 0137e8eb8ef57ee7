#include "platform/device/SceneShaders.h"

#include <algorithm>

#include "platform/device/Glsl.h"

namespace eng::shaders {

namespace {
// Fog as one formula for every mode, clamp(d a + b) exp2(-d k) (see the renderer's FogUniforms):
// software GL would run every mode's branch on every pixel.
const char* kFog = R"(uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;
vec3 Fog(vec3 c, vec3 world) {
    float d = length(uEye - world);
    float f = clamp(d * uFog.x + uFog.y, 0.0, 1.0) * exp2(-d * uFog.z);
    return mix(uFogColor, c, f);
}
)";

// pos: xyz and 1 for a lamp there, or the way to the light and 0 for a directional one.
// col: rgb, w 1 / range^2 (0 reaches everywhere). dir: a spot's axis, w the cosine of its cone's
// half angle (-2 for no cone). One path for every kind: software GL would run every branch.
// LightAt in LightBake.cpp is the same formula on the CPU.
const char* kAddLight = R"(
void AddLight(vec4 pos, vec4 col, vec4 dir, vec3 world, vec3 n, inout vec3 diffuse) {
    vec3 d = pos.xyz - world * pos.w;
    float dist2 = max(dot(d, d), 1e-8);
    float inv = inversesqrt(dist2);
    // A pool of light: bright near the lamp, gone at its range.
    float x2 = dist2 * col.w;
    float w = clamp(1.0 - x2 * x2, 0.0, 1.0);
    float att = w * w / (1.0 + 9.0 * x2);
    att *= smoothstep(dir.w, dir.w * 0.7 + 0.3, -dot(d, dir.xyz) * inv);
    diffuse += col.rgb * (max(dot(n, d), 0.0) * inv * att);
}
)";

std::string Lights(int lights) {
    std::string n = std::to_string(std::max(lights, 1));
    return "#define LIGHTS " + std::to_string(lights) + "\nuniform vec4 uLightPos[" + n +
           "];\nuniform vec4 uLightColor[" + n + "];\nuniform vec4 uLightDir[" + n + "];\n" + kAddLight;
}

// The lights of this program added at the pixel, the normal turned to the side seen.
const char* kAddLights = R"(
#if LIGHTS > 0
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    for (int i = 0; i < LIGHTS; ++i) AddLight(uLightPos[i], uLightColor[i], uLightDir[i], vWorld, n, diffuse);
#endif
)";
} // namespace

std::string LitVertex() {
    return std::string(kGlslPreamble) + R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";
}

std::string LitFragment(bool textured, int lights) {
    std::string s = kGlslPreamble;
    if (textured) s += "#define TEXTURED\n";
    s += Lights(lights);
    s += kFog;
    s += R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
out vec4 outColor;
void main() {
    vec4 base = uColor;
#ifdef TEXTURED
    vec4 t = texture(uTexture, vUv);
    base *= vec4(ToLinear(t.rgb), t.a);
#endif
    vec3 diffuse = uAmbient;
)";
    s += kAddLights;
    s += R"(    vec3 c = base.rgb * diffuse + uEmissive;
    outColor = vec4(ToScreen(Fog(c, vWorld)), base.a);
}
)";
    return s;
}

// Each corner carries its colour times its baked light plus its glow, and its colour alone for the
// lights added at the pixel. Without those the whole colour, fog included, is worked out per corner
// and the pixel only takes it: the grid is fine enough for the light, and the fog changes slowly over
// a cell.
std::string BakedVertex(int lights, int dimSlots) {
    std::string s = kGlslPreamble;
    s +=
        "#define LIGHTS " + std::to_string(lights) + "\n#define DIM_SLOTS " + std::to_string(dimSlots) + "\n";
    s += kFog;
    s += R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aLit;
layout(location = 3) in vec3 aBase;
layout(location = 4) in vec3 aDim0;
layout(location = 5) in vec3 aDim1;
layout(location = 6) in vec2 aSlots;
uniform mat4 uViewProj;
uniform float uDim[DIM_SLOTS];
#if LIGHTS > 0
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLit;
out vec3 vBase;
#else
out vec3 vColor;
#endif
void main() {
    // The lamps that dim or flicker in place, at their intensity now.
    vec3 lit = aLit + aDim0 * uDim[int(aSlots.x)] + aDim1 * uDim[int(aSlots.y)];
#if LIGHTS > 0
    vWorld = aPos;
    vNormal = aNormal;
    vLit = lit;
    vBase = aBase;
#else
    vColor = ToScreen(Fog(lit, aPos));
#endif
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
    return s;
}

std::string BakedFragment(int lights) {
    std::string s = kGlslPreamble;
    if (lights == 0)
        return s + R"(in vec3 vColor;
uniform float uAlpha;
out vec4 outColor;
void main() {
    outColor = vec4(vColor, uAlpha);
}
)";
    s += Lights(lights);
    s += kFog;
    s += R"(in vec3 vWorld;
in vec3 vNormal;
in vec3 vLit;
in vec3 vBase;
uniform float uAlpha;
out vec4 outColor;
void main() {
    vec3 diffuse = vec3(0.0);
)";
    s += kAddLights;
    s += R"(    outColor = vec4(ToScreen(Fog(vLit + vBase * diffuse, vWorld)), uAlpha);
}
)";
    return s;
}

std::string FlatVertex() {
    return std::string(kGlslPreamble) + R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
void main() {
    vWorld = aPos;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
}

std::string FlatFragment() {
    return std::string(kGlslPreamble) + kFog + R"(in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uField;
out vec4 outColor;
void main() {
    vec4 c = uColor;
    if (uField == 1) {
        float d = texture(uTexture, vUv).r;
        float w = max(fwidth(d) * 0.75, 1e-4);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    } else {
        vec4 t = texture(uTexture, vUv);
        c *= vec4(ToLinear(t.rgb), t.a);
    }
    if (c.a <= 0.004) discard;
    outColor = vec4(ToScreen(Fog(c.rgb, vWorld)), c.a);
}
)";
}

} // namespace eng::shaders
