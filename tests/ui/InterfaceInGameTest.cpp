/*
 * Runs the composed game scene and checks that its interface and its rules reach each other: the
 * hearts show the character's life, and the end-window buttons drive the level flow. Each test
 * acts on the game or clicks a button, steps half a second so that animations and level changes
 * can finish, and then reads the widgets.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameTestWorld.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "template/DebugOptionsEvents.h"
#include "ui/DisplayUI.h"
#include "ui/HeartUI.h"
#include "ui/PlayerLifeUI.h"

namespace {

using KOZ::PrototypeTemplate::WindowVisibilityStatus;

// The interface inside the composed game: the widgets read the character and the tuning through
// the game root, and the end-of-level windows reach the real flow.
class InterfaceInGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildGameScene();
        // Hooked up after the scene is built, so a load during the build itself is not counted.
        world.flow->OnLoadLevel.Add([this] { ++loads; });
        world.StepFor(0.5f, Dt);
    }

    static constexpr float Dt = gametest::GameTestWorld::Dt;

    // Neither lookup is checked, so the badge must name an object in the scene that carries a
    // DisplayUI.
    std::string Shown(const char* badge) {
        return world.GetScene().Find(badge)->GetComponent<DisplayUI>()->Display();
    }
    int FullHearts() {
        int full = 0;
        for (const auto& heart : world.ui->GetInGameWindow().GetPlayerLifeUI().Hearts())
            full += heart->HeartFull().GetGameObject().ActiveSelf() ? 1 : 0;
        return full;
    }

    gametest::GameTestWorld world;
    int loads = 0;
};

TEST_F(InterfaceInGameTest, HeartsFollowTheCharactersLifeFromTheTuning) {
    EXPECT_EQ(world.ui->GetInGameWindow().GetPlayerLifeUI().Hearts().size(),
              static_cast<std::size_t>(world.tuning->PlayerLife()));
    EXPECT_EQ(FullHearts(), 3);
    world.player->SetLife(1);
    world.StepFor(0.5f, Dt);
    EXPECT_EQ(FullHearts(), 1);

    KOZ::PrototypeTemplate::DebugOptionsEvents::OnReset.Invoke();
    // Life has to change after the reset: at 3, hearts that still listened would all be full,
    // while cut-off hearts keep showing 1.
    world.player->SetLife(3);
    world.StepFor(0.5f, Dt);
    EXPECT_EQ(FullHearts(), 1);  // no longer following
}

TEST_F(InterfaceInGameTest, EndWindowButtonsMoveTheFlowOnOnce) {
    struct Case {
        const char* name;
        bool win;
        int levelAfter;
    };
    // Both cases share one game, so their order matters: retry stays on level 0, then next moves
    // to 1. The badge counts from one and shows 1, then 2.
    const Case cases[] = {{"retry", false, 0}, {"next", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int loadsBefore = loads;
        c.win ? world.flow->Win() : world.flow->Lose();
        world.StepFor(0.5f, Dt);
        engine::Button& button = c.win ? world.ui->GetWinWindow().NextButton().GetButton()
                                       : world.ui->GetLoseWindow().RetryButton().GetButton();
        button.Click();
        // Comes before any frame has run since the first click, and must not start a second load.
        button.Click();
        world.StepFor(0.5f, Dt);
        EXPECT_EQ(loads, loadsBefore + 1);
        EXPECT_EQ(world.level->LevelId(), c.levelAfter);
        EXPECT_EQ(Shown("CurrentLevel"), std::to_string(c.levelAfter + 1));
        EXPECT_EQ(world.ui->GetInGameWindow().VisibilityStatus(), WindowVisibilityStatus::Opened);
        EXPECT_TRUE(std::filesystem::exists(world.GameDataFile()));
    }
}

}  // namespace
