/*
 * Builds a Json tree from text while noting keys that repeat. Parse runs the library's event
 * parser over the text with a StrictDom as receiver, which writes straight into the caller's value
 * and keeps a stack of the containers still open. A syntax failure is held in the StrictDom and
 * becomes one error with line and column after the parser has stopped. Read loads the file's bytes
 * and passes them to Parse.
 */
#include "platform/content/JsonFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

// Builds the document like the library's own parser does, and notes keys that repeat.
class StrictDom {
public:
    StrictDom(Json& root, const std::string& file, std::vector<ContentError>& errors)
        : root_(root), file_(file), errors_(errors) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
    bool string(std::string& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) {
        Json* o = Put(Json::object());
        stack_.push_back({o, {}});
        return true;
    }
    // Looks the key up before its value arrives, so a match can only be an earlier member. Parsing
    // goes on after a repeat, and Put then overwrites the earlier value: the last one stays.
    bool key(std::string& k) {
        Level& top = stack_.back();
        if (top.node->contains(k)) {
            std::string pointer = Pointer() + "/" + PointerToken(k);
            errors_.push_back({file_, pointer, "the key \"" + k + "\" is written twice in one object", 0, 0});
        }
        top.key = std::move(k);
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Json* a = Put(Json::array());
        stack_.push_back({a, {}});
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    // Returning false stops the parser; Parse reads the two stored fields afterwards.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) {
        syntaxAt_ = position;
        syntaxMessage_ = ex.what();
        return false;
    }

    size_t syntaxAt_ = 0;
    std::string syntaxMessage_;

private:
    struct Level {
        // Points into the parent container. The parent gets no new element until this level is
        // popped, so the pointer is not moved while in use.
        Json* node;
        std::string key;
    };

    Json* Put(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Level& top = stack_.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(v));
            return &top.node->back();
        }
        Json& slot = (*top.node)[top.key];
        slot = std::move(v);
        return &slot;
    }

    // Path of the innermost open container; key() appends the repeated key itself. In {"a": [{"x":
    // 1, "x": 2}]} the levels give "/a" and "/0", and the error is at "/a/0/x".
    std::string Pointer() const {
        std::string p;
        // Every level but the innermost is filling its newest element (array) or its current key.
        for (size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Level& l = stack_[i];
            p += "/" + (l.node->is_array() ? std::to_string(l.node->size() - 1) : PointerToken(l.key));
        }
        return p;
    }

    Json& root_;
    const std::string& file_;
    std::vector<ContentError>& errors_;
    std::vector<Level> stack_;
};

// "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error while parsing
// value - invalid literal; last read: '"a": x'" keeps only what follows the position.
std::string SyntaxText(const std::string& what) {
    std::string s = what;
    if (size_t at = s.find("column "); at != std::string::npos)
        if (size_t colon = s.find(": ", at); colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}

}  // namespace

bool JsonFile::Parse(std::string_view text, const std::string& file, Json& out, std::vector<ContentError>& errors) {
    StrictDom dom(out, file, errors);
    bool ok = Json::sax_parse(text.begin(), text.end(), &dom);
    if (!ok) {
        int line = 0, column = 0;
        size_t at = dom.syntaxMessage_.find("at line ");
        if (at == std::string::npos ||
            std::sscanf(dom.syntaxMessage_.c_str() + at, "at line %d, column %d", &line, &column) != 2) {
            // Errors past the end (an unclosed object) carry no line; count up to the failing byte.
            line = 1, column = 1;
            for (size_t i = 0; i + 1 < dom.syntaxAt_ && i < text.size(); ++i) {
                if (text[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
        }
        errors.push_back({file, "", "malformed JSON: " + SyntaxText(dom.syntaxMessage_), line, column});
        // The tree was built in place, so a half-filled one is dropped here.
        out = Json();
        return false;
    }
    return true;
}

bool JsonFile::Read(const std::string& file, Json& out, std::vector<ContentError>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back({file, "", "cannot open the file", 0, 0});
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, out, errors);
}

}  // namespace eng
