/*
 * Runs PrefsStore against real SQLite files in a temporary folder and checks what survives a
 * reopen, a damaged file, a folder without write access, a lock held by another connection and a
 * killed process. Tests mostly write through the store, then look at the file over a separate
 * connection or load it into a second store. A variant of int, float and string lets the same
 * helpers drive each kind, and its index order doubles as the kind's number. Errors are judged by
 * counting lines in the shared log, so the log has to be cleared before each test.
 */
#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <variant>

#include "platform/runtime/Log.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

using Stored = std::variant<int, float, std::string>;

// A fresh data folder per test, removed afterwards (permissions restored first so removal works).
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearRecent();
        static int counter = 0;
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name, process id and counter together keep parallel runs and repeats within one
        // process out of each other's folders.
        std::string name =
            std::string(info->name()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        // Parameterised tests have a slash in their name, which would turn the folder into a
        // nested path.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("facility-prefs-" + name);
        // A run that was killed may have left a folder under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.sqlite3";
    }
    void TearDown() override {
        // The overloads taking an error code do not throw on a file system failure, so a failed
        // cleanup cannot end the test program.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        // Deleting an entry needs write permission on the folder that holds it, so subfolders made
        // read-only by a test are opened up as well. Each one is visited before its contents.
        for (auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.is_directory(ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        Log::SetEcho(true);
    }

    // Relies on SetUp having cleared the log; otherwise errors of earlier tests would be counted
    // too.
    int Errors() const { return Log::Count(LogLevel::Error, "prefs:"); }

    fs::path dir;
    fs::path file;
};

// Direct SQL on the store's file, as a tool or a person would do it.
void Sql(const fs::path& path, const std::string& sql) {
    // Opening creates the file when it is absent, which the corrupt-file cases use to build their
    // databases from nothing.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message belongs to SQLite, so it is copied before being freed. It stays null on success.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    // Checked last because a failed ASSERT returns at once and would leave the connection open. It
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// "kind|typeof(value)" of a row read straight from the file, or "" if the row is absent.
std::string RawRow(const fs::path& path, const std::string& key) {
    sqlite3* db = nullptr;
    // Read-only, so looking at a row can neither create the file nor change it.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind || '|' || typeof(value) FROM prefs WHERE key = ?", -1, &st, nullptr);
    // An empty key is bound as empty text, not as NULL, because c_str() never returns null. The
    // row stored under "" can therefore be found.
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string out;
    // The column text is valid only until the statement is finalized, so it is copied into the
    // string first.
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps each byte as given, and opening for output empties a file that already
    // exists.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Set(PrefsStore& store, const std::string& key, const Stored& v) {
    // get_if gives null for the alternatives not held, so exactly one setter runs.
    if (auto* i = std::get_if<int>(&v)) store.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) store.SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&v)) store.SetString(key, *s);
}

// Same value, treating NaN as equal to NaN and 0.0 as different from -0.0.
void ExpectSame(const Stored& want, const Stored& got, const std::string& key) {
    // Stops here on a kind mismatch, since std::get<float> below would throw on another
    // alternative.
    ASSERT_EQ(want.index(), got.index()) << key;
    if (auto* f = std::get_if<float>(&want)) {
        float g = std::get<float>(got);
        if (std::isnan(*f)) {
            EXPECT_TRUE(std::isnan(g)) << key;
        } else {
            EXPECT_EQ(*f, g) << key;
            // 0.0 == -0.0 is true, so the sign needs a check of its own. The comparison above has
            // no tolerance: a stored float must come back exactly.
            EXPECT_EQ(std::signbit(*f), std::signbit(g)) << key;
        }
    } else {
        EXPECT_EQ(want, got) << key;
    }
}

// Reads `key` back as the kind of `like`, with a default that no test value uses.
Stored Get(const PrefsStore& store, const std::string& key, const Stored& like) {
    // Only the alternative held by `like` matters, not its value. A missing key or one of another
    // kind yields the default, which ExpectSame then reports as a difference.
    switch (like.index()) {
    case 0:
        return store.GetInt(key, -12345);
    case 1:
        return store.GetFloat(key, -123.25f);
    default:
        return store.GetString(key, "<default>");
    }
}

struct ValueCase {
    const char* key;
    Stored value;
    const char* rawType; // what typeof(value) must say in the file
};

const std::vector<ValueCase>& ValueCases() {
    // Keys must be unique, as the reopen test expects one row per case. NaN is listed as text
    // because SQLite turns a NaN number into NULL, which the NOT NULL value column refuses. The
    // string with a zero byte passes its length, since the plain constructor would stop after "a".
    static const std::vector<ValueCase> cases = {
        {"IntZero", 0, "integer"},
        {"IntNegative", -1, "integer"},
        {"IntMax", std::numeric_limits<int>::max(), "integer"},
        {"IntMin", std::numeric_limits<int>::min(), "integer"},
        {"SettingSensitivity", 0.0f, "real"},
        {"FloatNegZero", -0.0f, "real"},
        {"FloatHalf", 0.5f, "real"},
        {"FloatTenth", 0.1f, "real"},
        {"FloatMax", std::numeric_limits<float>::max(), "real"},
        {"FloatDenormal", std::numeric_limits<float>::denorm_min(), "real"},
        {"FloatInf", std::numeric_limits<float>::infinity(), "real"},
        {"FloatNegInf", -std::numeric_limits<float>::infinity(), "real"},
        {"FloatNaN", std::numeric_limits<float>::quiet_NaN(), "text"},
        {"StringEmpty", std::string(), "text"},
        {"IABTCF_AddtlConsent", std::string("1~2.3.4"), "text"},
        {"StringQuotes", std::string("it's \"quoted\"; DROP TABLE prefs; --"), "text"},
        {"StringUtf8", std::string("d\xc3\xa9j\xc3\xa0 vu \xe2\x98\xa0"), "text"},
        {"StringNul", std::string("a\0b", 3), "text"},
        {"StringLong", std::string(100000, 'x'), "text"},
        {"", std::string("empty key"), "text"},
    };
    return cases;
}

TEST_F(PrefsStoreTest, MissingKeysReadTheCallersDefault) {
    PrefsStore memory;
    PrefsStore saved;
    ASSERT_TRUE(saved.Open(dir));
    // The same answers are expected from a store that was never opened and from one on a new,
    // empty file.
    for (PrefsStore* store : {&memory, &saved}) {
        EXPECT_EQ(store->GetInt("indexChapterPlayer", 1), 1);
        EXPECT_EQ(store->GetInt("indexMissionPlayer"), 0);
        EXPECT_EQ(store->GetFloat("SettingSensitivity", 0.5f), 0.5f);
        // A NaN default has to come back as it is. It needs isnan because NaN does not equal
        // itself.
        EXPECT_TRUE(std::isnan(store->GetFloat("Nan", std::numeric_limits<float>::quiet_NaN())));
        EXPECT_EQ(store->GetString("IABTCF_AddtlConsent"), "");
        EXPECT_EQ(store->GetString("Lang", "en"), "en");
        EXPECT_FALSE(store->HasKey("indexChapterPlayer"));
        EXPECT_EQ(store->KindOf("indexChapterPlayer"), std::nullopt);
        EXPECT_EQ(store->Size(), 0u);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsStoreTest, ValuesRoundTripThroughMemoryFileAndReopen) {
    {
        // The inner block destroys this store before the next one opens, so the second half can
        // get its values only from the file.
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        for (auto& c : ValueCases()) {
            Set(store, c.key, c.value);
            ExpectSame(c.value, Get(store, c.key, c.value), c.key);
            // Committed before the set returned: another connection sees it now.
            const char* kind = c.value.index() == 0 ? "int" : c.value.index() == 1 ? "float" : "string";
            // The kind column keeps the caller's type even where the storage differs: 0.5f gives
            // "float|real", NaN gives "float|text".
            EXPECT_EQ(RawRow(file, c.key), std::string(kind) + "|" + c.rawType) << c.key;
        }
    }
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(dir));
    EXPECT_EQ(reopened.Size(), ValueCases().size());
    for (auto& c : ValueCases())
        ExpectSame(c.value, Get(reopened, c.key, c.value), c.key);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsStoreTest, KeyOfAnotherKindReadsTheDefault) {
    const std::vector<Stored> kinds = {7, 2.5f, std::string("seven")};
    // Must repeat the defaults in Get(), in the order of `kinds`, because a read of the wrong kind
    // is compared with them.
    const std::vector<Stored> defaults = {-12345, -123.25f, std::string("<default>")};
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    for (size_t set = 0; set < kinds.size(); ++set)
        Set(store, "key" + std::to_string(set), kinds[set]);
    PrefsStore reopened;
    store.Close();
    ASSERT_TRUE(reopened.Open(dir));
    for (size_t set = 0; set < kinds.size(); ++set) {
        std::string key = "key" + std::to_string(set);
        // The cast relies on PrefKind numbering int, float and string in the order of `kinds`.
        EXPECT_EQ(reopened.KindOf(key), PrefKind(set));
        // Reads each key as all three kinds. For key1, holding 2.5, the int read gives -12345, the
        // float read 2.5 and the string read "<default>".
        for (size_t read = 0; read < kinds.size(); ++read)
            ExpectSame(read == set ? kinds[set] : defaults[read], Get(reopened, key, kinds[read]),
                       key + " read as kind " + std::to_string(read));
    }
}

TEST_F(PrefsStoreTest, OverwriteWithAnotherKindReplacesTheRow) {
    struct Case {
        Stored first, second;
        const char* raw;
    };
    const std::vector<Case> cases = {
        {1, 0.75f, "float|real"},
        {0.75f, std::string("x"), "string|text"},
        {std::string("x"), 3, "int|integer"},
        {5, 6, "int|integer"},
    };
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        for (size_t i = 0; i < cases.size(); ++i) {
            std::string key = "k" + std::to_string(i);
            Set(store, key, cases[i].first);
            Set(store, key, cases[i].second);
            EXPECT_EQ(RawRow(file, key), cases[i].raw) << key;
        }
    }
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(dir));
    // Eight sets on four keys must leave four rows; a second row for the old kind would show up
    // here.
    EXPECT_EQ(reopened.Size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string key = "k" + std::to_string(i);
        ExpectSame(cases[i].second, Get(reopened, key, cases[i].second), key);
        // A read as the old kind must match what an empty store answers, the default. The 5 to 6
        // case is left out because its old kind is also the current one and reads 6.
        if (cases[i].first.index() != cases[i].second.index())
            ExpectSame(Get(PrefsStore(), key, cases[i].first), Get(reopened, key, cases[i].first),
                       key + " old kind");
    }
}

TEST_F(PrefsStoreTest, TheTableIsTheDocumentedInterface) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    store.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // SQLite keeps the text of the CREATE statement, so even a change of spacing in the store's
    // SQL fails this test. Other tools depend on this table layout.
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'prefs'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
                 "('int','float','string')), value NOT NULL)");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Rows a tool writes by hand are read, including a whole number given for a float.
    Sql(file, "INSERT INTO prefs VALUES ('indexChapterPlayer', 'int', 2), ('SettingSensitivity', 'float', 1),"
              " ('Name', 'string', 'Ann'), ('Big', 'int', 9000000000)");
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("indexChapterPlayer"), 2);
    EXPECT_EQ(store.GetFloat("SettingSensitivity", 0.5f), 1.0f);
    EXPECT_EQ(store.GetString("Name"), "Ann");
    // 9000000000 does not fit an int, whose maximum is 2147483647. The read is clamped to that
    // maximum and logs one warning, not an error, and the file is not treated as corrupt.
    EXPECT_EQ(store.GetInt("Big"), std::numeric_limits<int>::max());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "'Big'"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PrefsStoreTest, DeleteAllEmptiesMemoryAndFile) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    // Set after the wipe, so finding exactly this one key on reopening shows both that the rows
    // left the file and that the store went on saving.
    store.SetInt("c", 3);
    store.Close();
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.Size(), 1u);
    EXPECT_EQ(store.GetInt("c"), 3);
}

struct CorruptCase {
    const char* name;
    // Makes the bad file at the given path.
    std::function<void(const fs::path&)> make;
    const char* reason; // part of the logged reason
};

std::vector<CorruptCase> CorruptCases() {
    // Leaves out the CHECK on kind that the store's own table has, otherwise SQLite would refuse
    // the row of unknown kind. A TEXT PRIMARY KEY accepts NULL in SQLite, which makes the null key
    // case possible. The lambdas copy this string because they outlive the function.
    const std::string table = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);";
    return {
        {"garbage", [](const fs::path& p) { WriteBytes(p, std::string(5000, '\x5a') + "not sqlite"); },
         "not a database"},
        {"other program's database",
         [](const fs::path& p) {
             // A healthy SQLite file, so it is the missing table that must be noticed, not damage.
             Sql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
         },
         "no prefs table"},
        {"prefs with other columns",
         [](const fs::path& p) { Sql(p, "CREATE TABLE prefs(name TEXT PRIMARY KEY, data BLOB)"); },
         "prefs table has columns (data, name)"},
        {"key not the primary key",
         [](const fs::path& p) { Sql(p, "CREATE TABLE prefs(key TEXT, kind TEXT, value)"); },
         "expected (key primary key, kind, value)"},
        {"row of unknown kind",
         [table](const fs::path& p) {
             // The first row is good. The store is still expected to start empty, so one bad row
             // rules out the whole file.
             Sql(p, table + "INSERT INTO prefs VALUES('a','int',1), ('SettingSound','bool',1)");
         },
         "'SettingSound' has unknown kind 'bool'"},
        {"value of the wrong type",
         [table](const fs::path& p) {
             // The value column has no declared type, so SQLite keeps 'two' as text beside the
             // kind int.
             Sql(p, table + "INSERT INTO prefs VALUES('indexMissionPlayer','int','two')");
         },
         "'indexMissionPlayer' of kind int holds a text value"},
        {"null key", [table](const fs::path& p) { Sql(p, table + "INSERT INTO prefs VALUES(NULL,'int',1)"); },
         "no text key"},
        {"damaged pages",
         [](const fs::path& p) {
             // 500 rows of 200 hex digits come to about 100,000 bytes, enough to spread over many
             // pages beyond the part left intact below.
             Sql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                    " INSERT INTO prefs SELECT 'key' || i, 'string', hex(randomblob(100)) FROM n");
             std::string bytes = ReadBytes(p);
             // Past the header and the schema page, scribble over the table's pages.
             for (size_t i = 8192; i < bytes.size(); i += 7)
                 bytes[i] = char(0xff);
             WriteBytes(p, bytes);
         },
         ""},
    };
}

TEST_F(PrefsStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsOnDefaults) {
    for (auto& c : CorruptCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case starts the numbering of moved files at 1 again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The second round finds the first round's file already set aside and must take the next
        // number instead of overwriting it.
        for (int round = 1; round <= 2; ++round) {
            Log::ClearRecent();
            c.make(file);
            // Snapshot taken before Open, to prove that the inspection left no trace in the bad
            // file, not even a repair.
            std::string bad = ReadBytes(file);
            PrefsStore store;
            // Open still succeeds: true means that values will be saved, not that the old ones
            // were read.
            EXPECT_TRUE(store.Open(dir));
            fs::path aside = dir / ("prefs.sqlite3.corrupt-" + std::to_string(round));
            ASSERT_TRUE(fs::exists(aside)) << aside;
            EXPECT_TRUE(ReadBytes(aside) == bad) << "the bad file was changed before it was moved aside";
            // With a total of one error, the next two counts must be matching the same line: it
            // names the file and gives the reason.
            EXPECT_EQ(Errors(), 1);
            EXPECT_EQ(Log::Count(LogLevel::Error, file.string()), 1);
            EXPECT_EQ(Log::Count(LogLevel::Error, c.reason), 1)
                << (Log::Recent().empty() ? "" : Log::Recent().back().text);
            EXPECT_EQ(store.Size(), 0u);
            EXPECT_EQ(store.GetInt("indexChapterPlayer", 1), 1);
            // The fresh file saves again.
            EXPECT_TRUE(store.IsSaving());
            store.SetInt("after", round);
            store.Close();
            ASSERT_TRUE(store.Open(dir));
            EXPECT_EQ(store.GetInt("after"), round);
            store.Close();
            // The next round builds its bad file from scratch; CREATE TABLE prefs would fail on
            // the table the store has just made.
            fs::remove(file);
        }
        // Each round also reopened the fresh file. A third name would mean that a good file had
        // been taken for a corrupt one.
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt-3"));
    }
}

TEST_F(PrefsStoreTest, CorruptNumberSkipsNamesAlreadyTaken) {
    WriteBytes(dir / "prefs.sqlite3.corrupt-1", "older");
    WriteBytes(file, "garbage garbage garbage garbage garbage garbage garbage garbage garbage garbage");
    PrefsStore store;
    EXPECT_TRUE(store.Open(dir));
    // The file already holding number 1 must keep its content; the new one goes to number 2.
    EXPECT_TRUE(ReadBytes(dir / "prefs.sqlite3.corrupt-1") == "older");
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3.corrupt-2"));
    EXPECT_EQ(Errors(), 1);
}

// Unwritable data folders: sets still work for the session, nothing is saved, one error line.
void ExpectMemoryOnly(const fs::path& folder) {
    PrefsStore store;
    EXPECT_FALSE(store.Open(folder));
    EXPECT_FALSE(store.IsSaving());
    EXPECT_EQ(Log::Count(LogLevel::Error, "prefs:"), 1);
    // Each of these counts is 1 and so is the total, so a single line has to name the folder and
    // say that values stay in memory.
    EXPECT_EQ(Log::Count(LogLevel::Error, folder.string()), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "in memory"), 1);
    store.SetInt("indexMissionPlayer", 3);
    store.SetFloat("SettingSensitivity", 0.0f);
    store.SetString("s", "v");
    EXPECT_EQ(store.GetInt("indexMissionPlayer"), 3);
    // The default differs from the stored 0, so a store that took zero for "not set" would return
    // 0.5 and fail.
    EXPECT_EQ(store.GetFloat("SettingSensitivity", 0.5f), 0.0f);
    EXPECT_EQ(store.GetString("s"), "v");
    // Still one line after three sets: with no file open, a set does not log again.
    EXPECT_EQ(Log::Count(LogLevel::Error, "prefs:"), 1);
}

TEST_F(PrefsStoreTest, FolderUnderARegularFileKeepsValuesInMemory) {
    // A folder cannot be created beneath a regular file, whatever rights the process has, so this
    // case also works as root.
    WriteBytes(dir / "plain", "x");
    ExpectMemoryOnly(dir / "plain" / "sub");
}

TEST_F(PrefsStoreTest, ReadOnlyFolderKeepsValuesInMemory) {
    fs::path ro = dir / "ro";
    fs::create_directories(ro);
    // Read and enter, but no write: the store can look into the folder but cannot create its file.
    // TearDown gives the rights back.
    fs::permissions(ro, fs::perms(0555));
    // As root the permission bits do not stop writes; the case is covered by the folder under a file.
    if (std::ofstream(ro / "probe")) GTEST_SKIP() << "running with rights that ignore a read-only folder";
    ExpectMemoryOnly(ro);
    EXPECT_FALSE(fs::exists(ro / "prefs.sqlite3"));
}

TEST_F(PrefsStoreTest, ReadOnlyFolderStillServesTheSavedValues) {
    fs::path ro = dir / "ro";
    {
        PrefsStore store;
        // The folder does not exist yet, so Open has to create it.
        ASSERT_TRUE(store.Open(ro));
        store.SetInt("indexChapterPlayer", 2);
    }
    fs::permissions(ro, fs::perms(0555));
    if (std::ofstream(ro / "probe")) GTEST_SKIP() << "running with rights that ignore a read-only folder";
    PrefsStore store;
    // False means only that nothing can be saved. The rows are still loaded, as the next line
    // shows.
    EXPECT_FALSE(store.Open(ro));
    EXPECT_EQ(store.GetInt("indexChapterPlayer", 1), 2);
    EXPECT_EQ(Errors(), 1);
    // Missing write access must not be mistaken for damage, or good values would be set aside.
    EXPECT_FALSE(fs::exists(ro / "prefs.sqlite3.corrupt-1"));
}

TEST_F(PrefsStoreTest, LockedFileLogsOneLinePerRunOfFailedSets) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &tool), SQLITE_OK);
    // The exclusive transaction shuts out writes from other connections until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(tool, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    EXPECT_EQ(store.GetInt("b"), 2); // kept in memory
    // Both sets fail but only the first is logged, so a long lock does not flood the log.
    EXPECT_EQ(Log::Count(LogLevel::Error, "cannot save 'a'"), 1);
    EXPECT_EQ(Errors(), 1);
    sqlite3_exec(tool, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(tool);

    store.SetInt("c", 3);
    EXPECT_EQ(RawRow(file, "c"), "int|integer");
    // The key that failed is not written later: the successful set of "c" saves "c" alone, and "a"
    // stays out of the file.
    EXPECT_EQ(RawRow(file, "a"), "");
    EXPECT_EQ(Errors(), 1);
}

// A child process writes values and reports each finished step through a pipe, and the parent
// kills it midway. Whatever was reported must then be in the file.
TEST_F(PrefsStoreTest, KilledWriterLosesNoReturnedSet) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        PrefsStore store;
        // The child leaves through _exit so that it never returns into the test framework, where
        // TearDown would delete the folder the parent still needs. The exit codes tell a failed
        // open (2) from a failed pipe write (3).
        if (!store.Open(dir)) ::_exit(2);
        // The limit is far beyond the kill at 300, so that the child is still writing when the
        // signal arrives.
        for (int i = 0; i < 1000000; ++i) {
            std::string key = "k" + std::to_string(i);
            if (i % 3 == 0) store.SetInt(key, i);
            if (i % 3 == 1) store.SetFloat(key, i + 0.5f);
            if (i % 3 == 2) store.SetString(key, "v" + std::to_string(i));
            store.SetInt("counter", i);
            // Sent only after both sets have returned, so each number the parent reads stands for
            // values that must survive.
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int last = -1, got = 0;
    // Reading goes on after the kill to drain reports already in the pipe, so `last` may end above
    // 300. The loop ends only when no write end is open, which is why the parent closed its own
    // copy first.
    while (::read(fds[0], &got, sizeof got) == sizeof got) {
        last = got;
        if (last == 300) ::kill(child, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Rules out a child that stopped by itself, for example with code 2 or 3, which would make the
    // checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    ASSERT_GE(last, 300);

    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    // The file left by the kill must open as a sound one, without being set aside.
    EXPECT_EQ(Errors(), 0);
    for (int i = 0; i <= last; ++i) {
        std::string key = "k" + std::to_string(i);
        ASSERT_TRUE(store.HasKey(key)) << key;
        switch (i % 3) {
        case 0:
            EXPECT_EQ(store.GetInt(key), i);
            break;
        case 1:
            EXPECT_EQ(store.GetFloat(key), i + 0.5f);
            break;
        default:
            EXPECT_EQ(store.GetString(key), "v" + std::to_string(i));
        }
    }
    // The set in flight at the kill may or may not have landed, but no returned one is undone.
    EXPECT_GE(store.GetInt("counter", -1), last);
    // The child may have set the counter but died before reporting it: with `last` at 300, both
    // 300 and 301 are correct.
    EXPECT_LE(store.GetInt("counter", -1), last + 1);
}

TEST_F(PrefsStoreTest, MainStartsInMemoryUntilOpened) {
    // Main() is one object for the whole process, so this test needs it unopened at the start and
    // closes it at the end.
    PrefsStore& main = PrefsStore::Main();
    EXPECT_EQ(&main, &PrefsStore::Main());
    EXPECT_FALSE(main.IsSaving());
    main.SetFloat("SettingSensitivity", 0.25f);
    EXPECT_EQ(main.GetFloat("SettingSensitivity", 0.5f), 0.25f);

    {
        PrefsStore other;
        ASSERT_TRUE(other.Open(dir));
        other.SetInt("indexChapterPlayer", 2);
    }
    // Opening replaces what was held in memory with the file.
    ASSERT_TRUE(main.Open(dir));
    EXPECT_EQ(main.FilePath(), file);
    EXPECT_EQ(main.GetInt("indexChapterPlayer", 1), 2);
    // The value set before opening is neither kept nor merged into the file, so anything set on
    // Main() before Open is lost.
    EXPECT_FALSE(main.HasKey("SettingSensitivity"));
    main.SetInt("indexMissionPlayer", 4);
    EXPECT_EQ(RawRow(file, "indexMissionPlayer"), "int|integer");
    main.Close();
    EXPECT_FALSE(main.IsSaving());
    // Close also drops the values held in memory, leaving the shared store empty for whoever uses
    // it next.
    EXPECT_EQ(main.Size(), 0u);
}

} // namespace
} // namespace eng
