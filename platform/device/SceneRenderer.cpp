/*
 * Draws a world's meshes, sprites and 3D labels for its main camera, with the light on what keeps
 * still baked into vertices on the CPU. Draw refreshes the render list through Track, then
 * DrawView runs CollectLights, CollectMeshes, DrawMeshes and DrawFlats in that order, since the
 * later steps read the members and GL state the earlier ones leave. Still lights and meshes move
 * into the bake; a change marks meshes dirty, to be baked again when next seen. Tracks name their
 * shared batches by key and batches point back at tracks, so a track must leave its batches before
 * it is erased.
 */
#include "platform/device/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/content/Light.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/RenderList.h"
#include "platform/content/RenderSettings.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/device/Gl.h"
#include "platform/device/Primitives.h"
#include "platform/device/SceneShaders.h"
#include "platform/device/TextLayout.h"
#include "platform/media/Text3D.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/World.h"

namespace eng {

namespace {
// Gamma 2 rather than the exact sRGB curve: a square and a square root are what software GL can
// afford per pixel, and the shaders use the same pair.
vec3 Linear(const vec4& c) {
    // Negative channels are raised to 0 first, since squaring would turn -0.5 into 0.25. Alpha is
    // dropped; callers that need it pass it on unsquared.
    vec3 v = glm::max(vec3(c), vec3(0));
    return v * v;
}

// A corner of a sprite or glyph quad, already in world space. Its layout has to match the two
// attribute pointers Upload sets for the quad's vertex array.
struct FlatVertex {
    vec3 position;
    vec2 uv;
};

// The view's six planes in world space with their normals pointing inwards, read off the
// view-projection matrix.
struct Frustum {
    vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        // glm stores columns, so after the transpose t[i] is row i. GL's clip test x >= -w then
        // becomes dot(row 3 + row 0, point) >= 0, and the other five follow the same pattern.
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Brought to normals of length 1, so that the plane equation gives a distance in world
        // units that Sees can compare with a radius.
        for (vec4& p : planes)
            p /= glm::length(vec3(p));
    }
    // False only when the sphere lies wholly outside one plane. A sphere just off a corner of the
    // view can still pass, which costs a draw but loses nothing visible.
    bool Sees(const vec3& c, float r) const {
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// The longest of the three axes, by which a bounding radius grows under a scale without shear:
// axes of length 1, 3 and 2 give 3.
float MaxScale(const glm::mat4& m) {
    return std::max({glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))});
}

void FogUniforms(GlProgram& p, const RenderSettings* s, const vec3& eye) {
    p.Set("uEye", eye);
    p.Set("uFogColor", s ? Linear(s->fogColor) : vec3(0));
    vec3 fog(0, 1, 0); // off
    if (s && s->fogMode == FogMode::Linear) {
        // With linear fog x * distance + y falls from 1 at fogStart to 0 at fogEnd: 10 and 30 give
        // -0.05 and 1.5. The floor on the span keeps an end at or before the start from dividing
        // by zero or turning the slope round.
        float span = std::max(s->fogEnd - s->fogStart, 1e-3f);
        fog = vec3(-1 / span, s->fogEnd / span, 0);
    } else if (s && s->fogMode == FogMode::Exponential) {
        fog = vec3(0, 1, s->fogDensity * 1.44269504f); // exp(-x) = exp2(-x log2 e)
    }
    p.Set("uFog", fog);
    p.Set("uTexture", 0);
}
} // namespace

// Returns an index into kDetailSegments, 0 being the first level. Boxes and planes have no curve
// to refine and are uploaded at level 0 only.
int SceneRenderer::Detail(MeshPrimitive primitive, const glm::mat4& model, float distance,
                          float pixelsPerUnit) {
    if (primitive == MeshPrimitive::Box || primitive == MeshPrimitive::Plane) return 0;
    // The round shapes' radius about their axis, on the view: the coarsest ring of segments whose
    // flats stay within half a pixel of the true outline.
    float radius = 0.5f * std::max(glm::length(vec3(model[0])), glm::length(vec3(model[2])));
    // A sphere's outline curves along Y as well, so a stretch there counts too.
    if (primitive == MeshPrimitive::Sphere) radius = std::max(radius, 0.5f * glm::length(vec3(model[1])));
    // The radius in pixels: 0.5 at distance 10 with 540 pixels per unit gives 27. `distance` is 0
    // with the eye inside the bounding sphere, so a floor keeps the division finite.
    float onView = radius * pixelsPerUnit / std::max(distance, 1e-3f);
    int chosen = 0;
    // A ring of n flats falls short of the circle by r * (1 - cos(pi / n)): 24 flats miss by 0.34
    // pixels at r = 40 and pass, but by 0.86 at r = 100 and fail. The last index that passes wins,
    // so the levels have to run from fine to coarse.
    for (size_t i = 1; i < kDetailSegments.size(); ++i)
        if (onView * (1 - std::cos(kPi / float(kDetailSegments[i]))) <= 0.5f) chosen = int(i);
    return chosen;
}

// Needs a current GL context, as the flat program and the meshes are made right here. The lit and
// baked programs wait until Program first asks for them.
SceneRenderer::SceneRenderer(TextureCache& textures, FontAtlases& fonts)
    : textures_(textures), fonts_(fonts) {
    flat_.Build("flat", shaders::FlatVertex().c_str(), shaders::FlatFragment().c_str());
    Upload();
}

// Builds now what Program would otherwise build at first use, and returns how many programs have
// no id: the flat one, and three kinds times kMaxLights + 1 light counts.
int SceneRenderer::BuildEveryProgram() {
    int refused = flat_.Id() ? 0 : 1;
    for (int kind = 0; kind < 3; ++kind)
        for (int n = 0; n <= kMaxLights; ++n)
            refused += Program(kind, n).Id() ? 0 : 1;
    return refused;
}

// `kind` is 0 for lit, 1 for lit with a texture and 2 for baked. The attempt is noted before Build
// runs, so a program that fails to build is not tried again at every draw; callers then get one
// whose Id() is 0.
GlProgram& SceneRenderer::Program(int kind, int lights) {
    GlProgram& p = kind == 2 ? baked_[lights] : lit_[kind][lights];
    if (!tried_[kind][lights]) {
        tried_[kind][lights] = true;
        if (kind == 2)
            p.Build("baked " + std::to_string(lights), shaders::BakedVertex(lights, kDimSlots).c_str(),
                    shaders::BakedFragment(lights).c_str());
        else
            p.Build("lit " + std::to_string(lights) + (kind ? " textured" : ""), shaders::LitVertex().c_str(),
                    shaders::LitFragment(kind == 1, lights).c_str());
    }
    return p;
}

// The GL context must still be current. Forget gives back the batches' buffers and FreeTarget the
// off-screen ones, which leaves the primitives and the quad to delete here.
SceneRenderer::~SceneRenderer() {
    Forget();
    for (auto& details : meshes_)
        for (GpuMesh& m : details) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    FreeTarget();
}

void SceneRenderer::Upload() {
    // Relies on the five MeshPrimitive values being 0 to 4: meshes_ is indexed by the enum's value
    // here and wherever a mesh is drawn.
    for (int i = 0; i < 5; ++i) {
        auto primitive = static_cast<MeshPrimitive>(i);
        bool round = primitive != MeshPrimitive::Box && primitive != MeshPrimitive::Plane;
        for (size_t detail = 0; detail < (round ? kDetailSegments.size() : 1); ++detail) {
            MeshData d = MakePrimitive(primitive, kDetailSegments[detail]);
            GpuMesh& m = meshes_[size_t(i)][detail];
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &m.vbo);
            glGenBuffers(1, &m.ibo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)),
                         d.vertices.data(), GL_STATIC_DRAW);
            // The element buffer binding is stored in the bound vertex array, so this has to
            // follow glBindVertexArray. Drawing then needs to bind the array alone.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)),
                         d.indices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, uv));
            m.count = int(d.indices.size());
            m.radius = d.radius;
            // The extent from the origin along each axis, from which CollectMeshes sizes a mesh's
            // light box. A plane gets (0.5, 0, 0.5), and that 0 is the flat axis MakeLightBox
            // looks for.
            for (const MeshVertex& v : d.vertices)
                m.half = glm::max(m.half, glm::abs(v.position));
        }
    }
    // Only the layout is set up for the quad; its buffer gets storage when DrawFlats fills it.
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          (void*)offsetof(FlatVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, uv));
    glBindVertexArray(0);
}

// Splits the half axes into lengths and unit directions. Where they do not make a box, because two
// or more have no length or they are not perpendicular (a sheared model), the result is a sphere
// of `radius`.
SceneRenderer::LightBox SceneRenderer::MakeLightBox(const vec3& centre, const glm::mat3& axes, float radius) {
    LightBox b;
    b.centre = centre;
    b.radius = radius;
    b.half = vec3(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
    int flat = -1; // a plane has no thickness along one axis: its normal, from the other two
    for (int i = 0; i < 3; ++i) {
        if (b.half[i] >= 1e-6f) {
            b.unit[i] = axes[i] / b.half[i];
        } else if (flat < 0) {
            flat = i;
            b.half[i] = 0;
        } else {
            // CollectMeshes passes a zero matrix to end up here, since a batch is treated as a
            // plain sphere when its lights are picked.
            b.sphere = true;
            return b;
        }
    }
    // The two axes after the flat one, wrapping round, are the ones with a length. The sign of
    // their cross product does not matter, as Distance and HalfExtent take absolute values.
    if (flat >= 0) b.unit[flat] = glm::normalize(glm::cross(b.unit[(flat + 1) % 3], b.unit[(flat + 2) % 3]));
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (std::abs(glm::dot(b.unit[i], b.unit[j])) > 1e-3f) b.sphere = true;
    return b;
}

// Distance from `p` to the nearest point of the box, 0 inside. Each axis adds only what lies past
// its half size: offsets of 5, 1 and 4 against halves of 2, 2 and 0 leave 3, nothing and 4, so the
// distance is 5.
float SceneRenderer::Distance(const LightBox& b, const vec3& p) {
    vec3 d = p - b.centre;
    if (b.sphere) return std::max(0.0f, glm::length(d) - b.radius);
    float outside = 0;
    for (int i = 0; i < 3; ++i) {
        float over = std::abs(glm::dot(d, b.unit[i])) - b.half[i];
        if (over > 0) outside += over * over;
    }
    return std::sqrt(outside);
}

float SceneRenderer::BoxDistance(const vec3& p, const vec3& centre, const glm::mat3& axes, float radius) {
    return Distance(MakeLightBox(centre, axes, radius), p);
}

// Writes the strongest lights for a box into picked_, at most kMaxLights, and returns how many;
// DrawMeshes chooses the program by that number. The next call overwrites them, so they have to be
// sent to GL before it.
int SceneRenderer::PickLights(const LightBox& box, const std::vector<const LightData*>& from) {
    struct Pick {
        const LightData* light;
        float score;
    };
    Pick picks[kSceneLights];
    int n = 0;
    for (const LightData* l : from) {
        float score;
        if (l->position.w > 1.5f) {
            score = 1e9f; // directional lights reach everything
        } else {
            float d = Distance(box, vec3(l->position));
            if (d >= l->color.w) continue;
            float x = d / l->color.w;
            // Brightness, weakened by how far into the light's range the box lies: the whole of it
            // at the light, 1 / 3.25 or about 0.31 halfway, and a tenth at the very end of the
            // range.
            score = glm::dot(vec3(l->color), vec3(0.3f, 0.59f, 0.11f)) / (1 + 9 * x * x);
        }
        // Both lists this is called with keep the order of lights_, by nearness of their reach to
        // the eye, so a light that finds the array full comes later in that order than those
        // already in it.
        if (n < kSceneLights) picks[n++] = {l, score};
    }
    int count = std::min(n, kMaxLights);
    std::partial_sort(picks, picks + count, picks + n,
                      [](const Pick& a, const Pick& b) { return a.score > b.score; });
    for (int i = 0; i < count; ++i) {
        picked_[0][i] = picks[i].light->gpu.pos;
        picked_[1][i] = picks[i].light->gpu.col;
        picked_[2][i] = picks[i].light->gpu.dir;
    }
    return count;
}

void SceneRenderer::FreeTarget() {
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    targetSize_ = glm::ivec2(0);
}

// Keeps an off-screen target of exactly `size`: the GL names are made once, the storage again at
// each new size. When it does any work it leaves framebuffer 0 bound, so Draw binds the target
// itself afterwards.
void SceneRenderer::EnsureTarget(const glm::ivec2& size) {
    if (fbo_ && size == targetSize_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetSize_ = size;
}

// Makes list_ the render list of `world`, starting over when another world is drawn. DrawView's
// steps read list_ without a check, so this has to come first.
void SceneRenderer::Track(World& world) {
    // The address alone is not enough: another world could have been made at the same one. The
    // list found for the world has to be this renderer's as well.
    if (world_ == &world && list_ && RenderList::Of(world) == list_.get()) return;
    // The tracks are keyed by pointers to the old world's components, so they go before a new
    // world is read.
    Forget();
    world_ = &world;
    // One walk for what is active already; from now on renderers join and leave as they are
    // activated and deactivated.
    list_ = std::make_unique<RenderList>(world);
    world.ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            Component* p = c.get();
            if (dynamic_cast<MeshRenderer*>(p)) list_->Add(*p, RenderList::Meshes);
            if (dynamic_cast<Light*>(p)) list_->Add(*p, RenderList::Lights);
            if (dynamic_cast<SpriteRenderer*>(p)) list_->Add(*p, RenderList::Sprites);
            if (dynamic_cast<Text3D*>(p)) list_->Add(*p, RenderList::Labels);
            if (dynamic_cast<RenderSettings*>(p)) list_->Add(*p, RenderList::Settings);
        }
    });
}

// Clears to the background and draws the main camera's view, directly at full size or through a
// smaller off-screen target that is then stretched. Without a camera or a working flat program
// only the background shows.
void SceneRenderer::Draw(World& world, const glm::ivec2& pixels, float scale) {
    stats_ = SceneStats{};
    Track(world);
    const RenderSettings* settings = RenderSettings::Find(world);
    // The background goes to glClear as stored, not through Linear, because no shader turns it
    // back into display colour.
    vec3 background = settings ? vec3(settings->backgroundColor) : vec3(0);
    glViewport(0, 0, pixels.x, pixels.y);
    Camera* camera = Camera::Main(world);
    bool ready = camera && flat_.Id();
    if (!ready || scale >= 0.999f) {
        FreeTarget(); // back at full size: its megabytes are better spent elsewhere
        // glClear obeys the depth mask, so with the mask off the depths of an earlier draw would
        // stay.
        glDepthMask(GL_TRUE);
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (ready) DrawView(world, *camera, pixels, settings);
        return;
    }
    // 1920 x 1080 at scale 0.5 gives 960 x 540. The scale stops at 0.1 and each side at one pixel,
    // since a renderbuffer without size cannot be drawn to.
    glm::ivec2 size = glm::max(glm::ivec2(glm::round(vec2(pixels) * std::max(scale, 0.1f))), glm::ivec2(1));
    EnsureTarget(size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawView(world, *camera, size, settings);
    // Only colour is copied, and the sizes may differ because GL allows linear filtering for
    // colour; depth would have to be copied with nearest. The depths of this view stay in the
    // small target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, pixels.x, pixels.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixels.x, pixels.y);
}

// Frames a mesh or light must keep still before it is baked, after `changes` changes that undid its
// bake: the first time kSettleFrames, after that ten seconds and twice as long each time (a
// flickering lamp or a door that keeps moving mostly stays out rather than baking a room again and
// again).
static int Settle(int changes) {
    // One change asks for 600 frames, two for 1200, three for 2400; from the sixth on it stays at
    // 600 << 5 = 19200.
    return changes == 0 ? SceneRenderer::kSettleFrames : 600 << std::min(changes - 1, 5);
}

// One draw of this frame. `batch` decides how it is drawn: a mesh baked on its own has `renderer`
// set too, yet is drawn from its batch. The batch pointers lead into batches_ and meshTracks_, so
// the entries they name must outlive the frame's drawing.
struct SceneRenderer::Item {
    MeshRenderer* renderer; // lit at each pixel, or
    const Batch* batch;     // baked
    glm::mat4 model;
    LightBox box;
    float distance;
    int detail = 0;
    float alpha = 1;
    vec3 lo{0}, hi{0}; // its box, for the occlusion test
};

namespace {
// Half the world box about a light box.
vec3 HalfExtent(const SceneRenderer::LightBox& b) {
    if (b.sphere) return vec3(b.radius);
    // Along each world axis the reaches of the three box axes add up: a square of half size 1
    // turned by 45 degrees reaches 0.71 + 0.71, about 1.41.
    return glm::abs(b.unit[0]) * b.half[0] + glm::abs(b.unit[1]) * b.half[1] +
           glm::abs(b.unit[2]) * b.half[2];
}

// A batch's vertex carries all that differs between members, so that many meshes can share one
// draw call. Build describes these fields to GL as attributes 0 to 6; a change here needs the same
// change there and in the baked program.
struct BatchVertex {
    vec3 position; // world
    vec3 normal;
    vec3 lit;               // linear: colour x baked light + glow
    vec3 base;              // linear colour, for the lights added at each pixel
    vec3 dim[kDimChannels]; // colour x what each dimmed light adds, scaled by the slot's intensity now
    vec2 slots;             // the dim slots of those
};
// Build writes exactly two dim colours per vertex and gives them attributes 4 and 5, with the
// slots at 6, so a different count would need those changed as well.
static_assert(kDimChannels == 2, "BatchVertex and the baked program carry two dim channels");

constexpr uint32_t kWhole = ~0u; // a member's piece: the whole round mesh

// Packs a cell into 63 bits, 21 for each axis; bit 63 stays clear for Join to use. Adding 2^20
// makes negative cells positive: -1 becomes 1048575 and 0 becomes 1048576. Cells beyond
// -1048576..1048575 wrap and would share a key with another cell.
uint64_t CellKey(const glm::ivec3& c) {
    auto part = [](int v) { return uint64_t(uint32_t(v + (1 << 20)) & 0x1fffff); };
    return part(c.x) << 42 | part(c.y) << 21 | part(c.z);
}
} // namespace

// A change either way drops the tracks and bakes. Forget also sets firstFrame_, so after switching
// on, what is already there is baked without the usual wait.
void SceneRenderer::SetBaking(bool on) {
    if (on == baking_) return;
    baking_ = on;
    Forget();
}

// Gives back the GL buffers but keeps the members. A `vao` of 0 tells Build to make new buffers,
// and `dirty` makes sure that it runs.
void SceneRenderer::FreeBatch(Batch& b) {
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.ibo) glDeleteBuffers(1, &b.ibo);
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    b.vao = b.vbo = b.ibo = 0;
    b.count = 0;
    b.dirty = true;
}

// Drops the bake at each detail level. Leave comes first because members of shared batches hold
// indices into the pieces that are emptied here.
void SceneRenderer::FreeBake(MeshTrack& t) {
    Leave(t);
    FreeBatch(t.solo);
    t.solo.members.clear();
    for (BakedMesh& b : t.baked)
        b = BakedMesh{};
}

// Batches and the tracks they point at go together, so nothing needs to leave its batch first.
// world_ and list_ stay as they are; Track replaces them after this call.
void SceneRenderer::Forget() {
    for (auto& [r, t] : meshTracks_)
        FreeBatch(t.solo);
    for (auto& [cell, b] : batches_)
        FreeBatch(b);
    batches_.clear();
    meshTracks_.clear();
    lightTracks_.clear();
    dimUsed_.fill(false);
    dimScale_.fill(0);
    firstFrame_ = true;
}

static bool Round(MeshPrimitive m) {
    return m != MeshPrimitive::Box && m != MeshPrimitive::Plane;
}

// Enters a baked mesh into the shared batches by place: a round one whole, in the cell of its
// centre, a box or plane piece by piece, so a large wall can spread over several. A mesh with
// cells noted is in already and stays as it is.
void SceneRenderer::Join(MeshTrack& t) {
    if (!t.cells.empty()) return;
    if (Round(t.mesh)) {
        // Bit 63 keeps round meshes in batches apart from the pieces of boxes and planes in the
        // same cell, because only round members change their detail later.
        uint64_t key = CellKey(glm::ivec3(glm::floor(t.box.centre / BakedMesh::kPieceMetres))) | 1ull << 63;
        Batch& b = batches_[key];
        b.round = true;
        int detail = 0;
        // Finds the first level that has a bake. When none has one it stops at the last, and Build
        // bakes that itself.
        while (size_t(detail) + 1 < t.baked.size() && t.baked[size_t(detail)].pieces.empty())
            ++detail;
        b.members.push_back({&t, kWhole, detail}); // as baked when it was seen
        b.dirty = true;
        b.bounded = false;
        t.cells.push_back(key);
        return;
    }
    for (uint32_t i = 0; i < t.baked[0].pieces.size(); ++i) {
        uint64_t key = CellKey(t.baked[0].pieces[i].cell);
        Batch& b = batches_[key];
        b.members.push_back({&t, i});
        b.dirty = true;
        b.bounded = false;
        // Several pieces may fall in the same cell; the key is noted once, so Leave goes through
        // each batch a single time.
        if (std::find(t.cells.begin(), t.cells.end(), key) == t.cells.end()) t.cells.push_back(key);
    }
}

// Takes the mesh out of the batches it joined and marks them for rebuilding. A batch left empty
// stays in batches_ until the sweep at the end of CollectMeshes frees it.
void SceneRenderer::Leave(MeshTrack& t) {
    for (uint64_t key : t.cells) {
        auto it = batches_.find(key);
        if (it == batches_.end()) continue;
        Batch& b = it->second;
        std::erase_if(b.members, [&](const Batch::Member& m) { return m.track == &t; });
        b.dirty = true;
        b.bounded = false;
    }
    t.cells.clear();
}

// Works out the batch's box for the occlusion test and its sphere for culling, fog and lights. The
// spheres' extent gives the centre, then the radius grows until it holds each of them: radius 1 at
// x = 0 and x = 4 gives centre 2 and radius 3.
void SceneRenderer::Bound(Batch& b) {
    vec3 lo(1e30f), hi(-1e30f);
    auto sphere = [](const Batch::Member& m) {
        if (m.piece == kWhole) return vec4(m.track->box.centre, m.track->box.radius);
        const BakedPiece& p = m.track->baked[0].pieces[m.piece];
        return vec4(p.centre, p.radius);
    };
    b.lo = vec3(1e30f);
    b.hi = vec3(-1e30f);
    for (const Batch::Member& m : b.members) {
        vec4 s = sphere(m);
        lo = glm::min(lo, vec3(s) - s.w);
        hi = glm::max(hi, vec3(s) + s.w);
        vec3 centre = vec3(s),
             half = m.piece == kWhole ? HalfExtent(m.track->box) : m.track->baked[0].pieces[m.piece].half;
        b.lo = glm::min(b.lo, centre - half);
        b.hi = glm::max(b.hi, centre + half);
    }
    b.centre = (lo + hi) * 0.5f;
    b.radius = 0;
    for (const Batch::Member& m : b.members) {
        vec4 s = sphere(m);
        b.radius = std::max(b.radius, glm::length(vec3(s) - b.centre) + s.w);
    }
    b.bounded = true;
}

// Merges the members into one vertex and one index buffer. Positions are in world space and colour
// and light sit in the vertices, so a member needs no uniforms of its own.
void SceneRenderer::Build(Batch& b) {
    std::vector<BatchVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> remap;
    for (const Batch::Member& m : b.members) {
        MeshTrack& t = *m.track;
        int detail = m.detail;
        // A member whose detail has just been changed may have no bake at that level yet.
        if (t.baked[size_t(detail)].pieces.empty()) BakeMesh(t, detail, ambient_);
        const BakedMesh& mesh = t.baked[size_t(detail)];
        uint32_t first = 0, count = uint32_t(mesh.indices.size());
        if (m.piece != kWhole) {
            first = mesh.pieces[m.piece].first;
            count = mesh.pieces[m.piece].count;
        }
        // Maps the mesh's vertex numbers to places in the merged list, ~0u meaning not copied yet.
        // A piece thus brings only the vertices it uses and still shares them: indices 7, 8, 9, 9,
        // 8, 6 in an empty batch become 0, 1, 2, 2, 1, 3.
        remap.assign(mesh.vertices.size(), ~0u);
        for (uint32_t i = first; i < first + count; ++i) {
            uint32_t v = mesh.indices[i];
            if (remap[v] == ~0u) {
                remap[v] = uint32_t(vertices.size());
                const BakedVertex& bv = mesh.vertices[v];
                // The glow is added to the baked light, while the dimmed lights stay apart, so
                // that their strength can change through a uniform without a rebuild.
                vertices.push_back({bv.position,
                                    bv.normal,
                                    t.base * bv.light + t.glowing,
                                    t.base,
                                    {t.base * bv.dim[0], t.base * bv.dim[1]},
                                    vec2(t.dimSlots[0], t.dimSlots[1])});
            }
            indices.push_back(remap[v]);
        }
    }
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        const GLsizei stride = sizeof(BatchVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, lit));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, base));
        for (int i = 0; i < kDimChannels; ++i) {
            glEnableVertexAttribArray(GLuint(4 + i));
            glVertexAttribPointer(GLuint(4 + i), 3, GL_FLOAT, GL_FALSE, stride,
                                  (void*)(offsetof(BatchVertex, dim) + size_t(i) * sizeof(vec3)));
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, slots));
    } else {
        // The vertex array brings back its element buffer, but GL does not keep the
        // GL_ARRAY_BUFFER binding in it, so that one is bound by hand.
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BatchVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    b.count = int(indices.size());
    b.dirty = false;
    ++stats_.rebuilt;
}

// Lights a mesh at one detail level from the baked lights whose range reaches its box, with dimmed
// lights in channels of their own. The dim slots are stored once for the whole track, so its
// levels must be baked against the same slots; a change of slots marks it dirty and FreeBake then
// drops them all.
void SceneRenderer::BakeMesh(MeshTrack& t, int detail, const vec3& ambient) {
    std::vector<ShaderLight> reaching;
    for (const LightData* l : bakedLights_)
        if (l->position.w > 1.5f || Distance(t.box, vec3(l->position)) < l->color.w)
            reaching.push_back(l->gpu);
    int slots[kDimChannels] = {};
    // DimmedReaching may count more lights than it wrote, so the number is cut to what `slots` can
    // hold.
    int n = std::min(DimmedReaching(t.box, slots), kDimChannels);
    std::vector<ShaderLight> dimmed;
    for (int i = 0; i < kDimChannels; ++i) {
        t.dimSlots[size_t(i)] = i < n ? slots[i] : 0;
        if (i < n) dimmed.push_back(dimRefs_[size_t(slots[i])]);
    }
    t.base = Linear(t.color);
    t.glowing = Linear(t.emissive) * std::max(t.glow, 0.0f);
    t.baked[size_t(detail)] = Bake(t.mesh, t.model, ambient, reaching, t.base, t.glowing,
                                   kDetailSegments[size_t(detail)], BakeOptions{}, dimmed);
    ++stats_.bakedNow;
}

// Gives a light a slot of its own, with `ref` as its light at scale 1, so that a later change of
// brightness only alters dimScale_. Returns false with nothing changed when the slots are all
// taken.
bool SceneRenderer::Dim(LightTrack& t, const ShaderLight& ref) {
    auto free = std::find(dimUsed_.begin(), dimUsed_.end(), false);
    if (free == dimUsed_.end()) return false;
    auto slot = size_t(free - dimUsed_.begin());
    dimUsed_[slot] = true;
    dimRefs_[slot] = ref;
    // The place and reach are copied so that Undim can find the same meshes again. Both come from
    // the track, which at this point still holds the values of the last frame the light was seen.
    dimWhere_[slot] = t.position;
    dimReach_[slot] = t.color;
    dimScale_[slot] = 1;
    t.slot = int(slot);
    t.baked = false;
    // What it reaches is baked again, with it in a channel of its own.
    for (auto& [r, m] : meshTracks_)
        if (m.Baked() && (t.position.w > 1.5f || Distance(m.box, vec3(t.position)) < t.color.w))
            m.dirty = true;
    return true;
}

// The light must hold a slot, as `slot` is used as an index unchecked. The meshes are found by the
// place and reach Dim stored, the ones the bake went by, before the slot is free for another
// light.
void SceneRenderer::Undim(LightTrack& t) {
    auto slot = size_t(t.slot);
    for (auto& [r, m] : meshTracks_)
        if (m.Baked() &&
            (dimWhere_[slot].w > 1.5f || Distance(m.box, vec3(dimWhere_[slot])) < dimReach_[slot].w))
            m.dirty = true;
    dimUsed_[slot] = false;
    dimScale_[slot] = 0;
    t.slot = -1;
}

// Counts the dimmed lights that reach the box but writes only the first kDimChannels of them. A
// result above that tells CollectMeshes that the mesh cannot be baked.
int SceneRenderer::DimmedReaching(const LightBox& box, int* slots) const {
    int n = 0;
    for (int i = 0; i < kDimSlots; ++i) {
        if (!dimUsed_[size_t(i)]) continue;
        const vec4& where = dimWhere_[size_t(i)];
        if (where.w > 1.5f || Distance(box, vec3(where)) < dimReach_[size_t(i)].w) {
            if (n < kDimChannels) slots[n] = i;
            ++n;
        }
    }
    return n;
}

// Lists the lights that are on and decides for each whether it is baked, dimmed or added at each
// pixel, by comparing it with what its LightTrack kept from the frame before. CollectMeshes needs
// the lists, the dirty marks and the frame number set here.
void SceneRenderer::CollectLights(World& world, const vec3& eye) {
    lights_.clear();
    for (Component* c : list_->Items(RenderList::Lights)) {
        auto* l = static_cast<Light*>(c);
        if (!l->enabled || l->intensity <= 0 || !l->IsActive()) continue;
        const Transform& t = l->GetTransform();
        LightData d;
        d.source = l;
        float type = l->type == LightType::Point ? 0.0f : l->type == LightType::Spot ? 1.0f : 2.0f;
        d.position = vec4(t.Position(), type);
        d.color = vec4(Linear(l->color) * l->intensity, std::max(l->range, 0.01f));
        vec3 forward = t.Forward();
        // How far the eye is from the edge of the light's reach, negative inside it: 10 away with
        // a range of 4 gives 6. Directional lights sort before the others.
        d.weight = type > 1.5f ? -1e9f : glm::length(vec3(d.position) - eye) - d.color.w;
        // The shader's form (see AddLight).
        d.gpu.pos = type > 1.5f ? vec4(-forward, 0) : vec4(t.Position(), 1);
        // w is one over the range squared, 0.04 for a range of 5, and 0 for a directional light,
        // which has no range.
        d.gpu.col = vec4(vec3(d.color), type > 1.5f ? 0.0f : 1 / (d.color.w * d.color.w));
        // w is the cosine of half the cone: 60 degrees gives cos 30, about 0.87. For the other
        // types -2 lies below any cosine, so no direction falls outside.
        d.gpu.dir =
            vec4(forward,
                 type == 1.0f ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -2.0f);
        lights_.push_back(d);
    }
    std::sort(lights_.begin(), lights_.end(),
              [](const LightData& a, const LightData& b) { return a.weight < b.weight; });

    // A light that went into or out of the bake: the baked meshes it reaches (or reached) are baked
    // again when next drawn.
    auto touch = [&](const vec4& position, const vec4& color) {
        for (auto& [r, t] : meshTracks_)
            if (t.Baked() && (position.w > 1.5f || Distance(t.box, vec3(position)) < color.w)) t.dirty = true;
    };
    // How much brighter `now` is than `ref` when it is the same light in the same place, only
    // dimmer or brighter; negative otherwise.
    auto scaleOf = [](const ShaderLight& now, const ShaderLight& ref) {
        if (now.pos != ref.pos || now.dir != ref.dir || now.col.w != ref.col.w) return -1.0f;
        vec3 r(ref.col), c(now.col);
        float rr = glm::dot(r, r);
        if (rr < 1e-12f) return -1.0f;
        // The scale that brings `ref` closest to `now`: (2, 1, 0) against (1, 0.5, 0) gives 2.5 /
        // 5 = 0.5 with nothing left over. A change of hue leaves a remainder and is refused below;
        // a black `ref` was refused above, as it would divide by zero.
        float k = glm::dot(c, r) / rr;
        vec3 off = glm::abs(c - r * k);
        return std::max({off.x, off.y, off.z}) <= 1e-4f * std::sqrt(rr) ? k : -1.0f;
    };
    // Counts drawn views. Tracks note this number when seen, and CollectMeshes uses the same one.
    ++frame_;
    for (LightData& d : lights_) {
        auto [it, fresh] = lightTracks_.try_emplace(d.source);
        LightTrack& t = it->second;
        if (fresh) {
            // Lights found in the first frame are baked straight away; one that appears later has
            // to keep still first.
            t.baked = baking_ && firstFrame_;
            t.still = 0;
            if (t.baked) touch(d.position, d.color);
        } else if (t.slot >= 0) {
            float k = scaleOf(d.gpu, dimRefs_[size_t(t.slot)]);
            if (k >= 0) {
                // It differs from its reference only in strength, so one number changes and no
                // mesh is baked again.
                dimScale_[size_t(t.slot)] = k;
            } else { // moved or changed colour: lit at each pixel until it keeps still again
                Undim(t);
                ++t.changes;
                t.still = 0;
            }
        } else if (t.gpu != d.gpu || t.seen + 1 != frame_) { // changed, or back after a while off
            // Only its intensity, after keeping still a while: dimmed from now on. (A light on the move
            // that stops a moment is not worth baking.)
            float k = scaleOf(d.gpu, t.gpu);
            // t.gpu and t.still are still those from before the change, so the light as it was
            // becomes the reference. The conditions are tried in order: Dim takes a slot as soon
            // as it is called, so it has to come last.
            if (baking_ && k >= 0 && (t.baked || t.still >= kSettleFrames) && Dim(t, t.gpu)) {
                dimScale_[size_t(t.slot)] = k;
            } else {
                if (t.baked) {
                    touch(t.position, t.color);
                    t.baked = false;
                    ++t.changes;
                }
                t.still = 0;
            }
        } else if (++t.still >= Settle(t.changes) && !t.baked && baking_) {
            t.baked = true;
            touch(d.position, d.color);
        }
        // Stored only now, since the branches above compare with the frame before.
        t.gpu = d.gpu;
        t.position = d.position;
        t.color = d.color;
        t.seen = frame_;
        d.baked = t.baked;
        d.dimmed = t.slot >= 0;
    }
    // Gone or switched off: dimmed to nothing (out of the bake when no slot is free), remembered a
    // while in case it comes back (a flicker).
    for (auto it = lightTracks_.begin(); it != lightTracks_.end();) {
        LightTrack& t = it->second;
        if (t.seen != frame_) {
            if (t.slot < 0 && t.baked && !Dim(t, t.gpu)) {
                touch(t.position, t.color);
                t.baked = false;
                ++t.changes;
            }
            // Has to follow Dim, which sets the scale to 1.
            if (t.slot >= 0) dimScale_[size_t(t.slot)] = 0;
        }
        // After more than 600 frames away the light is given up, and its slot is freed for
        // another.
        if (frame_ - t.seen > 600) {
            if (t.slot >= 0) Undim(t);
            it = lightTracks_.erase(it);
        } else {
            ++it;
        }
    }
    // These lists point into lights_, so they are filled only once it has been sorted and is no
    // longer growing.
    nearLights_.clear();
    movingLights_.clear();
    bakedLights_.clear();
    for (const LightData& d : lights_) {
        // nearLights_ holds lights of each kind, for meshes that are not baked. Baked meshes add
        // only movingLights_ at each pixel; dimmed lights are in neither of the other two lists
        // because the vertices' dim channels carry them.
        if (nearLights_.size() < size_t(kSceneLights)) nearLights_.push_back(&d);
        if (!d.dimmed) (d.baked ? bakedLights_ : movingLights_).push_back(&d);
    }
    stats_.lights = int(nearLights_.size());
}

// Fills opaque_ and transparent_ in three passes: the renderers, then tracks not seen this frame,
// then the shared batches. The batches come last because the first two passes add and remove
// members, which decides what is rebuilt and which batches are empty.
void SceneRenderer::CollectMeshes(World& world, const glm::mat4& viewProj, const vec3& eye,
                                  float pixelsPerUnit, const glm::ivec2& size,
                                  const RenderSettings* settings) {
    Frustum frustum(viewProj);
    // Wholly past the fog's end a mesh is the fog's colour; left out, the background shows instead,
    // which the levels keep within a few steps of it.
    float fogEnd = 1e30f;
    if (settings &&
        glm::all(glm::lessThanEqual(glm::abs(vec3(settings->fogColor) - vec3(settings->backgroundColor)),
                                    vec3(8.5f / 255)))) {
        // Linear fog is complete at fogEnd. Exponential fog never quite is, so it ends where
        // exp(-density * d) has dropped to 1 / 512: a density of 0.05 gives about 125 units.
        if (settings->fogMode == FogMode::Linear && settings->fogEnd > settings->fogStart)
            fogEnd = settings->fogEnd;
        else if (settings->fogMode == FogMode::Exponential && settings->fogDensity > 0)
            fogEnd = std::log(512.0f) / settings->fogDensity; // under half a step of 8-bit colour left
    }
    opaque_.clear();
    transparent_.clear();
    occluders_.clear();
    for (Component* c : list_->Items(RenderList::Meshes)) {
        auto* r = static_cast<MeshRenderer*>(c);
        // Skipped before its track is marked as seen, which is how the second pass notices that it
        // has to leave its batches.
        if (!r->enabled || !r->IsActive()) continue;
        const Material& m = r->GetMaterial();
        const GpuMesh& mesh = meshes_[size_t(r->mesh)][0];
        const Transform& transform = r->GetTransform();
        const glm::mat4& model = transform.LocalToWorld();

        auto [it, fresh] = meshTracks_.try_emplace(r);
        MeshTrack& t = it->second;
        // The version is compared before the matrices, so an unmoved mesh costs one comparison,
        // and a new version with an equal matrix does not count as a move.
        uint64_t version = transform.Version();
        // Materials are not changed in place, so a new one is the only change of colour.
        bool moved =
            !fresh && ((version != t.version && t.model != model) || t.material != &m || t.mesh != r->mesh);
        if (fresh || moved) {
            // Only a move that undoes a bake lengthens the wait for the next one.
            if (moved && t.Baked()) ++t.changes;
            if (moved) FreeBake(t);
            t.model = model;
            t.material = &m;
            t.color = m.color;
            t.emissive = m.emissive;
            t.glow = m.emissiveStrength;
            t.mesh = r->mesh;
            // What is there in the first frame counts as settled at once; later arrivals and moved
            // meshes start from 0.
            t.still = fresh && firstFrame_ ? kSettleFrames : 0;
            t.dirty = true;
            // The model's axes scaled to the mesh's half sizes, so the box turns and stretches
            // with the mesh. The radius serves where MakeLightBox falls back to a sphere.
            glm::mat3 axes(model);
            for (int i = 0; i < 3; ++i)
                axes[i] *= mesh.half[i];
            t.box = MakeLightBox(vec3(model[3]), axes, mesh.radius * MaxScale(model));
        } else if (t.still < Settle(t.changes)) {
            ++t.still;
        }
        t.version = version;
        t.seen = frame_;

        bool seeThrough = m.color.a < 1 || (!m.texture.empty() && !textures_.Get(m.texture).opaque);
        int slots[kDimChannels];
        // Textured meshes are not baked, as a batch vertex has no texture coordinates, and neither
        // are those that more dimmed lights reach than there are channels.
        bool bake = baking_ && t.still >= Settle(t.changes) && m.texture.empty() && m.color.a > 0 &&
                    DimmedReaching(t.box, slots) <= kDimChannels;
        // A bake that misses a change of light comes out of its batch now and is baked again once seen.
        if (!bake || t.dirty) Leave(t);
        // Comes after Leave, so that a mesh faded to nothing is out of its batches too.
        if (m.color.a <= 0) continue;
        const LightBox& box = t.box;
        float distance = std::max(0.0f, glm::length(box.centre - eye) - box.radius);
        if (occluding_ && !seeThrough && (r->mesh == MeshPrimitive::Box || r->mesh == MeshPrimitive::Plane) &&
            distance <= fogEnd) {
            // Only a face at least half a metre each way is worth drawing into the picture.
            vec3 half = box.half;
            // Once sorted, half[1] is the shorter side of the largest face: a 4 x 3 x 0.1 wall has
            // 1.5 there and passes, a 4 x 0.2 x 0.2 beam has 0.1 and does not. Mirrored models
            // (negative determinant) stay out, because their winding is reversed and GL drops
            // other faces than Occlude expects.
            std::sort(&half[0], &half[0] + 3);
            if (!box.sphere && half[1] >= 0.25f && glm::determinant(glm::mat3(model)) > 0)
                occluders_.push_back({model, r->mesh});
        }
        if (bake && !t.cells.empty()) continue; // drawn with its cube
        // A settled mesh that is out of view ends here unbaked; baking waits until it is first
        // seen.
        if (!frustum.Sees(box.centre, box.radius) || distance > fogEnd) {
            ++stats_.culled;
            continue;
        }
        if (!bake) {
            int detail = Detail(r->mesh, model, distance, pixelsPerUnit);
            vec3 half = HalfExtent(box);
            (seeThrough ? transparent_ : opaque_)
                .push_back(
                    {r, nullptr, model, box, distance, detail, 1, box.centre - half, box.centre + half});
            continue;
        }
        if (t.dirty) {
            // Drops the bake at each level, so that none keeps the old light. Leave has already
            // run for a dirty mesh above.
            FreeBake(t);
            t.dirty = false;
        }
        // One that was hidden while in a batch (a flickering lamp's fitting, a toggled sign) is drawn
        // on its own from then on, so that showing and hiding it builds nothing again.
        bool alone = seeThrough || t.hides > 0;
        // See-through meshes are baked at level 0 and drawn alone, because blending needs them
        // sorted one by one.
        int detail = seeThrough ? 0 : Detail(r->mesh, model, distance, pixelsPerUnit);
        // Keeps the level it was first built with, so moving nearer or farther does not bake it
        // again.
        if (alone && !seeThrough && !t.solo.members.empty()) detail = t.solo.members[0].detail;
        if (t.baked[size_t(detail)].pieces.empty()) {
            // Times only the bakes started here; those Build makes for a changed detail level are
            // not in bakeMs.
            auto start = std::chrono::steady_clock::now();
            BakeMesh(t, detail, ambient_);
            stats_.bakeMs +=
                std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        if (!alone) {
            // It is still drawn this frame, as the pass over the batches comes later.
            Join(t);
            continue;
        }
        if (t.solo.members.empty()) {
            if (Round(t.mesh) && !seeThrough) {
                t.solo.members.push_back({&t, kWhole, detail});
            } else {
                for (uint32_t i = 0; i < t.baked[0].pieces.size(); ++i)
                    t.solo.members.push_back({&t, i});
            }
            t.solo.dirty = true;
            t.solo.bounded = false;
        }
        if (t.solo.dirty) Build(t.solo);
        if (!t.solo.bounded) Bound(t.solo);
        (seeThrough ? transparent_ : opaque_)
            .push_back({r, &t.solo, model, MakeLightBox(t.solo.centre, glm::mat3(0), t.solo.radius), distance,
                        0, m.color.a, t.solo.lo, t.solo.hi});
    }
    // Renderers gone from the list, hidden or deactivated leave their batches now; their tracks go
    // after a while.
    for (auto it = meshTracks_.begin(); it != meshTracks_.end();) {
        // Missing a single frame is enough to leave the batches, so nothing hidden is drawn.
        // `hides` then keeps the mesh out of shared batches for as long as its track lasts.
        if (it->second.seen != frame_ && !it->second.cells.empty()) {
            ++it->second.hides;
            Leave(it->second);
        }
        if (frame_ - it->second.seen > 120) {
            // Batch members point at the track, so they are removed before it is erased.
            FreeBake(it->second);
            it = meshTracks_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = batches_.begin(); it != batches_.end();) {
        Batch& b = it->second;
        if (b.members.empty()) {
            FreeBatch(b);
            it = batches_.erase(it);
            continue;
        }
        if (!b.bounded) Bound(b);
        float d = std::max(0.0f, glm::length(b.centre - eye) - b.radius);
        if (!frustum.Sees(b.centre, b.radius) || d > fogEnd) {
            ++stats_.culled;
        } else {
            // Taken once before the loop, so several members can turn coarser in the same rebuild.
            bool settled = frame_ - b.changed > 60;
            for (Batch::Member& m : b.members) {
                if (!b.round) break;
                const LightBox& box = m.track->box;
                float md = std::max(0.0f, glm::length(box.centre - eye) - box.radius);
                int wanted = Detail(m.track->mesh, m.track->model, md, pixelsPerUnit);
                // A lower index is finer and is taken at once. A coarser level waits until the
                // batch has gone more than 60 frames without a change of detail, so an eye moving
                // back and forth does not cause a rebuild each time.
                if (wanted < m.detail || (wanted > m.detail && settled)) {
                    m.detail = wanted;
                    b.dirty = true;
                    b.changed = frame_;
                }
            }
            // Runs after the details are chosen, as they may have made the batch dirty.
            if (b.dirty) Build(b);
            opaque_.push_back({nullptr, &b, glm::mat4(1), MakeLightBox(b.centre, glm::mat3(0), b.radius), d,
                               0, 1, b.lo, b.hi});
        }
        ++it;
    }
    Occlude(viewProj, eye, size);
    // Opaque items go nearest first, so the depth test can reject what lies behind them.
    // See-through ones go farthest first, because blending needs what is behind to be there
    // already.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Item& a, const Item& b) { return a.distance < b.distance; });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

// Draws the large opaque faces into the coarse depth picture, then removes the items whose boxes
// lie wholly behind it. The faces must all be in before the first test, since an item may be
// covered by several together.
void SceneRenderer::Occlude(const glm::mat4& viewProj, const vec3& eye, const glm::ivec2& size) {
    if (!occluding_ || occluders_.empty()) return;
    // Adding half a cell before dividing rounds to the nearest count: with cells of 8 pixels, 100
    // pixels would give 104 / 8 = 13.
    occlusion_.Begin(viewProj, glm::max(glm::ivec2(1), (size + kOcclusionCell / 2) / kOcclusionCell));
    for (const Occluder& o : occluders_) {
        auto at = [&](float x, float y, float z) { return vec3(o.model * vec4(x, y, z, 1)); };
        if (o.mesh == MeshPrimitive::Plane) { // drawn from both sides
            vec3 c[4] = {at(-0.5f, 0, -0.5f), at(0.5f, 0, -0.5f), at(0.5f, 0, 0.5f), at(-0.5f, 0, 0.5f)};
            occlusion_.AddFace(c, 4);
            continue;
        }
        // A box's faces turned to the eye: GL leaves out the others.
        vec3 middle = vec3(o.model[3]);
        for (int axis = 0; axis < 3; ++axis) {
            vec3 out = vec3(o.model[axis]) * 0.5f, u = vec3(o.model[(axis + 1) % 3]) * 0.5f,
                 v = vec3(o.model[(axis + 2) % 3]) * 0.5f;
            for (float side : {1.0f, -1.0f}) {
                vec3 centre = middle + out * side;
                vec3 normal = glm::cross(u, v);
                // The cross product may point into the box, depending on the axes, so it is turned
                // to the side `out` leads to before it is compared with the eye.
                if (glm::dot(normal, out * side) < 0) normal = -normal;
                if (glm::dot(eye - centre, normal) <= 0) continue;
                vec3 c[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
                occlusion_.AddFace(c, 4);
            }
        }
    }
    auto hidden = [&](const Item& it) {
        // The items that supplied the faces are tested as well. They do not hide themselves: a
        // cell holds the farthest depth of a face within it, and that is no nearer than the
        // nearest corner of the item's own box.
        bool h = occlusion_.Hidden(it.lo, it.hi);
        stats_.occluded += h ? 1 : 0;
        return h;
    };
    std::erase_if(opaque_, hidden);
    std::erase_if(transparent_, hidden);
}

// Draws opaque_, then transparent_, choosing a program for each item by its kind and number of
// lights and changing program or culling only where the item before differs. Blending, the depth
// test and the closed depth mask are left on for DrawFlats.
void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, const vec3& eye, const RenderSettings* settings) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The view matrix mirrors the left-handed world into GL's right-handed eye space, so triangles
    // wound counter-clockwise about their outward normal arrive clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Each program gets the frame's uniforms the first time a mesh of this frame uses it.
    bool prepared[3][kMaxLights + 1] = {};
    glActiveTexture(GL_TEXTURE0);
    GlProgram* current = nullptr;
    bool culling = false;
    // Matches `culling` as it starts out, since drawMesh calls GL only when the two differ.
    glDisable(GL_CULL_FACE);
    auto drawMesh = [&](const Item& it) {
        bool baked = it.batch != nullptr;
        // Planes are walls and floors seen from either side (a baked one has both); closed shapes
        // show only their outside.
        bool cull = baked || it.renderer->mesh != MeshPrimitive::Plane;
        if (cull != culling) {
            culling = cull;
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        const Material* m = baked ? nullptr : &it.renderer->GetMaterial();
        int textured = !m || m->texture.empty() ? 0 : 1;
        int kind = baked ? 2 : textured;
        // A baked item has the settled lights in its vertices, so only the moving ones are added;
        // picking from nearLights_ would count the others twice.
        int lights = PickLights(it.box, baked ? movingLights_ : nearLights_);
        GlProgram& p = Program(kind, lights);
        if (&p != current) {
            p.Use();
            current = &p;
        }
        if (!prepared[kind][lights]) {
            prepared[kind][lights] = true;
            p.Set("uViewProj", viewProj);
            p.Set("uAmbient", ambient_);
            FogUniforms(p, settings, eye);
            // This is what makes a dimmed light cheap to change: its scale goes to the program and
            // the vertices stay as built.
            if (baked) glUniform1fv(p.Uniform("uDim"), kDimSlots, dimScale_.data());
        }
        // Sent for each item even when the program stays the same, because the lights are picked
        // anew for each.
        if (lights) {
            glUniform4fv(p.Uniform("uLightPos"), lights, &picked_[0][0].x);
            glUniform4fv(p.Uniform("uLightColor"), lights, &picked_[1][0].x);
            glUniform4fv(p.Uniform("uLightDir"), lights, &picked_[2][0].x);
        }
        if (baked) {
            p.Set("uAlpha", it.alpha);
            glBindVertexArray(it.batch->vao);
            glDrawElements(GL_TRIANGLES, GLsizei(it.batch->count), GL_UNSIGNED_INT, nullptr);
            stats_.triangles += it.batch->count / 3;
            ++stats_.baked;
            if (lights) ++stats_.bakedLit;
        } else {
            const GpuMesh& mesh = meshes_[size_t(it.renderer->mesh)][size_t(it.detail)];
            p.Set("uColor", vec4(Linear(m->color), m->color.a));
            p.Set("uEmissive", Linear(m->emissive) * std::max(m->emissiveStrength, 0.0f));
            p.Set("uModel", it.model);
            // Under uneven scale the inverse transpose keeps normals perpendicular to the surface:
            // stretching x by 2 halves a normal's x instead of doubling it.
            glUniformMatrix3fv(p.Uniform("uNormalMatrix"), 1, GL_FALSE,
                               &glm::inverseTranspose(glm::mat3(it.model))[0][0]);
            if (textured) glBindTexture(GL_TEXTURE_2D, textures_.Get(m->texture).id);
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
            stats_.triangles += mesh.count / 3;
        }
        ++stats_.meshes;
    };
    glDisable(GL_BLEND);
    for (const Item& it : opaque_)
        drawMesh(it);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through meshes are tested against the opaque ones but write no depth, so none can block
    // another drawn after it.
    glDepthMask(GL_FALSE);
    for (const Item& it : transparent_)
        drawMesh(it);
}

// Draws one view into the framebuffer already bound and cleared; `pixels` is that target's size,
// smaller than the window when Draw scales down.
void SceneRenderer::DrawView(World& world, Camera& view, const glm::ivec2& pixels,
                             const RenderSettings* settings) {
    Camera* camera = &view;
    stats_.camera = true;
    stats_.size = pixels;
    float aspect = float(pixels.x) / float(std::max(pixels.y, 1));
    glm::mat4 viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    vec3 eye = camera->GetTransform().Position();
    // Pixels a unit at distance 1 spans on the view.
    float pixelsPerUnit = camera->ProjectionMatrix(aspect)[1][1] * float(pixels.y) * 0.5f;
    vec3 ambient = settings ? Linear(settings->ambientColor) : Linear(vec4(0.06f, 0.06f, 0.08f, 1));
    // Ambient light is baked into the vertices, so a new value means each mesh must be baked
    // again. A setting that changes every frame would keep undoing the bakes.
    if (ambient != ambient_) {
        ambient_ = ambient;
        for (auto& [r, t] : meshTracks_)
            t.dirty = true;
    }

    CollectLights(world, eye);
    CollectMeshes(world, viewProj, eye, pixelsPerUnit, pixels, settings);
    // Both collecting steps read it to let what was there from the start skip the wait, so it is
    // cleared only after them.
    firstFrame_ = false;
    DrawMeshes(viewProj, eye, settings);
    DrawFlats(world, viewProj, eye, settings);

    glBindVertexArray(0);
    // Puts back the depth mask, depth test and culling that the steps above changed; blending
    // stays on.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Turns each sprite or label into world-space triangles and draws it in a call of its own, since
// the far-to-near order mixes the two kinds. Relies on the state DrawMeshes leaves: blending on,
// depth tested but not written, texture unit 0 active.
void SceneRenderer::DrawFlats(World& world, const glm::mat4& viewProj, const vec3& eye,
                              const RenderSettings* settings) {
    // Sprites and labels: unlit, both sides, blended, far ones first.
    struct Flat {
        // Either `sprite` or `label` is set and the other is null; the loop below tells the two
        // apart by `sprite`.
        float distance;
        const SpriteRenderer* sprite;
        const Text3D* label;
    };
    layouts_.Sweep(); // the labels drawn last frame stay laid out
    std::vector<Flat> flats;
    for (Component* c : list_->Items(RenderList::Sprites)) {
        auto* s = static_cast<SpriteRenderer*>(c);
        if (s->enabled && s->IsActive() && s->color.a > 0)
            flats.push_back({glm::length(s->GetTransform().Position() - eye), s, nullptr});
    }
    for (Component* c : list_->Items(RenderList::Labels)) {
        auto* t = static_cast<Text3D*>(c);
        if (t->IsActive() && !t->text.empty() && t->color.a > 0)
            flats.push_back({glm::length(t->GetTransform().Position() - eye), nullptr, t});
    }
    std::sort(flats.begin(), flats.end(),
              [](const Flat& a, const Flat& b) { return a.distance > b.distance; });
    if (flats.empty()) return;
    glDisable(GL_CULL_FACE);
    flat_.Use();
    flat_.Set("uViewProj", viewProj);
    FogUniforms(flat_, settings, eye);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    std::vector<FlatVertex> v;
    for (const Flat& f : flats) {
        v.clear();
        const glm::mat4& m = (f.sprite ? f.sprite->GetTransform() : f.label->GetTransform()).LocalToWorld();
        auto put = [&](const vec2& local, const vec2& uv) { v.push_back({vec3(m * vec4(local, 0, 1)), uv}); };
        auto quad = [&](const vec2& a, const vec2& b, const vec2& ua, const vec2& ub) {
            // a, b: lower-left and upper-right corners in the object's x-y plane.
            put(a, ua);
            // Six corners for two triangles, as no index buffer is used: lower left, lower right,
            // upper right, then lower left, upper right, upper left.
            put({b.x, a.y}, {ub.x, ua.y});
            put(b, ub);
            put(a, ua);
            put(b, ub);
            put({a.x, b.y}, {ua.x, ub.y});
        };
        vec4 color;
        if (f.sprite) {
            vec2 h = f.sprite->size * 0.5f;
            quad(-h, h, vec2(0), vec2(1));
            color = f.sprite->color;
            flat_.Set("uField", 0);
            glBindTexture(GL_TEXTURE_2D, textures_.Get(f.sprite->sprite).id);
            ++stats_.sprites;
        } else {
            GlyphAtlas* atlas = fonts_.Get(f.label->font);
            if (!atlas) continue;
            // A glyph from y = 2 to y = 10 in the layout lands at -10 to -2 here. The v
            // coordinates swap ends with it, so the letter stays upright.
            const std::vector<GlyphQuad>& glyphs =
                layouts_.Get(f.label, *atlas, f.label->text,
                             TextBox{vec2(0), vec2(0), f.label->fontSize, f.label->alignment, false});
            // The layout runs y down; the label's own y axis is up.
            for (const GlyphQuad& q : glyphs)
                quad({q.min.x, -q.max.y}, {q.max.x, -q.min.y}, {q.uvMin.x, q.uvMax.y},
                     {q.uvMax.x, q.uvMin.y});
            color = f.label->color;
            flat_.Set("uField", 1);
            glBindTexture(GL_TEXTURE_2D, atlas->Texture());
            ++stats_.labels;
        }
        // A text can lay out to no glyph quads at all, which leaves nothing to upload or draw.
        if (v.empty()) continue;
        flat_.Set("uColor", vec4(Linear(color), color.a));
        // The whole buffer is replaced for each sprite or label. GL carries out the calls in
        // order, so the draw before still uses its own vertices.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    }
}

} // namespace eng
