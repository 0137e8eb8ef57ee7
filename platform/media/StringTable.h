#pragma once
// One string table of one locale: a flat JSON object of entry key -> text
// (content/locales/vi/hint.json: {"Miss_2": "..."}).
#include <map>
#include <memory>
#include <string>

namespace eng {

class StringTable {
  public:
    // Reads a table file; null with `error` naming the file and place when it cannot be read at all.
    // Entries that are not strings are left out, each reported in `warnings` (one line per entry).
    static std::unique_ptr<StringTable> Load(const std::string& file, std::string& error,
                                             std::string& warnings);
    // The same from JSON text; `name` is used in messages.
    static std::unique_ptr<StringTable> Parse(const std::string& text, const std::string& name,
                                              std::string& error, std::string& warnings);

    // The entry's text, or null when the table has no such entry.
    const std::string* Find(const std::string& key) const;
    int Size() const { return static_cast<int>(entries_.size()); }

  private:
    std::map<std::string, std::string> entries_;
};

} // namespace eng
