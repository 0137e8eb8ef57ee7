#include "platform/device/LightBake.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/device/Primitives.h"

namespace eng {

vec3 LightAt(const ShaderLight& l, const vec3& p, const vec3& n) {
    vec3 d = vec3(l.pos) - p * l.pos.w;
    float dist2 = std::max(glm::dot(d, d), 1e-8f);
    float inv = 1 / std::sqrt(dist2);
    float x2 = dist2 * l.col.w;
    float w = std::clamp(1 - x2 * x2, 0.0f, 1.0f);
    float att = w * w / (1 + 9 * x2);
    float e0 = l.dir.w, e1 = l.dir.w * 0.7f + 0.3f;
    float t = std::clamp((-glm::dot(d, vec3(l.dir)) * inv - e0) / (e1 - e0), 0.0f, 1.0f);
    att *= t * t * (3 - 2 * t);
    return vec3(l.col) * (std::max(glm::dot(n, d), 0.0f) * inv * att);
}

namespace {
// A face of the unit box: normal along axis k on side `side`, spanned by axes u and v so that u x v
// points out (the winding MakePrimitive uses).
struct Face {
    int k;
    float side;
    int u, v;
    float out; // +1 when the normal runs along +k
};
constexpr Face kBoxFaces[6] = {{0, 0.5f, 1, 2, 1},   {0, -0.5f, 2, 1, -1}, {1, 0.5f, 2, 0, 1},
                               {1, -0.5f, 0, 2, -1}, {2, 0.5f, 0, 1, 1},   {2, -0.5f, 1, 0, -1}};
// A plane is seen from both sides: each gets its own light.
constexpr Face kPlaneFaces[2] = {{1, 0, 2, 0, 1}, {1, 0, 0, 2, -1}};

struct Surface {
    const glm::mat4& model;
    const vec3& ambient;
    const std::vector<ShaderLight>& lights; // the steady ones first, then the dimmed
    size_t steady;
    vec3 base;
    vec3 emissive;
    vec3 normals[6];

    vec3 Light(const vec3& world, const vec3& n) const {
        vec3 sum = ambient;
        for (const ShaderLight& l : lights)
            sum += LightAt(l, world, n);
        return sum;
    }
    BakedVertex Corner(const vec3& p, const vec3& n) const {
        BakedVertex v{p, n, ambient};
        for (size_t i = 0; i < lights.size(); ++i) {
            vec3 add = LightAt(lights[i], p, n);
            if (i < steady)
                v.light += add;
            else
                v.dim[i - steady] = add;
        }
        return v;
    }
    // The light at a face's point (local coordinates of the unit primitive) as 8-bit screen levels.
    vec3 Levels(int face, const vec3& local) const {
        vec3 c = glm::max(base * Light(vec3(model * vec4(local, 1)), normals[face]) + emissive, vec3(0));
        return glm::sqrt(glm::min(c, vec3(1))) * 255.0f;
    }
};

vec3 FaceNormal(const glm::mat4& model, const Face& f) {
    vec3 local(0);
    local[f.k] = f.out;
    glm::mat3 m(model);
    if (std::abs(glm::determinant(m)) > 1e-9f) return glm::normalize(glm::inverseTranspose(m) * local);
    // A flat plane: the normal of its two spanning axes.
    vec3 du(0), dv(0);
    du[f.u] = 1;
    dv[f.v] = 1;
    vec3 n = glm::cross(m * du, m * dv);
    return glm::length(n) > 1e-12f ? glm::normalize(n) : vec3(0, 1, 0);
}

// Grid lines along `axis` (local -0.5..0.5): cut where the light between two lines strays from a
// straight blend, checked at a quarter, half and three quarters of the way on every face along it.
// `across`: where to look across the faces along each other axis; empty for the coarse lines and
// halfway between them, and the feet of the lamps.
std::vector<float> Lines(const Surface& s, int axis, float size, const std::vector<int>& faces,
                         const std::vector<Face>& table, const std::vector<float> (&across)[3],
                         const BakeOptions& o) {
    int start = std::max(1, int(std::ceil(size / o.largest)));
    std::vector<float> lines;
    for (int i = 0; i <= start; ++i)
        lines.push_back(-0.5f + float(i) / float(start));
    if (faces.empty() || size < 2 * o.smallest) return lines;
    // Where to look across each face: its coarse lines and halfway between them, and under each lamp.
    struct Probe {
        int face;
        vec3 local; // the axis's own coordinate is set per check
    };
    std::vector<Probe> probes;
    glm::mat4 toLocal = glm::inverse(s.model);
    bool invertible = std::abs(glm::determinant(glm::mat3(s.model))) > 1e-9f;
    for (int fi : faces) {
        const Face& f = table[size_t(fi)];
        int other = f.u == axis ? f.v : f.u;
        std::vector<float> look = across[other];
        if (look.empty()) {
            float otherSize = glm::length(vec3(s.model[other]));
            int n = std::max(1, int(std::ceil(otherSize / o.largest))) * 2;
            for (int i = 0; i <= n; ++i)
                look.push_back(-0.5f + float(i) / float(n));
            if (invertible)
                for (const ShaderLight& l : s.lights)
                    if (l.pos.w > 0.5f)
                        look.push_back(std::clamp(vec3(toLocal * vec4(vec3(l.pos), 1))[other], -0.5f, 0.5f));
        }
        for (float a : look) {
            vec3 p(0);
            p[f.k] = f.side;
            p[other] = a;
            probes.push_back({fi, p});
        }
    }
    auto at = [&](const Probe& p, float t) {
        vec3 q = p.local;
        q[axis] = t;
        return s.Levels(p.face, q);
    };
    std::vector<float> out{lines.front()};
    float minSpan = o.smallest / size;
    std::vector<std::pair<float, float>> todo;
    for (size_t i = lines.size() - 1; i > 0; --i)
        todo.emplace_back(lines[i - 1], lines[i]);
    // Depth first, left to right: `out` stays sorted.
    while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        bool cut = false;
        if (b - a >= 2 * minSpan && int(out.size() + todo.size()) < o.maxLines) {
            for (const Probe& p : probes) {
                vec3 la = at(p, a), lb = at(p, b);
                for (float f : {0.25f, 0.5f, 0.75f}) {
                    vec3 want = at(p, a + (b - a) * f), got = la + (lb - la) * f;
                    vec3 e = glm::abs(want - got);
                    if (std::max({e.x, e.y, e.z}) > o.tolerance) {
                        cut = true;
                        break;
                    }
                }
                if (cut) break;
            }
        }
        if (cut) {
            float m = (a + b) / 2;
            todo.emplace_back(m, b);
            todo.emplace_back(a, m);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// The triangles grouped by the cube of kPieceMetres their middle falls in, one piece per cube.
void Pieces(BakedMesh& mesh) {
    struct Tri {
        glm::ivec3 cell;
        uint32_t at;
    };
    std::vector<Tri> tris;
    for (uint32_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        vec3 mid = (mesh.vertices[mesh.indices[i]].position + mesh.vertices[mesh.indices[i + 1]].position +
                    mesh.vertices[mesh.indices[i + 2]].position) /
                   3.0f;
        tris.push_back({glm::ivec3(glm::floor(mid / BakedMesh::kPieceMetres)), i});
    }
    std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) {
        return std::tie(a.cell.x, a.cell.y, a.cell.z) < std::tie(b.cell.x, b.cell.y, b.cell.z);
    });
    std::vector<uint32_t> sorted;
    sorted.reserve(mesh.indices.size());
    mesh.pieces.clear();
    for (size_t i = 0; i < tris.size(); ++i) {
        if (i == 0 || tris[i].cell != tris[i - 1].cell)
            mesh.pieces.push_back({uint32_t(sorted.size()), 0, vec3(0), 0, tris[i].cell});
        for (uint32_t k = 0; k < 3; ++k)
            sorted.push_back(mesh.indices[tris[i].at + k]);
        mesh.pieces.back().count += 3;
    }
    mesh.indices = std::move(sorted);
    for (BakedPiece& p : mesh.pieces) {
        vec3 lo(1e30f), hi(-1e30f);
        for (uint32_t i = p.first; i < p.first + p.count; ++i) {
            lo = glm::min(lo, mesh.vertices[mesh.indices[i]].position);
            hi = glm::max(hi, mesh.vertices[mesh.indices[i]].position);
        }
        p.centre = (lo + hi) * 0.5f;
        p.radius = glm::length(hi - lo) * 0.5f;
    }
}

// Whether any of the lights can add to some point of face `f` (normal `n`): in front of it and
// within range of its bounding sphere, or a directional light on its side.
bool Reached(const Surface& s, const Face& f, const vec3& n) {
    vec3 local(0);
    local[f.k] = f.side;
    vec3 centre = vec3(s.model * vec4(local, 1));
    vec3 du(0), dv(0);
    du[f.u] = 0.5f;
    dv[f.v] = 0.5f;
    float radius = glm::length(glm::mat3(s.model) * du) + glm::length(glm::mat3(s.model) * dv);
    for (const ShaderLight& l : s.lights) {
        if (l.pos.w == 0) {
            if (glm::dot(n, vec3(l.pos)) > 0) return true;
            continue;
        }
        vec3 d = vec3(l.pos) - centre;
        float range = l.col.w > 0 ? 1 / std::sqrt(l.col.w) : 1e30f;
        if (glm::dot(d, n) > 0 && glm::length(d) - radius < range) return true;
    }
    return false;
}

// Evenly spaced lines over a side of `size` metres, no cell longer than the options allow.
std::vector<float> Even(float size, const BakeOptions& o) {
    int cells = std::clamp(int(std::ceil(size / o.largest)), 1, o.maxLines - 1);
    std::vector<float> lines;
    for (int i = 0; i <= cells; ++i)
        lines.push_back(-0.5f + float(i) / float(cells));
    return lines;
}

void Grid(BakedMesh& mesh, const Surface& s, int fi, const Face& f, const std::vector<float>& lu,
          const std::vector<float>& lv) {
    uint32_t base = uint32_t(mesh.vertices.size());
    const vec3& n = s.normals[fi];
    for (float v : lv)
        for (float u : lu) {
            vec3 q(0);
            q[f.k] = f.side;
            q[f.u] = u;
            q[f.v] = v;
            vec3 p = vec3(s.model * vec4(q, 1));
            mesh.vertices.push_back(s.Corner(p, n));
        }
    uint32_t stride = uint32_t(lu.size());
    for (uint32_t j = 0; j + 1 < lv.size(); ++j)
        for (uint32_t i = 0; i + 1 < stride; ++i) {
            uint32_t a = base + j * stride + i, b = a + 1, c = b + stride, d = a + stride;
            for (uint32_t k : {a, b, c, a, c, d})
                mesh.indices.push_back(k);
        }
}
} // namespace

BakedMesh Bake(MeshPrimitive primitive, const glm::mat4& model, const vec3& ambient,
               const std::vector<ShaderLight>& steady, const vec3& base, const vec3& emissive, int segments,
               const BakeOptions& options, const std::vector<ShaderLight>& dimmed) {
    BakedMesh mesh;
    std::vector<ShaderLight> lights = steady;
    lights.insert(lights.end(), dimmed.begin(),
                  dimmed.begin() + std::min<ptrdiff_t>(ptrdiff_t(dimmed.size()), kDimChannels));
    Surface s{model, ambient, lights, steady.size(), glm::max(base, vec3(0.02f)), emissive, {}};
    if (primitive == MeshPrimitive::Box || primitive == MeshPrimitive::Plane) {
        bool box = primitive == MeshPrimitive::Box;
        std::vector<Face> table = box ? std::vector<Face>(std::begin(kBoxFaces), std::end(kBoxFaces))
                                      : std::vector<Face>(std::begin(kPlaneFaces), std::end(kPlaneFaces));
        for (size_t i = 0; i < table.size(); ++i)
            s.normals[i] = FaceNormal(model, table[i]);
        // Twice: the second time each axis is checked along the lines the first gave the others,
        // and halfway between them, where a cell's middle is.
        std::vector<float> lines[3], across[3];
        for (int pass = 0; pass < 2; ++pass) {
            for (int axis = 0; axis < 3; ++axis) {
                std::vector<int> faces;
                for (size_t i = 0; i < table.size(); ++i)
                    if (table[i].u == axis || table[i].v == axis) faces.push_back(int(i));
                lines[axis] = Lines(s, axis, glm::length(vec3(model[axis])), faces, table, across, options);
            }
            if (pass == 1) break;
            for (int axis = 0; axis < 3; ++axis) {
                across[axis].clear();
                for (size_t i = 0; i < lines[axis].size(); ++i) {
                    across[axis].push_back(lines[axis][i]);
                    if (i + 1 < lines[axis].size())
                        across[axis].push_back((lines[axis][i] + lines[axis][i + 1]) / 2);
                }
            }
        }
        for (size_t i = 0; i < table.size(); ++i) {
            const Face& f = table[i];
            if (!Reached(s, f, s.normals[i])) {
                // Only the ambient and the glow: no light to follow, cells as large as the fog
                // allows (the top of a ceiling, the back of a wall).
                Grid(mesh, s, int(i), f, Even(glm::length(vec3(model[f.u])), options),
                     Even(glm::length(vec3(model[f.v])), options));
                continue;
            }
            Grid(mesh, s, int(i), f, lines[f.u], lines[f.v]);
        }
        Pieces(mesh);
        return mesh;
    }
    MeshData d = MakePrimitive(primitive, segments);
    glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    for (const MeshVertex& v : d.vertices) {
        vec3 p = vec3(model * vec4(v.position, 1));
        vec3 n = glm::normalize(normalMatrix * v.normal);
        mesh.vertices.push_back(s.Corner(p, n));
    }
    mesh.indices = std::move(d.indices);
    Pieces(mesh);
    return mesh;
}

} // namespace eng
