// The game's debug options in the platform's panel, pressed and filled in as a developer would,
// against a whole game scene.
#include "ui/DebugOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/GameTestWorld.h"
#include "platform/core/Files.h"
#include "platform/render/RecordingDebugPanel.h"
#include "template/DebugOptionsEvents.h"
#include "ui/IWindow.h"

namespace {

using gametest::GameTestWorld;
using KOZ::PrototypeTemplate::DebugOptionsEvents;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

class DebugOptionsTest : public ::testing::Test {
protected:
    DebugOptionsTest() {
        world.GetPlatform().DebugPanel = &panel;
        gametest::GameSceneOptions options;
        options.BeforeStartUp = [this](GameTestWorld& w) {
            w.flow->OnLoadLevel.Add([this] { ++loads; });
        };
        world.BuildGameScene(options);
        world.Step(GameTestWorld::Dt);
        options_ = &DebugOptions::OnStartup(world.GetPlatform());
    }

    std::string DataFileText() {
        return engine::files::ReadAll(world.GameDataFile()).value_or("<no file>");
    }

    GameTestWorld world;
    engine::RecordingDebugPanel panel;
    DebugOptions* options_ = nullptr;
    int loads = 0;
};

TEST_F(DebugOptionsTest, TheContainerListsTheCheatsAndTheResetWithTheCurrencyInStepsOfAHundred) {
    EXPECT_EQ(DebugOptions::Current(), options_);
    ASSERT_EQ(panel.Containers().size(), 1u);
    const engine::DebugOptionContainer& container = panel.Containers()[0];
    EXPECT_EQ(container.Name, "DebugOptions");
    struct Expected {
        const char* Category;
        const char* Name;
        engine::DebugOption::Kind Kind;
        int Step;
    };
    const std::vector<Expected> expected = {
        {"Cheats", "WinGame", engine::DebugOption::Kind::Action, 1},
        {"Cheats", "LoseGame", engine::DebugOption::Kind::Action, 1},
        {"Cheats", "CurrencyCoins", engine::DebugOption::Kind::Int, 100},
        {"Cheats", "Level", engine::DebugOption::Kind::Int, 1},
        {"Debug", "Reset", engine::DebugOption::Kind::Action, 1},
    };
    ASSERT_EQ(container.Options.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const engine::DebugOption& option = container.Options[i];
        EXPECT_EQ(option.Category, expected[i].Category) << option.Name;
        EXPECT_EQ(option.Name, expected[i].Name);
        EXPECT_EQ(option.Type, expected[i].Kind) << option.Name;
        if (option.Type == engine::DebugOption::Kind::Int) {
            EXPECT_EQ(option.Step, expected[i].Step) << option.Name;
        }
    }
    EXPECT_EQ(panel.Read("Level"), 0);
    EXPECT_EQ(panel.Read("CurrencyCoins"), 0);
}

TEST_F(DebugOptionsTest, EnteringALevelReloadsTheGameThereAndSavesIt) {
    ASSERT_EQ(loads, 1);
    EXPECT_EQ(panel.Enter("Level", 3), 3);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(world.level->LevelId() + 1, 3) << "the level shown";
    EXPECT_EQ(DataFileText(), R"({"Level_quorvane_level":2})");
    world.StepFrames(10, GameTestWorld::Dt);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.level->LevelId(), 2);
}

TEST_F(DebugOptionsTest, NegativeValuesChangeNothingAndTheFieldsKeepTheLastValue) {
    int levelRaises = 0;
    std::vector<int> currencies;
    DebugOptionsEvents::OnLevelChanged.Add([&](int) { ++levelRaises; });
    DebugOptionsEvents::OnCurrencyChanged.Add([&](int v) { currencies.push_back(v); });

    EXPECT_EQ(panel.Enter("Level", 2), 2);
    EXPECT_EQ(panel.Enter("CurrencyCoins", 300), 300);
    const std::string saved = DataFileText();
    const int loadsBefore = loads;
    EXPECT_EQ(panel.Enter("Level", -1), 2);
    EXPECT_EQ(panel.Enter("CurrencyCoins", -100), 300);
    EXPECT_EQ(levelRaises, 1);
    EXPECT_EQ(currencies, std::vector<int>{300});
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_EQ(world.level->LevelId(), 1);
    EXPECT_EQ(DataFileText(), saved);
    // Zero is not negative: it is kept and raised.
    EXPECT_EQ(panel.Enter("CurrencyCoins", 0), 0);
    EXPECT_EQ(currencies, (std::vector<int>{300, 0}));
}

TEST_F(DebugOptionsTest, WinAndLoseAreRaisedButChangeNothingInPlay) {
    int wins = 0, losses = 0;
    DebugOptionsEvents::OnWinLevel.Add([&] { ++wins; });
    DebugOptionsEvents::OnLoseLevel.Add([&] { ++losses; });
    const std::string saved = DataFileText();
    panel.Press("WinGame");
    panel.Press("LoseGame");
    world.StepFrames(30, GameTestWorld::Dt);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.ui->GetWinWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);
    EXPECT_EQ(world.ui->GetLoseWindow().VisibilityStatus(), WindowVisibilityStatus::Closed);
    EXPECT_EQ(world.level->LevelId(), 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(DataFileText(), saved);
}

TEST_F(DebugOptionsTest, AStartUpReplacesTheOptionsAndThePanelFollows) {
    panel.Enter("Level", 2);
    DebugOptions& again = DebugOptions::OnStartup(world.GetPlatform());
    EXPECT_EQ(DebugOptions::Current(), &again);
    EXPECT_EQ(panel.Containers().size(), 1u);
    EXPECT_EQ(panel.Read("Level"), 0) << "the new options start afresh";
    panel.Enter("CurrencyCoins", 100);
    EXPECT_EQ(again.CurrencyCoins(), 100);

    engine::Platform none = world.GetPlatform();
    none.DebugPanel = nullptr;
    EXPECT_THROW(DebugOptions::OnStartup(none), std::logic_error);
}

}  // namespace
