// kill -9 at random moments: of a writer that saves a value, says so, and saves the next; of the game
// in scripted play and in autoplay. Every store left behind opens, passes SQLite's integrity check,
// holds every value whose write had returned, and the game boots from it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"
#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return why;
    }
    std::string result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

// Whether the writer has printed a returned write: a line that starts with a digit.
bool FirstWrite(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) return true;
    return false;
}

std::string SelfExe() {
    return fs::read_symlink("/proc/self/exe").string();
}

// The boot from a store left behind: the menu comes up and the run ends by itself.
bool Boots(const fs::path& data, std::string& output) {
    fs::path script = data.parent_path() / "boot.txt";
    std::ofstream(script) << "wait 8\ndump\nquit\n";
    Child c = Start(Game() + " --headless --data-dir " + data.string() + " --content " + Content() +
                        " --script " + script.string(),
                    data.parent_path() / "boot.out");
    bool done = Wait(c, 120);
    output = c.Output();
    return done && c.Code() == 0 && output.find("\"scene\":\"MenuGame\"") != std::string::npos;
}
} // namespace

// Run by KillTest itself in a child: saves k0, k1, ... (each a number and a text), printing each
// number once its write has returned, until it is killed.
TEST(KillWriter, SavesUntilKilled) {
    const char* dir = std::getenv("FACILITY_FAULT_WRITER");
    if (!dir) GTEST_SKIP() << "the writer runs only as KillTest's child";
    eng::Log::SetEcho(false);
    eng::PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    int first = store.GetInt("next", 0);
    for (int i = first;; ++i) {
        store.SetInt("k" + std::to_string(i), i);
        store.SetString("s" + std::to_string(i), std::string(size_t(i % 97) * 31, 'x'));
        store.SetInt("next", i + 1);
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

TEST(KillTest, StoreHoldsEveryReturnedWriteAfterKill9) {
    int kills = Count("KILLS", 4);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> ms(20, 400);
    TempDir tmp("kill");
    fs::path data = tmp.path / "data";
    fs::create_directories(data);
    int failures = 0, returned = -1;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        Child c = Start("env FACILITY_FAULT_WRITER=" + data.string() + " " + SelfExe() +
                            " --gtest_filter=KillWriter.SavesUntilKilled",
                        tmp.path / "writer.out");
        // A loaded machine may take longer than the whole random spell to start the writer: the spell
        // counts from its first returned write, so every kill lands among the writes.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool gone = false;
        while (!gone && !FirstWrite(c.Output()) && std::chrono::steady_clock::now() < giveUp) {
            gone = waitpid(c.pid, &c.status, WNOHANG) == c.pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
        if (!gone) Kill(c);
        // The last number printed is the last write that had returned.
        std::istringstream out(c.Output());
        for (std::string line; std::getline(out, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
                returned = std::max(returned, std::stoi(line));
        std::string check = IntegrityCheck(data / "prefs.sqlite3");
        bool ok = check == "ok";
        EXPECT_EQ(check, "ok");
        eng::PrefsStore store;
        eng::Log::SetEcho(false);
        EXPECT_TRUE(store.Open(data));
        for (int i = 0; i <= returned; ++i) {
            bool held =
                store.GetInt("k" + std::to_string(i), -1) == i &&
                store.GetString("s" + std::to_string(i), "?") == std::string(size_t(i % 97) * 31, 'x');
            if (!held) {
                ADD_FAILURE() << "value " << i << " was written before the kill but is gone";
                ok = false;
                break;
            }
        }
        store.Close();
        failures += ok ? 0 : 1;
    }
    EXPECT_GT(returned, 0) << "the writer never got going";
    Figure("kills-writer", kills, failures);
}

// The game itself killed mid-play: scripted chapter-1 play and the bot, at random wall moments.
TEST(KillTest, GameKilledMidPlayBootsFromItsStore) {
    int kills = Count("GAME_KILLS", 2);
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> ms(500, 6000);
    TempDir tmp("killgame");
    int failures = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        fs::path data = tmp.path / ("data" + std::to_string(k));
        fs::create_directories(data);
        std::string how = k % 2 ? " --autoplay"
                                : " --script " + std::string(FACILITY_SOURCE_DIR) +
                                      "/tests/playthrough/scripts/chapter1.txt";
        Child c = Start(Game() + " --headless --data-dir " + data.string() + " --content " + Content() +
                            " --seed " + std::to_string(k + 1) + how,
                        tmp.path / "game.out");
        // A loaded machine may take longer than the whole random spell to start the writer: the spell
        // counts from its first returned write, so every kill lands among the writes.
        auto writing = [&] {
            std::string out = c.Output();
            return out.find("\n0\n") != std::string::npos ||
                   (k > 0 && out.find('\n') != std::string::npos &&
                    std::isdigit(static_cast<unsigned char>(
                        out[out.find("OK") == std::string::npos ? out.rfind('\n', out.size() - 2) + 1 : 0])));
        };
        (void)writing;
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool gone = false;
        while (!gone && !FirstWrite(c.Output()) && std::chrono::steady_clock::now() < giveUp) {
            gone = waitpid(c.pid, &c.status, WNOHANG) == c.pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
        if (!gone) Kill(c);
        bool ok = true;
        if (fs::exists(data / "prefs.sqlite3")) {
            std::string check = IntegrityCheck(data / "prefs.sqlite3");
            EXPECT_EQ(check, "ok");
            ok = check == "ok";
        }
        std::string boot;
        bool booted = Boots(data, boot);
        EXPECT_TRUE(booted) << boot;
        failures += ok && booted ? 0 : 1;
    }
    Figure("kills-game", kills, failures);
}
