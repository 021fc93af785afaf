/*
 * Pins the exact text produced by the JSON formatting functions, the streaming writer and the
 * value tree. Float and string results are also parsed with nlohmann::json, to show that the text
 * still carries the same value. The writer is driven as a state machine: inside an object a key
 * must precede its value, containers close in order, and one root completes the document. The last
 * test builds a tree instead and dumps it in one go.
 */
#include "platform/json/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using engine::json::FormatDouble;
using engine::json::FormatFloat;
using engine::json::JsonWriter;
using engine::json::QuoteString;

TEST(JsonWriterTest, FloatsTakeShortestFormWithDecimalPoint) {
    struct Case {
        float value;
        const char* text;       ///< store files: the shortest form, always a decimal point
        const char* eventText;  ///< event values: plain decimal over a play time's range
    };
    // The shortest form is picked before the point is added: 1e+05 has five characters against six
    // for 100000, so it becomes 1.0e+05, while 315360000 has nine against ten for 3.1536e+08 and
    // stays plain.
    const Case cases[] = {
        {3.0f, "3.0", "3.0"},
        {12.5f, "12.5", "12.5"},
        {0.1f, "0.1", "0.1"},
        {-2.0f, "-2.0", "-2.0"},
        {0.0f, "0.0", "0.0"},
        {-0.0f, "-0.0", "-0.0"},
        {0.3f, "0.3", "0.3"},
        {123.456f, "123.456", "123.456"},
        {100000.0f, "1.0e+05", "100000.0"},
        {0.0001f, "1.0e-04", "0.0001"},
        {1.0e-7f, "1.0e-07", "0.0000001"},
        {1.5e-7f, "1.5e-07", "0.00000015"},
        {1.0e7f, "1.0e+07", "10000000.0"},
        {16777216.0f, "16777216.0", "16777216.0"},
        {3.1536e8f, "315360000.0", "315360000.0"},  // ten years of play
        {123456.79f, "123456.79", "123456.79"},
        {1.0e20f, "1.0e+20", "100000000000000000000.0"},
        // Beyond the range a play time can take, the exponent form stays.
        {9.0e-8f, "9.0e-08", "9e-08"},
        {1.0e21f, "1.0e+21", "1e+21"},
        {-1.0e25f, "-1.0e+25", "-1e+25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
        const std::string eventText = FormatFloat(c.value, engine::json::FloatStyle::PlainDecimal);
        EXPECT_EQ(eventText, c.eventText) << c.text;
        // Both read back as the same 32-bit value, and as a float rather than an integer.
        for (const std::string& text : {std::string(c.text), eventText}) {
            const auto parsed = nlohmann::json::parse(text);
            // nlohmann::json reads a number as a float when it has a point or an exponent. That is
            // why 9e-08 passes without a point, while a bare 3 would come back as an integer.
            EXPECT_TRUE(parsed.is_number_float()) << text;
            // Narrowing the parsed double must land on the same float. Since -0.0 equals 0.0 here,
            // the sign of zero is covered by the text comparison alone.
            EXPECT_EQ(static_cast<float>(parsed.get<double>()), c.value) << text;
        }
    }
    // The last two values are doubles, so the style passed to the constructor has to reach both
    // overloads.
    JsonWriter events(engine::json::FloatStyle::PlainDecimal);
    events.BeginArray();
    events.Value(1.0e5f);
    events.Value(2.0f);
    events.Value(0.25);
    events.Value(1.0e5);
    events.EndArray();
    EXPECT_EQ(events.Str(), "[100000.0,2.0,0.25,100000.0]");
}

TEST(JsonWriterTest, DoublesTakeShortestDoubleForm) {
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(FormatDouble(3.0), "3.0");
    // A float widened to double keeps its binary noise; the float form does not.
    EXPECT_EQ(FormatDouble(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(FormatDouble(1e300), "1.0e+300");
}

// JSON has no literal for NaN or infinity, so null keeps the document parseable at the cost of the
// value.
TEST(JsonWriterTest, NonFiniteNumbersBecomeNull) {
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(FormatDouble(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriterTest, StringEscapes) {
    struct Case {
        std::string input;
        const char* quoted;
        bool validUtf8;  // valid input reads back unchanged
    };
    // In the invalid cases each rejected byte becomes its own U+FFFD (EF BF BD): the two bytes
    // left of a cut sequence give two, the three of a surrogate give three.
    const Case cases[] = {
        {"plain", "\"plain\"", true},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", true},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", true},
        {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\"", true},
        {"/ and \x7f", "\"/ and \x7f\"", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
        // Invalid UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
        // surrogate) is replaced so the text stays readable.
        {"a\x80z", "\"a\xEF\xBF\xBDz\"", false},
        {"cut\xE2\x82", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
    };
    for (const auto& c : cases) {
        const std::string quoted = QuoteString(c.input);
        EXPECT_EQ(quoted, c.quoted);
        ASSERT_TRUE(nlohmann::json::accept(quoted)) << quoted;
        if (c.validUtf8) {
            EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(), c.input);
        }
    }
}

TEST(JsonWriterTest, NestedDocumentIsCompactAndKeepsMemberOrder) {
    JsonWriter w;
    w.BeginObject();
    w.Key("zeta");
    w.Value(4);
    w.Key("alpha");
    w.Value(3.0f);
    w.Key("list");
    w.BeginArray();
    w.Value(true);
    w.Null();
    // The lowest int64 has to be computed, because its digits without the minus sign do not fit a
    // signed literal.
    w.Value(std::int64_t{-9223372036854775807LL - 1});
    w.BeginObject();
    w.EndObject();
    w.BeginArray();
    w.EndArray();
    w.Value("s");
    w.EndArray();
    w.Key("raw");
    // Ready-made JSON goes in unquoted, yet it still counts as the value for its key, with commas
    // placed around it as usual.
    w.RawValue("{\"x\":1}");
    w.Key("u");
    w.Value(std::uint64_t{18446744073709551615ULL});
    w.Key("d");
    w.Value(0.25);
    w.Key("b");
    w.Value(false);
    w.EndObject();
    EXPECT_TRUE(w.Complete());
    EXPECT_EQ(w.Str(),
              "{\"zeta\":4,\"alpha\":3.0,\"list\":[true,null,-9223372036854775808,{},[],\"s\"],"
              "\"raw\":{\"x\":1},\"u\":18446744073709551615,\"d\":0.25,\"b\":false}");
    // ordered_json keeps the order of the text; the plain json type sorts its keys and would
    // report alpha first.
    const auto back = nlohmann::ordered_json::parse(w.Str());
    EXPECT_EQ(back.begin().key(), "zeta");
}

TEST(JsonWriterTest, MisuseIsRefused) {
    {
        JsonWriter w;
        w.BeginObject();
        EXPECT_THROW(w.Value(1), std::logic_error);  // no key
        EXPECT_THROW(w.EndArray(), std::logic_error);
        // Accepted after two refusals, so a refused call must leave the writer's state as it was.
        w.Key("k");
        EXPECT_THROW(w.Key("k2"), std::logic_error);
        EXPECT_THROW(w.EndObject(), std::logic_error);  // key without value
    }
    {
        JsonWriter w;
        EXPECT_THROW(w.Key("k"), std::logic_error);
        w.Value(1);
        EXPECT_THROW(w.Value(2), std::logic_error);  // second root
        EXPECT_TRUE(w.Complete());
    }
    {
        JsonWriter w;
        w.BeginArray();
        EXPECT_FALSE(w.Complete());
        EXPECT_THROW(w.EndObject(), std::logic_error);
    }
}

TEST(JsonWriterTest, TakeStartsOver) {
    JsonWriter w;
    w.Value("a");
    EXPECT_EQ(w.Take(), "\"a\"");
    // This would throw as a second root unless Take had cleared the finished document.
    w.Value(2);
    EXPECT_EQ(w.Str(), "2");
}

TEST(JsonValueTest, BuildsAndDumpsInInsertionOrder) {
    using engine::json::Value;
    Value root = Value::MakeObject();
    root.Set("b", 1);
    root.Set("a", 2.0f);
    // Set returns a reference to the stored member, so pushes through list show up in root's dump.
    Value& list = root.Set("list", Value::MakeArray());
    list.Push("x");
    list.Push(nullptr);
    list.Push(std::uint64_t{18446744073709551615ULL});
    root.Set("b", "replaced");  // keeps its first position
    EXPECT_EQ(root.Dump(),
              "{\"b\":\"replaced\",\"a\":2.0,\"list\":[\"x\",null,18446744073709551615]}");
    EXPECT_THROW(list.Set("k", 1), std::logic_error);
    EXPECT_THROW(root.Push(1), std::logic_error);
}

}  // namespace
