#pragma once
// The game's languages: the ordered list of available locales (content/locales/locales.json), the
// current locale, and the string tables behind each (content/locales/<code>/<table>.json).
// Initialize() finishes asynchronously, two frames later (the LocalizationSystem drives it), as a
// platform's localisation would; a sequence waits for it with
//   co_await Localization::Get().WhenReady();
// A missing entry reads as its key and is logged once per table, key and locale.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/StringTable.h"
#include "platform/runtime/Sequence.h"

namespace eng {

struct LocaleInfo {
    std::string code; // folder name: "en", "vi"
    std::string name; // shown to the player: "Tiếng Việt"
};

class Localization {
  public:
    // The game's localisation.
    static Localization& Get();

    // Starts (again) from `folder`, default "<content root>/locales": forgets the locales, tables and
    // selection, and is ready after the second Update from now.
    void Initialize(std::string folder = "");
    bool IsReady() const { return state_ == State::Ready; }
    // An awaiter for sequences: resumes in the first frame where IsReady() holds.
    Until WhenReady() const;
    // Once a frame (LocalizationSystem): finishes a pending initialisation when its time has come.
    void Update();
    // Back to never initialised (tests).
    void Reset();

    // In the order of locales.json; empty until ready.
    const std::vector<LocaleInfo>& AvailableLocales() const { return locales_; }
    // Makes locale `index` current and refreshes every binding. An index out of range (or a call
    // before ready) is logged and selects nothing. Returns whether `index` is now selected.
    bool SelectLocale(int index);
    // The current locale's index; -1 before ready or without locales. Ready starts at 0, the default.
    int SelectedIndex() const { return selected_; }
    // The current locale, or null.
    const LocaleInfo* SelectedLocale() const;

    // The entry's text in the current locale; its key when missing (logged once) or before ready.
    std::string Get(const std::string& table, const std::string& key);

    // Called when the current locale changes (and when initialisation finishes). Returns an id.
    int AddListener(std::function<void()> onChange);
    void RemoveListener(int id);

  private:
    enum class State { Idle, Starting, Ready };
    void Complete();
    void Notify();
    // The table of the current locale, loading it on first use; null when it cannot be read.
    const StringTable* Table(const std::string& table);
    void LogOnce(const std::string& key, bool error, const std::string& text);

    std::string folder_;
    State state_ = State::Idle;
    int updatesLeft_ = 0;
    std::vector<LocaleInfo> locales_;
    int selected_ = -1;
    // Keyed by locale code and table name; null remembers a table that could not be read.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<StringTable>> tables_;
    std::set<std::string> logged_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

} // namespace eng
