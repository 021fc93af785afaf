/*
 * Plays the interface through whole levels, from the start over the first input and a win or loss
 * to the end button and the next load, and compares the logged window events with the expected
 * order. The manager opens and closes the windows, and when an end window has closed after a
 * level, a hook passes that on to the game flow, represented here by two call counters. Settle
 * lets running slides finish, and Take empties the log, so a comparison covers the steps since the
 * last one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace uitest;

class UIManagerTest : public InterfaceFixture {
protected:
    /// A level start, played out until its windows have settled.
    void LoadLevel() {
        ui->LoadLevel();
        Settle();
    }

    Status StatusOf(const WindowImpl& w) const { return w.VisibilityStatus(); }
};

// The level window has no line here because InitLevelUI sets it up apart from Init. The end
// windows do report Closed, yet that first Closed must not be taken for a finished level, hence
// the zero counts.
TEST_F(UIManagerTest, InitLeavesEveryWindowClosedWithoutReachingTheFlow) {
    ui->Init();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Win:Closed", "Lose:Closed", "Tutorial:Closed",
                                                    "InGame:Closed"}));
    EXPECT_EQ(winClosedCalls, 0);
    EXPECT_EQ(loseClosedCalls, 0);
    for (const WindowImpl* w :
         std::vector<const WindowImpl*>{&ui->GetWinWindow(), &ui->GetLoseWindow(),
                                        &ui->GetTutorialWindow(), &ui->GetInGameWindow()}) {
        EXPECT_FALSE(w->GetCanvas()->Enabled());
    }
}

TEST_F(UIManagerTest, FirstLevelOpensTheLevelWindowOnceAndTheOthersWithTheLoad) {
    StartUp();  // InitLevelUI: the level window is opening
    EXPECT_EQ(StatusOf(ui->GetLevelWindow()), Status::Opening);
    ui->LoadLevel();  // the level window is not Closed and ignores it
    // The in-game and tutorial windows open without a slide: both of their events are in the log
    // before a frame has run.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"InGame:Opening", "InGame:Opened",
                                                    "Tutorial:Opening", "Tutorial:Opened"}));
    Settle();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Level:Opened"});
}

TEST_F(UIManagerTest, InitLevelUIRefusesANullLevel) {
    ui->Init();
    try {
        ui->InitLevelUI(nullptr);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
    EXPECT_EQ(log.Take().size(), 4u);  // only the Closed states of Init
}

TEST_F(UIManagerTest, EndOfLevelSwapsThePlayWindowsForTheEndWindow) {
    struct Case {
        const char* name;
        std::function<void()> end;
        std::string tag;
    };
    const Case cases[] = {
        {"win", [&] { ui->Win(); }, "Win"},
        {"lose", [&] { ui->Lose(); }, "Lose"},
    };
    StartUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel();
        // Closes the tutorial first, so that its events stay out of the lists below.
        ui->OnFirstLevelInput();
        Settle();
        log.Take();

        // The counters run on through both cases, so a difference is checked instead of a fixed
        // number.
        const int flowCalls = winClosedCalls + loseClosedCalls;
        c.end();
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"Level:Closing", "InGame:Closing",
                                                        c.tag + ":Opening"}));
        Settle();
        EXPECT_EQ(log.Take(),
                  (std::vector<std::string>{"Level:Closed", "InGame:Closed", c.tag + ":Opened"}));
        EXPECT_EQ(winClosedCalls + loseClosedCalls, flowCalls);  // Opened does not reach the flow
        (c.tag == "Win" ? ui->GetWinWindow().NextLevel() : ui->GetLoseWindow().NextLevel());
        Settle();
        log.Take();
    }
}

TEST_F(UIManagerTest, TutorialClosesAtTheFirstInputOfEachLevel) {
    StartUp();
    LoadLevel();
    log.Take();
    // Two rounds, as the tutorial has to come back with each load: the first input closes it once
    // per level, not once per game.
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        ui->OnFirstLevelInput();
        ui->OnFirstLevelInput();  // a second report during the closing changes nothing
        Settle();
        // A report after the tutorial has closed is ignored as well, so the log holds one Closing
        // and one Closed.
        ui->OnFirstLevelInput();
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"Tutorial:Closing", "Tutorial:Closed"}));
        ui->Win();
        Settle();
        ui->GetWinWindow().NextLevel();
        Settle();
        LoadLevel();  // the flow's next level
        EXPECT_EQ(StatusOf(ui->GetTutorialWindow()), Status::Opened);
        log.Take();
    }
}

TEST_F(UIManagerTest, ClosedEndWindowReachesTheFlowOncePerPress) {
    struct Case {
        const char* name;
        std::function<void()> end;
        std::function<engine::Button&()> button;
        int* calls;
        int* otherCalls;
    };
    const Case cases[] = {
        {"next", [&] { ui->Win(); },
         [&]() -> engine::Button& { return ui->GetWinWindow().NextButton().GetButton(); },
         &winClosedCalls, &loseClosedCalls},
        {"retry", [&] { ui->Lose(); },
         [&]() -> engine::Button& { return ui->GetLoseWindow().RetryButton().GetButton(); },
         &loseClosedCalls, &winClosedCalls},
    };
    StartUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel();
        c.end();
        Settle();
        const int before = *c.calls;
        const int otherBefore = *c.otherCalls;
        EXPECT_TRUE(c.button().Click());
        c.button().Click();  // pressed again during the closing: ignored
        // The press starts a closing of seven frames of 1/32 s: after six, 0.1875 s, the flow has
        // heard nothing, and the next one brings the call.
        Wait(0.1875f);
        EXPECT_EQ(*c.calls, before);  // still closing
        Wait(Dt);
        EXPECT_EQ(*c.calls, before + 1);
        Settle();
        EXPECT_EQ(*c.calls, before + 1);
        EXPECT_EQ(*c.otherCalls, otherBefore);
    }
}

TEST_F(UIManagerTest, PressBeforeTheEndWindowHasOpenedClosesItWithoutOpening) {
    StartUp();
    LoadLevel();
    ui->Lose();
    log.Take();
    // Still inside the opening slide. The press turns it round, and the closing takes its seven
    // frames from here, not from the end of the opening.
    Wait(0.125f);
    ui->GetLoseWindow().RetryButton().GetButton().Click();
    Wait(0.1875f);
    EXPECT_EQ(loseClosedCalls, 0);
    Wait(Dt);
    EXPECT_EQ(loseClosedCalls, 1);
    Settle();
    const std::vector<std::string> events = log.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Lose:Opened"), 0);
    EXPECT_EQ(StatusOf(ui->GetLoseWindow()), Status::Closed);
}

TEST_F(UIManagerTest, TheFlowCanLoadTheNextLevelFromInsideTheClosedStep) {
    // As the flow does: the win window's Closed raises the level and loads it at once.
    ui->SetFlowHooks(
        [&] {
            // Runs inside the win window's own Closed step, so the manager has to cope with
            // windows being opened while a status change is still being handled. The log below has
            // Win:Closed before Level:Opening all the same.
            ++winClosedCalls;
            level.LevelUp();
            ui->LoadLevel();
        },
        [&] { ++loseClosedCalls; });
    StartUp();
    LoadLevel();
    // With the tutorial closed here, its Opening after the next load is a real reopening.
    ui->OnFirstLevelInput();
    ui->Win();
    Settle();
    log.Take();
    ui->GetWinWindow().NextButton().GetButton().Click();
    Wait(0.6f);  // the closing, then the level window's opening
    EXPECT_EQ(winClosedCalls, 1);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Win:Closing", "Win:Closed", "Level:Opening",
                                        "InGame:Opening", "InGame:Opened", "Tutorial:Opening",
                                        "Tutorial:Opened", "Level:Opened"}));
    EXPECT_EQ(ui->GetLevelWindow().GetLevelProgressUI().Rect().AnchoredPosition().y, 0.0f);
}

TEST_F(UIManagerTest, EndWindowButtonsArePressableThroughTheInterfaceHitTest) {
    // The headless runner presses the buttons at their place on the screen.
    struct Case {
        const char* name;
        std::function<void()> end;
        const char* buttonName;
        int* calls;
    };
    const Case cases[] = {
        {"next", [&] { ui->Win(); }, GameInterfaceBuilder::NextButtonName, &winClosedCalls},
        {"retry", [&] { ui->Lose(); }, GameInterfaceBuilder::RetryButtonName, &loseClosedCalls},
    };
    StartUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel();
        engine::GameObject* object = world.GetScene().Find(c.buttonName);
        ASSERT_NE(object, nullptr);
        // Worked out while the window is still closed, as the place on the screen does not depend
        // on an enabled canvas. The same point then misses before the level ends and hits after
        // it.
        const glm::vec2 centre =
            object->GetComponent<engine::RectTransform>()->ScreenRect(screen).Center();
        EXPECT_EQ(raycaster.ClickAt(centre), nullptr);  // its window is closed: nothing there

        c.end();
        Settle();
        engine::Button* pressed = raycaster.ClickAt(centre);
        ASSERT_NE(pressed, nullptr);
        EXPECT_EQ(&pressed->GetGameObject(), object);
        Settle();
        // Each case has a counter of its own, so 1 is exact without a baseline.
        EXPECT_EQ(*c.calls, 1);
    }
}

}  // namespace
