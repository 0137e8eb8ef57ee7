/*
 * Checks that a navigation mesh written to a cache file loads back with the same paths, and that a
 * stale, damaged, missing or unwritable cache never costs the caller a usable mesh. The fixture
 * keeps one level, its settings and their hash. LoadCache accepts a file only for the hash it is
 * given, while BuildCached falls back to building and rewrites the file. Outcomes are read from
 * return values, from log lines counted by level and from the bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/navigation/NavMesh.h"
#include "platform/runtime/Log.h"
#include "tests/platform/navigation/NavSuites.h"
#include "tests/platform/navigation/NavTestLevel.h"

using eng::LogLevel;
using eng::NavBuildSettings;
using eng::NavMesh;
using glm::vec3;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as stored, which the byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream closes when the function returns, so a load that follows
// sees all the bytes. Missing folders are not created.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The three queries go around the wall, up the ramp and towards the island that cannot be reached.
// Sizes are compared before the corners are indexed. A failed ASSERT leaves only this helper, and
// the calling test runs on.
void ExpectSamePaths(const NavMesh& a, const NavMesh& b) {
    const std::pair<vec3, vec3> queries[] = {
        {{-5, 0, 0}, {5, 0, 0}}, {{3, 0, 8}, {1, 1, 17}}, {{-8, 0, -8}, {16, 0, 0}}};
    for (const auto& [from, to] : queries) {
        std::vector<vec3> pa = a.FindPath(from, to), pb = b.FindPath(from, to);
        ASSERT_EQ(pa.size(), pb.size());
        ASSERT_FALSE(pa.empty());
        for (size_t i = 0; i < pa.size(); ++i)
            EXPECT_LT(glm::distance(pa[i], pb[i]), 1e-5f);
    }
}

class NavMeshCacheTest : public navtest::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        file_ = dir_ / "levels" / "Game1.navcache";
        geometry_ = navtest::TestLevel();
        hash_ = NavMesh::GeometryHash(geometry_, settings_);
    }
    // Builds the test level and saves its cache.
    void SaveBuilt() {
        NavMesh built;
        ASSERT_TRUE(built.Build(geometry_, settings_));
        ASSERT_TRUE(built.SaveCache(file_));
    }

    fs::path file_;
    eng::NavGeometry geometry_;
    NavBuildSettings settings_;
    // Belongs to geometry_ with settings_, so it matches the file that SaveBuilt writes.
    uint64_t hash_ = 0;
};

TEST_F(NavMeshCacheTest, SavedMeshLoadsBackTheSame) {
    NavMesh built;
    ASSERT_TRUE(built.Build(geometry_, settings_));
    ASSERT_TRUE(built.SaveCache(file_));
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));

    NavMesh loaded;
    ASSERT_TRUE(loaded.LoadCache(file_, hash_)) << loaded.LastError();
    EXPECT_TRUE(loaded.LoadedFromCache());
    // The flag tells how this mesh was obtained; saving a built mesh does not set it.
    EXPECT_FALSE(built.LoadedFromCache());
    EXPECT_EQ(loaded.PolygonCount(), built.PolygonCount());
    // The level meets the world's origin, so its mesh is four tiles: each one is written and read.
    EXPECT_EQ(built.TileCount(), 4);
    EXPECT_EQ(loaded.TileCount(), built.TileCount());
    EXPECT_EQ(loaded.Settings().agentRadius, settings_.agentRadius);
    ExpectSamePaths(built, loaded);

    // An unchanged level loads without building.
    NavMesh cached;
    ASSERT_TRUE(cached.BuildCached(geometry_, settings_, file_));
    EXPECT_TRUE(cached.LoadedFromCache());
    EXPECT_EQ(eng::Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(NavMeshCacheTest, StaleCacheIsRebuiltAndRewritten) {
    SaveBuilt();
    struct Case {
        const char* name;
        eng::NavGeometry geometry;
        NavBuildSettings settings;
    };
    NavBuildSettings wider;
    // The geometry stays the same in this case, so the hash has to cover the settings as well.
    wider.agentRadius = 0.6f;
    const Case cases[] = {
        {"wall moved", navtest::TestLevel(3.0f), settings_},
        {"agent radius changed", geometry_, wider},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t hash = NavMesh::GeometryHash(c.geometry, c.settings);
        EXPECT_NE(hash, hash_);
        // Drops the lines of the previous case, so the count of 1 below is for this load alone.
        eng::Log::ClearRecent();
        NavMesh mesh;
        EXPECT_FALSE(mesh.LoadCache(file_, hash));
        EXPECT_FALSE(mesh.IsReady());
        EXPECT_EQ(eng::Log::Count(LogLevel::Info, file_.string() + " is stale"), 1);

        ASSERT_TRUE(mesh.BuildCached(c.geometry, c.settings, file_));
        EXPECT_FALSE(mesh.LoadedFromCache());
        EXPECT_EQ(mesh.Settings().agentRadius, c.settings.agentRadius);
        NavMesh fresh;
        ASSERT_TRUE(fresh.Build(c.geometry, c.settings));
        ExpectSamePaths(fresh, mesh);
        // The rewritten file now matches this level.
        NavMesh again;
        EXPECT_TRUE(again.LoadCache(file_, hash));
        EXPECT_FALSE(again.LoadCache(file_, hash_));
        EXPECT_EQ(eng::Log::Count(LogLevel::Error, ""), 0);
        // Puts the first level's cache back, so the next case again starts from a file that
        // matches hash_ and is stale for its own hash.
        ASSERT_TRUE(mesh.Build(geometry_, settings_));
        ASSERT_TRUE(mesh.SaveCache(file_));
    }
}

TEST_F(NavMeshCacheTest, CorruptCacheIsReportedWithItsFileAndRebuilt) {
    SaveBuilt();
    const std::string good = ReadAll(file_);
    // With over 200 bytes, half the file is at least 100, well beyond the 30-byte cut, so the two
    // cuts are different cases.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* name;
        // Takes its string by value, so each case spoils its own copy and the good bytes stay
        // intact.
        std::function<std::string(std::string)> spoil;
        const char* where; // in the error line
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "file ends at byte 0"},
        {"not a cache", [](std::string b) { return b.replace(0, 8, "GARBAGE!"); }, "byte 0"},
        {"cut after the header", [](std::string b) { return b.substr(0, 30); }, "file ends at byte 30"},
        {"cut in the tile", [](std::string b) { return b.substr(0, b.size() / 2); }, "checksum"},
        {"byte flipped in the tile",
         [](std::string b) {
             // XOR with a non-zero value is certain to change the byte, and the length stays the
             // same, so only the content can give the damage away.
             b[b.size() / 2] ^= 0x5a;
             return b;
         },
         "checksum"},
        {"checksum flipped",
         [](std::string b) {
             // Flips the lowest bit of the file's last byte and leaves the rest as saved.
             b.back() ^= 1;
             return b;
         },
         "checksum"},
        {"extra bytes", [](std::string b) { return b + "trailing"; }, "checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(file_, c.spoil(good));
        eng::Log::ClearRecent();
        NavMesh mesh;
        EXPECT_FALSE(mesh.LoadCache(file_, hash_));
        EXPECT_FALSE(mesh.IsReady());
        EXPECT_EQ(eng::Log::Count(LogLevel::Error, file_.string() + " is corrupt"), 1);
        EXPECT_EQ(eng::Log::Count(LogLevel::Error, c.where), 1) << mesh.LastError();

        ASSERT_TRUE(mesh.BuildCached(geometry_, settings_, file_));
        EXPECT_FALSE(mesh.LoadedFromCache());
        // The rebuilt file must equal the first one byte for byte, so building and saving the same
        // input has to give the same output every time.
        EXPECT_EQ(ReadAll(file_), good);
    }
}

// Neither a missing nor a damaged file may disturb a mesh already built: it stays ready, keeps its
// revision and still finds paths.
TEST_F(NavMeshCacheTest, FailedLoadKeepsTheMeshHeld) {
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(geometry_, settings_));
    const uint64_t revision = mesh.Revision();
    EXPECT_FALSE(mesh.LoadCache(file_, hash_)); // no file yet
    EXPECT_EQ(eng::Log::Count(LogLevel::Info, "no cache at " + file_.string()), 1);
    // The comma operator creates the folder first and then passes file_ on, since an output stream
    // makes no folders itself. The 14 bytes written are far fewer than a real cache holds.
    WriteAll((fs::create_directories(file_.parent_path()), file_), "FACNAVM1 short");
    EXPECT_FALSE(mesh.LoadCache(file_, hash_));
    EXPECT_TRUE(mesh.IsReady());
    EXPECT_EQ(mesh.Revision(), revision);
    EXPECT_FALSE(mesh.FindPath({-5, 0, 0}, {5, 0, 0}).empty());
}

TEST_F(NavMeshCacheTest, SaveFailuresAreLogged) {
    NavMesh unbuilt;
    // Saving a mesh that was never built is logged as an error, unlike the unwritable path below,
    // which is only a warning.
    EXPECT_FALSE(unbuilt.SaveCache(file_));
    EXPECT_EQ(eng::Log::Count(LogLevel::Error, "cannot save " + file_.string()), 1);

    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(geometry_, settings_));
    // A plain file where the folder should be.
    fs::create_directories(dir_);
    WriteAll(dir_ / "blocked", "x");
    // The path runs through a plain file, so neither the folder nor the cache in it can be
    // created.
    const fs::path inside = dir_ / "blocked" / "Game1.navcache";
    EXPECT_FALSE(mesh.SaveCache(inside));
    EXPECT_EQ(eng::Log::Count(LogLevel::Warning, "cannot write " + inside.string()), 1);
    EXPECT_EQ(eng::Log::Count(LogLevel::Error, "cannot write"), 0)
        << "the mesh in memory is all the game needs";
    // Building still succeeds when its cache cannot be written.
    NavMesh cached;
    EXPECT_TRUE(cached.BuildCached(geometry_, settings_, inside));
    EXPECT_TRUE(cached.IsReady());
}

} // namespace
