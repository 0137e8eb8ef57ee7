#include "platform/device/LightBake.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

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
    glm::mat4 toLocal{1};
    bool invertible = false;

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
    // The light of `from` (those of `lights` that can reach the face) at a face's point (local
    // coordinates of the unit primitive) as 8-bit screen levels.
    vec3 Levels(int face, const vec3& local, const std::vector<ShaderLight>& from) const {
        vec3 world = vec3(model * vec4(local, 1));
        vec3 sum = ambient;
        for (const ShaderLight& l : from)
            sum += LightAt(l, world, normals[face]);
        vec3 c = glm::max(base * sum + emissive, vec3(0));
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
            mesh.pieces.push_back({uint32_t(sorted.size()), 0, vec3(0), 0, vec3(0), tris[i].cell});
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
        p.half = (hi - lo) * 0.5f;
    }
}

// A face cut into cells as fine as its light needs: coarse cells no longer than `largest`, each cut
// in two or four while the light GL spreads over its two triangles strays from the true light,
// so a lamp's pool is fine where it falls and the rest of the face stays coarse. Cells meet without
// cracks: a cell whose side carries a smaller neighbour's corners is drawn as a fan through them.
class FaceCutter {
  public:
    FaceCutter(BakedMesh& mesh, const Surface& s, int fi, const Face& f, const BakeOptions& o)
        : mesh_(mesh), s_(s), fi_(fi), f_(f), o_(o) {
        size_[0] = glm::length(vec3(s.model[f.u]));
        size_[1] = glm::length(vec3(s.model[f.v]));
        Probes();
        // The fog is spread from the corners too: no cell is longer than it allows.
        for (int a = 0; a < 2; ++a) {
            coarse_[a] = std::clamp(int(std::ceil(size_[a] / o.largest)), 1, 256);
            units_[a] = coarse_[a] << kDepth;
        }
        for (vec2& p : feet_)
            p *= vec2(units_[0], units_[1]);
    }

    void Cut() {
        std::vector<Cell> todo, leaves;
        for (int j = coarse_[1]; j-- > 0;)
            for (int i = coarse_[0]; i-- > 0;)
                todo.push_back({i << kDepth, j << kDepth, (i + 1) << kDepth, (j + 1) << kDepth});
        while (!todo.empty()) {
            Cell c = todo.back();
            todo.pop_back();
            float metres[2] = {Metres(0, c.u1 - c.u0), Metres(1, c.v1 - c.v0)};
            bool can[2] = {metres[0] >= 2 * o_.smallest && c.u1 - c.u0 >= 2,
                           metres[1] >= 2 * o_.smallest && c.v1 - c.v0 >= 2};
            // A long thin cell is cut across only (the top of a wall, a rail).
            if (metres[0] > 2 * metres[1]) can[1] = false;
            if (metres[1] > 2 * metres[0]) can[0] = false;
            bool cut = !reach_.empty() && (can[0] || can[1]) &&
                       int(leaves.size() + todo.size()) + 3 < o_.maxCells && Strays(c);
            if (!cut) {
                leaves.push_back(c);
                continue;
            }
            int um = can[0] ? (c.u0 + c.u1) / 2 : c.u1, vm = can[1] ? (c.v0 + c.v1) / 2 : c.v1;
            todo.push_back({c.u0, c.v0, um, vm});
            if (can[0]) todo.push_back({um, c.v0, c.u1, vm});
            if (can[1]) todo.push_back({c.u0, vm, um, c.v1});
            if (can[0] && can[1]) todo.push_back({um, vm, c.u1, c.v1});
        }
        Triangulate(leaves);
    }

  private:
    // A coarse cell is at most 2^kDepth lattice steps wide: far finer than `smallest` allows.
    static constexpr int kDepth = 8;
    struct Cell {
        int u0, v0, u1, v1; // lattice steps along the face's u and v
    };

    float Metres(int axis, int steps) const { return size_[axis] * float(steps) / float(units_[axis]); }
    vec3 Local(float u, float v) const {
        vec3 q(0);
        q[f_.k] = f_.side;
        q[f_.u] = -0.5f + u / float(units_[0]);
        q[f_.v] = -0.5f + v / float(units_[1]);
        return q;
    }
    static uint64_t Key(int u, int v) { return uint64_t(uint32_t(u)) << 32 | uint32_t(v); }
    // The light at a lattice point as 8-bit screen levels, worked out once.
    vec3 At(int u, int v) {
        auto [it, fresh] = levels_.try_emplace(Key(u, v));
        if (fresh) it->second = s_.Levels(fi_, Local(float(u), float(v)), reach_);
        return it->second;
    }

    // The lights that can reach some point of the face (in front of it and within range), and
    // their feet on it (0..1 across it), where a small bright pool may fall between the points a
    // cell is checked at.
    void Probes() {
        const vec3& n = s_.normals[fi_];
        vec3 local(0);
        local[f_.k] = f_.side;
        vec3 centre = vec3(s_.model * vec4(local, 1));
        float radius = (size_[0] + size_[1]) * 0.5f;
        for (const ShaderLight& l : s_.lights) {
            if (l.pos.w == 0) {
                if (glm::dot(n, vec3(l.pos)) > 0) reach_.push_back(l);
                continue;
            }
            vec3 d = vec3(l.pos) - centre;
            float range = l.col.w > 0 ? 1 / std::sqrt(l.col.w) : 1e30f;
            if (glm::dot(d, n) <= 0 || glm::length(d) - radius >= range) continue;
            reach_.push_back(l);
            if (!s_.invertible) continue;
            vec3 at = vec3(s_.toLocal * vec4(vec3(l.pos), 1));
            vec2 foot(at[f_.u] + 0.5f, at[f_.v] + 0.5f);
            if (foot.x >= 0 && foot.y >= 0 && foot.x <= 1 && foot.y <= 1) feet_.push_back(foot);
        }
    }

    // Whether the light GL spreads over the cell's triangles (a b c and a c d, a at u0 v0, c at u1
    // v1; the corners carry screen colour) strays more than the tolerance from the true light
    // somewhere: checked at the quarters of its sides and inside, and at the lamps' feet within it.
    bool Strays(const Cell& c) {
        vec3 a = At(c.u0, c.v0), b = At(c.u1, c.v0), cc = At(c.u1, c.v1), d = At(c.u0, c.v1);
        auto spread = [&](float s, float t) {
            return s >= t ? a * (1 - s) + b * (s - t) + cc * t : a * (1 - t) + cc * s + d * (t - s);
        };
        auto off = [&](const vec3& want, const vec3& got) {
            vec3 e = glm::abs(want - got);
            return std::max({e.x, e.y, e.z}) > o_.tolerance;
        };
        int du = c.u1 - c.u0, dv = c.v1 - c.v0;
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) {
                if ((i == 0 || i == 4) && (j == 0 || j == 4)) continue;
                float s = float(i) / 4, t = float(j) / 4;
                vec3 want =
                    du % 4 == 0 && dv % 4 == 0
                        ? At(c.u0 + du * i / 4, c.v0 + dv * j / 4)
                        : s_.Levels(fi_, Local(float(c.u0) + float(du) * s, float(c.v0) + float(dv) * t),
                                    reach_);
                if (off(want, spread(s, t))) return true;
            }
        for (const vec2& p : feet_) {
            if (p.x < float(c.u0) || p.x > float(c.u1) || p.y < float(c.v0) || p.y > float(c.v1)) continue;
            float s = (p.x - float(c.u0)) / float(du), t = (p.y - float(c.v0)) / float(dv);
            if (off(s_.Levels(fi_, Local(p.x, p.y), reach_), spread(s, t))) return true;
        }
        return false;
    }

    uint32_t Vertex(int u, int v) {
        auto [it, fresh] = vertices_.try_emplace(Key(u, v), uint32_t(mesh_.vertices.size()));
        if (fresh)
            mesh_.vertices.push_back(
                s_.Corner(vec3(s_.model * vec4(Local(float(u), float(v)), 1)), s_.normals[fi_]));
        return it->second;
    }

    void Triangulate(const std::vector<Cell>& leaves) {
        // Every corner lies on a multiple of the narrowest cell's width along each axis.
        int step[2] = {units_[0], units_[1]};
        std::unordered_set<uint64_t> corners;
        for (const Cell& c : leaves) {
            step[0] = std::min(step[0], c.u1 - c.u0);
            step[1] = std::min(step[1], c.v1 - c.v0);
            for (uint64_t k : {Key(c.u0, c.v0), Key(c.u1, c.v0), Key(c.u1, c.v1), Key(c.u0, c.v1)})
                corners.insert(k);
        }
        struct Point {
            int u, v;
        };
        std::vector<Point> ring;
        std::vector<int> side; // which side of the cell each point of the ring starts
        for (const Cell& c : leaves) {
            // The cell's outline from a, counter-clockwise about the normal: along v0, up u1, back
            // along v1, down u0, with any neighbour's corners on the way.
            ring.clear();
            side.clear();
            int extras[4] = {};
            auto walk = [&](int sideIndex, Point from, Point to, int axis) {
                ring.push_back(from);
                side.push_back(-1);
                int n = axis == 0 ? (to.u - from.u) : (to.v - from.v);
                int dir = n > 0 ? 1 : -1;
                for (int x = step[axis]; x < std::abs(n); x += step[axis]) {
                    Point p = axis == 0 ? Point{from.u + dir * x, from.v} : Point{from.u, from.v + dir * x};
                    if (!corners.count(Key(p.u, p.v))) continue;
                    ring.push_back(p);
                    side.push_back(sideIndex);
                    ++extras[sideIndex];
                }
            };
            walk(0, {c.u0, c.v0}, {c.u1, c.v0}, 0);
            walk(1, {c.u1, c.v0}, {c.u1, c.v1}, 1);
            walk(2, {c.u1, c.v1}, {c.u0, c.v1}, 0);
            walk(3, {c.u0, c.v1}, {c.u0, c.v0}, 1);
            if (ring.size() == 4) {
                uint32_t a = Vertex(c.u0, c.v0), b = Vertex(c.u1, c.v0), cc = Vertex(c.u1, c.v1),
                         d = Vertex(c.u0, c.v1);
                for (uint32_t k : {a, b, cc, a, cc, d})
                    mesh_.indices.push_back(k);
                continue;
            }
            // A fan from a neighbour's corner that is alone on its side covers the cell in the fewest
            // triangles; failing that, a fan from the cell's middle.
            int apex = -1;
            for (size_t i = 0; i < ring.size() && apex < 0; ++i)
                if (side[i] >= 0 && extras[side[i]] == 1) apex = int(i);
            size_t n = ring.size();
            if (apex >= 0) {
                uint32_t p = Vertex(ring[size_t(apex)].u, ring[size_t(apex)].v);
                for (size_t i = 1; i + 1 < n; ++i) {
                    const Point& q = ring[(size_t(apex) + i) % n];
                    const Point& r = ring[(size_t(apex) + i + 1) % n];
                    for (uint32_t k : {p, Vertex(q.u, q.v), Vertex(r.u, r.v)})
                        mesh_.indices.push_back(k);
                }
                continue;
            }
            uint32_t m = uint32_t(mesh_.vertices.size());
            mesh_.vertices.push_back(
                s_.Corner(vec3(s_.model * vec4(Local(float(c.u0 + c.u1) / 2, float(c.v0 + c.v1) / 2), 1)),
                          s_.normals[fi_]));
            for (size_t i = 0; i < n; ++i)
                for (uint32_t k :
                     {m, Vertex(ring[i].u, ring[i].v), Vertex(ring[(i + 1) % n].u, ring[(i + 1) % n].v)})
                    mesh_.indices.push_back(k);
        }
    }

    BakedMesh& mesh_;
    const Surface& s_;
    int fi_;
    const Face& f_;
    const BakeOptions& o_;
    float size_[2];
    int coarse_[2], units_[2];
    std::vector<ShaderLight> reach_;
    std::vector<vec2> feet_;
    std::unordered_map<uint64_t, vec3> levels_;
    std::unordered_map<uint64_t, uint32_t> vertices_;
};
} // namespace

BakedMesh Bake(MeshPrimitive primitive, const glm::mat4& model, const vec3& ambient,
               const std::vector<ShaderLight>& steady, const vec3& base, const vec3& emissive, int segments,
               const BakeOptions& options, const std::vector<ShaderLight>& dimmed) {
    BakedMesh mesh;
    std::vector<ShaderLight> lights = steady;
    lights.insert(lights.end(), dimmed.begin(),
                  dimmed.begin() + std::min<ptrdiff_t>(ptrdiff_t(dimmed.size()), kDimChannels));
    Surface s{model, ambient, lights, steady.size(), glm::max(base, vec3(0.02f)), emissive, {}};
    s.invertible = std::abs(glm::determinant(glm::mat3(model))) > 1e-9f;
    if (s.invertible) s.toLocal = glm::inverse(model);
    if (primitive == MeshPrimitive::Box || primitive == MeshPrimitive::Plane) {
        bool box = primitive == MeshPrimitive::Box;
        std::vector<Face> table = box ? std::vector<Face>(std::begin(kBoxFaces), std::end(kBoxFaces))
                                      : std::vector<Face>(std::begin(kPlaneFaces), std::end(kPlaneFaces));
        for (size_t i = 0; i < table.size(); ++i)
            s.normals[i] = FaceNormal(model, table[i]);
        for (size_t i = 0; i < table.size(); ++i)
            FaceCutter(mesh, s, int(i), table[i], options).Cut();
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
