#pragma once
// Draws the 3D scene from the world's view camera: every mesh renderer's primitive with its
// material (colour, texture, emissive glow), lit forward by the nearest point, spot and directional
// lights (at most kMaxLights per mesh), over the scene's low ambient light, in its fog; then
// sprites and 3D text labels. Colours are taken as gamma 2 and lit in linear light.
#include <array>
#include <memory>
#include <vector>

#include "platform/device/FontAtlases.h"
#include "platform/device/GlProgram.h"
#include "platform/device/TextureCache.h"
#include "platform/runtime/Math.h"

namespace eng {

class Camera;
class Light;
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
    // A mesh is drawn with the program for the first of these counts that holds its lights.
    static constexpr std::array<int, 5> kLightSteps{0, 1, 2, 4, 8};

    SceneRenderer(TextureCache& textures, FontAtlases& fonts);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the scene's background and draws the view of `world` on a framebuffer of `pixels`.
    // Below a `scale` of 1 the view is drawn at that fraction of the size and stretched to fill it
    // (software GL pays per pixel; the UI drawn over it stays sharp).
    void Draw(World& world, const glm::ivec2& pixels, float scale = 1);
    const SceneStats& Stats() const { return stats_; }

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        float radius = 0;
    };
    struct LightData {
        vec4 position;  // xyz, w: 0 point, 1 spot, 2 directional
        vec4 color;     // linear rgb x intensity, w: range
        vec4 direction; // xyz, w: cosine of the cone's half angle
        float weight;   // for choosing the nearest
    };
    void Upload();
    void DrawView(World& world, Camera& camera, const glm::ivec2& size);
    void EnsureTarget(const glm::ivec2& size);
    // Chooses the lights of a mesh into picked_; returns the index of its light step.
    int PickLights(const vec3& centre, float radius);

    TextureCache& textures_;
    FontAtlases& fonts_;
    GlProgram lit_[2][kLightSteps.size()]; // [textured][light step]
    GlProgram flat_;
    std::array<GpuMesh, 5> meshes_{};
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0; // the reduced-size view
    glm::ivec2 targetSize_{0};
    std::vector<LightData> lights_;
    vec4 picked_[3][kMaxLights]; // position, colour, direction of a mesh's lights
    SceneStats stats_;
};

} // namespace eng
