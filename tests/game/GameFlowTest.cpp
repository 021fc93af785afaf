/*
 * Runs a whole game scene through start-up, play, win, loss and retry, and checks the order in
 * which levels load, windows move and the data file is written. The fixture hooks the level load
 * event before start-up, because the first load happens while the scene is being built. Each load
 * leaves a snapshot in a shared list, and the tests step the world and compare snapshots, window
 * states and file text. A test must call Build before it touches the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameTestWorld.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "template/IHapticManager.h"
#include "ui/IWindow.h"

namespace {

using gametest::GameSceneOptions;
using gametest::GameTestWorld;
using KOZ::PrototypeTemplate::IWindow;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

std::vector<std::string> Errors(GameTestWorld& world) {
    // Returning the messages, not a count, lets a failed comparison with an empty list print what
    // was logged.
    return world.CapturedLog().Messages(engine::LogType::Error);
}

// What the flow looked like at each level load, seen from OnLoadLevel.
struct LoadRecord {
    int LevelId;
    // Taken while the load event runs, so false on a second load proves that the save had not
    // happened yet.
    bool DataFileExists;
    bool Playing;
};

class GameFlowTest : public ::testing::Test {
protected:
    void Build(GameSceneOptions options = {}) {
        // The caller's hook is copied out before the field is overwritten; the wrapper below calls
        // this copy after adding its own listener.
        auto before = options.BeforeStartUp;
        options.BeforeStartUp = [this, before](GameTestWorld& w) {
            w.flow->OnLoadLevel.Add([this, &w] {
                loads.push_back({w.level->LevelId(), std::filesystem::exists(w.GameDataFile()),
                                 GameManager::IsGamePlaying()});
            });
            // Empty when the test set no hook of its own.
            if (before)
                before(w);
        };
        // When this returns, the first load is over and the list already holds its record.
        world.BuildGameScene(options);
    }

    std::string DataFileText() {
        // The fallback text is not JSON, so a missing file cannot be mistaken for an empty store,
        // which reads "{}".
        return engine::files::ReadAll(world.GameDataFile()).value_or("<no file>");
    }

    GameTestWorld world;
    std::vector<LoadRecord> loads;
};

TEST_F(GameFlowTest, StartUpRunsTheFirstLevelLoadBeforeTheHapticManagerExists) {
    // A list rather than a flag: comparing it with a single true also proves that the event fired
    // exactly once.
    std::vector<bool> hapticUnsetAtLoad;
    std::vector<bool> storeSetAtLoad;
    GameSceneOptions options;
    options.BeforeStartUp = [&](GameTestWorld& w) {
        w.flow->OnLoadLevel.Add([&] {
            hapticUnsetAtLoad.push_back(GameManager::HapticManager() == nullptr);
            storeSetAtLoad.push_back(GameManager::DataManager() != nullptr);
        });
    };
    Build(options);

    // The whole first load ran inside the root's creation, with the store but no haptics yet.
    EXPECT_EQ(hapticUnsetAtLoad, std::vector<bool>{true});
    EXPECT_EQ(storeSetAtLoad, std::vector<bool>{true});
    // Fatal on failure, since the next line dereferences the pointer.
    ASSERT_NE(GameManager::HapticManager(), nullptr);
    EXPECT_TRUE(GameManager::HapticManager()->IsHapticOn());
    EXPECT_TRUE(std::filesystem::exists(world.DataPath() / "haptics_data.data"));
    EXPECT_EQ(world.analytics.Initializations, 1);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(GameManager::Instance(), world.root);
    EXPECT_EQ(world.character->GetTransform().Position(), glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Errors(world), std::vector<std::string>{});
}

TEST_F(GameFlowTest, ASecondRootDestroysItselfAndTheFirstPlaysTheLevelToItsEnd) {
    GameSceneOptions options;
    options.LevelEndZ = 6.0f;  // one second of running at the right lane's speed
    Build(options);
    ASSERT_EQ(loads.size(), 1u);

    GameManager* second = nullptr;
    world.GetScene().BuildDeferred([&] {
        second = &world.GetScene().CreateGameObject("Second root").AddComponent<GameManager>();
        world.SetRootReferences(*second);
    });
    engine::GameObject& secondObject = second->GetGameObject();

    // Only marked at this point; the object leaves the scene during the next step, so neither the
    // pointer nor this reference may be used after it.
    EXPECT_TRUE(secondObject.IsMarkedForDestroy());
    EXPECT_EQ(GameManager::Instance(), world.root);
    // A second start-up would have initialized the graph again (an error) and loaded a level.
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(world.analytics.Initializations, 1);
    EXPECT_EQ(world.social.Initializations, 1);
    world.Step(GameTestWorld::Dt);
    EXPECT_EQ(world.GetScene().Find("Second root"), nullptr);
    EXPECT_EQ(GameManager::Instance(), world.root);

    // The first root's level still measures progress, ends, and goes on to the next level.
    auto& winWindow = world.ui->GetWinWindow();
    // The run takes about one second, so the limit of 3 leaves slack and only stops a level that
    // never ends.
    ASSERT_TRUE(world.StepUntil([] { return !GameManager::IsGamePlaying(); }, 3.0f));
    EXPECT_FLOAT_EQ(world.level->Level()->Progression(), 1.0f);
    ASSERT_TRUE(world.StepUntil(
        [&] { return winWindow.VisibilityStatus() == WindowVisibilityStatus::Opened; }, 4.0f));
    winWindow.NextLevel();
    ASSERT_TRUE(world.StepUntil([&] { return loads.size() == 2; }, 1.0f));
    EXPECT_EQ(loads[1].LevelId, 1);
    EXPECT_EQ(DataFileText(), R"({"Level_quorvane_level":1})");
    EXPECT_EQ(Errors(world), std::vector<std::string>{});
}

TEST_F(GameFlowTest, HoldingTheScreenReportsTheFirstInputOncePerLevel) {
    Build();
    int tutorialCloses = 0;
    world.ui->GetTutorialWindow().OnVisibilityStatusChanged().Add([&](IWindow& w) {
        // Counts the start of closing, a state entered once per close, so 40 held frames must add
        // one and not 40.
        if (w.VisibilityStatus() == WindowVisibilityStatus::Closing)
            ++tutorialCloses;
    });

    world.HoldFor(40);
    EXPECT_EQ(tutorialCloses, 1);
    EXPECT_TRUE(world.root->FirstInputDone());
    EXPECT_EQ(world.ui->GetTutorialWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);

    world.ReleaseFor(5);
    // Loading directly, with the screen released, shows that the load itself clears the first
    // input flag.
    world.flow->LoadLevel();
    EXPECT_FALSE(world.root->FirstInputDone());
    world.StepFrames(10, GameTestWorld::Dt);
    EXPECT_EQ(tutorialCloses, 1);  // released: nothing reported
    world.HoldFor(40);
    EXPECT_EQ(tutorialCloses, 2);
}

TEST_F(GameFlowTest, ReachingTheEndWalksCelebratesWinsAndSavesTheNextLevelAfterLoadingIt) {
    GameSceneOptions options;
    options.LevelEndZ = 6.0f;  // one second of running at the right lane's speed
    int endReached = 0;
    options.BeforeStartUp = [&](GameTestWorld& w) {
        w.events->OnEndLevelReached.Add([&] { ++endReached; });
    };
    Build(options);
    auto& winWindow = world.ui->GetWinWindow();

    ASSERT_TRUE(world.StepUntil([] { return !GameManager::IsGamePlaying(); }, 3.0f));
    EXPECT_EQ(endReached, 1);
    // The clock is read on the frame where play stops, the start of the two-second end sequence
    // checked below.
    const float endAt = world.GetTime().time();

    ASSERT_TRUE(world.StepUntil(
        [&] { return winWindow.VisibilityStatus() != WindowVisibilityStatus::Closed; }, 4.0f));
    // Walk 1 s, turn 0.5 s, celebrate 0.5 s.
    EXPECT_NEAR(world.GetTime().time() - endAt, 2.0f, 2.0f * GameTestWorld::Dt);
    const glm::vec3 p = world.character->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 6.0f - 2.0f + 5.0f, 1e-4f);  // end marker 2 before the end tile, plus 5
    EXPECT_NEAR(world.character->GetTransform().EulerAngles().y, 180.0f, 1e-2f);
    EXPECT_EQ(world.feedbacks["Celebrate"]->PlayCount(), 1);
    EXPECT_TRUE(world.animator->TriggerCount(engine::Animator::StringToHash("Walk")) == 1);
    // Winning alone writes nothing; the file appears only after the next level is requested.
    EXPECT_FALSE(std::filesystem::exists(world.GameDataFile()));

    ASSERT_TRUE(world.StepUntil(
        [&] { return winWindow.VisibilityStatus() == WindowVisibilityStatus::Opened; }, 1.0f));
    winWindow.NextLevel();
    ASSERT_TRUE(world.StepUntil([&] { return loads.size() == 2; }, 1.0f));

    // The next level loaded before the store was written; the write holds the raised level.
    EXPECT_EQ(loads[1].LevelId, 1);
    EXPECT_FALSE(loads[1].DataFileExists);
    EXPECT_TRUE(loads[1].Playing);
    EXPECT_EQ(DataFileText(), R"({"Level_quorvane_level":1})");
    // The end sequence left the character at x 0, z 9, turned by 180 degrees, so the load must
    // reset both position and rotation.
    EXPECT_EQ(world.character->GetTransform().Position(), glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(world.character->GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_EQ(Errors(world), std::vector<std::string>{});
}

TEST_F(GameFlowTest, ADeathOpensTheLoseWindowAtOnceAndRetryReloadsTheSameLevelThenSaves) {
    Build();
    world.StepFrames(10, GameTestWorld::Dt);
    auto& loseWindow = world.ui->GetLoseWindow();

    // No frame is stepped before the checks that follow, so the loss and both window changes must
    // happen inside this call.
    world.player->SetLife(0);
    EXPECT_FALSE(GameManager::IsGamePlaying());
    EXPECT_EQ(loseWindow.VisibilityStatus(), WindowVisibilityStatus::Opening);
    EXPECT_EQ(world.ui->GetInGameWindow().VisibilityStatus(), WindowVisibilityStatus::Closing);

    ASSERT_TRUE(world.StepUntil(
        [&] { return loseWindow.VisibilityStatus() == WindowVisibilityStatus::Opened; }, 1.0f));
    // On the lose window the same call repeats the level: the id stays 0.
    loseWindow.NextLevel();
    ASSERT_TRUE(world.StepUntil([&] { return loads.size() == 2; }, 1.0f));

    EXPECT_EQ(loads[1].LevelId, 0);
    EXPECT_FALSE(loads[1].DataFileExists);
    EXPECT_TRUE(loads[1].Playing);
    // The store was written but holds no level entry, because a retry does not raise the level.
    EXPECT_EQ(DataFileText(), "{}");
    EXPECT_EQ(world.player->LifeCurrent(), 3);
    EXPECT_EQ(world.character->GetTransform().Position(), glm::vec3(2.0f, 0.0f, 0.0f));
}

TEST_F(GameFlowTest, ALifeOfZeroInTheTuningLosesTheFirstLevelAtItsLoad) {
    GameSceneOptions options;
    // The player starts with zero life, so the level is lost during Build, before any frame is
    // stepped by the test.
    options.Tuning = gametest::TestTuning(0);
    Build(options);

    // The loss opens the window but does not start another load by itself.
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_FALSE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.player->LifeCurrent(), 0);
    EXPECT_EQ(world.ui->GetLoseWindow().VisibilityStatus(), WindowVisibilityStatus::Opening);
    const double z = world.character->GetTransform().Position().z;
    world.HoldFor(10);
    // Exact equality is intended: ten held frames must not move the character at all once play has
    // stopped.
    EXPECT_EQ(world.character->GetTransform().Position().z, z);
}

}  // namespace
