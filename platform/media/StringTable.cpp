/*
 * Reads a JSON object into a map of texts, separating fatal problems from tolerable ones. Load()
 * only fetches the file's contents and Parse() does the rest. A null result comes with error set;
 * a table may still come with warnings, which are appended one per line.
 */
#include "platform/media/StringTable.h"

#include <fstream>
#include <sstream>

#include "platform/content/Declaration.h"
#include "platform/content/JsonDoc.h"

namespace eng {

std::unique_ptr<StringTable> StringTable::Load(const std::string& file, std::string& error,
                                               std::string& warnings) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot open the string table";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, error, warnings);
}

std::unique_ptr<StringTable> StringTable::Parse(const std::string& text, const std::string& name,
                                                std::string& error, std::string& warnings) {
    Json j;
    std::vector<ContentError> errors;
    if (!JsonDoc::ParseJson(text, name, j, errors)) {
        error = JoinErrors(errors, "; ");
        return nullptr;
    }
    // A key written twice keeps its last text, and is said, so the table still serves its strings.
    for (auto& e : errors)
        warnings += e.Text() + "\n";
    // Valid JSON of another shape, such as an array, is fatal because it has no entry keys.
    if (!j.is_object()) {
        error = name + ": expected an object of entry key -> text, found " + Describe(j);
        return nullptr;
    }
    auto table = std::make_unique<StringTable>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A bad entry costs only itself: {"a": "x", "b": 3} yields a table with "a" and one
        // warning.
        if (it.value().is_string())
            table->entries_[it.key()] = it.value().get<std::string>();
        else
            warnings +=
                name + " at /" + it.key() + ": expected a string, found " + Describe(it.value()) + "\n";
    }
    return table;
}

const std::string* StringTable::Find(const std::string& key) const {
    auto it = entries_.find(key);
    // The pointer refers to the table's own string, so it must not outlive the table.
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace eng
