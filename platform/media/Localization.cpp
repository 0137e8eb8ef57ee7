/*
 * Loads the locale list, tracks the selected locale and serves texts from string tables read on
 * first use. Initialize() only resets state; the second Update() runs Complete(), which reads the
 * list, selects the first locale and notifies listeners. Get() goes through Table() to the cached
 * StringTable and falls back to the key at each failure. Listeners survive both Initialize() and
 * Reset(), so existing bindings follow a restart.
 */
#include "platform/media/Localization.h"

#include "platform/content/JsonDoc.h"

#include <fstream>
#include <sstream>

#include "platform/content/AssetCache.h"
#include "platform/content/Declaration.h"
#include "platform/runtime/Log.h"

namespace eng {

Localization& Localization::Get() {
    static Localization instance;
    return instance;
}

void Localization::Initialize(std::string folder) {
    folder_ = folder.empty() ? AssetCache::Main().Root() + "/locales" : std::move(folder);
    state_ = State::Starting;
    updatesLeft_ = 2;
    locales_.clear();
    selected_ = -1;
    tables_.clear();
    logged_.clear();
}

Until Localization::WhenReady() const {
    return Until([this] { return IsReady(); });
}

void Localization::Update() {
    // The counter starts at 2: the first update leaves 1, the second reaches 0 and completes.
    // Outside Starting it is not touched.
    if (state_ == State::Starting && --updatesLeft_ <= 0) Complete();
}

void Localization::Reset() {
    state_ = State::Idle;
    folder_.clear();
    locales_.clear();
    selected_ = -1;
    tables_.clear();
    logged_.clear();
}

void Localization::Complete() {
    std::string file = folder_ + "/locales.json";
    // Ready is set even if reading fails, so waiting sequences resume. It must also precede
    // Notify(), because listeners that call Get() would otherwise receive only keys.
    state_ = State::Ready;
    Json j;
    std::vector<ContentError> errors;
    bool read = JsonDoc::ReadJson(file, j, errors);
    for (auto& e : errors)
        Log::ErrorF(e.Text(), read ? "" : "; no language is available");
    if (read && errors.empty()) {
        // A null document counts as an empty list and is not reported.
        if (!j.is_null() && !j.is_array())
            Log::ErrorF(file, ": expected an array of {\"code\", \"name\"}, found ", Describe(j));
        if (j.is_array())
            for (size_t i = 0; i < j.size(); ++i) {
                const Json& e = j[i];
                // The object and contains tests come before the lookups that rely on them. The
                // size test rejects entries with extra members.
                bool ok = e.is_object() && e.size() == 2 && e.contains("code") && e["code"].is_string() &&
                          !e["code"].get<std::string>().empty() && e.contains("name") &&
                          e["name"].is_string();
                if (!ok) {
                    Log::ErrorF(file, " at /", i, ": expected {\"code\": text, \"name\": text}, found ",
                                Describe(e), "; left out");
                    continue;
                }
                LocaleInfo info{e["code"].get<std::string>(), e["name"].get<std::string>()};
                bool duplicate = false;
                // The first entry with a code wins: en, vi, en leaves en, vi. Left-out entries
                // leave no gap, so a locale's index can be lower than its position in the file.
                for (auto& l : locales_)
                    duplicate |= l.code == info.code;
                if (duplicate) {
                    Log::ErrorF(file, " at /", i, ": locale \"", info.code, "\" is listed twice; left out");
                    continue;
                }
                locales_.push_back(std::move(info));
            }
    }
    selected_ = locales_.empty() ? -1 : 0;
    Notify();
}

bool Localization::SelectLocale(int index) {
    if (state_ != State::Ready) {
        Log::ErrorF("Localisation: locale ", index,
                    " selected before initialisation finished; nothing selected");
        return false;
    }
    if (index < 0 || index >= static_cast<int>(locales_.size())) {
        Log::ErrorF("Localisation: no locale ", index, " (", locales_.size(),
                    " available); nothing selected");
        return false;
    }
    // Choosing the current locale again succeeds without notifying anyone.
    if (index == selected_) return true;
    selected_ = index;
    Notify();
    return true;
}

const LocaleInfo* Localization::SelectedLocale() const {
    // Points into locales_, so the result must not be kept across Initialize() or Reset().
    return selected_ >= 0 ? &locales_[selected_] : nullptr;
}

void Localization::LogOnce(const std::string& key, bool error, const std::string& text) {
    // The insert fails for a key already present, which is what silences repeats until the set is
    // cleared.
    if (!logged_.insert(key).second) return;
    error ? Log::Error(text) : Log::Warning(text);
}

const StringTable* Localization::Table(const std::string& table) {
    // Requires a selected locale; Get() checks that before calling.
    const std::string& code = locales_[selected_].code;
    auto key = std::make_pair(code, table);
    // A remembered null is returned here as well, so an unreadable file is not opened again on
    // each lookup.
    if (auto it = tables_.find(key); it != tables_.end()) return it->second.get();
    std::string file = folder_ + "/" + code + "/" + table + ".json", error, warnings;
    std::unique_ptr<StringTable> loaded;
    // Names such as "a/b" or ".." are refused before a path built from them is opened.
    if (table.empty() || table.find('/') != std::string::npos || table.find("..") != std::string::npos)
        error = "Localisation: \"" + table + "\" is not a table name";
    else
        loaded = StringTable::Load(file, error, warnings);
    if (!loaded) LogOnce("table\n" + code + "\n" + table, true, error);
    std::istringstream lines(warnings);
    for (std::string line; std::getline(lines, line);)
        Log::Warning(line);
    // The map owns the table; the pointer stays good until tables_ is cleared.
    return (tables_[key] = std::move(loaded)).get();
}

std::string Localization::Get(const std::string& table, const std::string& key) {
    if (state_ != State::Ready) return key;
    if (selected_ < 0) {
        // The "none", "table" and "entry" prefixes keep the three kinds of message from silencing
        // each other.
        LogOnce("none\n" + table + "\n" + key, false,
                "Localisation: no locale selected; \"" + key + "\" of table \"" + table + "\" shows its key");
        return key;
    }
    const StringTable* t = Table(table);
    if (!t) return key; // the table's own error was logged once
    if (const std::string* text = t->Find(key)) return *text;
    const std::string& code = locales_[selected_].code;
    LogOnce("entry\n" + code + "\n" + table + "\n" + key, false,
            "Localisation: no entry \"" + key + "\" in table \"" + table + "\" for locale " + code + " (" +
                folder_ + "/" + code + "/" + table + ".json)");
    return key;
}

int Localization::AddListener(std::function<void()> onChange) {
    // Stores the same id that the next line returns before incrementing. Ids start at 1, so 0 can
    // stand for no listener.
    listeners_.emplace_back(nextListener_, std::move(onChange));
    return nextListener_++;
}

void Localization::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Localization::Notify() {
    // A snapshot: a listener may add or remove listeners while it runs.
    auto snapshot = listeners_;
    // Each id is looked up again in the live list, so a listener removed by an earlier one is
    // skipped. One added during the pass waits for the next change.
    for (auto& [id, fn] : snapshot) {
        bool stillThere = false;
        for (auto& l : listeners_)
            stillThere |= l.first == id;
        if (stillThere) fn();
    }
}

} // namespace eng
