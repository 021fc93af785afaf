/*
 * Fixes the field order of built events and the exact JSON text made from them. A builder starts
 * with the event type and value, takes further fields through chained Put calls, and Build yields
 * an Event; Event::ToJson then writes a list of events under one "events" key. Expected JSON is
 * compared as whole strings, so a change in order, number form or escaping shows up as a failure.
 * Refusals are compared by exception message through a small helper.
 */
#include "kits/eventkit/Event.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

#include "platform/json/JsonWriter.h"

namespace {

using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::FieldValue;

// Hands back the message so that tests can compare its exact wording. When nothing is thrown the
// marker text comes back, which matches no expected message; an exception of another type passes
// through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no std::invalid_argument)";
}

TEST(EventBuilder, StartsWithTypeAndValueAndKeepsPutOrder) {
    const Event event = Event::Builder("tap", "")
                            .Put("zeta", "z")
                            .Put("alpha", 1)
                            .Put("Value", true)  // names are compared exactly
                            .Put("none", FieldValue())
                            .Build();
    // The int 1 given to Put is expected as std::int64_t and the default FieldValue as
    // std::monostate, so a narrower integer does not survive as a kind of its own.
    const Event::Fields expected = {{"event_type", std::string("tap")},
                                    {"value", std::string("")},
                                    {"zeta", std::string("z")},
                                    {"alpha", std::int64_t{1}},
                                    {"Value", true},
                                    {"none", std::monostate{}}};
    EXPECT_EQ(event.GetFields(), expected);
    ASSERT_NE(event.Find("alpha"), nullptr);
    EXPECT_EQ(*event.Find("alpha"), FieldValue(std::int64_t{1}));
    EXPECT_EQ(event.Find("missing"), nullptr);
}

TEST(EventBuilder, RefusesAbsentTextsAndRepeatedNames) {
    // Absent is not the same as empty: std::nullopt is refused here, while the test above builds
    // an event whose value is "".
    EXPECT_EQ(ErrorOf([] { Event::Builder(std::nullopt, "v"); }), "Should not be null");
    EXPECT_EQ(ErrorOf([] { Event::Builder("t", std::nullopt); }), "Should not be null");

    Event::Builder builder("t", "v");
    builder.Put("online", true);
    // The test never put event_type itself; the constructor placed it, and its name counts as
    // taken.
    EXPECT_EQ(ErrorOf([&] { builder.Put("event_type", "again"); }), "Key already put: event_type");
    EXPECT_EQ(ErrorOf([&] { builder.Put("online", false); }), "Key already put: online");
    // A refused Put leaves the builder as it was: event_type, value and online make three fields,
    // and online still holds true rather than the later false.
    ASSERT_EQ(builder.GetFields().size(), 3u);
    EXPECT_EQ(builder.GetFields()[0].second, FieldValue(std::string("t")));
    EXPECT_EQ(builder.GetFields()[2].second, FieldValue(true));
}

TEST(EventBuilder, BuiltEventIsNotReachedByLaterPuts) {
    Event::Builder builder("t", "v");
    const Event first = builder.Build();
    builder.Put("later", "x");
    EXPECT_EQ(first.GetFields().size(), 2u);
    EXPECT_EQ(first.Find("later"), nullptr);
    // Build does not use the builder up: it can take more fields and build again, now with three
    // against the first event's two.
    EXPECT_EQ(builder.Build().GetFields().size(), 3u);
}

TEST(EventJson, ExactBytes) {
    struct Case {
        const char* Name;
        std::vector<Event> Events;
        std::string Json;
    };
    const auto int64Min = std::numeric_limits<std::int64_t>::min();
    const auto int64Max = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases = {
        {"empty list", {}, R"({"events":[]})"},
        {"kinds and order",
         {Event::Builder("a", "1")
              .Put("i", int64Max)
              .Put("n", int64Min)
              .Put("b", false)
              .Put("z", FieldValue())
              .Build(),
          Event::Builder("b", "").Build()},
         R"({"events":[{"event_type":"a","value":"1","i":9223372036854775807,)"
         R"("n":-9223372036854775808,"b":false,"z":null},{"event_type":"b","value":""}]})"},
        {"escapes",
         {Event::Builder("q\"uote", "line\nbreak\\ tab\t cr\r bs\b ff\f \x01\x1f")
              .Put("u", "caf\xC3\xA9 \xE2\x82\xAC / <")
              .Build()},
         "{\"events\":[{\"event_type\":\"q\\\"uote\",\"value\":\"line\\nbreak\\\\ tab\\t cr\\r "
         "bs\\b ff\\f \\u0001\\u001f\",\"u\":\"caf\xC3\xA9 \xE2\x82\xAC / <\"}]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Event::ToJson(c.Events), c.Json);
        // The overload taking raw field lists has to give the same bytes as the one taking events.
        Event::EventList list;
        for (const auto& e : c.Events)
            list.events.push_back(e.GetFields());
        EXPECT_EQ(Event::ToJson(list), c.Json);
    }
}

// The coordinator's events carry a JSON object as their value text; it must stand escaped inside
// the string, zero times written as 0.0.
TEST(EventJson, ValueTextHoldingJsonStaysAStringInTheSendersShape) {
    engine::json::JsonWriter value;
    value.BeginObject();
    value.Key("app_key");
    value.Value("quorvane");
    value.Key("total_app_time");
    value.Value(0.0f);
    value.Key("total_played_time");
    value.Value(12.5f);
    value.EndObject();

    const Event event = Event::Builder("application_start", value.Take())
                            .Put("installation_id", "0f8fad5b-d9cb-469f-a165-70867728950e")
                            .Put("local_ts_millis", std::int64_t{1766440500123})
                            .Put("online", true)
                            .Put("vendor_id", "android-vendor-id")
                            .Put("apps_flyer_id", "")
                            .Put("os_version", "30")
                            .Put("configs", "[]")
                            .Build();
    const std::string body = Event::ToJson({event});
    EXPECT_EQ(
        body,
        R"({"events":[{"event_type":"application_start",)"
        R"("value":"{\"app_key\":\"quorvane\",\"total_app_time\":0.0,\"total_played_time\":12.5}",)"
        R"("installation_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("local_ts_millis":1766440500123,"online":true,"vendor_id":"android-vendor-id",)"
        R"("apps_flyer_id":"","os_version":"30","configs":"[]"}]})");

    // And a reader gets the value text back unchanged.
    const auto parsed = nlohmann::ordered_json::parse(body);
    EXPECT_EQ(parsed["events"][0]["value"].get<std::string>(),
              R"({"app_key":"quorvane","total_app_time":0.0,"total_played_time":12.5})");
}

}  // namespace
