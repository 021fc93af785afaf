#include "template/GameCoordinatorImpl.h"

#include <gtest/gtest.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/logging/LoggerPrefs.h"
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"
#include "kits/eventkit/EventSender.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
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

class Host : public engine::Component {};

std::string ValueOf(const KOZ::Kit::EventKit::Event& e) {
    return std::get<std::string>(*e.Find("value"));
}

// The first scene: a graph with its market distribution, and a root that hosts the routines.
class CoordinatorTest : public ::testing::Test {
protected:
    CoordinatorTest() {
        auto& graphObject = world.GetScene().CreateGameObject("TemplateGraph");
        auto& market = graphObject.AddComponent<MarketDistributionBehaviour>();
        graphObject.AddComponent<TemplateGraph>().SetMarketDistributionBehaviour(market);
        host = &world.GetScene().CreateGameObject("Root").AddComponent<Host>();
    }

    EventKitConfig StartUpConfig() {
        TemplateGraph::Init();
        return EventKitConfig::GetPrototypeConfig(*host, TemplateGraph::DeviceManager(),
                                                  TemplateGraph::MarketDistributionBehaviour(),
                                                  "quorvane", "7302615940");
    }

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
    coordinator.OnStatusChanged().Add([&](GameCoordinatorInitializationStatus s) {
        seen.push_back(s);
        readAtNotification.push_back(coordinator.GetStatus());
    });

    coordinator.Init(config);
    EXPECT_EQ(seen, (std::vector{GameCoordinatorInitializationStatus::Loading,
                                 GameCoordinatorInitializationStatus::Ready}));
    EXPECT_EQ(readAtNotification, seen);
    EXPECT_EQ(world.social.Initializations, 1);
    EXPECT_EQ(world.analytics.Initializations, 1);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(world.StepUntil([&] { return !world.server.RequestsTo("/ev").empty(); }, 5s));
    // The send job waits 1.5 s after the last queued event.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);

    const auto events = ReceivedEvents();
    ASSERT_EQ(events.size(), 1u);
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
    EXPECT_NE(idFile->find(*pingId), std::string::npos);
}

TEST_F(CoordinatorTest, LevelOperationsNotifyInEveryStateAndReportToTheSdk) {
    auto config = StartUpConfig();
    GameCoordinatorImpl coordinator;
    coordinator.Init(config);
    std::vector<GameCoordinatorLifeCycle> seen;
    coordinator.OnGameLifeCycleChanged().Add(
        [&](GameCoordinatorLifeCycle c) { seen.push_back(c); });

    coordinator.PauseLevel();  // accepted while Idle
    coordinator.StartLevel(3);
    coordinator.StartLevel(3);
    world.StepFor(0.5f, 0.125f);
    coordinator.ResumeLevel();
    coordinator.EndLevel(GameReport(3, 10.0f, GameResultState::Undefined));
    coordinator.EndLevel(GameReport(123456, 0.0f, GameResultState::Lose));

    using L = GameCoordinatorLifeCycle;
    EXPECT_EQ(seen, (std::vector{L::LevelPaused, L::LevelStarted, L::LevelStarted, L::LevelStarted,
                                 L::LevelEnd, L::LevelEnd}));
    using P = engine::ProgressionStatus;
    const std::vector<std::pair<P, std::string>> expected = {{P::Start, "Level_00003"},
                                                             {P::Start, "Level_00003"},
                                                             {P::Undefined, "Level_00003"},
                                                             {P::Fail, "Level_123456"}};
    EXPECT_EQ(world.analytics.Progressions, expected);

    auto* sender = dynamic_cast<KOZ::Kit::EventKit::EventSender*>(coordinator.EventSender());
    ASSERT_NE(sender, nullptr);
    const auto& pending = sender->PendingEvents();
    ASSERT_EQ(pending.size(), 5u);  // application start, two starts, two ends
    const auto endValue = nlohmann::ordered_json::parse(ValueOf(pending[3]));
    // An undefined result counts as a win; the level time is the finished level's.
    EXPECT_EQ(
        endValue.dump(),
        R"({"app_key":"quorvane","levelId":3,"win":true,"total_app_time":0.5,"total_played_time":0.5,"level_time":0.5})");
    EXPECT_FALSE(nlohmann::json::parse(ValueOf(pending[4]))["win"].get<bool>());
}

TEST(ProgressionNameTest, IdHasAtLeastFiveDigitsBesidesItsSign) {
    struct Case {
        int levelId;
        const char* name;
    };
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
    world.settings.Set("appKeyAndroid", "android-ww");
    world.settings.Set("appKeyAndroidCn", "android-cn");
    world.settings.Set("appKeyIos", "ios-ww");
    world.settings.Set("appKeyIosCn", "ios-cn");
    world.settings.Set("eventsUrlProd", "https://prod.example/ev");
    world.settings.Set("eventsUrlProdCn", "https://prod-cn.example/ev");
    world.settings.Set("eventsUrlDev", "https://dev.example/ev");
    world.settings.Set("eventsUrlDevCn", "https://dev-cn.example/ev");
    using T = KOZ::Kit::BaseKit::Devices::DeviceTarget;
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
    EXPECT_EQ(world.CapturedLog().Messages(engine::LogType::Warning).size(), 2u);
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
    world.GetPlatform().Analytics = nullptr;  // the analytics SDK cannot start
    GameCoordinatorImpl coordinator;
    EXPECT_THROW(coordinator.Init(config), std::logic_error);
    EXPECT_EQ(coordinator.GetStatus(), GameCoordinatorInitializationStatus::Loading);
}

TEST_F(CoordinatorTest, CoordinatorLogLinesUseItsTagAndAreFilteredAtStartUp) {
    KOZ::PrototypeTemplate::Logger::SetPlatformLog(&world.CapturedLog());
    auto config = StartUpConfig();
    GameCoordinatorImpl coordinator;
    coordinator.Init(config);
    coordinator.PauseLevel();
    EXPECT_FALSE(world.CapturedLog().Contains("pause_level"));

    KOZ::PrototypeTemplate::LoggerPrefs::LogTagsToDisplay.clear();
    coordinator.ResumeLevel();
    coordinator.StartLevel(7);
    EXPECT_TRUE(world.CapturedLog().Contains(
        "<color=#FF9337FF>[KOZ][GameCoordinator] resume_level</color>"));
    EXPECT_TRUE(world.CapturedLog().Contains(
        "[KOZ][GameCoordinator] start_level = app_key : quorvane, levelId : 7, total_app_time : 0, "
        "total_played_time : 0"));
}

TEST_F(CoordinatorTest, TemplateGraphRefusesMisuse) {
    try {
        TemplateGraph::Get();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), TemplateGraph::NotReadyMessage);
    }
    TemplateGraph::Init();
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
    const engine::Ref<engine::GameObject> secondRef(second);
    second.AddComponent<TemplateGraph>();
    world.Step();
    EXPECT_EQ(secondRef.Get(), nullptr);
    EXPECT_EQ(TemplateGraph::Get().GetGameObject().Name(), "TemplateGraph");

    TemplateGraph::DestroyGraph();
    try {
        TemplateGraph::Get();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), TemplateGraph::NotInstantiatedMessage);
    }
}

}  // namespace
