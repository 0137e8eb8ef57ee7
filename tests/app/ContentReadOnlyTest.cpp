// The game only reads its content: played from a read-only copy of content/, it leaves every file
// there as it was, and what it derives (the chapter's navigation mesh) goes to the cache folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

#include "app/GameHost.h"
#include "core/GameManager.h"
#include "core/LoadGameManager.h"
#include "platform/runtime/Log.h"

namespace {

namespace fs = std::filesystem;

struct FileState {
    uintmax_t size;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> Snapshot(const fs::path& root) {
    std::map<std::string, FileState> files;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(e.path(), root).string();
        files[name] = e.is_regular_file() ? FileState{e.file_size(), e.last_write_time()}
                                          : FileState{0, e.last_write_time()};
    }
    return files;
}

void MakeReadOnly(const fs::path& root) {
    using P = fs::perms;
    const P write = P::owner_write | P::group_write | P::others_write;
    for (auto& e : fs::recursive_directory_iterator(root))
        fs::permissions(e.path(), write, fs::perm_options::remove);
    fs::permissions(root, write, fs::perm_options::remove);
}

class ContentReadOnlyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("facility-readonly-" + std::to_string(std::random_device{}()));
        fs::create_directories(scratch / "data");
        fs::copy(fs::path(FACILITY_SOURCE_DIR) / "content", scratch / "content", fs::copy_options::recursive);
        MakeReadOnly(scratch / "content");
        const char* was = std::getenv("XDG_CACHE_HOME");
        if (was) oldCache = was;
        hadCache = was != nullptr;
        ::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
        eng::Log::SetEcho(false);
    }
    void TearDown() override {
        host.reset();
        if (hadCache)
            ::setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        std::error_code ec;
        fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(scratch, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(scratch, ec);
    }

    // Boots, opens the first chapter from the menu and plays a few seconds of it.
    void PlayFirstChapter() {
        HostOptions options;
        options.dataDir = (scratch / "data").string();
        options.contentDir = (scratch / "content").string();
        host = std::make_unique<GameHost>(options);
        ASSERT_TRUE(host->Boot());
        host->World().RunFor(6.7f);
        auto* menu = host->World().FindObjectOfType<LoadGameManager>();
        ASSERT_NE(menu, nullptr);
        menu->EventNewGame();
        host->World().RunFor(9.0f);
        ASSERT_NE(GameManager::ins, nullptr);
        ASSERT_TRUE(GameManager::ins->isGamePlay);
        host.reset();
    }

    static ino_t Inode(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    std::vector<std::string> Caches() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(scratch / "cache", ec))
            if (e.path().extension() == ".navcache") names.push_back(e.path().filename().string());
        return names;
    }

    fs::path scratch;
    std::string oldCache;
    bool hadCache = false;
    std::unique_ptr<GameHost> host;
};

TEST_F(ContentReadOnlyTest, TheGameLeavesContentAsItWasAndCachesInTheCacheFolder) {
    const auto before = Snapshot(scratch / "content");
    ASSERT_FALSE(before.empty());
    PlayFirstChapter();
    EXPECT_EQ(Snapshot(scratch / "content"), before) << "a file in content/ was written, added or removed";
    const auto caches = Caches();
    ASSERT_EQ(caches.size(), 1u) << "the chapter's navigation mesh is cached once";
    EXPECT_EQ(caches[0].rfind("Game1-", 0), 0u) << caches[0];
    EXPECT_TRUE(fs::is_regular_file(scratch / "cache" / "facility" / "navigation" / caches[0]));

    // A second start reads the cache back (so does not write it again) and still writes nothing
    // into content.
    const fs::path cache = scratch / "cache" / "facility" / "navigation" / caches[0];
    // A load marks the file used (its time), but a rewrite would rename a new file over it.
    const auto written = Inode(cache);
    PlayFirstChapter();
    EXPECT_EQ(Snapshot(scratch / "content"), before);
    EXPECT_EQ(Caches(), caches);
    EXPECT_EQ(Inode(cache), written);
}

} // namespace
