#pragma once
// A parsed content file, read strictly and fast: malformed text is reported with its line and
// column, and a key written twice in one object is an error (the second would silently hide the
// first), with its pointer, line and column. RapidJSON's reader does the parsing (in place, without
// recursion); its events fill flat arrays of nodes whose strings point into the file's text, so a
// 5,000-object scene parses and frees in a few milliseconds; field values are turned into Json one
// at a time for the codecs that read them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Declaration.h"

namespace eng {

class JsonDoc {
  public:
    enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Object };

    // A view of one value of a document; cheap to copy, valid while the document lives. A default
    // or "not found" value is invalid (false) and reads as null.
    class Value {
      public:
        Value() = default;
        explicit operator bool() const { return doc_ != nullptr; }
        Type type() const;
        bool is_null() const { return type() == Type::Null; }
        bool is_boolean() const { return type() == Type::Bool; }
        bool is_number_integer() const { return type() == Type::Int; }
        bool is_number() const { return type() == Type::Int || type() == Type::Float; }
        bool is_string() const { return type() == Type::String; }
        bool is_array() const { return type() == Type::Array; }
        bool is_object() const { return type() == Type::Object; }

        bool Bool() const;
        int64_t Int() const;
        double Number() const; // an integer reads as a number too
        std::string_view String() const;
        // Elements of an array or members of an object, in file order.
        size_t size() const;
        Value operator[](size_t i) const;
        std::string_view Key(size_t i) const; // objects only
        // The member named `key` of an object, or an invalid value.
        Value Find(std::string_view key) const;
        bool Contains(std::string_view key) const { return static_cast<bool>(Find(key)); }

        // The value as Json (deep copy).
        Json ToJson() const;

      private:
        friend class JsonDoc;
        Value(const JsonDoc* doc, uint32_t index) : doc_(doc), index_(index) {}
        const JsonDoc* doc_ = nullptr;
        uint32_t index_ = 0;
    };

    JsonDoc() = default;
    JsonDoc(JsonDoc&&) = default;
    JsonDoc& operator=(JsonDoc&&) = default;
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;

    // Reads and parses `file`; false, with the reason added to `errors`, when it cannot be read or
    // is not JSON. A repeated key is added to `errors` but still gives a document (true), so the
    // rest of the file can be checked too.
    static bool Read(const std::string& file, JsonDoc& out, std::vector<ContentError>& errors);
    // Parses `text`, naming `file` in errors; as Read.
    static bool Parse(std::string text, const std::string& file, JsonDoc& out,
                      std::vector<ContentError>& errors);

    // For files read whole as Json (controllers, string tables, the locale list): as Parse and Read,
    // the top value converted. True with the repeated keys in `errors` when only those were found.
    static bool ParseJson(std::string text, const std::string& file, Json& out,
                          std::vector<ContentError>& errors);
    static bool ReadJson(const std::string& file, Json& out, std::vector<ContentError>& errors);

    // The top value; invalid for an empty document.
    Value Root() const { return nodes_.empty() ? Value() : Value(this, 0); }

  private:
    friend class JsonParser;
    struct Node {
        Type type = Type::Null;
        uint32_t count = 0; // containers: number of children
        uint32_t first = 0; // containers: first child in members_
        union {
            bool b;
            int64_t i;
            double f;
            struct {
                const char* p;
                uint32_t n;
            } s;
        };
    };
    struct Member {
        std::string_view key; // "" for array elements
        uint32_t node;
    };

    std::unique_ptr<std::string> text_; // decoded in place by the reader; never moves, so views stay valid
    std::vector<Node> nodes_;
    std::vector<Member> members_;
};

// Inline: the builder calls these for every key of every object.
inline JsonDoc::Type JsonDoc::Value::type() const {
    return doc_ ? doc_->nodes_[index_].type : Type::Null;
}
inline size_t JsonDoc::Value::size() const {
    if (!doc_) return 0;
    const Node& n = doc_->nodes_[index_];
    return n.type == Type::Array || n.type == Type::Object ? n.count : 0;
}
inline JsonDoc::Value JsonDoc::Value::operator[](size_t i) const {
    if (i >= size()) return {};
    return {doc_, doc_->members_[doc_->nodes_[index_].first + i].node};
}
inline std::string_view JsonDoc::Value::Key(size_t i) const {
    if (!is_object() || i >= size()) return {};
    return doc_->members_[doc_->nodes_[index_].first + i].key;
}
inline JsonDoc::Value JsonDoc::Value::Find(std::string_view key) const {
    if (!is_object()) return {};
    const Node& n = doc_->nodes_[index_];
    for (uint32_t i = 0; i < n.count; ++i) {
        const Member& m = doc_->members_[n.first + i];
        if (m.key == key) return {doc_, m.node};
    }
    return {};
}

} // namespace eng
