/*
 * Tests a tracker of three running times: the app's total, the total played and the current
 * level's. A tracker counts on a host component as the world is stepped, so no real time passes.
 * Starting, pausing or stopping the level clock writes the two totals to a file in the world's
 * data folder, and the next tracker built there begins from them; the level time is not stored.
 * The tests compare the file's exact text, so the order of its keys counts as well.
 */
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

// Adds nothing to the base class: the tracker only needs a component to count on, and destroying
// its game object ends the counting.
class Host : public engine::Component {};

class ProtoTimeManagerTest : public ::testing::Test {
protected:
    engine::testing::World world;
    // Made from the world above, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    Host& host = world.GetScene().CreateGameObject("host").AddComponent<Host>();

    std::string SavedFile() const {
        // A file that does not exist reads as an empty string, so a missing save fails the
        // comparison instead of throwing.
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

TEST_F(ProtoTimeManagerTest, PauseAndResumeCountOnlyTheLevelClockWhileOnAndSaveOnStartStopPause) {
    ProtoTimeManagerImpl tracker(&host);
    tracker.StartTrackingAppTime();
    // Each step runs, then the clocks and the file are read; resume does not save.
    struct Step {
        const char* What;
        void (ProtoTimeManagerImpl::*Call)();
        float SecondsAfter;
        float LevelTime;
        const char* File;
    };
    // The app clock runs throughout and reads 0, 10, 15 and 25 at the four calls. The played time
    // grows only while the level clock is on and reads 0, 10, 10 and 20. At the resume the app
    // total is already 15, but the file still says 10.
    const Step steps[] = {
        {"start", &ProtoTimeManagerImpl::StartTrackingLevelTime, 10.0f, 10.0f,
         R"({"total_app_time":0.0,"total_played_time":0.0})"},
        {"pause", &ProtoTimeManagerImpl::PauseTrackingLevelTime, 5.0f, 10.0f,
         R"({"total_app_time":10.0,"total_played_time":10.0})"},
        {"resume", &ProtoTimeManagerImpl::ResumeTrackingLevelTime, 10.0f, 20.0f,
         R"({"total_app_time":10.0,"total_played_time":10.0})"},
        {"stop", &ProtoTimeManagerImpl::StopTrackingLevelTime, 2.0f, 20.0f,
         R"({"total_app_time":25.0,"total_played_time":20.0})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        (tracker.*step.Call)();
        // Read before any time passes, so the file shows the totals as they stood at the call.
        EXPECT_EQ(SavedFile(), step.File);
        world.StepFor(step.SecondsAfter, 0.5f);
        EXPECT_FLOAT_EQ(tracker.LevelTime(), step.LevelTime);
    }
    EXPECT_FLOAT_EQ(tracker.TotalPlayedTime(), 20.0f);
    EXPECT_FLOAT_EQ(tracker.TotalAppTime(), 27.0f);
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
    // The 3 seconds read from the file plus the one counted since; the level start has cleared
    // neither.
    EXPECT_FLOAT_EQ(second.TotalPlayedTime(), 4.0f);
}

TEST_F(ProtoTimeManagerTest, AnUnreadableTotalRestartsFromZeroAndTheFileIsKeptAside) {
    const std::string original = R"({"total_app_time":"lots","total_played_time":4.5})";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tracker reads it.
    std::ofstream(world.DataPath() / "protoTimeManager_data.data") << original;
    ProtoTimeManagerImpl tracker(&host);
    EXPECT_EQ(tracker.TotalAppTime(), 0.0f);
    EXPECT_FLOAT_EQ(tracker.TotalPlayedTime(), 4.5f);
    EXPECT_TRUE(world.CapturedLog().Contains("total_app_time", engine::LogType::Warning));
    // This save replaces the unreadable file, so the copy searched for below is the only place its
    // text can survive.
    tracker.StartTrackingLevelTime();
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(world.DataPath())) {
        if (e.path().filename().string().starts_with("protoTimeManager_data.data.corrupt-")) {
            std::ifstream in(e.path());
            kept += std::string(std::istreambuf_iterator<char>(in), {}) == original;
        }
    }
    EXPECT_EQ(kept, 1);
    // The played total comes first here, unlike in the other tests' files.
    EXPECT_EQ(SavedFile(), R"({"total_played_time":4.5,"total_app_time":0.0})");
    world.CapturedLog().Clear();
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
    // With the first save removed, the file read below can only come from the second stop. Its app
    // total is 0 because the app clock was never started.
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
    // At most one of the two half-second frames may still count after the host is destroyed.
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
