/*
 * Runs Query::POST against a local HTTP server through the curl client, then checks both ends: the
 * requests the server recorded and the results the callback received. A test scripts the server's
 * answers for a path, starts the routine on a host component and steps the world in real time
 * until the routine is no longer alive. For this the HTTP client and the application are put into
 * the world's platform, and the client is added as a poll stage, before a request starts.
 */
#include "kits/eventkit/Query.h"

#include <gtest/gtest.h>

#include <optional>

#include "kits/basekit/network/RealTimeLoop.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

namespace {

using KOZ::Kit::BaseKit::Devices::DeviceTarget;
using KOZ::Kit::EventKit::Query;
using KOZ::Kit::EventKit::QueryOptions;
using KOZ::Kit::EventKit::QueryResult;
using testsupport::LoopbackServer;
using testsupport::RoutineHost;
using testsupport::ScriptedResponse;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

class QueryTest : public ::testing::Test {
protected:
    QueryTest()
        : app({"com.example.quorvane", "2.3.1", false, false, engine::RuntimePlatform::Android,
               "/nonexistent"}),
          host(world.GetScene().CreateGameObject("host").AddComponent<RoutineHost>()) {
        world.GetPlatform().Http = &http;
        world.GetPlatform().Application = &app;
        world.AddPollStage(http);
    }
    ~QueryTest() override { world.RemovePollStage(http); }

    // Posts and runs the routine to its end; the results the callback got.
    std::vector<QueryResult> Post(const std::string& path, const std::string& body,
                                  QueryOptions options = {}) {
        // Results are gathered in a list, and the wait below is for the end of the routine rather
        // than for the first result, so a second callback would be seen by callers that check for
        // size 1.
        std::vector<QueryResult> results;
        const auto handle = host.StartRoutine(Query::POST(
            world, server.Url(path), body, "the-app-key",
            [&results](const QueryResult& r) { results.push_back(r); }, options));
        EXPECT_TRUE(testsupport::StepRealTimeUntil(
            world, [&] { return !world.Routines().IsAlive(handle); }, 30s));
        return results;
    }

    // The headers the query sets, as received, in wire order.
    static Headers OurHeaders(const testsupport::RecordedRequest& request) {
        Headers ours;
        // Walking the received headers, not the names, keeps wire order and duplicates, so a
        // header sent twice fails the comparison. Headers outside the list are ignored.
        for (const auto& header : request.Headers) {
            for (const char* name : {"Content-Type", "X-APP-ID", "X-Device-Type", "X-App-Version",
                                     "X-App-Key", "User-Agent"}) {
                if (header.first == name)
                    ours.push_back(header);
            }
        }
        return ours;
    }

    // Order matters: the world holds pointers to http and app and is declared after them, so it is
    // destroyed first. The host comes last because it refers to a component created in the world.
    LoopbackServer server;
    engine::CurlHttpClient http;
    engine::Application app;
    engine::testing::World world;
    RoutineHost& host;
};

TEST_F(QueryTest, PostsTheBodyBytesWithTheHeadersInOrder) {
    server.Respond("/ev", {200, "ok"});
    struct Case {
        DeviceTarget Target;
        const char* Word;
    };
    const Case cases[] = {{DeviceTarget::Android, "android"}, {DeviceTarget::Ios, "ios"}};
    // Non-ASCII text goes out as its UTF-8 bytes, no byte-order mark added.
    const std::string body = "{\"events\":[{\"value\":\"\\\"caf\xC3\xA9\\\" \xF0\x9F\x8E\xAE\"}]}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        // The server keeps requests from the earlier round, so the count taken here is the index
        // of this round's request.
        const std::size_t before = server.RequestCount();
        ASSERT_EQ(Post("/ev", body, {.Target = c.Target}).size(), 1u);
        const auto received = server.Requests().at(before);
        EXPECT_EQ(received.Method, "POST");
        EXPECT_EQ(received.Body, body);
        const Headers expected = {
            {"Content-Type", "application/json"},
            {"X-APP-ID", "com.example.quorvane"},
            {"X-Device-Type", c.Word},
            {"X-App-Version", "2.3.1"},
            {"X-App-Key", "the-app-key"},
            {"User-Agent", std::string("com.example.quorvane-") + c.Word + "-2.3.1"},
        };
        EXPECT_EQ(OurHeaders(received), expected);
    }
}

TEST_F(QueryTest, OutcomeFollowsTheLastTry) {
    struct Case {
        const char* Name;
        std::vector<ScriptedResponse> Script;
        bool Success;
        std::optional<std::string> Response;
        std::optional<std::string> Error;
        std::size_t Tries;
        long Code;
    };
    // A 2xx answer sets the response and no error; with 204 the response is an empty string, not
    // an absent one. A 400 ends the query after one request, whereas a 503 is tried again, and the
    // result then describes the second answer alone: "late", code 200, two requests.
    const std::vector<Case> cases = {
        {"200", {{200, "{\"ok\":true}"}}, true, "{\"ok\":true}", std::nullopt, 1, 200},
        {"201", {{201, "made"}}, true, "made", std::nullopt, 1, 201},
        {"204 with no body", {{204}}, true, "", std::nullopt, 1, 204},
        {"400 after one try",
         {{400, "bad"}},
         false,
         std::nullopt,
         "HTTP/1.1 400 Bad Request",
         1,
         400},
        {"503 then 200", {{503}, {200, "late"}}, true, "late", std::nullopt, 2, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The offset of c inside the table gives each case its own path, /case0 to /case4, so
        // request counts do not mix. This needs c to be a reference into the vector.
        const std::string path = "/case" + std::to_string(&c - cases.data());
        server.RespondInTurn(path, c.Script);
        const auto results = Post(path, "{\"events\":[]}");
        ASSERT_EQ(results.size(), 1u) << "the callback runs exactly once";
        EXPECT_EQ(results[0].IsSuccess, c.Success);
        EXPECT_EQ(results[0].ResponseString, c.Response);
        EXPECT_EQ(results[0].ErrorString, c.Error);
        EXPECT_EQ(results[0].ResponseCode, c.Code);
        EXPECT_EQ(server.RequestsTo(path).size(), c.Tries);
    }
}

TEST_F(QueryTest, ATryStillRunningWhenTheLimitsEndIsAFailure) {
    // The answer is held back for 30 seconds, far past the limits of 1 second for a try and 2 in
    // total, so no status arrives in time and the code stays 0.
    server.Respond("/ev", {200, "too late", 30s});
    const auto results = Post("/ev", "{}", {.TimeOutByTry = 1, .TotalTimeout = 2});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].IsSuccess);
    EXPECT_EQ(results[0].ErrorString, "Request timed out");
    EXPECT_EQ(results[0].ResponseString, std::nullopt);
    EXPECT_EQ(results[0].ResponseCode, 0);
}

TEST_F(QueryTest, WithoutACallbackTheRequestIsStillSentAndRetried) {
    server.RespondInTurn("/ev", {{500}, {200}});
    const auto handle = host.StartRoutine(Query::POST(world, server.Url("/ev"), "{}", "k"));
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return !world.Routines().IsAlive(handle); }, 30s));
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(world.CapturedLog().Messages(engine::LogType::Error).empty());
}

TEST_F(QueryTest, RefusedAddressReportsTheClientsErrorText) {
    // Optional, so that a callback that never ran can be told from one that reported a failure.
    std::optional<QueryResult> result;
    const auto handle =
        host.StartRoutine(Query::POST(world, "http://events.example.com/ev", "{}", "k",
                                      [&](const QueryResult& r) { result.emplace(r); }));
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return !world.Routines().IsAlive(handle); }, 10s));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->IsSuccess);
    EXPECT_NE(result->ErrorString.value_or("").find("https://"), std::string::npos);
}

}  // namespace
