#pragma once
// One problem found in a content file: the file, where in it (a JSON pointer, or a line and column
// for text that is not JSON at all) and what was expected there.
#include <string>
#include <vector>

namespace eng {

struct ContentError {
    std::string file;    // as opened ("content/scenes/Hall.json")
    std::string pointer; // RFC 6901 ("/objects/2/components/1/fields/speedMove"); "" for the whole file
    std::string message; // what was expected, what was found
    int line = 0;        // 1-based, for what the reader finds (syntax, repeated keys); 0 otherwise
    int column = 0;

    // "content/scenes/Hall.json: /objects/2/name: expected a string, found a number 3",
    // "content/scenes/Hall.json:12:5: malformed JSON: ..." for malformed text, or
    // "content/scenes/Hall.json:12:5: /objects/2/name: the key ..." when both are known.
    std::string Text() const;
    bool operator==(const ContentError&) const = default;
};

// The errors of one load, one line each.
std::string JoinErrors(const std::vector<ContentError>& errors, const char* separator = "\n");

// A JSON pointer token for an object key ("~" and "/" escaped as "~0" and "~1").
std::string PointerToken(const std::string& key);

} // namespace eng
