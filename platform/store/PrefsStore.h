#pragma once
// The saved key-value store of ints, floats and strings: one SQLite file, prefs.sqlite3, in the data
// folder. Every set is committed before it returns; reads come from a copy held in memory.
// Used from the frame thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class PrefKind { Int, Float, String };

class PrefsStore {
  public:
    // An empty store held in memory only, until Open.
    PrefsStore() = default;
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The process-wide store the game reads and writes; in memory until Open is called on it.
    static PrefsStore& Main();

    // Closes any open file, then loads `folder`/prefs.sqlite3 (creating the folder and file as needed)
    // and replaces what is in memory with it. A corrupt file is moved aside and the store starts empty;
    // an unwritable folder leaves the store in memory. Either logs one error line. True if sets reach a file.
    bool Open(const std::filesystem::path& folder);
    // Closes the file; the store is then empty and in memory, as a new one.
    void Close();
    // True while sets are written to a file.
    bool IsSaving() const { return db_ != nullptr; }
    // The file sets are written to (empty while in memory).
    const std::filesystem::path& FilePath() const { return file_; }

    // Stores the value under `key`, replacing any value of any kind; committed to the file on return.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // The value under `key`, or `def` if the key is missing or holds another kind.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    // True if `key` holds a value of any kind.
    bool HasKey(std::string_view key) const;
    // The kind of value under `key`, none if missing.
    std::optional<PrefKind> KindOf(std::string_view key) const;
    // Number of keys held.
    size_t Size() const { return values_.size(); }
    // Removes every key, from memory and the file (tests and tools; the game never clears the store).
    void DeleteAll();

  private:
    using Value = std::variant<std::int64_t, float, std::string>;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Values = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    enum class OpenResult { Ok, Corrupt, Unwritable };

    OpenResult OpenFile(const std::filesystem::path& path, std::string& reason);
    OpenResult LoadRows(sqlite3* db, Values& out, std::string& reason);
    void LoadReadOnly(const std::filesystem::path& path);
    bool MoveAside(const std::filesystem::path& path, std::filesystem::path& movedTo, std::string& error);
    void Write(std::string_view key, const Value& value);
    void CloseDb();
    const Value* Find(std::string_view key) const;
    // A value read as another kind than it was saved as: the caller's default is used and the store
    // keeps what it has; said once per key in the log.
    void WrongKind(std::string_view key, const Value& v, const char* asked) const;

    Values values_;
    mutable std::unordered_map<std::string, bool> wrongKindSaid_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool writeFailing_ = false; // a failed write was logged; stay quiet until one succeeds
};

} // namespace eng
