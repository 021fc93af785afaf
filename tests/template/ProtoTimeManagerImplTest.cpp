#include "template/ProtoTimeManagerImpl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"
#include "template/DataManagerImpl.h"

namespace {

using KOZ::PrototypeTemplate::DataManagerImpl;
using KOZ::PrototypeTemplate::ProtoTimeManagerImpl;

class Host : public engine::Component {};

class ProtoTimeManagerTest : public ::testing::Test {
protected:
    engine::testing::World world;
    Host& host = world.GetScene().CreateGameObject("host").AddComponent<Host>();

    std::string SavedFile() const {
        std::ifstream in(world.DataPath() / "protoTimeManager_data.data");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(ProtoTimeManagerTest, FirstLaunchStartsAtZeroAndWritesNothingUntilALevelEvent) {
    ProtoTimeManagerImpl tracker(&host);
    EXPECT_EQ(tracker.TotalAppTime(), 0.0f);
    EXPECT_EQ(tracker.TotalPlayedTime(), 0.0f);
    EXPECT_EQ(tracker.LevelTime(), 0.0f);
    tracker.StartTrackingAppTime();
    world.StepFor(1.0f, 0.5f);
    EXPECT_FALSE(std::filesystem::exists(world.DataPath() / "protoTimeManager_data.data"));
}

TEST_F(ProtoTimeManagerTest, PauseAndResumeCountOnlyTheLevelClockWhileOn) {
    ProtoTimeManagerImpl tracker(&host);
    tracker.StartTrackingAppTime();
    tracker.StartTrackingLevelTime();
    world.StepFor(10.0f, 0.5f);
    tracker.PauseTrackingLevelTime();
    world.StepFor(5.0f, 0.5f);
    tracker.ResumeTrackingLevelTime();
    world.StepFor(10.0f, 0.5f);
    tracker.StopTrackingLevelTime();
    world.StepFor(2.0f, 0.5f);

    EXPECT_FLOAT_EQ(tracker.LevelTime(), 20.0f);
    EXPECT_FLOAT_EQ(tracker.TotalPlayedTime(), 20.0f);
    EXPECT_FLOAT_EQ(tracker.TotalAppTime(), 27.0f);
    // The stop saved the totals as they were then.
    EXPECT_EQ(SavedFile(), R"({"total_app_time":25.0,"total_played_time":20.0})");
}

TEST_F(ProtoTimeManagerTest, TotalsSurviveARestartAndLevelStartResetsOnlyTheLevelTime) {
    {
        ProtoTimeManagerImpl first(&host);
        first.StartTrackingAppTime();
        first.StartTrackingLevelTime();
        world.StepFor(3.0f, 0.5f);
        first.StopTrackingLevelTime();
    }
    ProtoTimeManagerImpl second(&host);
    EXPECT_FLOAT_EQ(second.TotalAppTime(), 3.0f);
    EXPECT_FLOAT_EQ(second.TotalPlayedTime(), 3.0f);
    second.ResumeTrackingLevelTime();  // resume without a start counts from the current value
    world.StepFor(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(second.LevelTime(), 1.0f);
    second.StartTrackingLevelTime();
    EXPECT_EQ(second.LevelTime(), 0.0f);
    EXPECT_FLOAT_EQ(second.TotalPlayedTime(), 4.0f);
}

TEST_F(ProtoTimeManagerTest, AnUnreadableTotalRestartsFromZero) {
    std::ofstream(world.DataPath() / "protoTimeManager_data.data")
        << R"({"total_app_time":"lots","total_played_time":4.5})";
    ProtoTimeManagerImpl tracker(&host);
    EXPECT_EQ(tracker.TotalAppTime(), 0.0f);
    EXPECT_FLOAT_EQ(tracker.TotalPlayedTime(), 4.5f);
}

TEST_F(ProtoTimeManagerTest, ATimeScaleOfZeroDoesNotStopTheClocks) {
    ProtoTimeManagerImpl tracker(&host);
    tracker.StartTrackingAppTime();
    tracker.StartTrackingLevelTime();
    world.GetTime().SetTimeScale(0.0f);
    world.StepFor(2.0f, 0.25f);
    EXPECT_FLOAT_EQ(tracker.TotalAppTime(), 2.0f);
    EXPECT_FLOAT_EQ(tracker.LevelTime(), 2.0f);
}

TEST_F(ProtoTimeManagerTest, StopTwiceSavesTwiceAndTheClockStaysOff) {
    ProtoTimeManagerImpl tracker(&host);
    tracker.StartTrackingLevelTime();
    world.StepFor(1.0f, 0.5f);
    tracker.StopTrackingLevelTime();
    std::filesystem::remove(world.DataPath() / "protoTimeManager_data.data");
    tracker.StopTrackingLevelTime();
    EXPECT_EQ(SavedFile(), R"({"total_app_time":0.0,"total_played_time":1.0})");
    world.StepFor(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(tracker.LevelTime(), 1.0f);
}

TEST_F(ProtoTimeManagerTest, CountingEndsWithTheHostOrTheTracker) {
    auto tracker = std::make_unique<ProtoTimeManagerImpl>(&host);
    tracker->StartTrackingAppTime();
    world.StepFor(1.0f, 0.5f);
    tracker.reset();  // the routine must not touch a destroyed tracker
    world.StepFor(1.0f, 0.5f);

    ProtoTimeManagerImpl other(&host);
    other.StartTrackingAppTime();
    world.GetScene().Destroy(host.GetGameObject());
    world.StepFor(1.0f, 0.5f);
    EXPECT_LE(other.TotalAppTime(), 0.5f);
}

TEST_F(ProtoTimeManagerTest, AbsentHostIsRefused) {
    try {
        ProtoTimeManagerImpl tracker(nullptr);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
}

}  // namespace
