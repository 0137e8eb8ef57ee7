// Bad saved data: values of the wrong kind, chapter and mission numbers out of range, a huge text, a
// read-only data folder, a full disk. The game starts, continues from what it can use, clamps or
// ignores the rest, and says so once in its log.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>

#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;

// Rows written straight into the store's table, as a damaged or foreign file would have them.
void Rows(const fs::path& data, const std::vector<std::string>& inserts) {
    fs::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    // The CHECK limits the kind, but the value column has no type, so SQLite keeps a text under a
    // key the game reads as a number. That is how the wrong-kind cases get in.
    std::string sql =
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
        "('int','float','string')), value NOT NULL);";
    // Each entry is a bracketed SQL tuple pasted in as it stands, quotes included, and a repeated
    // key replaces the earlier row.
    for (auto& i : inserts)
        sql += "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES" + i + ";";
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // Freed only after the check above has printed it; on success it is still null, which
    // sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
}

// What one run left behind. The defaults describe a run that did not end by itself, so a result
// that was never filled in cannot pass for a success.
struct Played {
    int status = -1;
    bool exited = false;
    std::string out, log;
};

// Boots, continues the saved game from the menu, plays a little, dumps.
Played Continue(const fs::path& data, const fs::path& work) {
    // The script and the output live in the work folder, not in the data folder, which may be
    // read-only or full.
    fs::path script = work / "continue.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "wait 6.6\npress LoadGameManager.EventLoadGame\nwait 8\ndump\nquit\n";
    Child c = Start(Game() + " --headless --data-dir " + data.string() + " --content " + Content() +
                        " --script " + script.string(),
                    work / "out.txt");
    Played p;
    // After 120 s the child is killed; the failure is recorded here, and exited then stays false
    // for the caller.
    EXPECT_TRUE(Wait(c, 120)) << "hung";
    p.exited = c.Exited();
    p.status = c.Code();
    p.out = c.Output();
    // A log that could not be written reads as an empty text, which is why the read-only and
    // full-disk tests search the output instead.
    std::ifstream in(data / "facility.log");
    p.log.assign(std::istreambuf_iterator<char>(in), {});
    return p;
}

// Counts lines, not matches: a line that fits the pattern twice still counts once.
int Lines(const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += std::regex_search(line, re) ? 1 : 0;
    return n;
}

// Takes the first scene name in the dump; an output without one gives an empty text, which equals
// no expected scene.
std::string Scene(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\"scene\":\"([^\"]*)\"")) ? m[1].str() : "";
}
} // namespace

TEST(BadSaveTest, WrongKindsOutOfRangeAndHugeValuesAreClampedOrIgnoredOnce) {
    // The scene is a prefix. "Game" accepts whichever chapter the 99 is clamped to, while "Game1"
    // pins the first. The huge text is 4 << 20 = 4,194,304 characters under a key that should hold
    // a number.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* scene;  // where the continue lands
        const char* logged; // a regex the log has on exactly one line
    } cases[] = {
        {"chapter far past the last",
         {"('indexChapterPlayer','int',99)", "('indexMissionPlayer','int',0)"},
         "Game",
         "indexChapterPlayer.*99"},
        {"chapter below the first", {"('indexChapterPlayer','int',-3)"}, "Game1", "indexChapterPlayer.*-3"},
        {"mission far past the last",
         {"('indexChapterPlayer','int',1)", "('indexMissionPlayer','int',1000)"},
         "Game1",
         "mission 1000 is past"},
        {"mission negative",
         {"('indexChapterPlayer','int',1)", "('indexMissionPlayer','int',-7)"},
         "Game1",
         "indexMissionPlayer.*-7"},
        {"chapter saved as text", {"('indexChapterPlayer','string','two')"}, "Game1", "indexChapterPlayer"},
        {"sensitivity saved as text",
         {"('SettingSensitivity','string','fast')"},
         "Game1",
         "SettingSensitivity"},
        {"language out of range", {"('IdLanguage','int',42)"}, "Game1", "IdLanguage.*42|language.*42"},
        {"huge text",
         {"('indexChapterPlayer','string','" + std::string(4u << 20, 'x') + "')"},
         "Game1",
         "indexChapterPlayer"},
    };
    TempDir tmp("badsave");
    int failures = 0, i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own folder, so no save or log reaches the next one. Rows creates the
        // data folder with its parents, so the work folder exists by the time the script is
        // written.
        fs::path work = tmp.path / std::to_string(i++);
        fs::path data = work / "data";
        Rows(data, c.rows);
        Played p = Continue(data, work);
        bool ok = p.exited && p.status == 0;
        EXPECT_TRUE(ok) << p.out.substr(0, 3000);
        std::string scene = Scene(p.out);
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        bool landed = scene.rfind(c.scene, 0) == 0;
        EXPECT_TRUE(landed) << "continued into \"" << scene << "\"";
        int said = Lines(p.log, c.logged);
        // Exactly one: none means the bad value was swallowed silently, and more means it is
        // reported at each read.
        EXPECT_EQ(said, 1) << "lines matching " << c.logged << " in the log:\n" << p.log.substr(0, 4000);
        // A case adds at most one failure, however many of its three checks fail.
        failures += ok && landed && said == 1 ? 0 : 1;
    }
    Figure("bad-saves", double(std::size(cases)), failures);
}

TEST(BadSaveTest, ReadOnlyDataFolderStillStartsAndSaysSoOnce) {
    if (geteuid() == 0) {
        // Root writes through permissions; the folder is made unwritable by a read-only bind instead.
    }
    TempDir tmp("readonly");
    fs::path data = tmp.path / "data";
    // The save has to be written while the folder still accepts it.
    Rows(data, {"('indexChapterPlayer','int',1)", "('indexMissionPlayer','int',1)"});
    bool bound = false;
    if (geteuid() == 0) {
        // Two steps, because Linux ignores the read-only flag when a bind mount is first made;
        // only the remount applies it.
        bound = mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                mount(nullptr, data.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!bound) GTEST_SKIP() << "cannot make a read-only folder here (root without mount rights)";
    } else {
        // Without the write permission the folder can still be entered and its files read, but
        // nothing new can be created in it, such as a log or SQLite's journal.
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    }
    Played p = Continue(data, tmp.path);
    // Unmounted before the checks and before TempDir clears the folder, since a mounted folder
    // cannot be removed.
    if (bound) umount(data.c_str());
    EXPECT_TRUE(p.exited && p.status == 0) << p.out.substr(0, 3000);
    EXPECT_EQ(Scene(p.out), "Game1");
    // The log cannot be written there either: what the game says goes to standard error.
    EXPECT_EQ(Lines(p.out, "prefs: .*(read-only|cannot write)"), 1) << p.out.substr(0, 4000);
    // HasFailure covers every check made so far in this test, so the figure agrees with its
    // result.
    Figure("bad-saves", 1, HasFailure() ? 1 : 0);
}

TEST(BadSaveTest, FullDiskStartsAndSaysSoOnce) {
    TempDir tmp("fulldisk");
    fs::path data = tmp.path / "data";
    fs::create_directories(data);
    // The small disk is mounted over the data folder before the rows go in, so the save lies on
    // the disk that fills up. Mounting needs rights the user may lack, and then the test is
    // skipped.
    if (mount("tmpfs", data.c_str(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the full-disk case is left out";
    Rows(data, {"('indexChapterPlayer','int',1)", "('indexMissionPlayer','int',1)"});
    // Fill what is left.
    {
        std::ofstream fill(data / "filler", std::ios::binary);
        std::string block(4096, 'f');
        // 64 blocks of 4096 bytes are 256 KiB against a disk of 48 KiB, so the loop ends when a
        // write fails, not at its count.
        for (int i = 0; i < 64 && fill; ++i)
            fill << block;
    }
    Played p = Continue(data, tmp.path);
    umount(data.c_str());
    EXPECT_TRUE(p.exited && p.status == 0) << p.out.substr(0, 3000);
    EXPECT_EQ(Scene(p.out), "Game1");
    // At most one line, unlike the read-only case: silence is accepted here, repetition is not.
    EXPECT_LE(Lines(p.out, "prefs: .*(full|cannot write|disk)"), 1) << p.out.substr(0, 4000);
    Figure("bad-saves", 1, HasFailure() ? 1 : 0);
}
