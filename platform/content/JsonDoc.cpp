#include "platform/content/JsonDoc.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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

namespace {

constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                            rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
constexpr size_t kMaxDepth = 256;

// Line and column (both from 1; columns count characters, not UTF-8 bytes) of a byte offset.
std::pair<int, int> Place(std::string_view text, size_t offset) {
    int line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            line++;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

std::string Found(std::string_view text, size_t at) {
    if (at >= text.size()) return "the end of the file";
    if (static_cast<unsigned char>(text[at]) < 0x20) return "a control character";
    return std::string("'") + text[at] + "'";
}

// The opening quote of the key whose closing quote is at `close` (escaped quotes skipped).
size_t KeyStart(std::string_view text, size_t close) {
    for (size_t i = close; i-- > 0;) {
        if (text[i] != '"') continue;
        size_t slashes = 0;
        while (i > slashes && text[i - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0) return i;
    }
    return 0;
}

} // namespace

// Turns the reader's events into the document's flat arrays: a container's node comes before its
// children's, and its members are gathered in scratch_ and copied out together when it closes.
class JsonParser : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonParser> {
  public:
    JsonParser(JsonDoc& doc, std::string_view original, const std::string& file,
               std::vector<ContentError>& errors, rapidjson::InsituStringStream& stream)
        : doc_(doc), original_(original), file_(file), errors_(errors), stream_(stream) {}

    bool Null() {
        Leaf(JsonDoc::Type::Null);
        return true;
    }
    bool Bool(bool b) {
        Leaf(JsonDoc::Type::Bool).b = b;
        return true;
    }
    bool Int(int i) { return Int64(i); }
    bool Uint(unsigned u) { return Int64(u); }
    bool Int64(int64_t i) {
        Leaf(JsonDoc::Type::Int).i = i;
        return true;
    }
    bool Uint64(uint64_t u) {
        // Too large for a whole number: a number, as the codecs read it.
        if (u > static_cast<uint64_t>(INT64_MAX)) return Double(static_cast<double>(u));
        return Int64(static_cast<int64_t>(u));
    }
    bool Double(double d) {
        Leaf(JsonDoc::Type::Float).f = d;
        return true;
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        Leaf(JsonDoc::Type::String).s = {str, length};
        return true;
    }
    bool StartObject() { return Open(false); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        open_.back().key = std::string_view(str, length);
        open_.back().keyAt = KeyAt();
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    // Set when a handler stopped the reader.
    std::string stopped_;
    size_t stoppedAt_ = 0;

  private:
    struct Opened {
        bool isArray;
        size_t start; // where its members start in scratch_
        uint32_t node;
        std::string_view key; // of the member being read
        size_t keyAt = 0;     // its opening quote in the text
    };
    struct Pending {
        JsonDoc::Member member;
        size_t keyAt;
    };

    // The reader parses a string on a copy of the stream, so during Key() the stream still stands
    // at the opening quote; found from the closing one otherwise.
    size_t KeyAt() const {
        size_t at = stream_.Tell();
        if (at < original_.size() && original_[at] == '"') return at;
        return at > 0 ? KeyStart(original_, at - 1) : 0;
    }

    uint32_t NewNode(JsonDoc::Type type) {
        doc_.nodes_.emplace_back();
        doc_.nodes_.back().type = type;
        auto n = static_cast<uint32_t>(doc_.nodes_.size() - 1);
        if (!open_.empty())
            scratch_.push_back(
                {{open_.back().isArray ? std::string_view() : open_.back().key, n}, open_.back().keyAt});
        return n;
    }
    JsonDoc::Node& Leaf(JsonDoc::Type type) { return doc_.nodes_[NewNode(type)]; }

    bool Open(bool isArray) {
        if (open_.size() >= kMaxDepth) {
            stopped_ = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            stoppedAt_ = stream_.Tell();
            return false;
        }
        uint32_t self = NewNode(isArray ? JsonDoc::Type::Array : JsonDoc::Type::Object);
        open_.push_back({isArray, scratch_.size(), self, {}, 0});
        return true;
    }

    bool Close() {
        const Opened& o = open_.back();
        JsonDoc::Node& node = doc_.nodes_[o.node];
        node.first = static_cast<uint32_t>(doc_.members_.size());
        node.count = static_cast<uint32_t>(scratch_.size() - o.start);
        for (size_t i = o.start; i < scratch_.size(); ++i)
            doc_.members_.push_back(scratch_[i].member);
        if (!o.isArray) CheckDuplicates(o.start);
        scratch_.resize(o.start);
        open_.pop_back();
        return true;
    }

    // Every key after its first writing, with the place of that second writing.
    void CheckDuplicates(size_t start) {
        const size_t count = scratch_.size() - start;
        auto report = [&](const Pending& p) {
            std::string key(p.member.key);
            auto [line, column] = Place(original_, p.keyAt);
            errors_.push_back({file_, Pointer() + "/" + PointerToken(key),
                               "the key \"" + key + "\" is written twice in one object", line, column});
        };
        if (count <= 16) {
            for (size_t i = 1; i < count; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (scratch_[start + i].member.key == scratch_[start + j].member.key) {
                        report(scratch_[start + i]);
                        break;
                    }
            return;
        }
        // Big objects (tables written as maps) are sorted rather than compared pairwise.
        std::vector<const Pending*> keys;
        keys.reserve(count);
        for (size_t i = start; i < scratch_.size(); ++i)
            keys.push_back(&scratch_[i]);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Pending* a, const Pending* b) { return a->member.key < b->member.key; });
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i]->member.key == keys[i - 1]->member.key) report(*keys[i]);
    }

    // The pointer of the innermost open container (called while it is still open).
    std::string Pointer() const {
        std::string p;
        for (size_t i = 0; i + 1 < open_.size(); ++i) {
            const Opened& o = open_[i];
            // Each outer container is reading the child that holds the next one open.
            p += "/" + (o.isArray ? std::to_string(open_[i + 1].start - o.start - 1)
                                  : PointerToken(std::string(o.key)));
        }
        return p;
    }

    JsonDoc& doc_;
    std::string_view original_;
    const std::string& file_;
    std::vector<ContentError>& errors_;
    rapidjson::InsituStringStream& stream_;
    std::vector<Opened> open_;
    std::vector<Pending> scratch_;
};

namespace {

// The reader's error in the words of the rest of the content errors, and the place it points at.
std::string Explain(rapidjson::ParseErrorCode code, std::string_view text, size_t& at) {
    using namespace rapidjson;
    switch (code) {
    case kParseErrorDocumentEmpty:
        return "expected a value, found the end of the file";
    case kParseErrorDocumentRootNotSingular:
        return "unexpected text after the end of the document";
    case kParseErrorValueInvalid:
        // A misspelt word ("tru") is reported where it starts, not where the reader gave up.
        while (at > 0 && at <= text.size() && std::isalpha(static_cast<unsigned char>(text[at - 1])))
            --at;
        return "expected a value, found " + Found(text, at);
    case kParseErrorObjectMissName:
        return "expected a key in quotes, found " + Found(text, at);
    case kParseErrorObjectMissColon:
        return "expected ':' after a key, found " + Found(text, at);
    case kParseErrorObjectMissCommaOrCurlyBracket:
        return "expected ',' or '}' after a member, found " + Found(text, at);
    case kParseErrorArrayMissCommaOrSquareBracket:
        return "expected ',' or ']' after an element, found " + Found(text, at);
    case kParseErrorStringUnicodeEscapeInvalidHex:
        return "expected 4 hex digits after \\u";
    case kParseErrorStringUnicodeSurrogateInvalid:
        return "unpaired surrogate in \\u escape";
    case kParseErrorStringEscapeInvalid:
        // The reader reports a raw control character in a string as a bad escape too.
        if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x20)
            return "control character in a string (write it as an escape)";
        ++at; // the letter after the backslash
        return "invalid escape \\" + std::string(at < text.size() ? 1 : 0, at < text.size() ? text[at] : ' ');
    case kParseErrorStringMissQuotationMark:
        return "unterminated string";
    case kParseErrorStringInvalidEncoding:
        if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x20)
            return "control character in a string (write it as an escape)";
        return "a string that is not UTF-8";
    case kParseErrorNumberTooBig:
        return "number out of range";
    case kParseErrorNumberMissFraction:
        return "expected a digit after '.', found " + Found(text, at);
    case kParseErrorNumberMissExponent:
        return "expected a digit in an exponent, found " + Found(text, at);
    default:
        return GetParseError_En(code);
    }
}

} // namespace

bool JsonDoc::Parse(std::string text, const std::string& file, JsonDoc& out,
                    std::vector<ContentError>& errors) {
    out = JsonDoc();
    auto fail = [&](const std::string& message, size_t at) {
        auto [line, column] = Place(text, at);
        errors.push_back({file, "", "malformed JSON: " + message, line, column});
        out = JsonDoc();
        return false;
    };
    // The reader stops at a NUL byte as at the end of the text; nothing after one may go unread.
    if (size_t nul = text.find('\0'); nul != std::string::npos) return fail("a NUL byte in the text", nul);

    // The reader decodes strings in place, so the document keeps a copy whose strings it points into,
    // and places in messages are worked out on the text as written.
    out.text_ = std::make_unique<std::string>(text);
    // Upper bounds from the text size keep the arrays from growing many times.
    out.nodes_.reserve(text.size() / 8 + 1);
    out.members_.reserve(text.size() / 8 + 1);
    rapidjson::InsituStringStream stream(out.text_->data());
    JsonParser handler(out, text, file, errors, stream);
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
    if (!result) {
        if (result.Code() == rapidjson::kParseErrorTermination)
            return fail(handler.stopped_, handler.stoppedAt_);
        size_t at = result.Offset();
        std::string message = Explain(result.Code(), text, at);
        return fail(message, at);
    }
    return true;
}

bool JsonDoc::ParseJson(std::string text, const std::string& file, Json& out,
                        std::vector<ContentError>& errors) {
    JsonDoc doc;
    if (!Parse(std::move(text), file, doc, errors)) return false;
    out = doc.Root().ToJson();
    return true;
}

bool JsonDoc::ReadJson(const std::string& file, Json& out, std::vector<ContentError>& errors) {
    JsonDoc doc;
    if (!Read(file, doc, errors)) return false;
    out = doc.Root().ToJson();
    return true;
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
