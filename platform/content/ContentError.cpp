/*
 * Formats content problems as text and escapes keys for the JSON pointers in them.
 */
#include "platform/content/ContentError.h"

namespace eng {

std::string ContentError::Text() const {
    if (line > 0) {
        std::string place = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
        return place + (pointer.empty() ? "" : pointer + ": ") + message;
    }
    if (pointer.empty()) return file + ": " + message;
    return file + ": " + pointer + ": " + message;
}

std::string JoinErrors(const std::vector<ContentError>& errors, const char* separator) {
    std::string out;
    for (auto& e : errors) {
        // Text is never empty, as it holds at least ": ", so an empty out marks the first error.
        if (!out.empty()) out += separator;
        out += e.Text();
    }
    return out;
}

std::string PointerToken(const std::string& key) {
    if (key.find_first_of("~/") == std::string::npos) return key;
    std::string out;
    // A single pass never escapes an added "~" again: "a/b~c" gives "a~1b~0c".
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

} // namespace eng
