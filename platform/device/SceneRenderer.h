#pragma once
// Draws the 3D scene from the world's view camera: every mesh renderer's primitive with its
// material (colour, texture, emissive glow), lit forward by the nearest point, spot and directional
// lights (at most kMaxLights per mesh), over the scene's low ambient light, in its fog; then
// sprites and 3D text labels. Colours are taken as gamma 2 and lit in linear light.
#include <array>
#include <memory>
#include <vector>

#include "platform/content/MeshRenderer.h"
#include "platform/device/FontAtlases.h"
#include "platform/device/GlProgram.h"
#include "platform/device/TextureCache.h"
#include "platform/runtime/Math.h"

namespace eng {

class Camera;
class Light;
class RenderSettings;
class World;

// What the last frame drew (benchmarks, the inspector, tests).
struct SceneStats {
    int meshes = 0; // drawn after culling
    int culled = 0; // outside the view
    int lights = 0; // considered this frame
    int sprites = 0;
    int labels = 0;
    bool camera = false; // a camera was active
    glm::ivec2 size{0};  // pixels the view was drawn at
};

class SceneRenderer {
  public:
    static constexpr int kMaxLights = 8;    // per mesh
    static constexpr int kSceneLights = 16; // per frame, nearest the camera first
    // Segments around the round shapes, finest first; far and small ones are drawn coarser.
    static constexpr std::array<int, 4> kDetailSegments{24, 16, 12, 8};

    SceneRenderer(TextureCache& textures, FontAtlases& fonts);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the scene's background and draws the view of `world` on a framebuffer of `pixels`.
    // Below a `scale` of 1 the view is drawn at that fraction of the size and stretched to fill it
    // (software GL pays per pixel; the UI drawn over it stays sharp).
    void Draw(World& world, const glm::ivec2& pixels, float scale = 1);
    const SceneStats& Stats() const { return stats_; }

    // The index into kDetailSegments a round mesh is drawn with, `distance` from the eye, where a
    // unit at distance 1 spans `pixelsPerUnit`: the coarsest whose flats stay within half a pixel
    // of the true outline. Boxes and planes: 0.
    static int Detail(MeshPrimitive primitive, const glm::mat4& model, float distance, float pixelsPerUnit);
    // How far `p` is from the box about `centre` with half axes `axes` (0 inside); the distance to
    // the bounding sphere of `radius` when the axes are skewed (a turned child of a stretched parent).
    static float BoxDistance(const vec3& p, const vec3& centre, const glm::mat3& axes, float radius);
    // A mesh's box as the light test reads it, worked out once for all the lights.
    struct LightBox {
        vec3 centre{0};
        glm::mat3 unit{1}; // unit axes
        vec3 half{0};      // half lengths along them
        float radius = 0;
        bool sphere = false; // skewed axes: the bounding sphere stands in
    };
    static LightBox MakeLightBox(const vec3& centre, const glm::mat3& axes, float radius);
    static float Distance(const LightBox& box, const vec3& p);

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        float radius = 0;
        vec3 half{0}; // of its box about the origin
    };
    struct LightData {
        vec4 position;  // xyz, w: 0 point, 1 spot, 2 directional
        vec4 color;     // linear rgb x intensity, w: range
        vec4 direction; // xyz, w: cosine of the cone's half angle
        float weight;   // for choosing the nearest
        vec4 gpu[3];    // position, colour, direction as the shader takes them
    };
    void Upload();
    void DrawView(World& world, Camera& camera, const glm::ivec2& size, const RenderSettings* settings);
    void EnsureTarget(const glm::ivec2& size);
    // Chooses the lights that reach a mesh's box (`axes`: its half axes) into picked_, the brightest
    // there first; returns how many.
    int PickLights(const vec3& centre, const glm::mat3& axes, float radius);

    TextureCache& textures_;
    FontAtlases& fonts_;
    // [textured][lights]: a program per light count, as software GL runs every iteration of a loop
    // and both sides of a branch.
    GlProgram lit_[2][kMaxLights + 1];
    GlProgram flat_;
    std::array<std::array<GpuMesh, kDetailSegments.size()>, 5> meshes_{}; // [primitive][detail]
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0; // the reduced-size view
    glm::ivec2 targetSize_{0};
    std::vector<LightData> lights_;
    vec4 picked_[3][kMaxLights]; // position, colour, direction of a mesh's lights
    SceneStats stats_;
};

} // namespace eng
