/*
 * Drives the event sender from SendEvent to the HTTP body that a real loopback server records.
 * Accepted events are written to a storage file, wait for a quiet period and leave as one batch;
 * they leave the file once the batch is answered or refused. Tests switch reachability to choose
 * between storing and sending, and step game time by hand while server answers take wall-clock
 * time. Results are compared in the file, in the sender's lists and in the recorded posts. A new
 * sender on the same data folder stands for the next run.
 */
#include "kits/eventkit/EventSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kits/basekit/devices/DeviceManagerImpl.h"
#include "kits/basekit/marketdistributions/InstallationIdProvider.h"
#include "kits/basekit/network/RealTimeLoop.h"
#include "kits/eventkit/ConfigEventInterceptor.h"
#include "kits/eventkit/EventStorage.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/http/CurlHttpClient.h"
#include "support/FakeAdvertisingId.h"
#include "support/FakeDeviceBridge.h"
#include "support/LoopbackServer.h"
#include "support/RecordingSdks.h"
#include "support/ResettingPort.h"
#include "support/TestWorld.h"

namespace {

using KOZ::Kit::BaseKit::InstallationIdProvider;
using KOZ::Kit::BaseKit::Devices::DeviceManagerImpl;
using KOZ::Kit::EventKit::ConfigEventInterceptor;
using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::EventInterceptor;
using KOZ::Kit::EventKit::EventSender;
using KOZ::Kit::EventKit::EventStorage;
using testsupport::LoopbackServer;
using testsupport::RoutineHost;
using namespace std::chrono_literals;

constexpr const char* DevKey = "Dk7Zq2Lm9Xw4Rt6Yp1Vb3N";
constexpr const char* AppKey = "AppKeyAndroid0123456789abcdefghijABCDEFGHIJ0123456789abcdefghij";
// Milliseconds returned by the injected clock, so that local_ts_millis in a posted body can be
// compared exactly.
constexpr std::int64_t Now = 1767225600123;

class EventSenderTest : public ::testing::Test {
protected:
    // The platform gets its fakes before the device manager is built from it. Adding the HTTP
    // client as a poll stage lets world steps carry its transfers forward.
    EventSenderTest()
        : host(world.GetScene().CreateGameObject("host").AddComponent<RoutineHost>()) {
        auto& platform = world.GetPlatform();
        platform.Http = &http;
        platform.Reachability = &reachability;
        platform.Attribution = &attribution;
        platform.AdvertisingId = &advertising;
        platform.DeviceBridge = &bridge;
        world.AddPollStage(http);
        // Comes back as "os_version":"30" in the posted events.
        bridge.SetStaticInt("android.os.Build$VERSION", "SDK_INT", 30);
        device = std::make_unique<DeviceManagerImpl>(platform, "Pixel 7", "FR");
        server.Respond("/ev", {200, "ok"});
    }
    // The sender goes while its host, device and platform still exist; the poll stage is taken out
    // before the world and the client are destroyed.
    ~EventSenderTest() override {
        sender.reset();
        world.RemovePollStage(http);
    }

    // Returns a sender that is not initialized yet. The lambda reads the fixture's clock through
    // `this`, so the sender must not outlive the fixture.
    EventSender& Make() {
        sender = std::make_unique<EventSender>(host, *device, [this] { return clock; });
        return *sender;
    }
    EventSender& Init(bool prod = false) {
        Make().Initialize(InstallationIdProvider(world.DataPath(), world.CapturedLog()), prod, true,
                          DevKey, server.Url("/ev"), AppKey, "7302615940");
        return *sender;
    }
    /// A new sender on the same data folder posting to `url`: the next run after a quit or kill.
    EventSender& Restart(const std::string& url) {
        // The new sender is constructed first, then the assignment destroys the old one, and
        // Initialize runs last. The storage file is therefore loaded after the old sender has
        // gone.
        sender = std::make_unique<EventSender>(host, *device, [this] { return clock; });
        sender->Initialize(InstallationIdProvider(world.DataPath(), world.CapturedLog()), false,
                           true, DevKey, url, AppKey, "1");
        return *sender;
    }
    // Built anew from the data folder, so a match with the sender's id shows that both come from
    // the same stored value.
    std::string InstallationId() {
        return InstallationIdProvider(world.DataPath(), world.CapturedLog()).GetInstallationId();
    }
    std::filesystem::path StorageFile() const { return world.DataPath() / EventStorage::FileName; }
    // Decodes the file itself instead of asking the sender. A missing file also gives an empty
    // list, so a test that cares whether the file exists must check that separately.
    std::vector<Event> StoredOnDisk() const {
        const auto bytes = engine::files::ReadAll(StorageFile());
        return bytes ? EventStorage::Decode(*bytes) : std::vector<Event>{};
    }
    // Expects each event to have a string "value": the result of Find is dereferenced unchecked,
    // and std::get throws on another type.
    static std::vector<std::string> Values(const std::vector<Event>& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(std::get<std::string>(*e.Find("value")));
        return out;
    }
    /// Values of the events of a posted body, in order.
    static std::vector<std::string> Values(const testsupport::RecordedRequest& request) {
        std::vector<std::string> out;
        // The body is searched as text, not parsed. For "value":"old1" the key is 9 characters
        // long, so `start` lands on the o and the value ends at the next quote. A value with an
        // escaped quote would be cut short, so use this with plain values.
        const std::string key = "\"value\":\"";
        for (auto at = request.Body.find(key); at != std::string::npos;
             at = request.Body.find(key, at + 1)) {
            const auto start = at + key.size();
            out.push_back(request.Body.substr(start, request.Body.find('"', start) - start));
        }
        return out;
    }
    /// Frames of game time `dt`, paced by the wall clock so that real loopback answers arrive.
    bool StepUntil(const std::function<bool()>& done, float dt = 0.1f,
                   std::chrono::seconds limit = 20s) {
        // The limit is wall time, however much game time the steps add up to. The condition is
        // tested before the first step, so one that already holds moves nothing; false means the
        // limit ran out.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit)
                return false;
            // At least 1 ms of wall time passes per step, so dt sets how far game time may run
            // ahead: with 0.1 s, up to 100 times. Use a small dt while waiting for a delayed
            // answer and a large one to get through retry waits.
            std::this_thread::sleep_for(1ms);
            world.Step(dt);
        }
        return true;
    }
    // Counts requests that have arrived, not ones that were answered, so the batch may still be in
    // flight when this returns true.
    bool WaitForPosts(std::size_t count) {
        return StepUntil([&] { return server.RequestsTo("/ev").size() >= count; }, 0.02f);
    }
    /// Runs until every post the sender started has ended, game time about as fast as the wall
    /// clock so that a delayed answer is not taken for a time-out.
    bool SettlePosts() {
        return StepUntil([&] { return world.Routines().AliveCount(host) == 0; }, 0.005f);
    }

    // Declaration order matters. `host` is created inside `world`, so it must follow it.
    // Destruction runs in reverse: sender and device go before the world, and the world goes
    // before the fakes and the client its platform points to.
    LoopbackServer server;
    engine::CurlHttpClient http;
    engine::DesktopNetworkReachability reachability;
    engine::testing::RecordingAttributionSdk attribution;
    engine::testing::FakeAdvertisingId advertising;
    engine::testing::FakeDeviceBridge bridge;
    engine::testing::World world;
    RoutineHost& host;
    std::unique_ptr<DeviceManagerImpl> device;
    std::unique_ptr<EventSender> sender;
    std::int64_t clock = Now;
};

// Puts a fixed field, or fails, on every event.
class TestInterceptor final : public EventInterceptor {
public:
    // Read on each call, so a test can switch it after the interceptor has been added.
    bool Fail = false;
    void Intercept(Event::Builder& builder) override {
        if (Fail)
            throw std::runtime_error("interceptor failed");
        builder.Put("extra", std::int64_t{7});
    }
};

TEST_F(EventSenderTest, RefusesUseBeforeAndASecondInitialize) {
    auto& s = Make();
    // The null interceptor must also report the missing initialization: the state is checked
    // before the argument. After Init the same call throws invalid_argument, as the end of the
    // test shows.
    for (auto call : {std::function<void()>([&] { s.SendEvent("t", "v"); }),
                      std::function<void()>([&] { s.AddInterceptor(nullptr); })}) {
        try {
            call();
            // ADD_FAILURE does not return, so the second call is still tried when the first one
            // fails to throw.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), EventSender::NotInitializedMessage);
        }
    }
    Init();
    try {
        // The arguments are as valid as in Init, leaving the earlier initialization as the reason
        // for the refusal.
        sender->Initialize(InstallationIdProvider(world.DataPath(), world.CapturedLog()), false,
                           true, DevKey, server.Url("/ev"), AppKey, "1");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), EventSender::InitializedTwiceMessage);
    }
    EXPECT_THROW(sender->AddInterceptor(nullptr), std::invalid_argument);
}

TEST_F(EventSenderTest, InitializationStartsTheAttributionSdkAndNeverLogsKeys) {
    Init();
    const std::string iid = InstallationId();
    EXPECT_EQ(sender->InstallationId(), iid);
    // Comparing the whole list fixes the order too: the debug flag, the key and the customer id
    // are set before StartSdk.
    EXPECT_EQ(attribution.Calls, (std::vector<std::string>{
                                     "SetIsDebug(false)", std::string("InitSdk(") + DevKey + ",)",
                                     "SetCustomerUserId(" + iid + ")", "StartSdk()"}));
    EXPECT_TRUE(world.CapturedLog().Contains("Game Event Sender URL: " + server.Url("/ev"),
                                             engine::LogType::Log));
    sender->SendEvent("t", "v");
    ASSERT_TRUE(WaitForPosts(1));
    // Searched after a post has gone out, so log lines written while sending are covered as well
    // as those of the start-up.
    EXPECT_FALSE(world.CapturedLog().Contains(DevKey));
    EXPECT_FALSE(world.CapturedLog().Contains(AppKey));

    sender.reset();
    // The first run logged the URL; without the clear, that line would make the check for the
    // production run fail.
    world.CapturedLog().Clear();
    Init(/*prod=*/true);
    EXPECT_FALSE(world.CapturedLog().Contains("Game Event Sender URL"));
}

TEST_F(EventSenderTest, AMissingKeyOrPackageIdLeavesTheSenderUninitialized) {
    auto& s = Make();
    const InstallationIdProvider ids(world.DataPath(), world.CapturedLog());
    EXPECT_THROW(s.Initialize(ids, false, true, "", server.Url("/ev"), AppKey, "1"),
                 std::invalid_argument);
    EXPECT_FALSE(s.IsInitialized());
    // The same object can be initialized after a refused attempt, so the failure does not count as
    // a first Initialize.
    s.Initialize(ids, false, true, DevKey, server.Url("/ev"), AppKey, "1");
    EXPECT_TRUE(s.IsInitialized());

    engine::Application nameless(
        {"", "1.0", true, true, engine::RuntimePlatform::LinuxEditor, world.DataPath().string()});
    world.GetPlatform().Application = &nameless;
    EventSender other(host, *device);
    EXPECT_THROW(other.Initialize(ids, false, true, DevKey, server.Url("/ev"), AppKey, "1"),
                 std::runtime_error);
    EXPECT_FALSE(other.IsInitialized());
    // `nameless` ends with this test while the fixture is torn down later, so the platform must
    // not keep pointing at it.
    world.GetPlatform().Application = &world.App();
}

TEST_F(EventSenderTest, EventsCarryTheEnrichmentFieldsThenTheInterceptorColumns) {
    attribution.AttributionId = "af-123";
    Init();
    auto configs = std::make_shared<ConfigEventInterceptor>();
    auto extra = std::make_shared<TestInterceptor>();
    sender->AddInterceptor(configs);
    sender->AddInterceptor(extra);
    sender->AddInterceptor(configs);  // already there: asked once
    sender->SendEvent("start_level", R"({"levelId":3})");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(WaitForPosts(1));
    const auto post = server.RequestsTo("/ev")[0];
    // The full text is compared, so the order of the fields is part of the check. The JSON given
    // as value travels as an escaped string, not as a nested object, and the config array is a
    // string too. Had `configs` been asked twice, its second Put of the same key would have
    // thrown.
    EXPECT_EQ(post.Body, R"({"events":[{"event_type":"start_level","value":"{\"levelId\":3}",)"
                         R"("installation_id":")" +
                             InstallationId() +
                             R"(","local_ts_millis":1767225600123,"online":true,)"
                             R"("vendor_id":"android-vendor-id","apps_flyer_id":"af-123",)"
                             R"("os_version":"30","configs":"[]","extra":7}]})");
    ASSERT_NE(post.Header("X-App-Key"), nullptr);
    EXPECT_EQ(*post.Header("X-App-Key"), AppKey);
}

TEST_F(EventSenderTest, QueuedEventsGoOutAsOneBatchAfterTheLastQuietPeriod) {
    Init();
    // The events enter at 0, 0.5 and 1.0 s, and the loop ends at 1.5 s. At 2.4 s the first is
    // older than the wait, yet nothing has left, because each new event starts the wait again. At
    // 2.6 s, 1.6 s after the third, the batch goes.
    for (const char* value : {"1", "2", "3"}) {
        sender->SendEvent("e", value);
        world.StepFor(0.5f, 0.05f);
    }
    world.StepFor(0.9f, 0.05f);  // 1.4 s after the third
    EXPECT_EQ(sender->PendingEvents().size(), 3u);
    EXPECT_EQ(server.RequestCount(), 0u);
    world.StepFor(0.2f, 0.05f);
    // The pending list empties when the batch leaves, before an answer has come.
    EXPECT_TRUE(sender->PendingEvents().empty());
    ASSERT_TRUE(WaitForPosts(1));
    ASSERT_TRUE(SettlePosts());
    // Asked after the routines have ended, so a second post from one of the earlier waits would be
    // seen here.
    ASSERT_EQ(server.RequestsTo("/ev").size(), 1u);
    EXPECT_EQ(Values(server.RequestsTo("/ev")[0]), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(EventSenderTest, OfflineEventsAreStoredAndTheOldestDroppedBeyondTheMaximum) {
    Init();
    reachability.SetOffline(true);
    // One more than the 300 that are kept: event 1 is dropped, so the list runs from 2 to 301.
    for (int i = 1; i <= 301; ++i)
        sender->SendEvent("e", std::to_string(i));
    const auto stored = StoredOnDisk();
    ASSERT_EQ(stored.size(), 300u);
    EXPECT_EQ(Values(stored).front(), "2");
    EXPECT_EQ(Values(stored).back(), "301");
    // The flag records the state when the event was accepted.
    EXPECT_EQ(std::get<bool>(*stored[0].Find("online")), false);
    EXPECT_EQ(stored, sender->PersistedEvents());
    // Longer than the quiet period, to show that storing offline leads to no post.
    world.StepFor(2.0f, 0.1f);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(EventSenderTest, StoredEventsLeaveTheFileOnlyWhenTheirBatchIsAnswered) {
    // The delay keeps the batch unanswered while the test looks at the file; the stepping below
    // does not sleep and is over sooner.
    server.Respond("/ev", {200, "ok", 300ms});
    Init();
    reachability.SetOffline(true);
    sender->SendEvent("e", "old1");
    sender->SendEvent("e", "old2");
    reachability.SetOffline(false);
    sender->SendEvent("e", "new");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(sender->IsBatchInFlight());
    // A kill now must not cost the batch: it is still on disk, in the order it was accepted.
    EXPECT_EQ(Values(StoredOnDisk()), (std::vector<std::string>{"old1", "old2", "new"}));
    // Events in flight are no longer pending but still on disk, so the two views differ until the
    // answer.
    EXPECT_TRUE(sender->PendingEvents().empty());
    ASSERT_TRUE(SettlePosts());
    EXPECT_TRUE(StoredOnDisk().empty());
    // The file is rewritten with no events rather than deleted. StoredOnDisk would be empty in
    // both cases, hence the separate check.
    EXPECT_TRUE(std::filesystem::exists(StorageFile()));
    ASSERT_EQ(server.RequestsTo("/ev").size(), 1u);
    EXPECT_EQ(Values(server.RequestsTo("/ev")[0]),
              (std::vector<std::string>{"old1", "old2", "new"}));
}

TEST_F(EventSenderTest, AStorageFileThatCannotBeWrittenCostsNoEvent) {
    Init();
    // The storage path becomes a folder with content: every write now fails.
    std::filesystem::create_directories(StorageFile());
    // With a file inside, the folder can be neither removed by a plain delete nor replaced by a
    // file of the same name.
    std::ofstream(StorageFile() / "keep") << "x";
    reachability.SetOffline(true);
    EXPECT_NO_THROW(sender->SendEvent("e", "old"));
    EXPECT_TRUE(world.CapturedLog().Contains("could not be written", engine::LogType::Error));
    reachability.SetOffline(false);
    sender->SendEvent("e", "new");
    ASSERT_TRUE(WaitForPosts(1));
    // "old" was never written, so it must have been held in memory to lead the batch.
    EXPECT_EQ(Values(server.RequestsTo("/ev")[0]), (std::vector<std::string>{"old", "new"}));
    ASSERT_TRUE(SettlePosts());
    EXPECT_TRUE(sender->PersistedEvents().empty());
    world.CapturedLog().Clear();
}

TEST_F(EventSenderTest, EventsStoredInAnEarlierRunGoOutWithTheFirstBatch) {
    {
        Init();
        reachability.SetOffline(true);
        sender->SendEvent("e", "earlier");
        // Dropped without world.Quit(): the event has to be on disk already, not saved by a quit
        // handler.
        sender.reset();
    }
    reachability.SetOffline(false);
    Init();
    // Initialize has loaded the event before anything new is sent.
    ASSERT_EQ(sender->PersistedEvents().size(), 1u);
    sender->SendEvent("application_start", "now");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(WaitForPosts(1));
    EXPECT_EQ(Values(server.RequestsTo("/ev")[0]), (std::vector<std::string>{"earlier", "now"}));
}

TEST_F(EventSenderTest, PendingEventsWaitWhileTheNetworkIsGone) {
    Init();
    sender->SendEvent("e", "a");
    reachability.SetOffline(true);
    // The quiet period runs out while offline; the event stays pending instead of being posted or
    // dropped.
    world.StepFor(2.0f, 0.1f);
    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_EQ(sender->PendingEvents().size(), 1u);
    reachability.SetOffline(false);
    // A new event after the network is back starts another wait, and "a" leaves ahead of it in the
    // same batch.
    sender->SendEvent("e", "b");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(WaitForPosts(1));
    EXPECT_EQ(Values(server.RequestsTo("/ev")[0]), (std::vector<std::string>{"a", "b"}));
}

// An outage of each kind, then the application quits (or is killed) and the next run finds a
// healthy server: every event arrives once, in the order accepted.
TEST_F(EventSenderTest, NoEventIsLostToAnOutageAndTheOrderIsKept) {
    enum class Outage { ServerError, Reset, Silent };
    struct Case {
        const char* Name;
        Outage Kind;
    };
    for (const Case& c : {Case{"503", Outage::ServerError}, Case{"reset", Outage::Reset},
                          Case{"silent", Outage::Silent}}) {
        SCOPED_TRACE(c.Name);
        // The cases share one data folder; events left by the one before would turn up in this
        // one's lists.
        std::filesystem::remove_all(StorageFile());
        LoopbackServer outage;
        testsupport::ResettingPort resetting;
        // The silent answer takes 60 s, longer than the 20 s a StepUntil may last, so it cannot
        // arrive while the case waits.
        outage.Respond("/ev", c.Kind == Outage::Silent ? testsupport::ScriptedResponse{200, "", 60s}
                                                       : testsupport::ScriptedResponse{503});
        Restart(c.Kind == Outage::Reset ? resetting.Url("/ev") : outage.Url("/ev"));
        reachability.SetOffline(true);
        // Covers the states an event can be in when the outage hits: stored offline, queued
        // online, and, further down, accepted while a batch is out.
        sender->SendEvent("e", "stored");
        reachability.SetOffline(false);
        sender->SendEvent("e", "a");
        sender->SendEvent("e", "b");
        world.StepFor(1.6f, 0.1f);
        ASSERT_TRUE(sender->IsBatchInFlight());
        reachability.SetOffline(true);
        // Arrives while the batch of three is in flight, so it has to end up behind them whether
        // that batch fails or is cut off.
        sender->SendEvent("e", "later");
        reachability.SetOffline(false);
        const std::vector<std::string> accepted = {"stored", "a", "b", "later"};
        if (c.Kind == Outage::Reset) {
            // A reset is not retried: the batch fails and its events stay in their place.
            ASSERT_TRUE(StepUntil([&] { return !sender->IsBatchInFlight(); }, 0.5f));
            EXPECT_TRUE(world.CapturedLog().Contains("kept for the next send"));
            EXPECT_EQ(Values(sender->PendingEvents()), accepted);
        } else {
            // The application goes during the 503 retries, or while the server stays silent.
            const std::size_t tries = c.Kind == Outage::ServerError ? 2 : 1;
            ASSERT_TRUE(StepUntil([&] { return outage.RequestCount() >= tries; }, 0.05f));
            EXPECT_TRUE(sender->IsBatchInFlight());
        }
        // Whatever the outage, all four are on disk in order before the quit, so the next run does
        // not depend on the quit saving them.
        EXPECT_EQ(Values(StoredOnDisk()), accepted);
        world.Quit();

        LoopbackServer healthy;
        healthy.Respond("/ev", {200, "ok"});
        Restart(healthy.Url("/ev"));
        sender->SendEvent("e", "next");
        world.StepFor(1.6f, 0.1f);
        ASSERT_TRUE(SettlePosts());
        // A single post carries the four old events and the new one, which rules out both a repeat
        // and a separate batch for the leftovers.
        ASSERT_EQ(healthy.RequestsTo("/ev").size(), 1u);
        EXPECT_EQ(Values(healthy.RequestsTo("/ev")[0]),
                  (std::vector<std::string>{"stored", "a", "b", "later", "next"}));
        EXPECT_TRUE(StoredOnDisk().empty());
        // Released while this case's servers still exist, as they are destroyed at the end of the
        // loop body.
        sender.reset();
    }
}

TEST_F(EventSenderTest, AFullStorageDropsTheOldestEvenAfterAFailedBatch) {
    server.Respond("/ev", {503});
    Init();
    reachability.SetOffline(true);
    // 299 stored events plus "300" fill the storage exactly, and all of them go into the batch
    // that fails.
    for (int i = 1; i <= 299; ++i)
        sender->SendEvent("e", std::to_string(i));
    reachability.SetOffline(false);
    sender->SendEvent("e", "300");
    world.StepFor(1.6f, 0.1f);
    // The large step gets through the waits between retries quickly; the loop ends when the sender
    // gives up on the batch.
    ASSERT_TRUE(StepUntil([&] { return !sender->IsBatchInFlight(); }, 0.5f));
    reachability.SetOffline(true);
    for (int i = 301; i <= 305; ++i)
        sender->SendEvent("e", std::to_string(i));
    std::vector<std::string> expected;
    // The failed batch puts 1 to 300 back, and five more push out the five oldest: 6 to 305 is
    // again 300 events.
    for (int i = 6; i <= 305; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(Values(StoredOnDisk()), expected);
    EXPECT_EQ(StoredOnDisk(), sender->PersistedEvents());
}

TEST_F(EventSenderTest, OneBatchIsOutAtATimeAndEventsOfTheWaitFollowIt) {
    constexpr auto answerDelay = 400ms;
    server.Respond("/ev", {200, "ok", answerDelay});
    Init();
    sender->SendEvent("e", "a");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(sender->IsBatchInFlight());
    sender->SendEvent("e", "b");
    world.StepFor(1.6f, 0.1f);  // b's send job finds the first batch unanswered
    EXPECT_EQ(Values(sender->PendingEvents()), (std::vector<std::string>{"b"}));
    // Small steps keep game time from running far ahead of the 400 ms answer, which could
    // otherwise be taken for a time-out.
    ASSERT_TRUE(StepUntil([&] { return server.RequestsTo("/ev").size() >= 2; }, 0.005f));
    ASSERT_TRUE(SettlePosts());
    const auto posts = server.RequestsTo("/ev");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Values(posts[0]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Values(posts[1]), (std::vector<std::string>{"b"}));
    // The second post may not arrive before the first could have been answered, so the gap is at
    // least the answer delay.
    EXPECT_GE(posts[1].ReceivedAt - posts[0].ReceivedAt, answerDelay);
    EXPECT_TRUE(sender->PersistedEvents().empty());
}

TEST_F(EventSenderTest, ABatchWhosePostIsStoppedGoesOutAgain) {
    server.Respond("/ev", {200, "ok", 200ms});
    Init();
    sender->SendEvent("e", "a");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(sender->IsBatchInFlight());
    // The first post has reached the server (on a busy machine it may still be connecting).
    ASSERT_TRUE(WaitForPosts(1));
    ASSERT_TRUE(sender->IsBatchInFlight());
    host.StopAllRoutines();  // the post ends without its answer
    // Holds right after the stop, with no step between: ending the routine clears the in-flight
    // state by itself.
    EXPECT_FALSE(sender->IsBatchInFlight());
    sender->SendEvent("e", "b");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(SettlePosts());
    const auto posts = server.RequestsTo("/ev");
    // The server got "a" in the first post as well. Without its answer the sender cannot know
    // that, so the event is sent again and arrives twice.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Values(posts[1]), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(sender->PersistedEvents().empty());
}

TEST_F(EventSenderTest, ARefusedBatchIsDroppedWithAWarning) {
    // Unlike a 503, a 400 is not retried: the server sees one request, and the events go from
    // memory and from disk.
    server.Respond("/ev", {400, "bad event"});
    Init();
    sender->SendEvent("e", "a");
    world.StepFor(1.6f, 0.1f);
    ASSERT_TRUE(SettlePosts());
    EXPECT_EQ(server.RequestsTo("/ev").size(), 1u);
    EXPECT_TRUE(sender->PersistedEvents().empty());
    EXPECT_TRUE(StoredOnDisk().empty());
    EXPECT_TRUE(world.CapturedLog().Contains("refused", engine::LogType::Warning));
}

TEST_F(EventSenderTest, AcceptedEventsAreOnDiskWhenSendEventReturns) {
    Init();
    reachability.SetOffline(true);
    sender->SendEvent("e", "stored");
    // No step lies between SendEvent and this read, so the write has to happen inside the call.
    EXPECT_EQ(Values(StoredOnDisk()), (std::vector<std::string>{"stored"}));
    reachability.SetOffline(false);
    sender->SendEvent("e", "queued");
    EXPECT_EQ(Values(StoredOnDisk()), (std::vector<std::string>{"stored", "queued"}));
    // The first online event brings the stored one into the pending list, ahead of itself.
    EXPECT_EQ(Values(sender->PendingEvents()), (std::vector<std::string>{"stored", "queued"}));
    EXPECT_TRUE(world.CapturedLog().Contains("Game Event stored: e " +
                                             sender->PersistedEvents()[1].Fingerprint()));
    world.Quit();
    EXPECT_EQ(Values(StoredOnDisk()), (std::vector<std::string>{"stored", "queued"}));
    // The wait of "queued" would end in this time; after the quit it must not lead to a post.
    world.StepFor(2.0f, 0.1f);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(EventSenderTest, TheAdvertisingIdentifierIsSentOnceItArrives) {
    Init();
    ASSERT_EQ(advertising.Pending(), 1u);
    // The fake answers within this call, and the sender turns the answer into an event of its own
    // without a SendEvent from the test.
    advertising.Answer("ad-id-1");
    ASSERT_EQ(sender->PendingEvents().size(), 1u);
    EXPECT_EQ(std::get<std::string>(*sender->PendingEvents()[0].Find("event_type")),
              "advertising_id");
    EXPECT_EQ(Values(sender->PendingEvents()), (std::vector<std::string>{"ad-id-1"}));

    // A later sender of the same run has it at once, without asking the platform.
    sender.reset();
    // The first sender's event is in this file. With it gone, the one pending below can come from
    // the new Initialize alone, and the request count of 1 shows that the platform was not asked
    // again.
    std::filesystem::remove(StorageFile());
    sender = std::make_unique<EventSender>(host, *device);
    sender->Initialize(InstallationIdProvider(world.DataPath(), world.CapturedLog()), false, true,
                       DevKey, server.Url("/ev"), AppKey, "1");
    EXPECT_EQ(advertising.Requests, 1);
    EXPECT_EQ(Values(sender->PendingEvents()), (std::vector<std::string>{"ad-id-1"}));
}

TEST_F(EventSenderTest, AnAbsentAdvertisingIdentifierSendsNothingAndThrowsNothing) {
    Init();
    EXPECT_NO_THROW(advertising.Answer(std::nullopt, false, "no identifier"));
    EXPECT_TRUE(sender->PendingEvents().empty());
    EXPECT_TRUE(sender->PersistedEvents().empty());

    // An answer that comes after the sender is gone is ignored.
    advertising.Supported = true;
    sender = std::make_unique<EventSender>(host, *device);
    sender->Initialize(InstallationIdProvider(world.DataPath(), world.CapturedLog()), false, true,
                       DevKey, server.Url("/ev"), AppKey, "1");
    // The request is still open here, so the late answer finds its sender destroyed.
    sender.reset();
    EXPECT_NO_THROW(advertising.Answer("late"));
}

TEST_F(EventSenderTest, AFailingInterceptorStopsItsEventOnly) {
    Init();
    auto interceptor = std::make_shared<TestInterceptor>();
    sender->AddInterceptor(interceptor);
    interceptor->Fail = true;
    EXPECT_THROW(sender->SendEvent("e", "lost"), std::runtime_error);
    reachability.SetOffline(true);
    // Repeated offline because that path stores instead of queueing; in both, the exception
    // reaches the caller and nothing of the event is kept.
    EXPECT_THROW(sender->SendEvent("e", "lost"), std::runtime_error);
    EXPECT_TRUE(sender->PendingEvents().empty());
    EXPECT_TRUE(sender->PersistedEvents().empty());
    interceptor->Fail = false;
    // The sender stays usable after the failures, and the file holds this event alone.
    sender->SendEvent("e", "kept");
    EXPECT_EQ(Values(StoredOnDisk()), (std::vector<std::string>{"kept"}));
}

TEST_F(EventSenderTest, ADamagedStorageFileDoesNotStopInitialization) {
    // No sender has run yet, so the folder may not exist, and opening the stream would not create
    // it.
    std::filesystem::create_directories(world.DataPath());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Init reads them.
    std::ofstream(StorageFile(), std::ios::binary) << "QVES\x01\x00\x00";
    Init();
    EXPECT_TRUE(sender->IsInitialized());
    EXPECT_TRUE(sender->PersistedEvents().empty());
    EXPECT_TRUE(world.CapturedLog().Contains(EventStorage::FileName, engine::LogType::Warning));
}

TEST_F(EventSenderTest, TrackingTransparencyOnlyWarns) {
    Init();
    sender->EnableTrackingTransparency(true);
    sender->EnableTrackingTransparency(false);
    // The list is complete and in call order, so initialization itself must not have logged a
    // warning.
    EXPECT_EQ(world.CapturedLog().Messages(engine::LogType::Warning),
              (std::vector<std::string>{
                  "ATT is currently only supported on iOs",
                  "App Tracking Transparency isn't desired, make sure this is normal"}));
}

}  // namespace
