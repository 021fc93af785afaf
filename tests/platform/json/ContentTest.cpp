/*
 * Checks how JSON content is read and, above all, how its errors are worded. Messages have the
 * form file:line:column: path: reason and are compared whole, so a change of wording or position
 * breaks these tests. Syntax errors come from ParseText(); wrong types and missing fields come
 * from a Node, which is given the same text that was parsed so that its positions refer to it.
 * Excerpt() and LineColumn() are also tested by themselves, and both count characters, not bytes.
 */
#include "platform/json/Content.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::content::ContentError;
using engine::content::Excerpt;
using engine::content::Json;
using engine::content::LineColumn;
using engine::content::Node;
using engine::content::ParseText;

TEST(ContentExcerptTest, KeepsValidUtf8AndCutsLongText) {
    struct Case {
        std::string In;
        // A limit in characters; the "..." is added on top, so "abcdef" with 3 yields six
        // characters.
        std::size_t Max;
        std::string Out;
    };
    // Each byte that isn't part of a valid character becomes one U+FFFD (ef bf bd): two for the
    // overlong slash, four for f4 90 80 80, which lies beyond U+10FFFF. Control characters become
    // "?" instead.
    const std::vector<Case> cases = {
        {"plain", 40, "plain"},
        {"abcdef", 3, "abc..."},
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t..."},  // counted in characters
        {"a\xff"
         "b",
         40,
         "a\xef\xbf\xbd"
         "b"},                                                         // a byte that starts nothing
        {"\xc3", 40, "\xef\xbf\xbd"},                                  // cut inside a character
        {"\xc0\xaf", 40, "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong '/'
        {"\xed\xa0\x80", 40, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", 40, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xf0\x9f\x99\x82", 40, "\xf0\x9f\x99\x82"},
        {"line\nbreak\x1b[2J", 40, "line?break?[2J"},
        {std::string(1 << 20, 'x'), 40, std::string(40, 'x') + "..."},
    };
    // Only the first 20 bytes are printed, because one input is a megabyte long.
    for (const Case& c : cases)
        EXPECT_EQ(Excerpt(c.In, c.Max), c.Out) << ::testing::PrintToString(c.In.substr(0, 20));
}

TEST(ContentPositionTest, LinesAndColumnsCountFromOneInCharacters) {
    const std::string text = "{\n  \"\xc3\xa9\": 1,\n\tx";
    EXPECT_EQ(LineColumn(text, 0), "1:1");
    EXPECT_EQ(LineColumn(text, 2), "2:1");
    EXPECT_EQ(LineColumn(text, 9), "2:7");  // after the two-byte character
    EXPECT_EQ(LineColumn(text, text.size() - 1), "3:2");
    // An offset past the end is treated as the end, one column after the final x; the tab before
    // it counts as one column.
    EXPECT_EQ(LineColumn(text, 1000), "3:3");
}

TEST(ContentParseTest, SyntaxErrorsGiveThePlaceAndQuoteNothing) {
    struct Case {
        std::string Text;
        std::string Message;
    };
    // Bad syntax is placed where parsing stopped, an oversized number at its first digit. The path
    // covers the keys and indexes reached so far, so "bad", which never became a key, adds none.
    // The SECRET value must not appear in the message.
    const std::vector<Case> cases = {
        {"{\"a\": 1,\n \"b\": tru}", "f.json:2:10: b: not valid JSON"},
        {"{\"key\": \"SECRET", "f.json:1:16: key: not valid JSON"},
        {"{\"key\": \"SECRET\xff\"}", "f.json:1:16: key: not valid JSON"},
        {"[1, 2, 1e400]", "f.json:1:8: [2]: number out of range"},
        {"", "f.json:1:1: not valid JSON"},
        {"{\"a\": 1, bad}", "f.json:1:10: not valid JSON"},
        {"{\"levels\": [{\"chunks\": [1, }]}", "f.json:1:28: levels[0].chunks[1]: not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            ParseText(c.Text, "f.json");
            ADD_FAILURE() << "parsed " << c.Text;
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(ContentNodeTest, FieldErrorsGiveTheLineAndColumnOfTheValue) {
    const std::string text =
        "{\n"
        "  \"levels\": [\n"
        "    {\"chunks\": [\"a\", \"b\"]},\n"
        "    {\"name\": \"x\\\"y\", \"chunks\": [[1, {\"k\": \"]\"}], 7]}\n"
        "  ],\n"
        "  \"levels\": [\"last one wins\", {\"n\": 1}]\n"
        "}";
    const Json json = ParseText(text, "l.json");
    const Node root(json, "l.json", "", text);
    struct Case {
        std::function<void()> Fail;
        std::string Message;
    };
    // A missing field has no position of its own, so "m" is reported at column 31, where its
    // enclosing object opens, while the wrongly typed "n" points to its value at column 37.
    const std::vector<Case> cases = {
        {[&] { root["levels"][1]["n"].AsString(); }, "l.json:6:37: levels[1].n: expected a string"},
        {[&] { root["levels"][1]["m"].AsString(); }, "l.json:6:31: levels[1].m: missing"},
        {[&] { root["levels"].AsInt(); }, "l.json:6:13: levels: expected an integer"},
        {[&] { root.AsInt(); }, "l.json:1:1: expected an integer"},
    };
    for (const Case& c : cases) {
        try {
            c.Fail();
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }

    // Inside the first "levels" (as if it were the one kept), past strings and nested arrays
    // holding brackets and quotes.
    const std::string first = text.substr(0, text.find(",\n  \"levels\": [\"last")) + "\n}";
    const Json firstJson = ParseText(first, "l.json");
    const Node firstRoot(firstJson, "l.json", "", first);
    try {
        // The escaped quote in "x\"y" and the "]" inside a string must not be taken for structure;
        // only then is element 1 the 7 at column 50.
        firstRoot["levels"][1]["chunks"][1].AsString();
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), "l.json:4:50: levels[1].chunks[1]: expected a string");
    }
}

TEST(ContentNodeTest, NumbersMustFitAFloat) {
    const std::string text = R"([3.4e38, -3.5e38, 1e-50])";
    const Json json = ParseText(text, "n.json");
    const Node root(json, "n.json", "", text);
    // The largest float is about 3.403e38, so 3.4e38 fits and -3.5e38 throws. 1e-50 is too small
    // for a float but is accepted as zero.
    EXPECT_FLOAT_EQ(root[0].AsFloat(), 3.4e38f);
    EXPECT_THROW(root[1].AsFloat(), ContentError);
    EXPECT_EQ(root[2].AsFloat(), 0.0f);
}

}  // namespace
