// The game's interface as the builder makes it, in a test world with tweens, a portrait screen
// and the interface hit test; a level value and a life event stand in for the level manager and
// the character.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowStatusLog.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/render/FixedScreen.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiRaycaster.h"
#include "support/TestWorld.h"
#include "template/LevelImpl.h"
#include "ui/GameInterfaceBuilder.h"
#include "ui/IWindow.h"
#include "ui/InGameWindow.h"
#include "ui/LevelWindow.h"
#include "ui/LoseWindow.h"
#include "ui/TutorialWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

namespace uitest {

class InterfaceFixture : public ::testing::Test {
protected:
    static constexpr int PlayerLife = 3;

    engine::testing::World world;
    engine::Tweens tweens{world};
    engine::FixedScreen screen{1080, 1920};
    engine::UiRaycaster raycaster{world};
    engine::Event<int> onLifeChange;
    KOZ::PrototypeTemplate::LevelImpl level{"quorvane"};
    UIManager* ui = nullptr;
    int winClosedCalls = 0;
    int loseClosedCalls = 0;
    StatusLog log;

    void SetUp() override {
        world.GetPlatform().Screen = &screen;
        world.GetPlatform().PointerOverUi = &raycaster;
        level.Init(nullptr);
        ui = &GameInterfaceBuilder::Build(world.GetScene());
        ui->GetInGameWindow().GetPlayerLifeUI().SetLifeSource(onLifeChange, PlayerLife);
        ui->SetFlowHooks([this] { ++winClosedCalls; }, [this] { ++loseClosedCalls; });
        log.Listen(ui->GetLevelWindow(), "Level");
        log.Listen(ui->GetInGameWindow(), "InGame");
        log.Listen(ui->GetTutorialWindow(), "Tutorial");
        log.Listen(ui->GetWinWindow(), "Win");
        log.Listen(ui->GetLoseWindow(), "Lose");
    }

    /// The start-up of the flow: the manager, then the level manager's InitLevelUI.
    void StartUp() {
        ui->Init();
        ui->InitLevelUI(level);
        log.Take();
    }

    /// Steps whole frames of Dt until at least `seconds` have passed.
    void Wait(float seconds) { world.StepFor(seconds, Dt); }

    /// Enough time for every window animation to end.
    void Settle() { Wait(0.5f); }
};

}  // namespace uitest
