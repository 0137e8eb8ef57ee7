// The content JSON reader: values as written, strict syntax with line and column, repeated keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/JsonDoc.h"

using namespace eng;

namespace {
// Feeds JSON text to the reader under the fixed name t.json, so an error's text can be compared
// whole. Good text is read back through views taken from Root() and Find(), while refused text
// must leave one error and a root that tests false. A repeated key lies between the two: Parse
// still returns true but the error list is not empty, so a caller has to look at both.
bool Parse(const std::string& text, JsonDoc& doc, std::vector<ContentError>& errors) {
    return JsonDoc::Parse(text, "t.json", doc, errors);
}
} // namespace

TEST(JsonDocTest, ReadsEveryKindOfValueAsWritten) {
    JsonDoc doc;
    std::vector<ContentError> errors;
    // The raw string hands the backslashes on untouched, so the escapes are decoded by the reader
    // and not by the compiler. The last number is 2^63, one more than a signed 64-bit integer can
    // hold.
    ASSERT_TRUE(Parse(R"({"a": [true, false, null, 0, -12, 3.5, 1e3, 9223372036854775808],
                          "s": "tab\there \"q\" \u00e9 \ud83d\ude00 \/", "o": {}, "e": [], "k": "Đèn"})",
                      doc, errors));
    EXPECT_TRUE(errors.empty());
    JsonDoc::Value a = doc.Root().Find("a");
    ASSERT_EQ(a.size(), 8u);
    EXPECT_TRUE(a[0].Bool());
    EXPECT_TRUE(a[2].is_null());
    EXPECT_TRUE(a[4].is_number_integer());
    EXPECT_EQ(a[4].Int(), -12);
    EXPECT_FALSE(a[5].is_number_integer());
    EXPECT_DOUBLE_EQ(a[5].Number(), 3.5);
    EXPECT_FALSE(a[6].is_number_integer()) << "an exponent makes a number a float, as in the codecs";
    EXPECT_DOUBLE_EQ(a[7].Number(), 9223372036854775808.0) << "too large for a whole number";
    EXPECT_EQ(doc.Root().Find("s").String(), "tab\there \"q\" \xC3\xA9 \xF0\x9F\x98\x80 /");
    EXPECT_EQ(doc.Root().Find("k").String(), "Đèn");
    EXPECT_TRUE(doc.Root().Find("o").is_object());
    EXPECT_FALSE(doc.Root().Find("missing"));
    EXPECT_EQ(doc.Root().ToJson()["a"][6], Json(1000.0));

    // Views stay valid when the document moves.
    JsonDoc moved = std::move(doc);
    EXPECT_EQ(moved.Root().Find("s").String().substr(0, 3), "tab");
}

TEST(JsonDocTest, MalformedTextNamesItsLineAndColumn) {
    struct Case {
        const char* text;
        int line, column;
        const char* message;
    };
    // Columns start at 1 and count characters, not bytes: in {"é": x} the x is the seventh
    // character but the eighth byte, and 7 is expected.
    const Case cases[] = {
        {"{\"a\": 1,\n  \"b\" 2}", 2, 7, "expected ':' after a key, found '2'"},
        {"{\"a\": [1, 2,]}", 1, 13, "expected a value, found ']'"},
        {"{\"a\": 1} x", 1, 10, "unexpected text after the end"},
        {"{\"a\": tru}", 1, 7, "expected a value"},
        {"{\"a\": 01}", 1, 8, "expected ',' or '}' after a member, found '1'"},
        {"{\"a\": \"b\n\"}", 1, 9, "control character in a string"},
        {"{\"a\": \"\\x\"}", 1, 9, "invalid escape \\x"},
        {"{\"a\": \"\\ud800\"}", 1, 8, "unpaired surrogate"}, // at the escape left unpaired
        {"{\"a\": 1", 1, 8, "found the end of the file"},
        {"", 1, 1, "expected a value, found the end of the file"},
        {"{\"é\": x}", 1, 7, "expected a value, found 'x'"},
        {"{\"a\": \"\xff\"}", 1, 8, "a string that is not UTF-8"},
    };
    for (const Case& c : cases) {
        JsonDoc doc;
        std::vector<ContentError> errors;
        EXPECT_FALSE(Parse(c.text, doc, errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].line, c.line) << c.text;
        EXPECT_EQ(errors[0].column, c.column) << c.text;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos)
            << c.text << ": " << errors[0].message;
        EXPECT_FALSE(doc.Root());
    }
}

TEST(JsonDocTest, TextAfterANulByteIsNotLeftUnread) {
    JsonDoc doc;
    std::vector<ContentError> errors;
    // The length is passed because a string built from the bare literal would end at the first
    // NUL, leaving only the valid first object.
    EXPECT_FALSE(Parse(std::string("{\"a\": 1}\n\0{\"b\": 2}", 19), doc, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Text(), "t.json:2:1: malformed JSON: a NUL byte in the text");
}

TEST(JsonDocTest, DeepNestingIsAnErrorNotACrash) {
    JsonDoc doc;
    std::vector<ContentError> errors;
    // The limit must stop the descent itself, since a reader that recursed 100000 levels could run
    // out of stack.
    EXPECT_FALSE(Parse(std::string(100000, '['), doc, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("nested deeper than"), std::string::npos);
}

TEST(JsonDocTest, AKeyWrittenTwiceIsReportedWithItsPointerAndTheRestStillReads) {
    std::string big = "{";
    // The keys k0 to k39 all differ, so only the k7 added after the loop repeats, with many
    // members in between.
    for (int i = 0; i < 40; ++i)
        big += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    big += "\"k7\": 0}";
    JsonDoc doc;
    std::vector<ContentError> errors;
    ASSERT_TRUE(
        Parse(R"({"objects": [{"name": "A"}, {"name": "B", "x~/y": 1, "x~/y": 2}], "big": )" + big + "}", doc,
              errors));
    ASSERT_EQ(errors.size(), 2u);
    // Column 54 is the opening quote of the second key. A JSON pointer writes ~ as ~0 and / as ~1,
    // so x~/y becomes x~0~1y.
    EXPECT_EQ(errors[0].Text(),
              "t.json:1:54: /objects/1/x~0~1y: the key \"x~/y\" is written twice in one object");
    EXPECT_EQ(errors[1].pointer, "/big/k7");
    EXPECT_EQ(doc.Root().Find("objects")[0].Find("name").String(), "A");
}
