#include "platform/navigation/NavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <limits>

#include "platform/navigation/NavAgentMotion.h"
#include "platform/runtime/Log.h"
#include "tests/platform/navigation/NavSuites.h"
#include "tests/platform/navigation/NavTestLevel.h"

using eng::NavBuildSettings;
using eng::NavGeometry;
using eng::NavMesh;
using eng::NavPathStatus;
using eng::NavSurface;
using glm::vec3;

namespace {

// Heights come back quantised to the voxel height and fitted within the detail error.
constexpr float kHeightTolerance = 0.15f;

using NavMeshTest = navtest::LevelMeshSuite;

// Length of a polyline.
float Length(const std::vector<vec3>& path) {
    float sum = 0;
    for (size_t i = 1; i < path.size(); ++i)
        sum += glm::distance(path[i - 1], path[i]);
    return sum;
}

// The nearest the polyline comes to the wall, sampled every 2 cm.
float ClosestApproachToWall(const std::vector<vec3>& path) {
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < path.size(); ++i) {
        int samples = std::max(1, int(glm::distance(path[i - 1], path[i]) / 0.02f));
        for (int k = 0; k <= samples; ++k)
            best =
                std::min(best, navtest::DistanceToWall(glm::mix(path[i - 1], path[i], float(k) / samples)));
    }
    return best;
}

TEST(NavMeshBuild, RejectsBadInputWithAReason) {
    eng::Log::SetEcho(false);
    NavGeometry floor;
    floor.AddBox({0, -0.1f, 0}, {10, 0.2f, 10}, NavSurface::Walkable);
    struct Case {
        const char* name;
        std::function<void(NavGeometry&, NavBuildSettings&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](NavGeometry& g, NavBuildSettings&) { g.Clear(); }, "no triangles"},
        {"stray index", [](NavGeometry& g, NavBuildSettings&) { g.indices.push_back(0); },
         "not a multiple of 3"},
        {"index out of range", [](NavGeometry& g, NavBuildSettings&) { g.indices[4] = 99; },
         "triangle 1 uses vertex 99 but there are 8 vertices"},
        {"flags missing", [](NavGeometry& g, NavBuildSettings&) { g.surfaces.pop_back(); },
         "11 surface flags"},
        {"NaN corner", [](NavGeometry& g, NavBuildSettings&) { g.vertices[3].y = std::nanf(""); },
         "vertex 3 is not a finite point"},
        {"zero cell", [](NavGeometry&, NavBuildSettings& s) { s.cellSize = 0; }, "cellSize is 0"},
        {"negative radius", [](NavGeometry&, NavBuildSettings& s) { s.agentRadius = -1; },
         "agentRadius is -1"},
        {"vertical slope", [](NavGeometry&, NavBuildSettings& s) { s.maxSlope = 90; }, "maxSlope is 90"},
        {"huge grid", [](NavGeometry&, NavBuildSettings& s) { s.cellSize = 0.001f; }, "use larger cells"},
        {"obstacles only",
         [](NavGeometry& g, NavBuildSettings&) {
             g.surfaces.assign(g.surfaces.size(), NavSurface::Obstacle);
         },
         "no walkable surface"},
        {"only a wall",
         [](NavGeometry& g, NavBuildSettings&) {
             g.Clear();
             g.AddTriangles({{0, 0, 0}, {0, 3, 0}, {4, 0, 0}, {4, 3, 0}}, {0, 1, 2, 2, 1, 3},
                            NavSurface::Walkable);
         },
         "no walkable surface"},
        {"all under a low ceiling",
         [](NavGeometry& g, NavBuildSettings&) {
             g.AddBox({0, 1.1f, 0}, {12, 0.2f, 12}, NavSurface::Obstacle);
         },
         "no walkable surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry g = floor;
        NavBuildSettings s;
        c.spoil(g, s);
        NavMesh mesh;
        eng::Log::ClearRecent();
        EXPECT_FALSE(mesh.Build(g, s));
        EXPECT_FALSE(mesh.IsReady());
        EXPECT_NE(mesh.LastError().find(c.reason), std::string::npos) << mesh.LastError();
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, c.reason), 1);
    }
    eng::Log::SetEcho(true);
}

TEST(NavMeshBuild, FailedRebuildKeepsTheMeshItHad) {
    eng::Log::SetEcho(false);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(navtest::TestLevel()));
    const uint64_t revision = mesh.Revision();
    EXPECT_FALSE(mesh.Build(NavGeometry{}));
    EXPECT_TRUE(mesh.IsReady());
    EXPECT_EQ(mesh.Revision(), revision);
    EXPECT_FALSE(mesh.FindPath({-5, 0, 0}, {5, 0, 0}).empty());
    EXPECT_TRUE(mesh.Build(navtest::TestLevel()));
    EXPECT_TRUE(mesh.LastError().empty());
    EXPECT_EQ(mesh.Revision(), revision + 1);
    eng::Log::SetEcho(true);
}

TEST_F(NavMeshTest, PathsBendAroundTheWallAndNeverCrossIt) {
    struct Case {
        vec3 start, end;
        bool crossesWall; // a straight line between them would go through the wall
    };
    const Case cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, true},
        {{-2, 0, -4}, {3, 0, 5}, true},
        {{-1.5f, 0, 5.5f}, {1.5f, 0, 5.5f}, true}, // just short of the wall's end
        {{5, 0, 5}, {5, 0, -5}, false},
        {{-8, 0, -9}, {8, 0, -6.5f}, false}, // diagonal past the wall's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.start.x << "," << c.start.z << " to " << c.end.x << "," << c.end.z);
        NavPathStatus status;
        std::vector<vec3> path = mesh_->FindPath(c.start, c.end, &status);
        ASSERT_GE(path.size(), 2u);
        EXPECT_EQ(status, NavPathStatus::Complete);
        EXPECT_LT(glm::distance(path.front(), c.start), kHeightTolerance);
        EXPECT_LT(glm::distance(path.back(), c.end), kHeightTolerance);
        // The walkable area keeps the agent radius (0.4) from the wall, give or take a cell.
        EXPECT_GT(ClosestApproachToWall(path), 0.25f);
        if (c.crossesWall) {
            EXPECT_GE(path.size(), 3u);
            EXPECT_GT(Length(path), glm::distance(c.start, c.end) + 0.5f);
        } else {
            EXPECT_NEAR(Length(path), glm::distance(c.start, c.end), 0.05f);
        }
    }
}

TEST_F(NavMeshTest, UnreachableEndGivesThePathToTheClosestReachablePoint) {
    NavPathStatus status;
    std::vector<vec3> path = mesh_->FindPath({-5, 0, 0}, {16, 0, 0}, &status);
    EXPECT_EQ(status, NavPathStatus::Partial);
    ASSERT_GE(path.size(), 2u);
    // The floor's edge facing the island, kept a radius in from the drop.
    EXPECT_NEAR(path.back().x, 9.6f, 0.25f);
    EXPECT_NEAR(path.back().z, 0.0f, 0.25f);
    EXPECT_NEAR(path.back().y, 0.0f, kHeightTolerance);
    // From the island back the other way it is the same story.
    path = mesh_->FindPath({16, 0, 2}, {0, 0, 0}, &status);
    EXPECT_EQ(status, NavPathStatus::Partial);
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().x, 13.4f, 0.25f);
}

TEST_F(NavMeshTest, NoPathWhenAnEndIsFarFromTheMesh) {
    struct Case {
        vec3 start, end;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {60, 0, 0}},  // end beyond the snapping extent
        {{-5, 0, 0}, {5, 30, 0}},  // end high above
        {{-5, -10, 0}, {5, 0, 0}}, // start far below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.end.x << "," << c.end.y << "," << c.end.z);
        NavPathStatus status = NavPathStatus::Complete;
        EXPECT_TRUE(mesh_->FindPath(c.start, c.end, &status).empty());
        EXPECT_EQ(status, NavPathStatus::None);
    }
    NavMesh unbuilt;
    EXPECT_TRUE(unbuilt.FindPath({0, 0, 0}, {1, 0, 1}).empty());
    EXPECT_FALSE(unbuilt.ClosestPoint({0, 0, 0}));
}

TEST_F(NavMeshTest, ClosestPointSnapsOntoTheWalkableSurface) {
    struct Case {
        const char* name;
        vec3 query;
        bool found;
        vec3 expected;
        float tolerance;
    };
    const Case cases[] = {
        {"above the floor", {3, 1.5f, 3}, true, {3, 0, 3}, kHeightTolerance},
        {"below the floor", {-4, -0.5f, 2}, true, {-4, 0, 2}, kHeightTolerance},
        {"on the island", {16, 0.5f, 1}, true, {16, 0, 1}, kHeightTolerance},
        {"on the platform", {1, 1.5f, 16}, true, {1, 1, 16}, kHeightTolerance},
        {"inside the wall", {-0.3f, 0.5f, 2}, true, {-0.9f, 0, 2}, 0.25f},
        {"past the floor's edge", {10.5f, 0, 5}, true, {9.6f, 0, 5}, 0.25f},
        {"out of reach", {40, 0, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = mesh_->ClosestPoint(c.query);
        ASSERT_EQ(p.has_value(), c.found);
        if (c.found) {
            EXPECT_LT(glm::distance(*p, c.expected), c.tolerance) << p->x << "," << p->y << "," << p->z;
        }
    }
}

TEST_F(NavMeshTest, RaycastStopsAtTheEdgeOfTheWalkableArea) {
    auto wall = mesh_->Raycast({-5, 0, 2}, {5, 0, 2});
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.x, -0.9f, 0.25f);
    EXPECT_NEAR(wall->point.z, 2.0f, 0.01f);
    EXPECT_NEAR(wall->normal.x, -1.0f, 0.01f);
    EXPECT_NEAR(wall->fraction, 4.1f / 10.0f, 0.03f);

    auto edge = mesh_->Raycast({5, 0, -8}, {5, 0, -15});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->point.z, -9.6f, 0.25f);

    EXPECT_FALSE(mesh_->Raycast({-5, 0, 8}, {5, 0, 8})); // past the wall's end
    EXPECT_FALSE(mesh_->Raycast({3, 0, -5}, {3, 0, 5})); // alongside it

    auto offMesh = mesh_->Raycast({40, 0, 0}, {45, 0, 0});
    ASSERT_TRUE(offMesh);
    EXPECT_EQ(offMesh->fraction, 0.0f);
}

TEST_F(NavMeshTest, RampLeadsUpToThePlatform) {
    NavPathStatus status;
    std::vector<vec3> path = mesh_->FindPath({3, 0, 8}, {1, 1, 17}, &status);
    EXPECT_EQ(status, NavPathStatus::Complete);
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().y, 1.0f, kHeightTolerance);
    // The platform's 1 m sides are too high to step up: the path climbs the 4 m wide ramp.
    for (const vec3& corner : path) {
        if (corner.z > 10.2f && corner.z < 12.8f) {
            EXPECT_LT(std::abs(corner.x), 2.0f);
        }
    }
}

TEST(NavMeshBuild, ObstaclesCarveWhereWalkableBoxesAreClimbed) {
    struct Case {
        NavSurface box;
        bool walkedOn;
    };
    for (Case c : {Case{NavSurface::Walkable, true}, Case{NavSurface::Obstacle, false}}) {
        SCOPED_TRACE(c.walkedOn ? "walkable step" : "obstacle");
        NavGeometry g;
        g.AddBox({0, -0.1f, 0}, {12, 0.2f, 12}, NavSurface::Walkable);
        // 0.3 m high: lower than the 0.4 m an agent climbs.
        g.AddBox({0, 0.15f, 0}, {3, 0.3f, 3}, c.box);
        NavMesh mesh;
        ASSERT_TRUE(mesh.Build(g)) << mesh.LastError();
        auto top = mesh.ClosestPoint({0, 1, 0});
        ASSERT_TRUE(top);
        if (c.walkedOn) {
            EXPECT_LT(glm::distance(*top, vec3(0, 0.3f, 0)), kHeightTolerance);
        } else {
            EXPECT_NEAR(top->y, 0.0f, kHeightTolerance);
            EXPECT_GT(std::max(std::abs(top->x), std::abs(top->z)), 1.5f + 0.25f);
        }
    }
}

// A long hall cut into 10 m tiles: 100 x 12 m of floor (x -10..90, z -6..6, top at y = 0), so tile
// borders run across it every 10 m and along its middle (z = 0), and a wall across most of it
// between x 44.5 and 45.5, leaving a gap at z 2..6.
NavGeometry Hall(float wallX = 45) {
    NavGeometry g;
    g.AddBox({40, -0.1f, 0}, {100, 0.2f, 12}, NavSurface::Walkable);
    g.AddBox({wallX, 1.5f, -2}, {1, 3, 8}, NavSurface::Obstacle);
    return g;
}

NavBuildSettings SmallTiles() {
    NavBuildSettings s;
    s.tileSize = 10;
    return s;
}

TEST(NavMeshTiles, QueriesGoOnAcrossTileBorders) {
    eng::Log::SetEcho(false);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(Hall(), SmallTiles())) << mesh.LastError();
    EXPECT_EQ(mesh.TileCount(), 20) << "ten tiles along the hall, two across it";
    // The same hall in tiles of 200 m: four, as the grid is cut at the world's origin.
    NavMesh whole;
    NavBuildSettings large;
    large.tileSize = 200;
    ASSERT_TRUE(whole.Build(Hall(), large));
    EXPECT_EQ(whole.TileCount(), 4);

    struct Case {
        const char* name;
        vec3 start, end;
        bool straight;
    };
    const Case cases[] = {
        {"along the hall over four borders", {-5, 0, -3}, {35, 0, -3}, true},
        {"along the middle border", {-5, 0, 0}, {35, 0, 0}, true},
        {"diagonally over both", {-5, 0, -4}, {35, 0, 4}, true},
        {"through a corner of four tiles", {15, 0, -5}, {25, 0, 5}, true},
        {"round the wall", {30, 0, -4}, {60, 0, -4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavPathStatus status;
        std::vector<vec3> path = mesh.FindPath(c.start, c.end, &status);
        EXPECT_EQ(status, NavPathStatus::Complete);
        ASSERT_GE(path.size(), 2u);
        EXPECT_LT(glm::distance(path.back(), c.end), kHeightTolerance);
        for (const vec3& corner : path)
            EXPECT_NEAR(corner.y, 0.0f, kHeightTolerance);
        if (c.straight) {
            EXPECT_EQ(path.size(), 2u);
            EXPECT_NEAR(Length(path), glm::distance(c.start, c.end), 0.05f);
        } else {
            // Through the gap, as long as the same walk over large tiles.
            EXPECT_GT(Length(path), glm::distance(c.start, c.end) + 2);
            EXPECT_NEAR(Length(path), Length(whole.FindPath(c.start, c.end)), 0.1f);
        }
        // Walking past the borders is never stopped by them.
        if (c.straight) EXPECT_FALSE(mesh.Raycast(c.start, c.end));
    }
    auto wall = mesh.Raycast({35, 0, -3}, {55, 0, -3});
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.x, 44.1f, 0.25f);

    // Points on borders, and on the corner of four tiles, snap where they stand.
    for (const vec3& p : {vec3(20, 0.5f, -3), vec3(20, 0.5f, 0), vec3(33, -0.3f, 0), vec3(80, 0.2f, 5.4f)}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
        auto q = mesh.ClosestPoint(p);
        ASSERT_TRUE(q);
        EXPECT_LT(glm::distance(*q, vec3(p.x, 0, p.z)), kHeightTolerance);
    }

    // An agent walks the length of the hall, through the gap, on the floor all the way.
    eng::NavAgentMotion agent(&mesh);
    agent.SetDestination({85, 0, -4});
    vec3 pos(-5, 0, -4);
    float lowest = 0, highest = 0;
    for (int i = 0; i < 60 * 40 && !agent.HasArrived(); ++i) {
        pos = agent.Step(pos, 1.0f / 60.0f);
        lowest = std::min(lowest, pos.y);
        highest = std::max(highest, pos.y);
    }
    EXPECT_TRUE(agent.HasArrived());
    EXPECT_LT(glm::distance(pos, vec3(85, 0, -4)), 0.15f);
    EXPECT_GT(lowest, -kHeightTolerance);
    EXPECT_LT(highest, kHeightTolerance);
    eng::Log::SetEcho(true);
}

TEST(NavMeshTiles, ARebuildBuildsOnlyTheTilesWhoseInputChanged) {
    eng::Log::SetEcho(false);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(Hall(), SmallTiles()));
    // Every tile the floor meets (those it only touches at its ends hold no polygon).
    const int all = mesh.TilesBuilt();
    EXPECT_GE(all, mesh.TileCount());
    ASSERT_TRUE(mesh.Build(Hall(), SmallTiles()));
    EXPECT_EQ(mesh.TilesBuilt(), 0) << "nothing changed";
    // The wall moves within the tiles from x 40 to 50: those two are built again, the rest kept.
    ASSERT_TRUE(mesh.Build(Hall(47), SmallTiles()));
    EXPECT_EQ(mesh.TilesBuilt(), 2);
    NavMesh fresh;
    ASSERT_TRUE(fresh.Build(Hall(47), SmallTiles()));
    EXPECT_EQ(mesh.PolygonCount(), fresh.PolygonCount());
    for (const auto& [from, to] :
         {std::pair(vec3(-5, 0, -4), vec3(85, 0, -4)), std::pair(vec3(40, 0, 4), vec3(50, 0, -5))}) {
        std::vector<vec3> a = mesh.FindPath(from, to), b = fresh.FindPath(from, to);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT(glm::distance(a[i], b[i]), 1e-5f);
    }
    // Other settings change every tile.
    NavBuildSettings wider = SmallTiles();
    wider.agentRadius = 0.6f;
    ASSERT_TRUE(mesh.Build(Hall(47), wider));
    EXPECT_EQ(mesh.TilesBuilt(), all);
    eng::Log::SetEcho(true);
}

TEST(NavMeshTiles, TileLimitsAreReported) {
    eng::Log::SetEcho(false);
    struct Case {
        const char* name;
        float tileSize;
        const char* reason;
    };
    const Case cases[] = {
        {"tiles too large for the cells", 1500, "use larger cells or smaller tiles"},
        {"too many tiles", 0.01f, "use larger tiles or a smaller level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry g;
        g.AddBox({0, -0.1f, 0}, {1200, 0.2f, 1200}, NavSurface::Walkable);
        NavBuildSettings s;
        s.tileSize = c.tileSize;
        NavMesh mesh;
        eng::Log::ClearRecent();
        EXPECT_FALSE(mesh.Build(g, s));
        EXPECT_NE(mesh.LastError().find(c.reason), std::string::npos) << mesh.LastError();
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, c.reason), 1);
    }
    eng::Log::SetEcho(true);
}

TEST(NavMeshTiles, PathsRoundObstaclesAtTileCornersAreAsShortAsInOneTile) {
    eng::Log::SetEcho(false);
    // A room entered from the south through a 2 m door on the corner where four tiles meet (the
    // world's origin), a crate just inside, and the same level far from the origin in one tile.
    auto level = [](vec3 shift) {
        NavGeometry g;
        g.AddBox(shift + vec3(2, -0.1f, 6), vec3(16, 0.2f, 10), NavSurface::Walkable);      // room, z 1..11
        g.AddBox(shift + vec3(0, -0.1f, -2.5f), vec3(2.8f, 0.2f, 7), NavSurface::Walkable); // corridor
        g.AddBox(shift + vec3(-3.7f, 1.5f, 0.5f), vec3(4.6f, 3, 1),
                 NavSurface::Obstacle); // wall west of the door
        g.AddBox(shift + vec3(5.7f, 1.5f, 0.5f), vec3(8.6f, 3, 1), NavSurface::Obstacle);    // and east
        g.AddBox(shift + vec3(2.6f, 0.5f, 3.0f), vec3(1.0f, 1, 1.2f), NavSurface::Obstacle); // crate
        return g;
    };
    const vec3 away(1000, 0, 1000);
    NavMesh tiled, whole;
    ASSERT_TRUE(tiled.Build(level(vec3(0))));
    EXPECT_EQ(tiled.TileCount(), 4);
    NavBuildSettings one;
    one.tileSize = 2000;
    ASSERT_TRUE(whole.Build(level(away), one));
    ASSERT_EQ(whole.TileCount(), 1);
    int compared = 0;
    for (float x0 : {-2.0f, -0.5f, 0.5f, 1.5f})
        for (float z0 : {1.8f, 2.5f, 3.5f, 5.0f})
            for (float x1 : {3.0f, 4.5f, 5.8f, 8.0f})
                for (float z1 : {1.8f, 4.5f, 6.0f, 8.0f}) {
                    const vec3 a(x0, 0, z0), b(x1, 0, z1);
                    std::vector<vec3> p = tiled.FindPath(a, b), q = whole.FindPath(a + away, b + away);
                    if (p.empty() || q.empty()) continue;
                    ++compared;
                    // Polygons cut differently give corridors a little apart; a detour round the
                    // other side of the crate or back through the door is far longer.
                    EXPECT_LT(Length(p), 1.15f * Length(q) + 0.1f)
                        << "from " << x0 << ", " << z0 << " to " << x1 << ", " << z1;
                }
    EXPECT_GT(compared, 200);
    eng::Log::SetEcho(true);
}

} // namespace
