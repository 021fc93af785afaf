/*
 * Checks the retry wrapper against real loopback servers: which outcomes are tried again, how the
 * limit per try and the limit for the whole send end the work, and which status remains. The
 * wrapper gets a function that creates its requests, and its send routine runs on a host component
 * while the frame loop steps the world in real time. The limits count game time, so expected
 * durations are compared with the world's clock, with slack above for frame and network delay.
 */
#include "kits/basekit/network/WebRequestRetryWrapper.h"

#include <gtest/gtest.h>

#include <optional>

#include "kits/basekit/network/RealTimeLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/http/CurlHttpClient.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

namespace {

using KOZ::Kit::BaseKit::Network::RequestErrorStatus;
using KOZ::Kit::BaseKit::Network::WebRequestRetryWrapper;
using testsupport::LoopbackServer;
using testsupport::RoutineHost;
using testsupport::ScriptedResponse;
using namespace std::chrono_literals;

class RetryWrapperTest : public ::testing::Test {
protected:
    RetryWrapperTest()
        : host(world.GetScene().CreateGameObject("host").AddComponent<RoutineHost>()) {
        world.GetPlatform().Http = &http;
        world.GetPlatform().Reachability = &reachability;
        // Registers the client to be polled by the world; the destructor takes it out again while
        // both are still alive.
        world.AddPollStage(http);
    }
    ~RetryWrapperTest() override { world.RemovePollStage(http); }

    // Both limits are in seconds of game time. The null argument selects the wrapper's own retry
    // policy, and the address is captured by copy because the function runs after the caller's
    // string may be gone.
    std::unique_ptr<WebRequestRetryWrapper> MakeWrapper(const std::string& url, int perTry,
                                                        int total) {
        return std::make_unique<WebRequestRetryWrapper>(
            world, [this, url] { return http.CreateRequest(url, "POST"); }, nullptr, perTry, total);
    }

    // Runs the send routine in real time; the game time it ended at, or nothing on a hang.
    std::optional<float> Run(WebRequestRetryWrapper& wrapper, std::chrono::seconds limit = 20s) {
        const float start = world.GetTime().time();
        const auto handle = host.StartRoutine(wrapper.SendWebRequest());
        // The routine counts as finished when its handle is no longer alive. The limit here is
        // wall-clock time, so a routine that hangs fails the test instead of blocking it.
        if (!testsupport::StepRealTimeUntil(
                world, [&] { return !world.Routines().IsAlive(handle); }, limit)) {
            return std::nullopt;
        }
        return world.GetTime().time() - start;
    }

    LoopbackServer server;
    engine::CurlHttpClient http;
    engine::DesktopNetworkReachability reachability;
    // Declared after the client and the reachability object, so it is destroyed before the things
    // its platform points at. The host reference follows it because its initializer needs the
    // world.
    engine::testing::World world;
    RoutineHost& host;
};

TEST_F(RetryWrapperTest, QuickAnswersEndAsTheirFlagsSay) {
    testsupport::ClosedPort closed;
    struct Case {
        const char* Name;
        std::vector<ScriptedResponse> Script;
        bool UseClosedPort;
        RequestErrorStatus Status;
        int Tries;
    };
    // With the default policy only the server error is tried again. Client errors and a refused
    // connection end after one try, since these rows expect a count of 1.
    const std::vector<Case> cases = {
        {"200", {{200, "ok"}}, false, RequestErrorStatus::None, 1},
        {"204", {{204}}, false, RequestErrorStatus::None, 1},
        {"404 is not retried", {{404}}, false, RequestErrorStatus::HttpError, 1},
        {"400 is not retried", {{400, "bad"}}, false, RequestErrorStatus::HttpError, 1},
        {"500 then 200", {{500}, {200, "ok"}}, false, RequestErrorStatus::None, 2},
        {"refused connection", {}, true, RequestErrorStatus::NetWorkError, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The row's index becomes its path, "/0", "/1" and so on, so scripted answers and request
        // counts of different rows do not mix.
        const std::string path = std::string("/") + std::to_string(&c - cases.data());
        server.RespondInTurn(path, c.Script);
        auto wrapper = MakeWrapper(c.UseClosedPort ? closed.Url(path) : server.Url(path), 5, 10);
        ASSERT_TRUE(Run(*wrapper).has_value());
        EXPECT_EQ(wrapper->requestStatus(), c.Status);
        EXPECT_EQ(wrapper->currentNumberOfTry(), c.Tries);
        EXPECT_FALSE(wrapper->TimedOut());
        // A refused connection still counts as a try, but no request reaches the server.
        EXPECT_EQ(server.RequestsTo(path).size(), c.UseClosedPort ? 0u : std::size_t(c.Tries));
        EXPECT_TRUE(wrapper->Request()->IsDone());
    }
}

TEST_F(RetryWrapperTest, SilentServerTimesOutPerTryThenInAll) {
    // The answer is held back for 30 s, far beyond both limits used below, so only the timeouts
    // can end this send.
    server.Respond("/ev", {200, "", 30s});
    auto wrapper = MakeWrapper(server.Url("/ev"), 1, 3);
    const auto ended = Run(*wrapper);
    ASSERT_TRUE(ended.has_value());
    // First try times out at 1 s, the retry goes out at about 2 s, the whole limit ends at 3 s.
    EXPECT_GE(*ended, 3.0f);
    EXPECT_LT(*ended, 4.0f);
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::TimeOut);
    EXPECT_TRUE(wrapper->TimedOut());
    EXPECT_EQ(wrapper->currentNumberOfTry(), 2);
    // The second request may still be on its way to the server's record, so wait for it before
    // reading the second element.
    ASSERT_TRUE(server.WaitForRequests(2, 2s));
    const auto requests = server.Requests();
    const std::chrono::duration<double> gap = requests[1].ReceivedAt - requests[0].ReceivedAt;
    // One second until the first try times out plus one second of pause makes 2 s; the bound
    // leaves a little room for clock differences.
    EXPECT_GE(gap.count(), 1.9);
    // The try still running when the whole limit ended is left alone.
    EXPECT_FALSE(wrapper->Request()->IsDone());
}

TEST_F(RetryWrapperTest, ServerErrorsAreRetriedAboutEverySecondUntilTheWholeLimit) {
    server.Respond("/ev", {503});
    // The 503 comes back at once, so the limit per try is not reached and only the pause of about
    // a second separates the tries. They start near 0, 1 and 2 s, and a fourth may just fit before
    // the limit of 3 s, hence the range of 3 to 4.
    auto wrapper = MakeWrapper(server.Url("/ev"), 1, 3);
    const auto ended = Run(*wrapper);
    ASSERT_TRUE(ended.has_value());
    EXPECT_GE(*ended, 3.0f);
    EXPECT_LT(*ended, 4.5f);
    // The whole limit decides the final status, even though every answer was an HTTP error.
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::TimeOut);
    EXPECT_TRUE(wrapper->TimedOut());
    EXPECT_GE(wrapper->currentNumberOfTry(), 3);
    EXPECT_LE(wrapper->currentNumberOfTry(), 4);
    const auto requests = server.Requests();
    ASSERT_GE(requests.size(), 3u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const std::chrono::duration<double> gap =
            requests[i].ReceivedAt - requests[i - 1].ReceivedAt;
        EXPECT_GE(gap.count(), 0.95) << "retry " << i;
    }
}

TEST_F(RetryWrapperTest, TriesThatRunOutOfTheirOwnTimeStopAtFive) {
    server.Respond("/ev", {200, "", 60s});
    world.GetTime().SetTimeScale(4.0f);  // game time runs ahead of the wall clock
    // The whole limit of 100 s is out of reach, so the send has to end through the number of
    // tries. At four times the speed, the 9 to 11 s of game time take under 3 s of real time.
    auto wrapper = MakeWrapper(server.Url("/ev"), 1, 100);
    const auto ended = Run(*wrapper);
    ASSERT_TRUE(ended.has_value());
    // Five tries of 1 s with 1 s between them.
    EXPECT_GE(*ended, 9.0f);
    EXPECT_LT(*ended, 11.0f);
    EXPECT_EQ(wrapper->currentNumberOfTry(), 5);
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::TimeOut);
    EXPECT_TRUE(wrapper->TimedOut());
}

TEST_F(RetryWrapperTest, AbortWhileWaitingEndsAtTheNextFrameCanceled) {
    server.Respond("/ev", {200, "", 30s});
    auto wrapper = MakeWrapper(server.Url("/ev"), 5, 10);
    // Started by hand instead of through Run, because the test has to act while the request is
    // under way. The wait below makes sure that the server has received it before the abort.
    const auto handle = host.StartRoutine(wrapper->SendWebRequest());
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return server.RequestCount() == 1; }, 5s));
    ASSERT_TRUE(world.Routines().IsAlive(handle));

    wrapper->Abort();
    // Abort sets the status and finishes the request immediately, but the routine notices only
    // when the next frame runs.
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::Canceled);
    EXPECT_TRUE(wrapper->Request()->IsDone());
    world.Step();
    EXPECT_FALSE(world.Routines().IsAlive(handle));
    // The routine's own ending must not replace Canceled with an error or start another try.
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::Canceled);
    EXPECT_EQ(wrapper->currentNumberOfTry(), 1);
}

TEST_F(RetryWrapperTest, LosingTheNetworkEndsWithoutRetry) {
    // The delay of 300 ms leaves time to go offline before the answer arrives. A 503 would
    // otherwise be tried again, so the single request shows that the network check stops the
    // retry.
    server.Respond("/ev", {503, "", 300ms});
    auto wrapper = MakeWrapper(server.Url("/ev"), 5, 10);
    const auto handle = host.StartRoutine(wrapper->SendWebRequest());
    reachability.SetOffline(true);
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return !world.Routines().IsAlive(handle); }, 10s));
    // The request itself still reports an HTTP error, as checked below; the lost network takes
    // precedence in the wrapper's status.
    EXPECT_EQ(wrapper->requestStatus(), RequestErrorStatus::NoInternetConnection);
    EXPECT_EQ(wrapper->currentNumberOfTry(), 1);
    EXPECT_TRUE(wrapper->Request()->IsHttpError());
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(RetryWrapperTest, CustomPolicyAndCreatorChecks) {
    server.Respond("/ev", {404});
    int asked = 0;
    WebRequestRetryWrapper wrapper(
        world, [this] { return http.CreateRequest(server.Url("/ev"), "GET"); },
        [&asked](const WebRequestRetryWrapper& w) {
            ++asked;
            return w.currentNumberOfTry() < 3;
        },
        5, 20);
    ASSERT_TRUE(Run(wrapper).has_value());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(wrapper.currentNumberOfTry(), 3);
    // When the policy declines, the status keeps the reason of the last failure instead of
    // becoming a timeout.
    EXPECT_EQ(wrapper.requestStatus(), RequestErrorStatus::HttpError);
    EXPECT_EQ(server.RequestCount(), 3u);

    // A missing creator and a creator that returns no request are both refused in the constructor,
    // which means that the creator is already called there and not first at sending.
    EXPECT_THROW(WebRequestRetryWrapper(world, nullptr, nullptr, 1, 1), std::invalid_argument);
    EXPECT_THROW(WebRequestRetryWrapper(
                     world, [] { return std::shared_ptr<engine::IHttpRequest>(); }, nullptr, 1, 1),
                 std::invalid_argument);
}

}  // namespace
