#include "platform/content/JsonDoc.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace eng {

// ------------------------------------------------------------------------------------------ values

bool JsonDoc::Value::Bool() const {
    return is_boolean() && doc_->nodes_[index_].b;
}
int64_t JsonDoc::Value::Int() const {
    if (!doc_) return 0;
    const Node& n = doc_->nodes_[index_];
    return n.type == Type::Int ? n.i : n.type == Type::Float ? static_cast<int64_t>(n.f) : 0;
}
double JsonDoc::Value::Number() const {
    if (!doc_) return 0;
    const Node& n = doc_->nodes_[index_];
    return n.type == Type::Float ? n.f : n.type == Type::Int ? static_cast<double>(n.i) : 0;
}
std::string_view JsonDoc::Value::String() const {
    if (!is_string()) return {};
    const Node& n = doc_->nodes_[index_];
    return {n.s.p, n.s.n};
}
Json JsonDoc::Value::ToJson() const {
    switch (type()) {
    case Type::Null:
        return nullptr;
    case Type::Bool:
        return Bool();
    case Type::Int:
        return Int();
    case Type::Float:
        return Number();
    case Type::String:
        return std::string(String());
    case Type::Array: {
        Json a = Json::array();
        a.get_ref<Json::array_t&>().reserve(size());
        for (size_t i = 0; i < size(); ++i)
            a.push_back((*this)[i].ToJson());
        return a;
    }
    case Type::Object: {
        Json o = Json::object();
        for (size_t i = 0; i < size(); ++i)
            o[std::string(Key(i))] = (*this)[i].ToJson();
        return o;
    }
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------------ parser

class JsonParser {
  public:
    JsonParser(JsonDoc& doc, const std::string& file, std::vector<ContentError>& errors)
        : doc_(doc), file_(file), errors_(errors) {
        const std::string& t = *doc.text_;
        begin_ = p_ = t.data();
        end_ = begin_ + t.size();
    }

    bool Run() {
        // Upper bounds from the text size keep the arrays from growing many times.
        doc_.nodes_.reserve((end_ - begin_) / 8 + 1);
        doc_.members_.reserve((end_ - begin_) / 8 + 1);
        SkipSpace();
        if (!ParseValue(0)) return false;
        SkipSpace();
        if (p_ != end_) return Fail("unexpected text after the end of the document");
        return true;
    }

    const char* failedAt_ = nullptr;
    std::string failure_;

  private:
    static constexpr int kMaxDepth = 256;

    // An open container: where its children start in scratch_, and the key of the member being read.
    struct Open {
        bool isArray;
        size_t start;
        std::string_view key;
    };

    bool Fail(std::string message) {
        failedAt_ = p_;
        failure_ = std::move(message);
        return false;
    }
    std::string Found() const {
        if (p_ >= end_) return "the end of the file";
        if (static_cast<unsigned char>(*p_) < 0x20) return "a control character";
        return std::string("'") + *p_ + "'";
    }
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    uint32_t NewNode(JsonDoc::Type type) {
        doc_.nodes_.emplace_back();
        doc_.nodes_.back().type = type;
        return static_cast<uint32_t>(doc_.nodes_.size() - 1);
    }

    bool ParseValue(int depth) {
        if (p_ >= end_) return Fail("expected a value, found the end of the file");
        switch (*p_) {
        case '{':
            return ParseContainer(false, depth);
        case '[':
            return ParseContainer(true, depth);
        case '"': {
            std::string_view s;
            if (!ParseString(s)) return false;
            uint32_t n = NewNode(JsonDoc::Type::String);
            doc_.nodes_[n].s = {s.data(), static_cast<uint32_t>(s.size())};
            return true;
        }
        case 't':
            return Literal("true", JsonDoc::Type::Bool, true);
        case 'f':
            return Literal("false", JsonDoc::Type::Bool, false);
        case 'n':
            return Literal("null", JsonDoc::Type::Null, false);
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ParseNumber();
            return Fail("expected a value, found " + Found());
        }
    }

    bool Literal(std::string_view word, JsonDoc::Type type, bool b) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return Fail("expected a value, found " + Found());
        p_ += word.size();
        uint32_t n = NewNode(type);
        doc_.nodes_[n].b = b;
        return true;
    }

    bool ParseNumber() {
        const char* start = p_;
        bool isFloat = false;
        if (*p_ == '-') ++p_;
        if (p_ < end_ && *p_ == '0') {
            ++p_;
        } else if (p_ < end_ && *p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        } else {
            return Fail("expected a digit in a number, found " + Found());
        }
        if (p_ < end_ && *p_ == '.') {
            isFloat = true;
            ++p_;
            if (p_ >= end_ || *p_ < '0' || *p_ > '9')
                return Fail("expected a digit after '.', found " + Found());
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            isFloat = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || *p_ < '0' || *p_ > '9')
                return Fail("expected a digit in an exponent, found " + Found());
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        uint32_t n = NewNode(JsonDoc::Type::Int);
        JsonDoc::Node& node = doc_.nodes_[n];
        if (!isFloat) {
            auto r = std::from_chars(start, p_, node.i);
            if (r.ec == std::errc()) return true;
        }
        // Too large for a whole number, or written with a fraction or exponent.
        node.type = JsonDoc::Type::Float;
        auto r = std::from_chars(start, p_, node.f);
        if (r.ec != std::errc()) {
            p_ = start;
            return Fail("number out of range");
        }
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    bool Hex4(uint32_t& v) {
        if (end_ - p_ < 4) return Fail("expected 4 hex digits after \\u");
        v = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            char c = *p_;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return Fail("expected 4 hex digits after \\u, found " + Found());
        }
        return true;
    }

    // At the opening quote; leaves p_ after the closing one.
    bool ParseString(std::string_view& out) {
        ++p_;
        const char* start = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20)
            ++p_;
        if (p_ < end_ && *p_ == '"') {
            out = std::string_view(start, p_ - start);
            ++p_;
            return true;
        }
        // Escapes: decode into a string of the document's own.
        std::string& s = doc_.decoded_.emplace_back(start, p_ - start);
        while (true) {
            if (p_ >= end_) return Fail("unterminated string");
            char c = *p_;
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in a string (write it as an escape)");
            if (c != '\\') {
                s += c;
                ++p_;
                continue;
            }
            ++p_;
            if (p_ >= end_) return Fail("unterminated string");
            char e = *p_++;
            switch (e) {
            case '"':
                s += '"';
                break;
            case '\\':
                s += '\\';
                break;
            case '/':
                s += '/';
                break;
            case 'b':
                s += '\b';
                break;
            case 'f':
                s += '\f';
                break;
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            case 'u': {
                uint32_t c1;
                if (!Hex4(c1)) return false;
                if (c1 >= 0xD800 && c1 <= 0xDBFF) {
                    uint32_t c2;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        return Fail("unpaired surrogate in \\u escape");
                    p_ += 2;
                    if (!Hex4(c2)) return false;
                    if (c2 < 0xDC00 || c2 > 0xDFFF) return Fail("unpaired surrogate in \\u escape");
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                } else if (c1 >= 0xDC00 && c1 <= 0xDFFF) {
                    return Fail("unpaired surrogate in \\u escape");
                }
                AppendUtf8(s, c1);
                break;
            }
            default:
                --p_;
                return Fail("invalid escape \\" + std::string(1, e));
            }
        }
        ++p_;
        out = s;
        return true;
    }

    bool ParseContainer(bool isArray, int depth) {
        if (depth >= kMaxDepth) return Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        const char close = isArray ? ']' : '}';
        uint32_t self = NewNode(isArray ? JsonDoc::Type::Array : JsonDoc::Type::Object);
        open_.push_back({isArray, scratch_.size(), {}});
        ++p_;
        SkipSpace();
        if (p_ < end_ && *p_ == close) {
            ++p_;
        } else {
            while (true) {
                std::string_view key;
                if (!isArray) {
                    if (p_ >= end_ || *p_ != '"') return Fail("expected a key in quotes, found " + Found());
                    if (!ParseString(key)) return false;
                    SkipSpace();
                    if (p_ >= end_ || *p_ != ':') return Fail("expected ':' after a key, found " + Found());
                    ++p_;
                    SkipSpace();
                    open_.back().key = key;
                }
                uint32_t child = static_cast<uint32_t>(doc_.nodes_.size());
                if (!ParseValue(depth + 1)) return false;
                scratch_.push_back({key, child});
                SkipSpace();
                if (p_ < end_ && *p_ == ',') {
                    ++p_;
                    SkipSpace();
                    continue;
                }
                if (p_ < end_ && *p_ == close) {
                    ++p_;
                    break;
                }
                return Fail(std::string("expected ',' or '") + close + "' " +
                            (isArray ? "after an element" : "after a member") + ", found " + Found());
            }
        }
        size_t start = open_.back().start;
        JsonDoc::Node& node = doc_.nodes_[self];
        node.first = static_cast<uint32_t>(doc_.members_.size());
        node.count = static_cast<uint32_t>(scratch_.size() - start);
        doc_.members_.insert(doc_.members_.end(), scratch_.begin() + start, scratch_.end());
        if (!isArray) CheckDuplicates(node);
        scratch_.resize(start);
        open_.pop_back();
        return true;
    }

    void CheckDuplicates(const JsonDoc::Node& node) {
        const JsonDoc::Member* m = doc_.members_.data() + node.first;
        auto report = [&](std::string_view key) {
            errors_.push_back({file_, Pointer() + "/" + PointerToken(std::string(key)),
                               "the key \"" + std::string(key) + "\" is written twice in one object", 0, 0});
        };
        if (node.count <= 16) {
            for (uint32_t i = 1; i < node.count; ++i)
                for (uint32_t j = 0; j < i; ++j)
                    if (m[i].key == m[j].key) {
                        report(m[i].key);
                        break;
                    }
            return;
        }
        // Big objects (tables written as maps) are sorted rather than compared pairwise.
        std::vector<std::string_view> keys;
        keys.reserve(node.count);
        for (uint32_t i = 0; i < node.count; ++i)
            keys.push_back(m[i].key);
        std::sort(keys.begin(), keys.end());
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i] == keys[i - 1] && (i + 1 == keys.size() || keys[i + 1] != keys[i])) report(keys[i]);
    }

    // The pointer of the innermost open container (called while it is still open).
    std::string Pointer() const {
        std::string p;
        for (size_t i = 0; i + 1 < open_.size(); ++i) {
            const Open& o = open_[i];
            // Each outer container is reading the child that holds the next one open.
            p += "/" + (o.isArray ? std::to_string(ChildIndex(i)) : PointerToken(std::string(o.key)));
        }
        return p;
    }
    size_t ChildIndex(size_t level) const { return open_[level + 1].start - open_[level].start; }

    JsonDoc& doc_;
    const std::string& file_;
    std::vector<ContentError>& errors_;
    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<Open> open_;
    std::vector<JsonDoc::Member> scratch_;
};

bool JsonDoc::Parse(std::string text, const std::string& file, JsonDoc& out,
                    std::vector<ContentError>& errors) {
    out = JsonDoc();
    out.text_ = std::make_unique<std::string>(std::move(text));
    JsonParser parser(out, file, errors);
    if (parser.Run()) return true;
    const std::string& t = *out.text_;
    int line = 1, column = 1;
    for (const char* c = t.data(); c < parser.failedAt_; ++c) {
        if (*c == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) {
            ++column; // columns count characters, not UTF-8 bytes
        }
    }
    errors.push_back({file, "", "malformed JSON: " + parser.failure_, line, column});
    out = JsonDoc();
    return false;
}

bool JsonDoc::Read(const std::string& file, JsonDoc& out, std::vector<ContentError>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back({file, "", "cannot open the file", 0, 0});
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(std::move(text).str(), file, out, errors);
}

} // namespace eng
