#pragma once
// Reads content JSON strictly: malformed text is reported with its line and column, and a key
// written twice in one object is an error (the second would silently hide the first).
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Declaration.h"

namespace eng {

class JsonFile {
public:
    // Reads and parses `file`; false, with the reason added to `errors`, when it cannot be read or
    // is not JSON. A repeated key is added to `errors` but still gives a document (true), so the rest
    // of the file can be checked too.
    static bool Read(const std::string& file, Json& out, std::vector<ContentError>& errors);
    // Parses `text`, naming `file` in errors; as Read.
    static bool Parse(std::string_view text, const std::string& file, Json& out, std::vector<ContentError>& errors);
};

}  // namespace eng
