/*
 * Keeps typed values in a map that answers every read and mirrors each set into an SQLite table.
 * Opening runs in stages: check the folder, check the file, load its rows into a local map, and
 * only then take over the connection and map as members. A failed stage is sorted into corrupt,
 * which moves the file aside and tries once more, or unwritable, which leaves the file in place
 * and loads what it can. A null `db_` is the one sign of memory-only mode, and the writing methods
 * test it after updating the map. The two prepared statements live exactly as long as the
 * connection and are reused for each write.
 */
#include "platform/store/PrefsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/runtime/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";
// Replaces kind and value together, so a key that changes from int to string cannot keep its old
// kind beside the new value.
constexpr const char* kUpsert = "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// SQLite turns a bound NaN into NULL, which the table refuses; NaN is kept as this text instead.
constexpr const char* kNaNText = "NaN";
// A tool holding the file locked for a moment should not make a set fail outright.
constexpr int kBusyTimeoutMs = 1000;

// Runs one statement, collecting its first column of every row into `rows` when given.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            rows->push_back(text ? text : "");
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// For log text only: quotes inside `s` are not doubled, so the result must not be pasted into SQL.
std::string Quote(std::string_view s) {
    std::string out(1, '\'');
    out.append(s).push_back('\'');
    return out;
}

// Must be called before the connection is closed, since the text belongs to the connection; the
// returned string is a copy and outlives it.
std::string Message(sqlite3* db, int rc) {
    // The connection's message is the precise one; the code's text covers a failed open.
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(rc);
}

// A file path as the path part of a SQLite URI: characters URIs reserve are escaped.
std::string UriPath(const fs::path& path) {
    std::string out;
    for (unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            // Three characters and the terminator: '?' is 0x3F and becomes "%3F", so a folder
            // named "a?b" is not cut off where the query part would begin.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Extended result codes carry the primary code in their low byte: 267 (a corrupt virtual table) &
// 0xff is 11, SQLITE_CORRUPT. A busy, full or permission error gives false, which keeps a sound
// file from being moved aside.
bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
} // namespace

PrefsStore::~PrefsStore() {
    CloseDb();
}

PrefsStore& PrefsStore::Main() {
    static PrefsStore store;
    return store;
}

bool PrefsStore::Open(const fs::path& folder) {
    // Clears the old values first, so each early return below leaves only what this folder's store
    // supplied, or nothing.
    Close();
    const fs::path path = folder / kFileName;
    const std::string inMemory = "; values are kept in memory for this session";

    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder itself is tested rather than the result of creating it: create_directories also
    // returns false when the folder already exists. `ec` is kept apart from `dirEc` so the log can
    // give the reason creation failed.
    if (std::error_code dirEc; !fs::is_directory(folder, dirEc)) {
        Log::Error("prefs: cannot create data folder " + folder.string() + " (" +
                   (ec ? ec.message() : std::string("not a folder")) + ")" + inMemory);
        return false;
    }
    // The journal files are made beside the store, so a folder that refuses new files cannot save.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // errno is turned into text before anything else runs, as the file calls in LoadReadOnly
        // may overwrite it.
        std::string err = std::error_code(errno, std::generic_category()).message();
        LoadReadOnly(path);
        Log::Error("prefs: cannot write data folder " + folder.string() + " (" + err + ")" + inMemory);
        return false;
    }

    std::string reason;
    OpenResult result = OpenFile(path, reason);
    if (result == OpenResult::Ok) return true;
    // The file may be sound, only locked or write-protected, so it stays where it is and its
    // values serve this session. `db_` remains null, so later sets change memory alone.
    if (result == OpenResult::Unwritable) {
        LoadReadOnly(path);
        Log::Error("prefs: cannot use " + path.string() + " (" + reason + ")" + inMemory);
        return false;
    }

    fs::path movedTo;
    std::string moveError;
    // From here the result is Corrupt. If the file cannot be moved, nothing is loaded from it and
    // the store stays empty in memory.
    if (!MoveAside(path, movedTo, moveError)) {
        Log::Error("prefs: " + path.string() + " is corrupt (" + reason + ") and cannot be moved aside (" +
                   moveError + ")" + inMemory);
        return false;
    }
    std::string freshReason;
    // With the old file gone from `path`, this second call creates a new database and its table.
    // It is tried once; a second failure of either sort ends in memory-only mode.
    if (OpenFile(path, freshReason) != OpenResult::Ok) {
        Log::Error("prefs: " + path.string() + " is corrupt (" + reason + "), moved aside to " +
                   movedTo.string() + ", and a new store cannot be made (" + freshReason + ")" + inMemory);
        return false;
    }
    // Logged as an error although the open succeeds, because the earlier values are no longer in
    // use.
    Log::Error("prefs: " + path.string() + " is corrupt (" + reason + "); moved aside to " +
               movedTo.string() + ", starting on defaults");
    return true;
}

// Members are taken over only at the end: every failing path closes the local connection and
// leaves `db_`, `file_` and `values_` as they were. `reason` is filled on each failure for the
// caller's log line.
PrefsStore::OpenResult PrefsStore::OpenFile(const fs::path& path, std::string& reason) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Reads the message before closing the connection that owns it. SQLite hands back a handle
    // even when most opens fail, so it is closed here too; closing null does nothing.
    auto fail = [&](int code) {
        reason = Message(db, code);
        sqlite3_close(db);
        return IsCorruption(code) ? OpenResult::Corrupt : OpenResult::Unwritable;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // SQLite may fall back to a read-only connection when the file is write-protected, even though
    // writing was asked for, so a successful open alone does not prove that sets can be saved.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        reason = "the file is read-only";
        return OpenResult::Unwritable;
    }
    // Set before the first statement, so the checks below also wait for a lock instead of failing
    // at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Everything up to the rows is read only, so a file found bad is moved aside exactly as it was found.
    std::vector<std::string> check;
    if ((rc = Exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    // A sound database, including a newly created empty one, answers with the single row "ok";
    // otherwise the first row describes the damage and goes into the log.
    if (check.empty() || check[0] != "ok") {
        reason = "integrity check: " + (check.empty() ? std::string("no answer") : check[0]);
        sqlite3_close(db);
        return OpenResult::Corrupt;
    }

    // These names matter only when there is no prefs table; extra tables beside a valid one are
    // accepted.
    std::vector<std::string> others;
    if ((rc = Exec(db,
                   "SELECT name FROM sqlite_schema WHERE type = 'table' AND name != 'prefs' "
                   "AND name NOT LIKE 'sqlite_%'",
                   &others)) != SQLITE_OK)
        return fail(rc);
    // Each entry is a column's name with its place in the primary key, counted from 1, or 0 when
    // outside it. No entries means the table does not exist.
    std::vector<std::string> columns;
    if ((rc = Exec(db, "SELECT name || ':' || pk FROM pragma_table_info('prefs')", &columns)) != SQLITE_OK)
        return fail(rc);
    if (columns.empty()) {
        // Another program's database is not ours to add to.
        if (!others.empty()) {
            sqlite3_close(db);
            reason = "no prefs table, holds table '" + others[0] + "'";
            return OpenResult::Corrupt;
        }
    } else {
        // Sorting makes the order of columns in the table irrelevant. A key spread over (key,
        // kind) would give "kind:2" and be refused, since the upsert needs `key` alone to be
        // unique.
        std::sort(columns.begin(), columns.end());
        if (columns != std::vector<std::string>{"key:1", "kind:0", "value:0"}) {
            std::string found;
            for (auto& c : columns)
                found += (found.empty() ? "" : ", ") + c.substr(0, c.rfind(':'));
            sqlite3_close(db);
            reason = "prefs table has columns (" + found + "), expected (key primary key, kind, value)";
            return OpenResult::Corrupt;
        }
    }

    // Rows go into a local map, so a failure in the setup steps below cannot leave values in
    // memory from a file that was rejected.
    Values rows;
    OpenResult loaded = columns.empty() ? OpenResult::Ok : LoadRows(db, rows, reason);
    if (loaded != OpenResult::Ok) {
        sqlite3_close(db);
        return loaded;
    }

    // A WAL commit appends to one file; FULL syncs it before the set returns, so a set survives a power
    // cut as well as a killed process. The store is a few pages, so an early checkpoint keeps the WAL small.
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = Exec(db, "PRAGMA wal_autocheckpoint=100")) != SQLITE_OK)
        return fail(rc);
    // Reached with no columns only when the database holds no other tables either, so CREATE TABLE
    // cannot meet an existing prefs table.
    if (columns.empty() && (rc = Exec(db, kCreateTable)) != SQLITE_OK) return fail(rc);

    // The upsert is prepared after the table exists, as preparing against a missing table fails.
    // If only the second prepare fails, the first statement must be finalized, or sqlite3_close
    // would refuse to close the connection.
    if ((rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_,
                                 nullptr)) != SQLITE_OK) {
        reason = Message(db, rc);
        sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        sqlite3_close(db);
        return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unwritable;
    }
    db_ = db;
    file_ = path;
    values_ = std::move(rows);
    return OpenResult::Ok;
}

// All or nothing: one bad row rejects the whole file, and `out` is replaced only after the last
// row has been read.
PrefsStore::OpenResult PrefsStore::LoadRows(sqlite3* db, Values& out, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY rowid", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        // WITHOUT ROWID tables have no rowid to order by; the order only makes the reported row stable.
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    }
    if (rc != SQLITE_OK) {
        reason = Message(db, rc);
        return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unwritable;
    }
    Values loaded;
    std::vector<std::string> wide;
    std::string bad;
    // `bad` is tested before stepping, so after a bad row `rc` still says SQLITE_ROW. The end of
    // the method uses that to tell bad content from a failed step.
    while (bad.empty() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            bad = "a row has no text key";
            break;
        }
        // Built with the byte count, so a key containing a zero byte is not cut short.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        sqlite3_column_bytes(st, 0));
        auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string kind = kindText ? kindText : "";
        // Taken before the value is read, because a converting read leaves the column's reported
        // type undefined.
        int type = sqlite3_column_type(st, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            std::int64_t v = sqlite3_column_int64(st, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                wide.push_back(key);
            // The full 64-bit number is kept, wide or not; narrowing happens at read time, so
            // loading does not alter it.
            loaded[key] = v;
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // A whole number under kind float is accepted too: a stored 3 loads as 3.0f.
            loaded[key] = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (kind == "float" && type == SQLITE_TEXT &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) == kNaNText) {
            loaded[key] = std::numeric_limits<float>::quiet_NaN();
        } else if (kind == "string" && type == SQLITE_TEXT) {
            loaded[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                      sqlite3_column_bytes(st, 2));
        } else if (kind != "int" && kind != "float" && kind != "string") {
            bad = "row " + Quote(key) + " has unknown kind " + Quote(kind);
        } else {
            // Indexed by SQLite's type codes, which run from 1 (integer) to 5 (null), hence the
            // unused first slot. A text under kind int reads "row 'volume' of kind int holds a
            // text value".
            static const char* typeNames[] = {"", "integer", "real", "text", "blob", "null"};
            bad = "row " + Quote(key) + " of kind " + kind + " holds a " + typeNames[type] + " value";
        }
    }
    if (bad.empty() && rc != SQLITE_DONE) bad = Message(db, rc);
    sqlite3_finalize(st);
    if (!bad.empty()) {
        reason = bad;
        // A row that could be read but breaks the rules counts as corrupt; a step that failed is
        // judged by its code, so a lock timeout gives Unwritable and the file is not moved.
        return (rc == SQLITE_ROW || IsCorruption(rc)) ? OpenResult::Corrupt : OpenResult::Unwritable;
    }
    for (auto& key : wide)
        Log::Warning("prefs: " + Quote(key) + " holds an integer beyond int range; GetInt reads it clamped");
    // Swaps in the complete map, dropping whatever `out` held before.
    out = std::move(loaded);
    return OpenResult::Ok;
}

void PrefsStore::LoadReadOnly(const fs::path& path) {
    // A folder we cannot write may still hold a good store: keep its values for the session.
    std::error_code ec;
    // A missing file is normal for a first run in a folder without write rights; the store then
    // just stays empty.
    if (!fs::is_regular_file(path, ec)) return;
    std::string ignored;
    // Reading a WAL file needs its index beside it, which a folder without write rights cannot hold;
    // as immutable, SQLite reads the main file alone (sets not yet checkpointed are then missed).
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        std::string uri = "file:" + UriPath(path) + query;
        sqlite3* db = nullptr;
        // LoadRows leaves `values_` alone on failure, so a failed first attempt cannot mix with
        // the second. The connection is temporary and never becomes `db_`.
        bool loaded =
            sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            LoadRows(db, values_, ignored) == OpenResult::Ok;
        sqlite3_close(db);
        if (loaded) return;
    }
}

// Moves the database first and its side files after it. If that first rename fails, nothing has
// been touched and `error` says why; later failures are ignored.
bool PrefsStore::MoveAside(const fs::path& path, fs::path& movedTo, std::string& error) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path candidate = path;
        candidate += ".corrupt-" + std::to_string(n);
        fs::path candidateWal = candidate;
        candidateWal += "-wal";
        // Numbers already used are skipped, since a rename would replace an earlier saved file:
        // with ".corrupt-1" present, the next becomes ".corrupt-2". A leftover WAL alone also
        // blocks its number.
        if (fs::exists(candidate, ec) || fs::exists(candidateWal, ec)) continue;
        fs::rename(path, candidate, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        movedTo = candidate;
        break;
    }
    // A journal left beside the bad file belongs to it; a new store must not replay it.
    for (const char* suffix : {"-wal", "-journal"}) {
        // The suffix follows the new name, as in "prefs.sqlite3.corrupt-1-wal", which is where
        // SQLite looks for it when the moved database is opened.
        fs::path from = path, to = movedTo;
        from += suffix;
        to += suffix;
        if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    // The shared-memory file is only an index of the WAL that SQLite rebuilds, so it is deleted
    // rather than kept.
    fs::path shm = path;
    shm += "-shm";
    fs::remove(shm, ec);
    return true;
}

void PrefsStore::Close() {
    CloseDb();
    values_.clear();
    file_.clear();
    writeFailing_ = false;
}

// Statements go first: sqlite3_close refuses while any are unfinalized. Null pointers are harmless
// to these calls, so this also works on a store that was never opened, or twice in a row.
void PrefsStore::CloseDb() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteAll_);
    upsert_ = deleteAll_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Write(key, Value(std::int64_t(value)));
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Write(key, Value(value));
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

// Memory is updated before the file, so a read sees the new value even if the save fails.
void PrefsStore::Write(std::string_view key, const Value& value) {
    if (auto it = values_.find(key); it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
    if (!db_) return;

    // SQLITE_STATIC makes no copy, so the caller's text must stay alive until the step; the
    // bindings are cleared before this method returns.
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_text(upsert_, 2, "float", -1, SQLITE_STATIC);
        if (std::isnan(*f))
            sqlite3_bind_text(upsert_, 3, kNaNText, -1, SQLITE_STATIC);
        else
            sqlite3_bind_double(upsert_, 3, *f);
    } else {
        auto& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, "string", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 3, s.data(), int(s.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(upsert_);
    // Without a reset, binding values for the next set would be refused as misuse.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_DONE) {
        writeFailing_ = false;
        return;
    }
    // One line per run of failures: a dragged slider would otherwise flood the log.
    if (!writeFailing_)
        Log::Error("prefs: cannot save " + Quote(key) + " to " + file_.string() + " (" + Message(db_, rc) +
                   "); the value is kept in memory");
    writeFailing_ = true;
}

// If the file cannot be cleared, memory is empty all the same, and the rows still in the file load
// again at the next Open.
void PrefsStore::DeleteAll() {
    values_.clear();
    if (!db_) return;
    int rc = sqlite3_step(deleteAll_);
    sqlite3_reset(deleteAll_);
    if (rc != SQLITE_DONE)
        Log::Error("prefs: cannot clear " + file_.string() + " (" + Message(db_, rc) + ")");
}

// The pointer stays valid while other keys are added, but not after the map is cleared by Close,
// Open or DeleteAll.
const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PrefsStore::WrongKind(std::string_view key, const Value& v, const char* asked) const {
    // The insertion is itself the test: it succeeds only for a key not yet reported. The map is
    // mutable because the const getters reach this.
    auto [it, first] = wrongKindSaid_.emplace(std::string(key), true);
    if (!first) return;
    const char* kind = std::holds_alternative<std::int64_t>(v) ? "a whole number"
                       : std::holds_alternative<float>(v)      ? "a number"
                                                               : "a text";
    Log::Error("prefs: \"" + std::string(key) + "\" is saved as " + kind + ", not " + asked +
               "; using the default (the saved value is kept)");
}

// Kinds are not converted: a key saved with SetFloat gives `def` here and is logged, while a
// missing key gives `def` silently. A loaded 3000000000 reads as 2147483647.
int PrefsStore::GetInt(std::string_view key, int def) const {
    auto* v = Find(key);
    auto* i = v ? std::get_if<std::int64_t>(v) : nullptr;
    if (v && !i) WrongKind(key, *v, "a whole number");
    if (!i) return def;
    return int(
        std::clamp<std::int64_t>(*i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    auto* v = Find(key);
    auto* f = v ? std::get_if<float>(v) : nullptr;
    if (v && !f) WrongKind(key, *v, "a number");
    return f ? *f : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    auto* v = Find(key);
    auto* s = v ? std::get_if<std::string>(v) : nullptr;
    if (v && !s) WrongKind(key, *v, "a text");
    return s ? *s : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

std::optional<PrefKind> PrefsStore::KindOf(std::string_view key) const {
    auto* v = Find(key);
    if (!v) return std::nullopt;
    // The variant's order (integer, float, string) must match PrefKind's, since the index is cast
    // directly.
    return PrefKind(v->index());
}

} // namespace eng
