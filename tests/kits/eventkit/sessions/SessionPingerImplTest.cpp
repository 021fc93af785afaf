/*
 * Checks periodic session pings by sending them to a local HTTP server and reading back what
 * arrived, how often and when. StartPing starts a routine on a host component, and stepping the
 * world runs that routine and polls the HTTP client, so tests keep stepping while they wait. The
 * routine belongs to the host and not to the pinger object, which the lifetime tests rely on.
 * Delays are real seconds, so gaps are compared with tolerances. The last test goes through
 * Session, which chooses the endpoint from the device manager's answers.
 */
#include "kits/eventkit/sessions/SessionPingerImpl.h"

#include <gtest/gtest.h>

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/logging/LoggerPrefs.h"
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "kits/basekit/network/RealTimeLoop.h"
#include "kits/eventkit/sessions/Session.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

using KOZ::Kit::BaseKit::Devices::DeviceTarget;
using KOZ::Kit::EventKit::Sessions::SessionPingerImpl;
using testsupport::LoopbackServer;
using testsupport::RoutineHost;
using testsupport::ScriptedResponse;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* InstallationId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* SessionKey = "session_app_key1";

class SessionPingerTest : public ::testing::Test {
protected:
    SessionPingerTest()
        : app({"com.example.quorvane", "3.0.7", false, false, engine::RuntimePlatform::Android,
               data.Path().string()}),
          hostObject(world.GetScene().CreateGameObject("pinger host")),
          host(hostObject.AddComponent<RoutineHost>()) {
        world.GetPlatform().Http = &http;
        world.GetPlatform().Application = &app;
        world.AddPollStage(http);
    }
    ~SessionPingerTest() override { world.RemovePollStage(http); }

    // The delay is in seconds. The last argument is the name that appears in X-Sdk-Version, as in
    // quorvane-1.00.00.
    std::unique_ptr<SessionPingerImpl> MakePinger(DeviceTarget target, int delay) {
        return std::make_unique<SessionPingerImpl>(host, InstallationId, server.Url("/ping"),
                                                   SessionKey, target, delay, "quorvane");
    }

    // Seconds between consecutive pings, as the server saw them.
    std::vector<double> Gaps() const {
        const auto pings = server.Requests();
        std::vector<double> gaps;
        for (std::size_t i = 1; i < pings.size(); ++i) {
            gaps.push_back(
                std::chrono::duration<double>(pings[i].ReceivedAt - pings[i - 1].ReceivedAt)
                    .count());
        }
        return gaps;
    }

    // The count covers all requests the server has received, so a test that already has some
    // passes the earlier count plus one.
    bool StepUntilPings(std::size_t count, std::chrono::seconds limit = 15s) {
        return testsupport::StepRealTimeUntil(
            world, [&] { return server.RequestCount() >= count; }, limit);
    }

    // Initialization follows this order: app takes the path of data, hostObject is created in
    // world, and host is a component on hostObject.
    testsupport::TempDir data;
    LoopbackServer server;
    engine::CurlHttpClient http;
    engine::Application app;
    engine::testing::World world;
    engine::GameObject& hostObject;
    RoutineHost& host;
};

TEST_F(SessionPingerTest, PingIsAnEmptyPostWithTheHeadersInOrder) {
    server.Respond("/ping", {200});
    struct Case {
        DeviceTarget Target;
        const char* Word;
    };
    for (const Case c : {Case{DeviceTarget::Android, "android"}, Case{DeviceTarget::Ios, "ios"}}) {
        SCOPED_TRACE(c.Word);
        const std::size_t before = server.RequestCount();
        auto pinger = MakePinger(c.Target, 60);
        pinger->StartPing();
        ASSERT_TRUE(StepUntilPings(before + 1));
        pinger->StopPing();

        const auto ping = server.Requests().at(before);
        EXPECT_EQ(ping.Method, "POST");
        EXPECT_EQ(ping.Path, "/ping");
        EXPECT_EQ(ping.Body, "");
        // libcurl adds a form content type to posts by default; a ping must carry none.
        EXPECT_EQ(ping.Header("Content-Type"), nullptr);
        Headers ours;
        // Filtering by prefix, not by a list of names, means that an unexpected additional X-
        // header fails the comparison too.
        for (const auto& header : ping.Headers) {
            if (header.first.starts_with("X-"))
                ours.push_back(header);
        }
        const Headers expected = {{"X-Installation-Id", InstallationId},
                                  {"X-Server-App-Key", SessionKey},
                                  {"X-Device-Type", c.Word},
                                  {"X-App-Version", "3.0.7"},
                                  {"X-Sdk-Version", "quorvane-1.00.00"}};
        EXPECT_EQ(ours, expected);
    }
}

TEST_F(SessionPingerTest, NextPingWaitsTheDelayAfterThePreviousOneCompleted) {
    struct Case {
        std::chrono::milliseconds ServerDelay;
        double Gap;  // delay + answer time
    };
    // The delay of 1 second counts from the answer, not from the sending. With an answer taking
    // 0.6 seconds, pings therefore arrive 1.6 seconds apart; counted from the sending it would be
    // 1.0.
    for (const Case c : {Case{0ms, 1.0}, Case{600ms, 1.6}}) {
        SCOPED_TRACE(c.Gap);
        LoopbackServer own;
        own.Respond("/ping", {200, "", c.ServerDelay});
        SessionPingerImpl pinger(host, InstallationId, own.Url("/ping"), SessionKey,
                                 DeviceTarget::Android, 1, "quorvane");
        pinger.StartPing();
        ASSERT_TRUE(testsupport::StepRealTimeUntil(
            world, [&] { return own.RequestCount() >= 3; }, 15s));
        pinger.StopPing();
        const auto pings = own.Requests();
        for (std::size_t i = 1; i < 3; ++i) {
            const double gap =
                std::chrono::duration<double>(pings[i].ReceivedAt - pings[i - 1].ReceivedAt)
                    .count();
            // For the slow answer this accepts 1.58 up to 2.0 seconds. The lower slack is small
            // because an early ping is an error, while the upper one allows for scheduling; the
            // ranges of the two cases do not overlap.
            EXPECT_GE(gap, c.Gap - 0.02) << "ping " << i;
            EXPECT_LT(gap, c.Gap + 0.4) << "ping " << i;
        }
    }
}

TEST_F(SessionPingerTest, StartingTwiceRunsOneRoutineAndPingsAtOnce) {
    server.Respond("/ping", {200});
    auto pinger = MakePinger(DeviceTarget::Android, 1);
    pinger->StartPing();
    ASSERT_TRUE(StepUntilPings(1));
    // The second start replaces the running routine instead of adding one, and the new routine
    // pings without waiting out the old one's delay, hence a first gap under half a second.
    pinger->StartPing();
    EXPECT_EQ(world.Routines().AliveCount(host), 1u);
    ASSERT_TRUE(StepUntilPings(2));
    EXPECT_LT(Gaps()[0], 0.5);
    ASSERT_TRUE(StepUntilPings(3));
    // After the immediate ping the normal delay of 1 second applies again; 0.98 leaves a little
    // slack for timing.
    EXPECT_GE(Gaps()[1], 0.98);
    pinger->StopPing();
}

TEST_F(SessionPingerTest, StopEndsThePingingAndLetsAPingInFlightFinish) {
    server.Respond("/ping", {200, "", 300ms});
    auto pinger = MakePinger(DeviceTarget::Android, 1);
    pinger->StartPing();
    ASSERT_TRUE(StepUntilPings(1));
    pinger->StopPing();
    // The routine is gone as soon as StopPing returns, with no step in between; the request itself
    // is left to complete while the world is stepped.
    EXPECT_EQ(world.Routines().AliveCount(host), 0u);
    testsupport::StepRealTimeUntil(
        world, [&] { return http.InFlightCount() == 0; }, 5s);
    EXPECT_EQ(http.InFlightCount(), 0u);
    // Longer than the delay of 1 second, so a routine that was still alive would have sent its
    // next ping by now.
    testsupport::StepRealTimeFor(world, 1500ms);
    EXPECT_EQ(server.RequestCount(), 1u);
    pinger->StopPing();  // stopping again does nothing
}

TEST_F(SessionPingerTest, PingingOutlivesThePingerObjectButNotItsHost) {
    server.Respond("/ping", {200});
    {
        // The pinger is destroyed without StopPing, and the second ping after the scope shows that
        // its routine carries on.
        auto pinger = MakePinger(DeviceTarget::Android, 1);
        pinger->StartPing();
    }
    ASSERT_TRUE(StepUntilPings(2));
    // Started on the same host, where the first routine is still running, so destroying the host
    // has to end both.
    auto pinger = MakePinger(DeviceTarget::Android, 1);
    pinger->StartPing();
    world.GetScene().Destroy(hostObject);
    world.Step();
    const std::size_t count = server.RequestCount();
    testsupport::StepRealTimeFor(world, 1500ms);
    EXPECT_LE(server.RequestCount(), count + 1);  // at most the ping already under way
    pinger->StopPing();                           // host gone: nothing to stop, no fault
}

TEST_F(SessionPingerTest, UnsupportedTargetEndsTheRoutineBeforeAnyRequest) {
    // The device word is looked up inside the routine, so the std::out_of_range does not reach the
    // caller of StartPing. It ends the routine with a logged error, and nothing has been sent by
    // then.
    auto pinger = MakePinger(DeviceTarget::NotSupported, 1);
    pinger->StartPing();
    testsupport::StepRealTimeFor(world, 300ms);
    EXPECT_EQ(world.Routines().AliveCount(host), 0u);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_THROW(SessionPingerImpl::DeviceTypeOf(DeviceTarget::NotSupported), std::out_of_range);
    EXPECT_TRUE(world.CapturedLog().Contains("deviceTarget", engine::LogType::Error));
}

// A device manager with fixed answers, for the session's choice of endpoint.
class FixedDeviceManager final : public KOZ::Kit::BaseKit::Devices::DeviceManager {
public:
    FixedDeviceManager(bool editor, bool development, DeviceTarget target)
        : _editor(editor), _development(development), _target(target) {}
    std::string GetDeviceType() const override { return "Test Phone"; }
    std::string GetDeviceCountryCode() const override { return "FR"; }
    std::string GetDeviceCountryName() const override { return "France"; }
    bool IsEditor() const override { return _editor; }
    KOZ::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return KOZ::Kit::BaseKit::ScreenRatio::ratio_16_9;
    }
    bool IsDevelopmentBuild() const override { return _development; }
    // Stays Android although the session test passes Ios as target, so the "ios" header expected
    // there cannot have come from this value.
    KOZ::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return KOZ::Kit::BaseKit::RuntimeType::Android;
    }
    DeviceTarget GetDeviceTarget() const override { return _target; }
    std::string GetDeviceVersion() const override { return "30"; }
    KOZ::Kit::BaseKit::Devices::ScreenQuality ReadScreenQuality() const override {
        return KOZ::Kit::BaseKit::Devices::ScreenQuality::Good;
    }

private:
    bool _editor;
    bool _development;
    DeviceTarget _target;
};

TEST_F(SessionPingerTest, SessionPicksTheEndpointByBuildAndSendsTheInstallationId) {
    server.Respond("/dev/ping", {200});
    server.Respond("/prod/ping", {200});
    engine::CapturingLog templateLog;
    // The logger is set through a static call and refers to a log local to this test, so the reset
    // at the end has to come before that log is destroyed.
    KOZ::PrototypeTemplate::Logger::SetPlatformLog(&templateLog);
    KOZ::PrototypeTemplate::LoggerPrefs::LogTagsToDisplay = {"Session"};
    struct Case {
        const char* Name;
        bool Editor;
        bool Development;
        const char* Path;
    };
    // Either flag alone selects the development address; the release address needs both to be
    // false.
    const Case cases[] = {{"release", false, false, "/prod/ping"},
                          {"development build", false, true, "/dev/ping"},
                          {"editor", true, false, "/dev/ping"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t before = server.RequestCount();
        FixedDeviceManager device(c.Editor, c.Development, DeviceTarget::Ios);
        KOZ::PrototypeTemplate::Session session(
            host, device,
            {server.Url("/prod/ping"), server.Url("/dev/ping"), SessionKey, "quorvane"});
        session.StartPing();
        ASSERT_TRUE(StepUntilPings(before + 1));
        const auto ping = server.Requests().at(before);
        EXPECT_EQ(ping.Path, c.Path);
        const KOZ::Kit::BaseKit::InstallationIdProvider provider(world.GetPlatform());
        ASSERT_NE(ping.Header("X-Installation-Id"), nullptr);
        EXPECT_EQ(*ping.Header("X-Installation-Id"), provider.GetInstallationId());
        EXPECT_EQ(*ping.Header("X-Device-Type"), "ios");
        // The routine outlives the session object declared in this loop, so it is stopped here to
        // keep its pings out of the next round.
        host.StopAllRoutines();
    }
    EXPECT_TRUE(templateLog.Contains("[KOZ][Session]"));
    EXPECT_TRUE(templateLog.Contains("Session starts pinging"));
    // The key travels in a request header but must not show up in either log.
    EXPECT_FALSE(templateLog.Contains(SessionKey));
    EXPECT_FALSE(world.CapturedLog().Contains(SessionKey));
    KOZ::PrototypeTemplate::Logger::ResetForTests();
}

}  // namespace
