// The fast nearest-polygon search against Detour's own, on a small mesh made by hand: ground cut
// into four squares (points on their shared edges are as near to two of them), a bridge above the
// ground, a ramp, a triangle and a hexagon, in two tiles. Both must pick the same polygon and the same
// point.
#include "platform/navigation/NavNearestPoly.h"

#include <gtest/gtest.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using glm::vec3;

constexpr float kCell = 0.1f;
constexpr unsigned short kNone = 0xffff;
constexpr int kVertsPerPoly = 6;

struct HandMesh {
    std::vector<unsigned short> verts; // in cells
    std::vector<unsigned short> polys; // Recast's layout: corners, then neighbours (none here)

    void Poly(std::initializer_list<vec3> corners) {
        size_t first = polys.size();
        polys.resize(first + 2 * kVertsPerPoly, kNone);
        int i = 0;
        for (const vec3& c : corners) {
            polys[first + size_t(i++)] = static_cast<unsigned short>(verts.size() / 3);
            for (float v : {c.x, c.y, c.z})
                verts.push_back(static_cast<unsigned short>(v / kCell + 0.5f));
        }
    }
};

struct DetourDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

class NavNearestPolyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HandMesh h;
        // Four ground squares meeting at (5, 0, 5).
        for (float x : {0.0f, 5.0f})
            for (float z : {0.0f, 5.0f})
                h.Poly({vec3(x, 0, z), vec3(x, 0, z + 5), vec3(x + 5, 0, z + 5), vec3(x + 5, 0, z)});
        // A bridge 1 m above the ground, higher than the climb.
        h.Poly({vec3(2, 1, 4), vec3(2, 1, 6), vec3(8, 1, 6), vec3(8, 1, 4)});
        // A ramp up to 2 m, a low triangle and a hexagon.
        h.Poly({vec3(10, 0, 0), vec3(10, 0, 5), vec3(14, 2, 5), vec3(14, 2, 0)});
        h.Poly({vec3(10, 0.3f, 6), vec3(12, 0.3f, 10), vec3(14, 0.3f, 6)});
        h.Poly(
            {vec3(15, 0, 7), vec3(16, 0, 9), vec3(18, 0, 9), vec3(19, 0, 7), vec3(18, 0, 5), vec3(16, 0, 5)});
        const int polyCount = int(h.polys.size() / (2 * kVertsPerPoly));
        std::vector<unsigned char> areas(size_t(polyCount), 63);
        std::vector<unsigned short> flags(size_t(polyCount), 1);

        // Two tiles side by side, the second a copy of the first 20 m further along x, so the search
        // crosses from one tile's polygons to the other's.
        dtNavMeshParams meshParams{};
        meshParams.tileWidth = 20;
        meshParams.tileHeight = 20;
        meshParams.maxTiles = 2;
        meshParams.maxPolys = 16;
        mesh_.reset(dtAllocNavMesh());
        ASSERT_TRUE(dtStatusSucceed(mesh_->init(&meshParams)));
        for (int tile = 0; tile < 2; ++tile) {
            dtNavMeshCreateParams p{};
            p.verts = h.verts.data();
            p.vertCount = int(h.verts.size() / 3);
            p.polys = h.polys.data();
            p.polyAreas = areas.data();
            p.polyFlags = flags.data();
            p.polyCount = polyCount;
            p.nvp = kVertsPerPoly;
            p.walkableHeight = 2;
            p.walkableRadius = 0.4f;
            p.walkableClimb = 0.4f;
            p.tileX = tile;
            p.bmin[0] = 20.0f * float(tile);
            p.bmax[0] = 20.0f * float(tile + 1);
            p.bmax[1] = 3;
            p.bmax[2] = 10;
            p.cs = kCell;
            p.ch = kCell;
            p.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            ASSERT_TRUE(dtCreateNavMeshData(&p, &data, &size));
            ASSERT_TRUE(dtStatusSucceed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)));
        }
        query_.reset(dtAllocNavMeshQuery());
        ASSERT_TRUE(dtStatusSucceed(query_->init(mesh_.get(), 256)));
        nearest_ = std::make_unique<eng::NavNearestPoly>(*mesh_, *query_);
    }

    // Both searches from `p` within `extent` give the same polygon and point.
    void ExpectSameAsDetour(const vec3& p, const vec3& extent) {
        SCOPED_TRACE(::testing::Message() << "at (" << p.x << ", " << p.y << ", " << p.z << ") within ("
                                          << extent.x << ", " << extent.y << ", " << extent.z << ")");
        dtQueryFilter filter;
        dtPolyRef want = 0;
        float wantPoint[3] = {0, 0, 0};
        ASSERT_TRUE(dtStatusSucceed(query_->findNearestPoly(&p.x, &extent.x, &filter, &want, wantPoint)));
        vec3 got(-1);
        ASSERT_EQ(nearest_->Find(p, extent, got), want);
        if (!want) return;
        EXPECT_EQ(got.x, wantPoint[0]);
        EXPECT_EQ(got.y, wantPoint[1]);
        EXPECT_EQ(got.z, wantPoint[2]);
        ++found_;
    }

    std::unique_ptr<dtNavMesh, DetourDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query_;
    std::unique_ptr<eng::NavNearestPoly> nearest_;
    int found_ = 0;
};

TEST_F(NavNearestPolyTest, PicksWhatDetourPicksAnywhere) {
    const vec3 extents[] = {vec3(2, 2, 2), vec3(0.5f, 0.2f, 0.5f), vec3(0.1f, 4, 0.1f), vec3(6, 1, 6)};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-2, 42), y(-1, 3.5f), z(-2, 12);
    for (const vec3& extent : extents)
        for (int i = 0; i < 1500; ++i)
            ExpectSameAsDetour(vec3(x(random), y(random), z(random)), extent);
    // Most points found a polygon, so the comparison covered real answers.
    EXPECT_GT(found_, 3000);
}

TEST_F(NavNearestPolyTest, BreaksTiesAsDetourDoes) {
    // Points on the squares' shared edges and corner, on the bridge's edge, on the hexagon's corners
    // and just above the climb: each as near to two or more polygons.
    for (float x = 0; x <= 40; x += 0.5f)
        for (float z = 0; z <= 10; z += 0.5f)
            for (float y : {0.0f, 0.4f, 0.5f, 1.0f, 1.4f})
                ExpectSameAsDetour(vec3(x, y, z), vec3(2, 2, 2));
}

} // namespace
