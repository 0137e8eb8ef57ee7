#include "platform/device/OcclusionBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace eng {

namespace {
constexpr float kNone = std::numeric_limits<float>::infinity();
constexpr int kMaxCorners = 8;

struct Point {
    double x, y, q; // on the cell grid; q = 1 / w
};

// Keeps the part of a polygon in clip space where dot(plane, v) >= 0.
int Cut(const glm::dvec4* in, int n, const glm::dvec4& plane, glm::dvec4* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const glm::dvec4& a = in[i];
        const glm::dvec4& b = in[(i + 1) % n];
        double da = glm::dot(plane, a), db = glm::dot(plane, b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) out[m++] = a + (b - a) * (da / (da - db));
    }
    return m;
}
} // namespace

void OcclusionBuffer::Begin(const glm::mat4& viewProj, const glm::ivec2& cells) {
    viewProj_ = viewProj;
    size_ = glm::max(cells, glm::ivec2(1));
    depth_.assign(size_t(size_.x) * size_t(size_.y), kNone);
}

void OcclusionBuffer::AddFace(const vec3* corners, int count) {
    if (count < 3 || count > kMaxCorners - 2) return;
    // Clipped against GL's near (z >= -w) and far (z <= w) planes: each cut adds a corner at most.
    std::array<glm::dvec4, kMaxCorners> a{}, b{};
    glm::dmat4 m(viewProj_);
    for (int i = 0; i < count; ++i)
        a[size_t(i)] = m * glm::dvec4(glm::dvec3(corners[i]), 1);
    int n = Cut(a.data(), count, {0, 0, 1, 1}, b.data());
    n = Cut(b.data(), n, {0, 0, -1, 1}, a.data());
    if (n < 3) return;
    std::array<Point, kMaxCorners> p{};
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < n; ++i) {
        const glm::dvec4& c = a[size_t(i)];
        if (c.w <= 0) return; // on the eye's plane: the near cut leaves none of this for a real view
        p[size_t(i)] = {(c.x / c.w * 0.5 + 0.5) * size_.x, (c.y / c.w * 0.5 + 0.5) * size_.y, 1 / c.w};
        lo[0] = std::min(lo[0], p[size_t(i)].x);
        lo[1] = std::min(lo[1], p[size_t(i)].y);
        hi[0] = std::max(hi[0], p[size_t(i)].x);
        hi[1] = std::max(hi[1], p[size_t(i)].y);
    }
    // The cells whose whole square may lie inside.
    int x0 = std::max(0, int(std::floor(lo[0]))), x1 = std::min(size_.x - 1, int(std::ceil(hi[0])) - 1);
    int y0 = std::max(0, int(std::floor(lo[1]))), y1 = std::min(size_.y - 1, int(std::ceil(hi[1])) - 1);
    if (x0 > x1 || y0 > y1) return;

    // 1 / w is linear over the screen: its plane from the corner triangle of most area, for the
    // least rounding.
    double area = 0, best = 0;
    int k = 1;
    for (int i = 1; i + 1 < n; ++i) {
        const Point &o = p[0], &u = p[size_t(i)], &v = p[size_t(i) + 1];
        double t = (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
        area += t;
        if (std::abs(t) > std::abs(best)) {
            best = t;
            k = i;
        }
    }
    if (std::abs(area) < 1e-9) return; // seen edge on
    const Point &o = p[0], &u = p[size_t(k)], &v = p[size_t(k) + 1];
    double qx = ((u.q - o.q) * (v.y - o.y) - (v.q - o.q) * (u.y - o.y)) / best;
    double qy = ((v.q - o.q) * (u.x - o.x) - (u.q - o.q) * (v.x - o.x)) / best;
    double q0 = o.q - qx * o.x - qy * o.y;
    double qSlack = 0.5 * (std::abs(qx) + std::abs(qy)); // from a cell's middle to its farthest corner

    // Each side as e(x, y) = ex x + ey y + e0, positive inside; a cell lies wholly inside it when
    // e at its middle is at least half the sum of |ex| and |ey|.
    struct Edge {
        double ex, ey, e0;
    };
    std::array<Edge, kMaxCorners> edges{};
    double turn = area > 0 ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        const Point &s = p[size_t(i)], &t = p[size_t((i + 1) % n)];
        double ex = -(t.y - s.y) * turn, ey = (t.x - s.x) * turn;
        edges[size_t(i)] = {ex, ey, -(ex * s.x + ey * s.y) - 0.5 * (std::abs(ex) + std::abs(ey))};
    }
    for (int y = y0; y <= y1; ++y) {
        double cy = y + 0.5;
        // The run of cells in this row inside every side: each side bounds the middles' x one way.
        double from = x0 + 0.5, to = x1 + 0.5;
        for (int i = 0; i < n && from <= to; ++i) {
            const Edge& e = edges[size_t(i)];
            double rest = e.ey * cy + e.e0; // e = ex x + rest
            if (std::abs(e.ex) < 1e-12) {
                if (rest < 0) from = to + 1;
            } else if (e.ex > 0) {
                from = std::max(from, -rest / e.ex);
            } else {
                to = std::min(to, -rest / e.ex);
            }
        }
        if (from > to) continue;
        int first = std::max(x0, int(std::ceil(from - 0.5))), last = std::min(x1, int(std::floor(to - 0.5)));
        float* row = &depth_[size_t(y) * size_t(size_.x)];
        double q = q0 + qx * (first + 0.5) + qy * cy - qSlack;
        for (int x = first; x <= last; ++x, q += qx) {
            if (q <= 0) continue;
            row[x] = std::min(row[x], float(1 / q) * (1 + 1e-6f));
        }
    }
}

bool OcclusionBuffer::Hidden(const vec3& lo, const vec3& hi) const {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, nearest = 1e300;
    glm::dmat4 m(viewProj_);
    for (int i = 0; i < 8; ++i) {
        glm::dvec3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        glm::dvec4 v = m * glm::dvec4(c, 1);
        if (v.z < -v.w || v.w <= 0) return false; // reaches past the near plane
        double x = (v.x / v.w * 0.5 + 0.5) * size_.x, y = (v.y / v.w * 0.5 + 0.5) * size_.y;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        nearest = std::min(nearest, v.w);
    }
    // Every cell the box's outline on screen touches; what falls off the screen is not drawn.
    int cx0 = std::max(0, int(std::floor(x0))), cx1 = std::min(size_.x - 1, int(std::floor(x1)));
    int cy0 = std::max(0, int(std::floor(y0))), cy1 = std::min(size_.y - 1, int(std::floor(y1)));
    if (cx0 > cx1 || cy0 > cy1) return false;
    // A little room, so that a box just behind a face is not taken for hidden where the depth
    // buffer could still let it through.
    double limit = nearest * (1 - 1e-3);
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x)
            if (!(double(depth_[size_t(y) * size_t(size_.x) + size_t(x)]) < limit)) return false;
    return true;
}

} // namespace eng
