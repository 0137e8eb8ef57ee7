// Navigation on a chapter-sized greybox level: building its mesh (from geometry, and from a scene of
// colliders), loading it from the cache, single path queries, and 20 agents chasing a moving point
// every frame (the walking alone, and agent components stepped by a world).
//
// The level: six 20 x 20 m rooms in a 3 x 2 grid, 6 m apart, each pair of neighbours joined by a
// 3 m wide corridor through a door; 3 m high walls all round; six boxes of furniture per room.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/navigation/NavAgentMotion.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshArea.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavSceneGeometry.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/PathTrack.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;
using glm::quat;
using glm::vec3;

namespace {

constexpr float kRoom = 20, kGap = 6, kPitch = kRoom + kGap, kWallHeight = 3, kWall = 0.2f, kDoor = 3;
constexpr float kDt = 1.0f / 60.0f;

// Same 31-bit generator the peer scene uses, so the layout never depends on the library.
struct Lcg {
    uint32_t state = 12345;
    float Next() {
        state = uint32_t((uint64_t(state) * 1103515245u + 12345u) % 2147483648u);
        return float(state) / 2147483648.0f;
    }
};

vec3 RoomOrigin(int ix, int iz) {
    return {ix * kPitch, 0, iz * kPitch};
}

// Every box of a level of `columns` x `rows` rooms, handed to `add(centre, size, surface, rotation)`.
template <class AddBox> void ChapterBoxes(AddBox add, int columns = 3, int rows = 2) {
    const quat upright(1, 0, 0, 0);
    // A wall from `a` to `b` along one axis, leaving a door in its middle when asked.
    auto wall = [&](vec3 a, vec3 b, bool door) {
        const bool alongX = a.z == b.z;
        const float length = alongX ? b.x - a.x : b.z - a.z;
        auto piece = [&](float from, float to) {
            vec3 c = alongX ? vec3(a.x + (from + to) / 2, kWallHeight / 2, a.z)
                            : vec3(a.x, kWallHeight / 2, a.z + (from + to) / 2);
            vec3 size = alongX ? vec3(to - from, kWallHeight, kWall) : vec3(kWall, kWallHeight, to - from);
            add(c, size, NavSurface::Obstacle, upright);
        };
        if (!door) return piece(0, length);
        piece(0, (length - kDoor) / 2);
        piece((length + kDoor) / 2, length);
    };
    Lcg rng;
    for (int iz = 0; iz < rows; ++iz) {
        for (int ix = 0; ix < columns; ++ix) {
            const vec3 o = RoomOrigin(ix, iz);
            add(o + vec3(kRoom / 2, -0.1f, kRoom / 2), vec3(kRoom, 0.2f, kRoom), NavSurface::Walkable,
                upright);
            wall(o, o + vec3(kRoom, 0, 0), iz > 0);
            wall(o + vec3(0, 0, kRoom), o + vec3(kRoom, 0, kRoom), iz < rows - 1);
            wall(o, o + vec3(0, 0, kRoom), ix > 0);
            wall(o + vec3(kRoom, 0, 0), o + vec3(kRoom, 0, kRoom), ix < columns - 1);
            for (int k = 0; k < 6; ++k) {
                vec3 size(0.5f + 1.5f * rng.Next(), 0.5f + rng.Next(), 0.5f + 1.5f * rng.Next());
                vec3 at = o + vec3(3 + 14 * rng.Next(), size.y / 2, 3 + 14 * rng.Next());
                float yaw = 6.2831853f * rng.Next();
                add(at, size, NavSurface::Obstacle, glm::angleAxis(yaw, vec3(0, 1, 0)));
            }
            // Corridors to the east and north neighbours: floor and two side walls each.
            if (ix < columns - 1) {
                vec3 c = o + vec3(kRoom + kGap / 2, 0, kRoom / 2);
                add(c + vec3(0, -0.1f, 0), vec3(kGap + 0.4f, 0.2f, kDoor + 0.4f), NavSurface::Walkable,
                    upright);
                for (float side : {-1.0f, 1.0f})
                    add(c + vec3(0, kWallHeight / 2, side * (kDoor + kWall) / 2),
                        vec3(kGap, kWallHeight, kWall), NavSurface::Obstacle, upright);
            }
            if (iz < rows - 1) {
                vec3 c = o + vec3(kRoom / 2, 0, kRoom + kGap / 2);
                add(c + vec3(0, -0.1f, 0), vec3(kDoor + 0.4f, 0.2f, kGap + 0.4f), NavSurface::Walkable,
                    upright);
                for (float side : {-1.0f, 1.0f})
                    add(c + vec3(side * (kDoor + kWall) / 2, kWallHeight / 2, 0),
                        vec3(kWall, kWallHeight, kGap), NavSurface::Obstacle, upright);
            }
        }
    }
}

NavGeometry ChapterLevel(int columns = 3, int rows = 2) {
    NavGeometry g;
    ChapterBoxes([&g](vec3 centre, vec3 size, NavSurface surface,
                      quat rotation) { g.AddBox(centre, size, surface, rotation); },
                 columns, rows);
    return g;
}

// The same level as a scene: box colliders under a NavMeshSurface, walls and furniture obstacles.
void ChapterScene(World& world) {
    std::unique_ptr<Scene> scene = world.NewScene("Chapter");
    SceneObject& root = world.CreateObject("Level", nullptr, scene.get());
    root.AddComponent<NavMeshSurface>();
    int n = 0;
    ChapterBoxes([&](vec3 centre, vec3 size, NavSurface surface, quat rotation) {
        SceneObject& o = world.CreateObject("Box" + std::to_string(n++), &root);
        o.GetTransform().SetPosition(centre);
        o.GetTransform().SetRotation(rotation);
        o.AddComponent<BoxCollider>().size = size;
        if (surface == NavSurface::Obstacle) o.AddComponent<NavMeshArea>().area = NavArea::Obstacle;
    });
    world.ActivateScene(std::move(scene));
}

const NavGeometry& Level() {
    static const NavGeometry level = ChapterLevel();
    return level;
}

const NavMesh& LevelMesh() {
    static NavMesh mesh;
    if (!mesh.IsReady() && !mesh.Build(Level())) std::abort();
    return mesh;
}

void NavMeshBuild(benchmark::State& state) {
    Log::SetEcho(false);
    for (auto _ : state) {
        NavMesh mesh;
        if (!mesh.Build(Level())) state.SkipWithError("build failed");
        benchmark::DoNotOptimize(mesh.PolygonCount());
    }
    state.counters["triangles"] = double(Level().TriangleCount());
    state.counters["polygons"] = double(LevelMesh().PolygonCount());
}
BENCHMARK(NavMeshBuild)->Unit(benchmark::kMillisecond);

// A long, narrow level as the first chapter is: a string of 35 rooms running 900 m along z. Built in
// one piece its voxels would cover the whole, mostly empty rectangle; in tiles only the rooms'.
// The argument is the tile size in metres.
void NavMeshBuildLongLevel(benchmark::State& state) {
    Log::SetEcho(false);
    static const NavGeometry level = ChapterLevel(1, 35);
    NavBuildSettings settings;
    settings.tileSize = float(state.range(0));
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        NavMesh mesh;
        if (!mesh.Build(level, settings)) state.SkipWithError("build failed");
        polygons = mesh.PolygonCount();
        tiles = mesh.TileCount();
    }
    state.counters["triangles"] = double(level.TriangleCount());
    state.counters["polygons"] = double(polygons);
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(NavMeshBuildLongLevel)
    ->Arg(24)
    ->Arg(32)
    ->Arg(48)
    ->Arg(64)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// The same level's rebuild after one room's furniture moved, as a surface switched on mid-chapter
// changes a room: only the tiles of that room are built again.
void NavMeshRebuildOneRoomChanged(benchmark::State& state) {
    Log::SetEcho(false);
    static const NavGeometry level = ChapterLevel(1, 35);
    NavGeometry changed = level;
    NavGeometry extra;
    extra.AddBox(RoomOrigin(0, 17) + vec3(10, 0.5f, 10), vec3(2, 1, 2), NavSurface::Obstacle);
    changed.AddTriangles(extra.vertices, extra.indices, NavSurface::Obstacle);
    NavMesh mesh;
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!mesh.Build(level)) state.SkipWithError("build failed");
        state.ResumeTiming();
        if (!mesh.Build(changed)) state.SkipWithError("rebuild failed");
        built = mesh.TilesBuilt();
    }
    state.counters["tiles_built"] = double(built);
    state.counters["tiles"] = double(mesh.TileCount());
}
BENCHMARK(NavMeshRebuildOneRoomChanged)->Unit(benchmark::kMillisecond);

void NavMeshLoadCache(benchmark::State& state) {
    Log::SetEcho(false);
    const auto file = std::filesystem::temp_directory_path() / "fac_bench_navigation.navcache";
    const uint64_t hash = NavMesh::GeometryHash(Level(), {});
    if (!LevelMesh().SaveCache(file)) state.SkipWithError("cannot write the cache");
    for (auto _ : state) {
        NavMesh mesh;
        if (!mesh.LoadCache(file, hash)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh.PolygonCount());
    }
    std::filesystem::remove(file);
}
BENCHMARK(NavMeshLoadCache)->Unit(benchmark::kMicrosecond);

// The hash alone: what every level start pays to learn its cache is still good.
void NavGeometryHash(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMesh::GeometryHash(Level(), {}));
}
BENCHMARK(NavGeometryHash)->Unit(benchmark::kMicrosecond);

// Corner room to the far corner room, through three doors and around the furniture.
void NavFindPathAcrossLevel(benchmark::State& state) {
    const NavMesh& mesh = LevelMesh();
    size_t corners = 0;
    NavPathStatus status = NavPathStatus::None;
    for (auto _ : state) {
        auto path = mesh.FindPath({2, 0, 2}, RoomOrigin(2, 1) + vec3(18, 0, 18), &status);
        corners = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    if (status != NavPathStatus::Complete) state.SkipWithError("no complete path across the level");
    state.counters["corners"] = double(corners);
}
BENCHMARK(NavFindPathAcrossLevel)->Unit(benchmark::kMicrosecond);

// Through the middle of every room and back to the first.
PathTrack ChaseLoop() {
    return PathTrack({RoomOrigin(0, 0) + vec3(10, 0, 10), RoomOrigin(1, 0) + vec3(10, 0, 10),
                      RoomOrigin(2, 0) + vec3(10, 0, 10), RoomOrigin(2, 1) + vec3(10, 0, 10),
                      RoomOrigin(1, 1) + vec3(10, 0, 10), RoomOrigin(0, 1) + vec3(10, 0, 10),
                      RoomOrigin(0, 0) + vec3(10, 0, 10)});
}

// Where agent i of 20 starts: a random spot in a random room, the same every run.
std::vector<vec3> AgentStarts(const NavMesh& mesh) {
    Lcg rng;
    std::vector<vec3> starts;
    for (int i = 0; i < 20; ++i) {
        int room = int(rng.Next() * 6);
        vec3 p = RoomOrigin(room % 3, room / 3) + vec3(1.5f + 17 * rng.Next(), 0, 1.5f + 17 * rng.Next());
        starts.push_back(mesh.ClosestPoint(p).value_or(p));
    }
    return starts;
}

// 20 agents re-targeted every frame to a point walking a loop through every room at 3 m/s, as a
// creature chases the player. One iteration is one frame: 20 SetDestination and 20 Step calls.
void NavAgentsChase(benchmark::State& state) {
    const NavMesh& mesh = LevelMesh();
    const bool freshEveryFrame = state.range(0) != 0;
    const PathTrack loop = ChaseLoop();
    std::vector<NavAgentMotion> agents(20, NavAgentMotion(&mesh));
    std::vector<vec3> positions = AgentStarts(mesh);
    for (auto& a : agents) {
        a.speed = 2;
        a.stoppingDistance = 1;
        if (freshEveryFrame) {
            a.repathDistance = 0;
            a.repathInterval = 1;
        }
    }
    float travelled = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        travelled = std::fmod(travelled + 3 * kDt, loop.Length());
        const vec3 target = loop.PointAt(travelled);
        for (size_t i = 0; i < agents.size(); ++i) {
            agents[i].SetDestination(target);
            positions[i] = agents[i].Step(positions[i], kDt);
        }
        ++frames;
    }
    uint64_t paths = 0;
    double corners = 0, gap = 0;
    const vec3 target = loop.PointAt(travelled);
    for (size_t i = 0; i < agents.size(); ++i) {
        paths += agents[i].PathCount();
        corners += double(agents[i].PathCorners().size());
        gap += glm::distance(positions[i], target);
        if (agents[i].PathStatus() == NavPathStatus::None) state.SkipWithError("an agent has no path");
    }
    state.counters["paths_per_frame"] = double(paths) / double(std::max<int64_t>(frames, 1));
    state.counters["corners_ahead"] = corners / double(agents.size());
    // The agents walk at 2 m/s behind a point moving at 3 m/s, so they trail it.
    state.counters["mean_gap_m"] = gap / double(agents.size());
}
BENCHMARK(NavAgentsChase)->Arg(0)->Arg(1)->ArgName("fresh_path_every_frame")->Unit(benchmark::kMicrosecond);

// Gathering the scene's colliders and hashing them: what every level start pays to learn whether its
// cache still holds.
void NavSceneGatherAndHash(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    ChapterScene(world);
    size_t triangles = 0;
    for (auto _ : state) {
        NavSceneGeometry level = NavSceneGeometry::Gather(world);
        triangles = level.geometry.TriangleCount();
        benchmark::DoNotOptimize(NavMesh::GeometryHash(level.geometry, level.settings));
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(NavSceneGatherAndHash)->Unit(benchmark::kMicrosecond);

// A level start without a cache: gathering the colliders and building the mesh.
void NavSceneBuild(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    NavigationSystem navigation(world);
    navigation.SetCacheFolder({});
    ChapterScene(world);
    for (auto _ : state) {
        // Without the mesh before, whose unchanged tiles a rebuild would keep.
        navigation.Mesh().Clear();
        if (!navigation.Rebuild()) state.SkipWithError("build failed");
    }
    state.counters["polygons"] = double(navigation.Mesh().PolygonCount());
}
BENCHMARK(NavSceneBuild)->Unit(benchmark::kMillisecond);

// 20 agent components in a world, each re-targeted every frame through SetDestination to the point
// walking the loop, as the creatures' chase sequences do. One iteration is one World::Tick; the world
// holds the level's 101 collider objects and the 20 agents, and nothing else runs.
void NavAgentsChaseInWorld(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    NavigationSystem navigation(world);
    navigation.SetCacheFolder({});
    ChapterScene(world);
    world.Tick(); // builds the mesh
    const PathTrack loop = ChaseLoop();
    std::vector<NavMeshAgent*> agents;
    for (const vec3& start : AgentStarts(navigation.Mesh())) {
        SceneObject& o = world.CreateObject("Agent" + std::to_string(agents.size()));
        o.GetTransform().SetPosition(start);
        auto& a = o.AddComponent<NavMeshAgent>();
        a.speed = 2;
        a.stoppingDistance = 1;
        agents.push_back(&a);
    }
    float travelled = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        travelled = std::fmod(travelled + 3 * kDt, loop.Length());
        const vec3 target = loop.PointAt(travelled);
        for (NavMeshAgent* a : agents)
            a->SetDestination(target);
        world.Tick();
        ++frames;
    }
    uint64_t paths = 0;
    double gap = 0;
    const vec3 target = loop.PointAt(travelled);
    for (NavMeshAgent* a : agents) {
        paths += a->Motion().PathCount();
        gap += glm::distance(a->GetTransform().Position(), target);
        if (a->PathStatus() == NavPathStatus::None) state.SkipWithError("an agent has no path");
    }
    state.counters["paths_per_frame"] = double(paths) / double(std::max<int64_t>(frames, 1));
    state.counters["mean_gap_m"] = gap / double(agents.size());
}
BENCHMARK(NavAgentsChaseInWorld)->Unit(benchmark::kMicrosecond);

// The same world and frames with the agents' objects but no agent components: the frame's own cost.
void NavWorldTickWithoutAgents(benchmark::State& state) {
    World world;
    ChapterScene(world);
    for (int i = 0; i < 20; ++i)
        world.CreateObject("Agent" + std::to_string(i));
    for (auto _ : state)
        world.Tick();
}
BENCHMARK(NavWorldTickWithoutAgents)->Unit(benchmark::kMicrosecond);

} // namespace
