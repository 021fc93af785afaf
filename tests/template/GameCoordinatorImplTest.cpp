/*
 * Checks the coordinator that starts the game's services and reports level progress, together with
 * the static graph that supplies its parts. A test builds a configuration from a device, a market
 * and a host component, passes it to Init and then calls the level operations. The results are
 * read from a local server's requests, the fake SDKs, the event sender's pending list and the
 * tracker's file. For questions of order, one journal receives SDK calls, log lines and
 * notifications in a single list. Game time moves only when a test steps the world, so the
 * expected times can be added up by hand.
 */
#include "template/GameCoordinatorImpl.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/logging/LoggerPrefs.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "kits/eventkit/EventSender.h"
#include "kits/eventkit/EventStorage.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/IAnalyticsSdk.h"
#include "platform/device/IAttributionSdk.h"
#include "platform/device/ISocialSdk.h"
#include "support/FakeDeviceManager.h"
#include "support/KitWorld.h"
#include "template/EventKitConfig.h"
#include "template/TemplateGraph.h"

namespace {

using namespace std::chrono_literals;
using KOZ::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour;
using KOZ::PrototypeTemplate::EventKitConfig;
using KOZ::PrototypeTemplate::GameCoordinatorImpl;
using KOZ::PrototypeTemplate::GameCoordinatorInitializationStatus;
using KOZ::PrototypeTemplate::GameCoordinatorLifeCycle;
using KOZ::PrototypeTemplate::GameReport;
using KOZ::PrototypeTemplate::GameResultState;
using KOZ::PrototypeTemplate::TemplateGraph;

// Has no behaviour of its own; the configuration only needs a live component in the scene to run
// its routines on.
class Host : public engine::Component {};

// Expects the event to have a field named value that holds text. That text is itself JSON, which
// the tests compare or parse.
std::string ValueOf(const KOZ::Kit::EventKit::Event& e) {
    return std::get<std::string>(*e.Find("value"));
}

// The first scene: a graph with its market distribution, and a root that hosts the routines.
class CoordinatorTest : public ::testing::Test {
protected:
    // Builds the graph but does not initialise it. That is left to the tests, because one of them
    // checks how the graph answers before Init.
    CoordinatorTest() {
        auto& graphObject = world.GetScene().CreateGameObject("TemplateGraph");
        auto& market = graphObject.AddComponent<MarketDistributionBehaviour>();
        graphObject.AddComponent<TemplateGraph>().SetMarketDistributionBehaviour(market);
        host = &world.GetScene().CreateGameObject("Root").AddComponent<Host>();
    }

    // The graph has to be initialised first, since the device manager and the market distribution
    // are taken from it. A second Init throws, so a test can call this only once.
    EventKitConfig StartUpConfig() {
        TemplateGraph::Init();
        return EventKitConfig::GetPrototypeConfig(*host, TemplateGraph::DeviceManager(),
                                                  TemplateGraph::MarketDistributionBehaviour(),
                                                  "quorvane", "7302615940");
    }

    // One request can carry several events, so the batches are flattened into a single list in the
    // order they were received.
    std::vector<nlohmann::json> ReceivedEvents() {
        std::vector<nlohmann::json> events;
        for (const auto& r : world.server.RequestsTo("/ev")) {
            const auto body = nlohmann::json::parse(r.Body);
            for (const auto& e : body.at("events"))
                events.push_back(e);
        }
        return events;
    }

    testsupport::KitWorld world;
    Host* host = nullptr;
};

TEST_F(CoordinatorTest, StartUpReportsLoadingThenReadyAndSendsTheApplicationStart) {
    auto config = StartUpConfig();
    auto& coordinator = TemplateGraph::GameCoordinator();
    std::vector<GameCoordinatorInitializationStatus> seen;
    std::vector<GameCoordinatorInitializationStatus> readAtNotification;
    // Subscribing has to come before Init, because Loading and Ready are both announced during
    // that call.
    coordinator.OnStatusChanged().Add([&](GameCoordinatorInitializationStatus s) {
        seen.push_back(s);
        // Reading the status inside the notification shows that it is already updated when
        // subscribers hear of it.
        readAtNotification.push_back(coordinator.GetStatus());
    });

    coordinator.Init(config);
    EXPECT_EQ(seen, (std::vector{GameCoordinatorInitializationStatus::Loading,
                                 GameCoordinatorInitializationStatus::Ready}));
    EXPECT_EQ(readAtNotification, seen);
    EXPECT_EQ(world.social.Initializations, 1);
    EXPECT_EQ(world.analytics.Initializations, 1);

    // The clock starts after Init has queued the event, so the measured wait can be a little
    // shorter than the full 1.5 s. The limit of 1400 ms leaves room for that.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.RequestsTo("/ev").empty(); }, 5s));
    // The send job waits 1.5 s after the last queued event.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);

    const auto events = ReceivedEvents();
    ASSERT_EQ(events.size(), 1u);
    // The value travels as text inside the event, so key order and the form 0.0 are part of what
    // is compared.
    EXPECT_EQ(events[0]["event_type"], "application_start");
    EXPECT_EQ(events[0]["value"],
              R"({"app_key":"quorvane","total_app_time":0.0,"total_played_time":0.0})");

    // One identifier: in its file, in the event and in the ping header.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.RequestsTo("/ping").empty(); }, 5s));
    const auto pings = world.server.RequestsTo("/ping");
    const auto* pingId = pings[0].Header("X-Installation-Id");
    ASSERT_NE(pingId, nullptr);
    EXPECT_EQ(events[0]["installation_id"], *pingId);
    EXPECT_EQ(pingId->size(), 36u);
    const auto idFile = engine::files::ReadAll(world.DataPath() / "game_event_iid.dat");
    ASSERT_TRUE(idFile.has_value());
    // The identifier is searched for within the file, which leaves the rest of the file's layout
    // open.
    EXPECT_NE(idFile->find(*pingId), std::string::npos);
}

TEST_F(CoordinatorTest, LevelOperationsNotifyInEveryStateAndReportToTheSdk) {
    auto config = StartUpConfig();
    GameCoordinatorImpl coordinator;
    coordinator.Init(config);
    std::vector<GameCoordinatorLifeCycle> seen;
    coordinator.OnGameLifeCycleChanged().Add(
        [&](GameCoordinatorLifeCycle c) { seen.push_back(c); });

    // No level is running yet, but the pause is still announced. The coordinator does not check
    // that operations come in a sensible order.
    coordinator.PauseLevel();  // accepted while Idle
    coordinator.StartLevel(3);
    coordinator.StartLevel(3);
    world.StepFor(0.5f, 0.125f);
    coordinator.ResumeLevel();
    // The 10.0f given here does not appear in the end event. Its level_time is 0.5, the time
    // stepped since the level was started.
    coordinator.EndLevel(GameReport(3, 10.0f, GameResultState::Undefined));
    coordinator.EndLevel(GameReport(123456, 0.0f, GameResultState::Lose));

    using L = GameCoordinatorLifeCycle;
    // Repeated states are announced again and not merged: the second start and the resume each add
    // another LevelStarted.
    EXPECT_EQ(seen, (std::vector{L::LevelPaused, L::LevelStarted, L::LevelStarted, L::LevelStarted,
                                 L::LevelEnd, L::LevelEnd}));
    using P = engine::ProgressionStatus;
    // Pause and resume send no progression. The undefined result is passed on to the SDK as
    // Undefined, although the end event below counts it as a win.
    const std::vector<std::pair<P, std::string>> expected = {{P::Start, "Level_00003"},
                                                             {P::Start, "Level_00003"},
                                                             {P::Undefined, "Level_00003"},
                                                             {P::Fail, "Level_123456"}};
    EXPECT_EQ(world.analytics.Progressions, expected);

    // The coordinator hands out the sender through a more general type, and the list of pending
    // events is reached only through the concrete class.
    auto* sender = dynamic_cast<KOZ::Kit::EventKit::EventSender*>(coordinator.EventSender());
    ASSERT_NE(sender, nullptr);
    const auto& pending = sender->PendingEvents();
    ASSERT_EQ(pending.size(), 5u);  // application start, two starts, two ends
    // Index 3 is the first end, after the application start and two starts. The ordered JSON type
    // keeps the keys as they were written; the plain one would sort them and the text comparison
    // would fail.
    const auto endValue = nlohmann::ordered_json::parse(ValueOf(pending[3]));
    // An undefined result counts as a win; the level time is the finished level's.
    EXPECT_EQ(
        endValue.dump(),
        R"({"app_key":"quorvane","levelId":3,"win":true,"total_app_time":0.5,"total_played_time":0.5,"level_time":0.5})");
    EXPECT_FALSE(nlohmann::json::parse(ValueOf(pending[4]))["win"].get<bool>());
}

// What the coordinator caused, in the order it happened: status and life cycle notifications,
// the SDK calls, and the log lines that mark the tracker's store being opened and saved, the
// session start, the tracking-transparency step and each event sent (logged right after it).
class CallJournal final : public engine::ILog,
                          public engine::IAnalyticsSdk,
                          public engine::ISocialSdk,
                          public engine::IAttributionSdk {
public:
    // Lines are passed on to the given log as well, so checks on the world's captured log keep
    // working. That log must outlive the journal.
    explicit CallJournal(engine::ILog& forward) : _forward(forward) {}

    // Turns log lines into journal entries by looking for known phrases. A change to the wording
    // of those lines in the code under test therefore shows up as a missing entry in the order
    // tests.
    void Write(engine::LogType type, std::string_view message) override {
        _forward.Write(type, message);
        const auto has = [&](std::string_view text) {
            return message.find(text) != std::string_view::npos;
        };
        // Both parts are needed: the file name picks out the tracker's store, and the phrase tells
        // opening from saving.
        if (has("protoTimeManager_data.data") && has("File loaded at"))
            Calls.push_back("tracker opened");
        if (has("protoTimeManager_data.data") && has("File saved at"))
            Calls.push_back("tracker saved");
        if (has("Session starts pinging"))
            Calls.push_back("session started");
        if (has("ATT is currently only supported"))
            Calls.push_back("tracking transparency");
        for (const char* event : {"application_start", "start_level", "end_level"}) {
            // The text after the name limits the match to the line that lists an event's contents,
            // so a mere mention of the event elsewhere is not counted.
            if (has(std::string(event) + " = app_key"))
                Calls.push_back(std::string("sent ") + event);
        }
        for (const char* line : {"pause_level", "resume_level"}) {
            // The closing bracket and space are the end of the logger's tag, so the message has to
            // begin with the operation's name.
            if (has(std::string("] ") + line))
                Calls.push_back(std::string("logged ") + line);
        }
    }

    // Analytics SDK.
    void Initialize() override { Calls.push_back("analytics init"); }
    void AddProgressionEvent(engine::ProgressionStatus status,
                             std::string_view progression) override {
        // The status is used directly as an index, so the names must follow the order of the
        // enumeration's values, and a new value needs an entry here.
        static const char* const names[] = {"Undefined", "Start", "Complete", "Fail"};
        Calls.push_back(std::string("progression ") + names[static_cast<int>(status)] + " " +
                        std::string(progression));
    }
    // Social SDK.
    void Init() override {
        Calls.push_back("social init");
        // Lets IsInitialized answer true from now on, as a caller would expect after a completed
        // Init.
        _socialReady = true;
    }
    bool IsInitialized() const override { return _socialReady; }
    // Attribution SDK: started by the event sender's Initialize.
    void SetIsDebug(bool) override {}
    void InitSdk(std::string_view, std::string_view) override {}
    void SetCustomerUserId(std::string_view) override {}
    void StartSdk() override { Calls.push_back("sender initialized"); }
    // Reports that no attribution identifier is available, so the tests do not depend on one.
    std::optional<std::string> GetAttributionId() const override { return std::nullopt; }

    // Open to the fixtures, which add their own notification entries and clear the list between
    // phases.
    std::vector<std::string> Calls;

private:
    engine::ILog& _forward;
    bool _socialReady = false;
};

// Uses the value as an index, so the table has to follow the order in which the life cycle states
// are declared.
const char* LifeCycleName(GameCoordinatorLifeCycle c) {
    static const char* const names[] = {"Idle", "LevelStarted", "LevelEnd", "LevelPaused"};
    return names[static_cast<int>(c)];
}

// A coordinator whose every step lands in one journal: the SDKs, the platform log and the
// template logger (all tags shown) write into it, and so do its subscribers.
class CoordinatorOrderTest : public CoordinatorTest {
protected:
    // The platform's services are replaced before any Init, so that start-up already runs against
    // the journal. The Logger keeps its pointer in static state, which is why TearDown resets it
    // before the journal is destroyed.
    void SetUp() override {
        auto& p = world.GetPlatform();
        p.Log = &journal;
        p.Analytics = &journal;
        p.Social = &journal;
        p.Attribution = &journal;
        KOZ::PrototypeTemplate::Logger::SetPlatformLog(&journal);
        KOZ::PrototypeTemplate::LoggerPrefs::LogTagsToDisplay.clear();
        coordinator.OnStatusChanged().Add([this](GameCoordinatorInitializationStatus s) {
            journal.Calls.push_back(s == GameCoordinatorInitializationStatus::Loading ? "Loading"
                                    : s == GameCoordinatorInitializationStatus::Ready ? "Ready"
                                                                                      : "Idle");
        });
        coordinator.OnGameLifeCycleChanged().Add([this](GameCoordinatorLifeCycle c) {
            journal.Calls.push_back(std::string("life cycle ") + LifeCycleName(c));
            // Taken at the moment of the notification, to show whether the level clock has changed
            // by then. TimeManager must exist, so a test has to call InitOn before any level
            // operation.
            levelTimeAtLifeCycle.push_back(coordinator.TimeManager()->LevelTime());
        });
    }
    void TearDown() override { KOZ::PrototypeTemplate::Logger::ResetForTests(); }

    // The runtime is set first because both the market and the configuration are built from the
    // device.
    void InitOn(KOZ::Kit::BaseKit::RuntimeType runtime) {
        device.Runtime = runtime;
        auto& market =
            world.GetScene().CreateGameObject("market").AddComponent<MarketDistributionBehaviour>();
        market.Init(device);
        coordinator.Init(
            EventKitConfig::GetPrototypeConfig(*host, device, market, "quorvane", "7302615940"));
    }

    // Returns the value of a pending event by its position in the order of sending; a position
    // past the end throws.
    std::string EventValue(std::size_t index) {
        auto* sender = dynamic_cast<KOZ::Kit::EventKit::EventSender*>(coordinator.EventSender());
        return ValueOf(sender->PendingEvents().at(index));
    }

    std::string TrackerFile() {
        return engine::files::ReadAll(world.DataPath() / "protoTimeManager_data.data")
            .value_or("<missing>");
    }

    // Members are destroyed in reverse order, so the coordinator goes before the device and the
    // journal. It can still write to the journal while it shuts down.
    CallJournal journal{world.CapturedLog()};
    testsupport::FakeDeviceManager device;
    GameCoordinatorImpl coordinator;
    std::vector<float> levelTimeAtLifeCycle;
};

TEST_F(CoordinatorOrderTest, StartUpStepsRunInTheirOrderBetweenLoadingAndReady) {
    using KOZ::Kit::BaseKit::RuntimeType;
    using KOZ::Kit::BaseKit::MarketDistributions::StoreDistribution;
    struct Case {
        RuntimeType Runtime;
        StoreDistribution Store;
        bool TrackingTransparency;
    };
    // The same start-up runs once per platform, and the expected lists differ only in the tracking
    // transparency step.
    for (const Case c : {Case{RuntimeType::Ios, StoreDistribution::Apple, true},
                         Case{RuntimeType::Android, StoreDistribution::Google, false}}) {
        SCOPED_TRACE(c.TrackingTransparency ? "iOS" : "Android");
        journal.Calls.clear();
        // Accepted events stay on disk: the earlier case's start event must not count here.
        std::filesystem::remove(world.DataPath() / KOZ::Kit::EventKit::EventStorage::FileName);
        // Saved totals, so that opening the tracker's store shows in the journal.
        engine::files::WriteAtomically(world.DataPath() / "protoTimeManager_data.data",
                                       R"({"total_app_time":1.5,"total_played_time":0.5})");
        // Each case gets its own coordinator and subscriber instead of the fixture's, so no state
        // from the first start-up reaches the second.
        GameCoordinatorImpl fresh;
        std::vector<std::string>& calls = journal.Calls;
        std::vector<std::size_t> eventsAtReady;
        fresh.OnStatusChanged().Add([&](GameCoordinatorInitializationStatus s) {
            calls.push_back(s == GameCoordinatorInitializationStatus::Loading ? "Loading"
                                                                              : "Ready");
            // There may be no sender yet when Loading is announced, so a null result is counted as
            // zero pending events.
            auto* sender = dynamic_cast<KOZ::Kit::EventKit::EventSender*>(fresh.EventSender());
            eventsAtReady.push_back(sender != nullptr ? sender->PendingEvents().size() : 0u);
        });
        device.Runtime = c.Runtime;
        auto& market =
            world.GetScene().CreateGameObject("market").AddComponent<MarketDistributionBehaviour>(
                c.Store);
        market.Init(device);
        fresh.Init(
            EventKitConfig::GetPrototypeConfig(*host, device, market, "quorvane", "7302615940"));

        // The tracker is opened before the start event is sent because the event carries the saved
        // totals. Both are in place before Ready, so a subscriber that reacts to Ready finds a
        // finished start-up.
        std::vector<std::string> expected = {"Loading",         "social init",
                                             "analytics init",  "tracker opened",
                                             "session started", "sender initialized"};
        // On iOS this step comes after the sender is initialised and before the first event goes
        // out; on Android it is absent.
        if (c.TrackingTransparency)
            expected.push_back("tracking transparency");
        expected.insert(expected.end(), {"sent application_start", "Ready"});
        EXPECT_EQ(calls, expected);
        // The start event is queued when Ready is announced, with the totals read at start-up.
        EXPECT_EQ(eventsAtReady, (std::vector<std::size_t>{0u, 1u}));
        auto* sender = dynamic_cast<KOZ::Kit::EventKit::EventSender*>(fresh.EventSender());
        EXPECT_EQ(ValueOf(sender->PendingEvents().at(0)),
                  R"({"app_key":"quorvane","total_app_time":1.5,"total_played_time":0.5})");
    }
}

TEST_F(CoordinatorOrderTest, EachLevelStepChangesTheLifeCycleThenTheClockThenReports) {
    InitOn(KOZ::Kit::BaseKit::RuntimeType::Android);
    // Level 2 is played first, so that an earlier level time of 0.5 exists when level 3 starts.
    // Without it, a start that resets the clock too early would look the same as a correct one.
    coordinator.StartLevel(2);
    world.StepFor(0.5f, 0.125f);
    coordinator.EndLevel(GameReport(2, 0.0f, GameResultState::Lose));
    // Drops the entries of start-up and level 2, so that the lists below describe level 3 alone.
    journal.Calls.clear();
    levelTimeAtLifeCycle.clear();

    coordinator.StartLevel(3);
    world.StepFor(0.5f, 0.125f);
    coordinator.PauseLevel();
    // The file is read here because the end of the level overwrites it with newer totals.
    const std::string savedAtPause = TrackerFile();
    world.StepFor(0.25f, 0.125f);  // the level clock is off
    // Resuming starts the level clock again without resetting it: the 0.5 s from before the pause
    // is kept.
    coordinator.ResumeLevel();
    world.StepFor(0.25f, 0.125f);
    coordinator.EndLevel(GameReport(3, 0.0f, GameResultState::Win));

    EXPECT_EQ(journal.Calls, (std::vector<std::string>{
                                 "life cycle LevelStarted", "tracker saved", "sent start_level",
                                 "progression Start Level_00003",
                                 // pause
                                 "life cycle LevelPaused", "tracker saved", "logged pause_level",
                                 // resume: no save
                                 "life cycle LevelStarted", "logged resume_level",
                                 // end
                                 "life cycle LevelEnd", "tracker saved", "sent end_level",
                                 "progression Complete Level_00003"}));
    // Subscribers run before the clock changes: the start still sees the last level's time.
    EXPECT_EQ(levelTimeAtLifeCycle, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f}));
    // By the pause, each level has run for 0.5 s, which makes 1.0 for both totals.
    EXPECT_EQ(savedAtPause, R"({"total_app_time":1.0,"total_played_time":1.0})");
    // The application total counts all steps: 0.5 + 0.5 + 0.25 + 0.25 = 1.5. The played total
    // leaves out the 0.25 s of pause and ends at 1.25.
    EXPECT_EQ(TrackerFile(), R"({"total_app_time":1.5,"total_played_time":1.25})");
    // Events: application start, start 2, end 2, start 3, end 3. The end carries the time of
    // the finished level, counted until it stopped.
    EXPECT_EQ(EventValue(3),
              R"({"app_key":"quorvane","levelId":3,"total_app_time":0.5,"total_played_time":0.5})");
    // The level time is 0.5 s before the pause plus 0.25 s after it, so 0.75. Level 2's time is
    // not included.
    EXPECT_EQ(
        EventValue(4),
        R"({"app_key":"quorvane","levelId":3,"win":true,"total_app_time":1.5,"total_played_time":1.25,"level_time":0.75})");
}

TEST(ProgressionNameTest, IdHasAtLeastFiveDigitsBesidesItsSign) {
    struct Case {
        int levelId;
        const char* name;
    };
    // Zeros fill the digits up to five and the sign comes on top, so -3 becomes -00003, while
    // longer numbers are not cut. INT_MIN is included because its positive counterpart does not
    // fit in an int, so simply negating the number would overflow.
    const Case cases[] = {
        {0, "Level_00000"},
        {-3, "Level_-00003"},
        {-123456, "Level_-123456"},
        {INT_MIN, "Level_-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameCoordinatorImpl::ProgressionName(c.levelId), c.name) << c.levelId;
}

TEST_F(CoordinatorTest, PrototypeConfigFollowsBuildKindTargetAndMarket) {
    // The first five fields are what the configuration is built from, and the last four are what
    // it should answer.
    struct Case {
        bool development;
        bool editor;
        KOZ::Kit::BaseKit::Devices::DeviceTarget target;
        std::string country;
        bool prod;
        bool ww;
        std::string key;
        std::string url;
    };
    // Every setting has a different value, so the returned key and address show exactly which
    // entry was chosen.
    world.settings.Set("appKeyAndroid", "android-ww");
    world.settings.Set("appKeyAndroidCn", "android-cn");
    world.settings.Set("appKeyIos", "ios-ww");
    world.settings.Set("appKeyIosCn", "ios-cn");
    world.settings.Set("eventsUrlProd", "https://prod.example/ev");
    world.settings.Set("eventsUrlProdCn", "https://prod-cn.example/ev");
    world.settings.Set("eventsUrlDev", "https://dev.example/ev");
    world.settings.Set("eventsUrlDevCn", "https://dev-cn.example/ev");
    using T = KOZ::Kit::BaseKit::Devices::DeviceTarget;
    // Either a development build or the editor is enough to leave production: the second case sets
    // only the former and the third only the latter. The country decides between the CN and the
    // worldwide entries, and the target selects the Android or iOS key.
    const Case cases[] = {
        {false, false, T::Android, "FR", true, true, "android-ww", "https://prod.example/ev"},
        {true, false, T::Android, "CN", false, false, "android-cn", "https://dev-cn.example/ev"},
        {false, true, T::Ios, "US", false, true, "ios-ww", "https://dev.example/ev"},
        {false, false, T::Ios, "CN", true, false, "ios-cn", "https://prod-cn.example/ev"},
    };
    for (const auto& c : cases) {
        testsupport::FakeDeviceManager device;
        device.Development = c.development;
        device.Editor = c.editor;
        device.Target = c.target;
        device.CountryCode = c.country;
        MarketDistributionBehaviour& market =
            world.GetScene().CreateGameObject("market").AddComponent<MarketDistributionBehaviour>();
        // The device is filled in completely before this call, because the market is initialised
        // from it.
        market.Init(device);
        const auto config =
            EventKitConfig::GetPrototypeConfig(*host, device, market, "quorvane", "7302615940");
        EXPECT_EQ(config.Prod(), c.prod) << c.country;
        EXPECT_EQ(config.WwConfig(), c.ww) << c.country;
        EXPECT_EQ(config.XAppKey(), c.key);
        EXPECT_EQ(config.EventURL(), c.url);
        EXPECT_EQ(config.PrototypeKey(), "quorvane");
        EXPECT_EQ(config.IosAppId(), "7302615940");
    }
}

TEST_F(CoordinatorTest, DamagedIdentifierAndStorageFilesDoNotStopTheStartUp) {
    engine::files::WriteAtomically(world.DataPath() / "game_event_iid.dat", "\x00\x01cut");
    engine::files::WriteAtomically(world.DataPath() / "event-storage-path-4.dat",
                                   "QVES\x01garbage");
    auto config = StartUpConfig();
    GameCoordinatorImpl coordinator;
    coordinator.Init(config);
    EXPECT_EQ(coordinator.GetStatus(), GameCoordinatorInitializationStatus::Ready);
    // One warning for each of the two planted files, so neither problem is passed over silently.
    EXPECT_EQ(world.CapturedLog().Messages(engine::LogType::Warning).size(), 2u);
    // Counts by the marker within the name, because the two files put aside have different base
    // names.
    int movedAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.DataPath())) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            ++movedAside;
    }
    EXPECT_EQ(movedAside, 2);
    // A fresh identifier was made and goes out with the start event.
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.RequestsTo("/ev").empty(); }, 5s));
    EXPECT_EQ(ReceivedEvents().at(0)["installation_id"].get<std::string>().size(), 36u);
    world.CapturedLog().Clear();
}

TEST_F(CoordinatorTest, AFailingStartUpStepLeavesTheStatusLoading) {
    auto config = StartUpConfig();
    // Removed only after the configuration is built, so the failure happens inside Init, after
    // Loading has been announced.
    world.GetPlatform().Analytics = nullptr;  // the analytics SDK cannot start
    GameCoordinatorImpl coordinator;
    EXPECT_THROW(coordinator.Init(config), std::logic_error);
    // The exception leaves Init before the last step, so Ready is never set and the status stays
    // where it was when the step failed.
    EXPECT_EQ(coordinator.GetStatus(), GameCoordinatorInitializationStatus::Loading);
}

TEST_F(CoordinatorTest, CoordinatorLogLinesUseItsTagAndAreFilteredAtStartUp) {
    KOZ::PrototypeTemplate::Logger::SetPlatformLog(&world.CapturedLog());
    auto config = StartUpConfig();
    GameCoordinatorImpl coordinator;
    coordinator.Init(config);
    // The tag filter is still in force, so the operation runs but its line must not reach the log.
    coordinator.PauseLevel();
    EXPECT_FALSE(world.CapturedLog().Contains("pause_level"));

    // An empty list of tags lets all of them through, so the lines of the next two calls appear.
    KOZ::PrototypeTemplate::LoggerPrefs::LogTagsToDisplay.clear();
    coordinator.ResumeLevel();
    coordinator.StartLevel(7);
    EXPECT_TRUE(world.CapturedLog().Contains(
        "<color=#FF9337FF>[KOZ][GameCoordinator] resume_level</color>"));
    // The world has not been stepped, so both totals are zero. The log line writes them as 0,
    // unlike the 0.0 in the event's JSON.
    EXPECT_TRUE(world.CapturedLog().Contains(
        "[KOZ][GameCoordinator] start_level = app_key : quorvane, levelId : 7, total_app_time : 0, "
        "total_played_time : 0"));
}

TEST_F(CoordinatorTest, TemplateGraphRefusesMisuse) {
    // The graph's object is in the scene but has not been initialised, which gives a different
    // message than having no graph at all, as checked at the end.
    try {
        TemplateGraph::Get();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), TemplateGraph::NotReadyMessage);
    }
    TemplateGraph::Init();
    // The inner handler checks the message and throws the exception on, so that the outer check
    // can confirm its type.
    EXPECT_THROW(
        {
            try {
                TemplateGraph::Init();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "TemplateGraph already Init");
                throw;
            }
        },
        std::runtime_error);

    // A second graph destroys itself; the first stays reachable.
    auto& second = world.GetScene().CreateGameObject("Graph2");
    // A Ref reads as null once its object is destroyed, while a plain reference would be left
    // dangling and could not be checked.
    const engine::Ref<engine::GameObject> secondRef(second);
    second.AddComponent<TemplateGraph>();
    // The world is stepped once so that a destruction put off until the frame is processed has
    // taken place before the check.
    world.Step();
    EXPECT_EQ(secondRef.Get(), nullptr);
    EXPECT_EQ(TemplateGraph::Get().GetGameObject().Name(), "TemplateGraph");

    // After this the graph is gone, so Get has to report that none exists and not that it is
    // waiting for Init.
    TemplateGraph::DestroyGraph();
    try {
        TemplateGraph::Get();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), TemplateGraph::NotInstantiatedMessage);
    }
}

}  // namespace
