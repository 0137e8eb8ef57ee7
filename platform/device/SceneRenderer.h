#pragma once
// Draws the 3D scene from the world's view camera: every mesh renderer's primitive with its
// material (colour, texture, emissive glow), lit by the point, spot and directional lights that reach
// it, over the scene's low ambient light, in its fog; then sprites and 3D text labels. Colours are
// taken as gamma 2 and lit in linear light.
// What stays put is lit once: a mesh that has not moved or changed material for kSettleFrames (or
// was there when the world was first drawn; much longer after a move that undid its bake) is baked
// (LightBake.h) with every light that has not changed either, and drawn with a program that only mixes in the
// fog. A mesh that moves is lit at each pixel by up to kMaxLights lights; a baked mesh gets the lights that
// move or change added at each pixel on top. A light that changes is taken out of the bake at once (the
// meshes it reached are baked again) and goes back in once it has kept still for kSettleFrames, or ten
// seconds and more after it changed (a flickering lamp stays out rather than baking the room again and
// again). A light that keeps its place and only dims, flickers or switches off and on is baked apart
// into a dim channel of the meshes it reaches, scaled each frame by its intensity now, so it costs no
// bake and no light at each pixel after the first change (kDimSlots such lights at a time; a mesh
// reached by more than kDimChannels of them is lit at each pixel). The still opaque baked meshes are drawn in
// batches, one per 4 m cube of world space (see Batch). Meshes and batches outside the view, and those wholly
// past the fog's end when the fog's colour is the background's to within a few 8-bit steps, are not drawn;
// nor are those wholly behind the large opaque boxes and planes in view (walls, doors, floors), found on
// a coarse depth picture of those drawn on the CPU first (OcclusionBuffer.h).
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/content/MeshRenderer.h"
#include "platform/device/FontAtlases.h"
#include "platform/device/GlProgram.h"
#include "platform/device/LightBake.h"
#include "platform/device/OcclusionBuffer.h"
#include "platform/device/TextLayout.h"
#include "platform/device/TextureCache.h"
#include "platform/runtime/Math.h"

namespace eng {

class Camera;
class Light;
class RenderList;
class RenderSettings;
class World;

// What the last frame drew (benchmarks, the inspector, tests).
struct SceneStats {
    int meshes = 0;   // drawn after culling
    int baked = 0;    // of those, drawn with their light baked
    int bakedLit = 0; // of those, with lights that move or change added at each pixel
    int triangles = 0;
    int culled = 0;   // outside the view or past the fog
    int occluded = 0; // hidden behind nearer walls and floors
    int bakedNow = 0; // meshes baked this frame
    int rebuilt = 0;  // batches of baked meshes built this frame
    float bakeMs = 0; // time they took
    int lights = 0;   // considered this frame
    int sprites = 0;
    int labels = 0;
    bool camera = false; // a camera was active
    glm::ivec2 size{0};  // pixels the view was drawn at
};

class SceneRenderer {
  public:
    static constexpr int kMaxLights = 8;     // per mesh
    static constexpr int kSceneLights = 16;  // per frame for moving meshes, nearest the camera first
    static constexpr int kSettleFrames = 30; // unchanged this long, a mesh or light is baked
    static constexpr int kDimSlots = 8;      // lights baked apart to be dimmed, at a time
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
    // Off, every mesh is lit at each pixel (as before baking; tests compare the two).
    void SetBaking(bool on);
    // Off, what lies behind walls is drawn too (the picture is the same; tests compare the two).
    void SetOcclusion(bool on) { occluding_ = on; }
    // Pixels across a cell of the occlusion picture.
    static constexpr int kOcclusionCell = 8;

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

    // Compiles every program now (the renderer otherwise compiles each the first time it draws with
    // it); how many the driver refused. For tests: content may never draw some of them.
    int BuildEveryProgram();

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        float radius = 0;
        vec3 half{0}; // of its box about the origin
    };
    struct LightData {
        const Light* source;
        vec4 position; // xyz, w: 0 point, 1 spot, 2 directional
        vec4 color;    // linear rgb x intensity, w: range
        float weight;  // for choosing the nearest
        ShaderLight gpu;
        bool baked = false;
        bool dimmed = false; // in a dim slot: neither baked with the steady lights nor added per pixel
    };
    // What the renderer remembers of a light between frames.
    struct LightTrack {
        ShaderLight gpu;
        vec4 position, color; // as in LightData, for its reach
        int still = 0;        // frames unchanged
        int changes = 0;      // times it was taken out of the bake
        bool baked = false;
        uint64_t seen = 0;
        int slot = -1; // its dim slot, baked at dimRefs_[slot]
    };
    struct MeshTrack;
    // Baked triangles drawn in one call: the pieces of the still opaque meshes that fall in one cube
    // of BakedMesh::kPieceMetres (their own colour and light in every corner), or a see-through mesh
    // on its own. Built again before it is next drawn once a piece joins or leaves.
    struct Batch {
        struct Member {
            MeshTrack* track;
            uint32_t piece;
            int detail = 0; // a round mesh's
        };
        std::vector<Member> members;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0; // indices
        vec3 centre{0};
        float radius = 0;
        vec3 lo{0}, hi{0};    // the box about its members
        bool dirty = true;    // members changed since it was built
        bool bounded = false; // centre and radius are those of the members
        // Round shapes are batched whole by their middle's cube, each with the segments its distance
        // needs (kDetailSegments[detail]): finer at once, coarser a second later.
        bool round = false;
        uint64_t changed = 0; // frame a detail last changed
    };
    // ... and of a mesh: where and how it was last drawn, and its baked form.
    struct MeshTrack {
        uint64_t version = 0;
        glm::mat4 model{1};
        const Material* material = nullptr;
        vec4 color{0}, emissive{0}; // the material's, as baked
        float glow = 0;
        MeshPrimitive mesh = MeshPrimitive::Box;
        int still = 0;
        int changes = 0; // times it moved after it had been baked
        int hides = 0;   // times it was hidden while in a batch
        uint64_t seen = 0;
        bool dirty = true; // its bake misses a change of the baked lights
        LightBox box;
        std::array<BakedMesh, kDetailSegments.size()> baked; // by detail; boxes and planes the first
        std::array<int, kDimChannels> dimSlots{0, 0};        // the dim slots of its channels (unused: 0)
        vec3 base{0}, glowing{0};                            // linear colour and glow it was baked with
        std::vector<uint64_t> cells;                         // the batches holding its pieces
        Batch solo; // a see-through baked mesh, or one that was hidden while batched, is drawn on its own
        bool Baked() const {
            for (const BakedMesh& b : baked)
                if (!b.pieces.empty()) return true;
            return false;
        }
    };
    struct Item;
    void Upload();
    // Starts drawing `world` (the tracks of another are forgotten) unless it is the one drawn already.
    void Track(World& world);
    void DrawView(World& world, Camera& camera, const glm::ivec2& size, const RenderSettings* settings);
    void FreeTarget();
    void EnsureTarget(const glm::ivec2& size);
    // Gathers the active lights into lights_ and works out which are baked; meshes reached by a
    // light that went into or out of the bake are marked to be baked again.
    void CollectLights(World& world, const vec3& eye);
    // How many dimmed lights reach `box`, their slots into `slots` (up to kDimChannels).
    int DimmedReaching(const LightBox& box, int* slots) const;
    // Into a dim slot, baked at `ref`: false when none is free.
    bool Dim(LightTrack& t, const ShaderLight& ref);
    void Undim(LightTrack& t);
    // Gathers what the view shows into opaque_ and transparent_.
    void CollectMeshes(World& world, const glm::mat4& viewProj, const vec3& eye, float pixelsPerUnit,
                       const glm::ivec2& size, const RenderSettings* settings);
    // Leaves out of opaque_ and transparent_ what lies wholly behind occluders_.
    void Occlude(const glm::mat4& viewProj, const vec3& eye, const glm::ivec2& size);
    void DrawMeshes(const glm::mat4& viewProj, const vec3& eye, const RenderSettings* settings);
    void DrawFlats(World& world, const glm::mat4& viewProj, const vec3& eye, const RenderSettings* settings);
    void BakeMesh(MeshTrack& track, int detail, const vec3& ambient);
    void FreeBake(MeshTrack& track);
    void Join(MeshTrack& track);  // its pieces into the batches of their cubes
    void Leave(MeshTrack& track); // and out again
    void Build(Batch& batch);
    static void Bound(Batch& batch);
    static void FreeBatch(Batch& batch);
    void Forget(); // every track, as when a new world is drawn
    // Chooses the lights of `from` that reach `box` into picked_, the brightest there first; returns
    // how many (at most kMaxLights).
    int PickLights(const LightBox& box, const std::vector<const LightData*>& from);
    // The program for a kind of mesh (0 plain, 1 textured, 2 baked) under `lights` lights, compiled
    // the first time it is asked for: software GL keeps megabytes for each, and most are never drawn.
    GlProgram& Program(int kind, int lights);

    TextureCache& textures_;
    FontAtlases& fonts_;
    // [textured][lights]: a program per light count, as software GL runs every iteration of a loop
    // and both sides of a branch.
    GlProgram lit_[2][kMaxLights + 1];
    GlProgram baked_[kMaxLights + 1]; // batches, by the count of moving lights on them
    bool tried_[3][kMaxLights + 1]{}; // built or refused: a refusal is logged once
    GlProgram flat_;
    std::array<std::array<GpuMesh, kDetailSegments.size()>, 5> meshes_{}; // [primitive][detail]
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0; // the reduced-size view
    glm::ivec2 targetSize_{0};
    std::vector<LightData> lights_;
    std::vector<const LightData*> nearLights_;   // the kSceneLights nearest the camera
    std::vector<const LightData*> movingLights_; // not baked, nearest the camera first
    std::vector<const LightData*> bakedLights_;
    std::array<ShaderLight, kDimSlots> dimRefs_{}; // each slot's light as baked
    std::array<bool, kDimSlots> dimUsed_{};
    std::array<vec4, kDimSlots> dimWhere_{}, dimReach_{}; // its position and colour as in LightData
    std::array<float, kDimSlots> dimScale_{};             // its intensity now over that one (0: off)
    std::vector<Item> opaque_, transparent_;
    // The large opaque boxes and planes drawn this frame, for the occlusion picture.
    struct Occluder {
        glm::mat4 model;
        MeshPrimitive mesh;
    };
    std::vector<Occluder> occluders_;
    OcclusionBuffer occlusion_;
    bool occluding_ = true;
    vec4 picked_[3][kMaxLights]; // position, colour, direction of a mesh's lights
    std::unordered_map<const Light*, LightTrack> lightTracks_;
    std::unordered_map<const MeshRenderer*, MeshTrack> meshTracks_; // nodes stay put: batches point in
    std::unordered_map<uint64_t, Batch> batches_;                   // by cube
    const World* world_ = nullptr;                                  // whose tracks these are
    std::unique_ptr<RenderList> list_;                              // what it draws
    TextLayouts layouts_;                                           // of the 3D labels
    uint64_t frame_ = 0;
    bool firstFrame_ = true; // of this world: what is there now is baked at once
    bool baking_ = true;
    vec3 ambient_{0};
    SceneStats stats_;
};

} // namespace eng
