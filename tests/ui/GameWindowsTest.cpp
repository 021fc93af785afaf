/*
 * Checks how the interface's windows move and when they report their status, by stepping a test
 * world and comparing positions, scales and logged status changes with the ease curves. Every test
 * begins with a started interface whose level window has finished its first opening, and with an
 * empty log. Waits round up to whole frames of Dt, 1/32 s, and many are picked to stop one frame
 * short of an animation's end and then step over it, which pins down the duration. The win and
 * lose windows run through one table of cases, while the others have tests of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"
#include "ui/ButtonUI.h"
#include "ui/PlayerLifeUI.h"
#include "ui/WindowImpl.h"

namespace {

using namespace uitest;
using engine::Ease;
using engine::EvaluateEase;

class GameWindowsTest : public InterfaceFixture {
protected:
    // The base set-up must run first, since it makes the interface that StartUp initialises.
    // StartUp empties the log too early for the end of the level window's opening, so the log is
    // emptied again after Settle; otherwise those entries would stand ahead of the ones a test
    // expects.
    void SetUp() override {
        InterfaceFixture::SetUp();
        StartUp();
        Settle();  // the level window's first opening
        log.Take();
    }

    float Scale(const engine::Component& c) const { return c.GetTransform().LocalScale().x; }
    /// Steps `n` frames and returns the share of `duration` they cover.
    float Frames(int n, float duration) {
        // Takes an exact frame count, where Wait rounds a time up. Four frames against 0.2 s give
        // 0.125 / 0.2 = 0.625. The share is not clamped, so keep the frames within the duration
        // when it feeds an ease.
        world.StepFrames(n, Dt);
        return static_cast<float>(n) * Dt / duration;
    }
};

TEST_F(GameWindowsTest, LevelWindowSlidesInWithTheDefaultEaseAndClosesToThreeHundred) {
    auto& window = ui->GetLevelWindow();
    engine::RectTransform& widget = window.GetLevelProgressUI().Rect();
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
    EXPECT_FLOAT_EQ(widget.AnchoredPosition().y, 0.0f);

    window.Close();
    EXPECT_EQ(window.VisibilityStatus(), Status::Closing);
    const float t = Frames(4, 0.2f);  // part way: the default ease
    // At t = 0.625 the out-quad ease gives 1 - 0.375 * 0.375 = 0.859, so the widget should be near
    // 257.8.
    EXPECT_NEAR(widget.AnchoredPosition().y, 300.0f * EvaluateEase(Ease::OutQuad, t), 1e-3f);
    // Rounds up to four more frames, 0.25 s in all, which passes the 0.2 s end of the closing.
    Wait(0.1f);
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(widget.AnchoredPosition().y, 300.0f);
    EXPECT_FALSE(window.GetCanvas()->Enabled());

    window.Open();
    Wait(0.34375f);  // 11 frames: not yet at the end of 0.35 s
    EXPECT_EQ(window.VisibilityStatus(), Status::Opening);
    // The twelfth frame reaches 0.375 s and so ends the opening.
    Wait(Dt);
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
    EXPECT_FLOAT_EQ(widget.AnchoredPosition().y, 0.0f);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Level:Closing", "Level:Closed",
                                                    "Level:Opening", "Level:Opened"}));
}

TEST_F(GameWindowsTest, LevelWindowStartsAboveTheScreen) {
    // A fresh interface: the widget waits at 350 until the first opening.
    UIManager& other = GameInterfaceBuilder::Build(world.GetScene());
    other.GetInGameWindow().GetPlayerLifeUI().SetLifeSource(onLifeChange, 1);
    other.Init();
    KOZ::PrototypeTemplate::LevelImpl second("second");
    other.GetLevelWindow().Init(&second);
    // A finished close leaves the widget at 300, so 350 tells a window that has never opened from
    // one that was closed; the status is Closed in both cases.
    EXPECT_FLOAT_EQ(other.GetLevelWindow().GetLevelProgressUI().Rect().AnchoredPosition().y,
                    350.0f);
    EXPECT_EQ(other.GetLevelWindow().VisibilityStatus(), Status::Closed);
}

/// The win and lose windows share their animation; each case names one of them.
struct EndWindowCase {
    const char* name;
    // The accessors take the manager as an argument because the table is built at namespace scope,
    // before any fixture has an interface to point to.
    std::function<WindowImpl&(UIManager&)> window;
    std::function<engine::RectTransform&(UIManager&)> panel;
    std::function<KOZ::PrototypeTemplate::ButtonUI&(UIManager&)> button;
};

// The lambdas spell out their return types because a deduced one would be a plain value, not a
// reference to the live object in the interface.
const EndWindowCase kEndWindows[] = {
    {"win", [](UIManager& m) -> WindowImpl& { return m.GetWinWindow(); },
     [](UIManager& m) -> engine::RectTransform& { return m.GetWinWindow().WinRect(); },
     [](UIManager& m) -> KOZ::PrototypeTemplate::ButtonUI& {
         return m.GetWinWindow().NextButton();
     }},
    {"lose", [](UIManager& m) -> WindowImpl& { return m.GetLoseWindow(); },
     [](UIManager& m) -> engine::RectTransform& { return m.GetLoseWindow().LoseRect(); },
     [](UIManager& m) -> KOZ::PrototypeTemplate::ButtonUI& {
         return m.GetLoseWindow().RetryButton();
     }},
};

TEST_F(GameWindowsTest, EndWindowsSlideThePanelAndPopTheButton) {
    for (const EndWindowCase& c : kEndWindows) {
        SCOPED_TRACE(c.name);
        WindowImpl& window = c.window(*ui);
        engine::RectTransform& panel = c.panel(*ui);
        auto& button = c.button(*ui);
        // The resting state before the first opening; the close at the end of the loop must bring
        // back the same two values.
        EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, 700.0f);
        EXPECT_FLOAT_EQ(Scale(button), 0.0f);

        window.Open();
        // Part way: the panel on the default ease, the button overshooting on the out-back ease.
        const float t = Frames(6, 0.35f);
        // Six frames are 0.1875 s, so t is about 0.536; the panel still has 0.464 * 0.464 = 0.216
        // of its way to go, near 151.
        EXPECT_NEAR(panel.AnchoredPosition().y, 700.0f * (1.0f - EvaluateEase(Ease::OutQuad, t)),
                    1e-3f);
        EXPECT_NEAR(Scale(button), EvaluateEase(Ease::OutBack, t), 1e-4f);
        EXPECT_GT(Scale(button), 1.0f);
        EXPECT_EQ(window.VisibilityStatus(), Status::Opening);
        Wait(0.15625f);  // 11 frames in all, just short of 0.35 s
        EXPECT_EQ(window.VisibilityStatus(), Status::Opening);
        Wait(Dt);
        EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
        EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, 0.0f);
        EXPECT_FLOAT_EQ(Scale(button), 1.0f);

        window.Close();
        // Six frames, 0.1875 s, stop just short of the 0.2 s closing; the seventh reaches 0.21875
        // s and ends it.
        Wait(0.1875f);
        EXPECT_EQ(window.VisibilityStatus(), Status::Closing);
        Wait(Dt);
        EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
        EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, 700.0f);
        EXPECT_FLOAT_EQ(Scale(button), 0.0f);
    }
}

// The first opening runs for 4 frames and the closing for 7, so the reopen comes 0.34375 s after
// the first Open, one frame before that opening would have ended. The second opening is checked
// after 10 frames, 0.3125 s, still short of its own 0.35 s. A completion left over from the first
// opening would have fired by then and turned the status to Opened.
TEST_F(GameWindowsTest, ClosingWhileOpeningCancelsTheOpeningForGood) {
    // The windows that cancel their own tweens: the opening's end never runs, not even after a
    // reopen, when a stale completion would open the window early.
    struct Case {
        const char* name;
        std::function<WindowImpl&()> window;
        std::string tag;
        int tweens;  ///< the closing's tweens, all carrying the window's object as id
    };
    const Case cases[] = {
        {"win", [&]() -> WindowImpl& { return ui->GetWinWindow(); }, "Win", 2},
        {"lose", [&]() -> WindowImpl& { return ui->GetLoseWindow(); }, "Lose", 2},
        {"level", [&]() -> WindowImpl& { return ui->GetLevelWindow(); }, "Level", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowImpl& window = c.window();
        // The level window is already open after the set-up, so it has to be closed first to give
        // every case the same start. The log is emptied afterwards to drop the entries of this
        // extra close.
        if (window.VisibilityStatus() != Status::Closed) {
            window.Close();
            Settle();
        }
        log.Take();

        window.Open();
        Wait(0.1f);
        window.Close();
        // Only the closing's tweens may be left under this id; opening tweens still held under it
        // would raise the count.
        EXPECT_EQ(tweens.ActiveCount(&window.GetGameObject()), c.tweens);
        Wait(0.1875f);
        EXPECT_EQ(window.VisibilityStatus(), Status::Closing);
        Wait(Dt);  // 0.2 s after the close
        EXPECT_EQ(window.VisibilityStatus(), Status::Closed);

        window.Open();
        Wait(0.3125f);  // past the end of the first opening, before the end of this one
        EXPECT_EQ(window.VisibilityStatus(), Status::Opening);
        Settle();
        EXPECT_EQ(log.Take(), (std::vector<std::string>{c.tag + ":Opening", c.tag + ":Closing",
                                                        c.tag + ":Closed", c.tag + ":Opening",
                                                        c.tag + ":Opened"}));
    }
}

// Open reports Opened within the call, before the hearts have grown at all, while Close holds the
// status at Closing until its 0.2 s have passed.
TEST_F(GameWindowsTest, InGameWindowOpensAtOnceWhileTheHeartsGrow) {
    auto& window = ui->GetInGameWindow();
    PlayerLifeUI& life = window.GetPlayerLifeUI();
    window.Open();
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
    EXPECT_FLOAT_EQ(Scale(life), 0.0f);
    const float t = Frames(3, 0.2f);
    // Three frames of 0.2 s give t = 0.469, so the scale should be near 1 - 0.531 * 0.531 = 0.718.
    EXPECT_NEAR(Scale(life), EvaluateEase(Ease::OutQuad, t), 1e-4f);
    Wait(0.125f);
    EXPECT_FLOAT_EQ(Scale(life), 1.0f);

    window.Close();
    Wait(0.1875f);
    EXPECT_EQ(window.VisibilityStatus(), Status::Closing);
    Wait(Dt);
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(Scale(life), 0.0f);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"InGame:Opening", "InGame:Opened",
                                                    "InGame:Closing", "InGame:Closed"}));
}

TEST_F(GameWindowsTest, TutorialPanelGrowsThenTheHandPulsesUntilTheClosing) {
    auto& window = ui->GetTutorialWindow();
    engine::Transform& hand = window.HandTransform().GetTransform();
    engine::Transform& panel = window.TutoRect().GetTransform();
    EXPECT_FLOAT_EQ(panel.LocalScale().x, 0.0f);
    window.Open();
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
    EXPECT_FLOAT_EQ(hand.LocalScale().x, 1.0f);
    Wait(0.2f);
    EXPECT_FLOAT_EQ(panel.LocalScale().x, 1.0f);
    // The pulse is counted under the hand's Transform, not the window's object. The test stops
    // here if none is running, since the loop below would only measure a still hand.
    ASSERT_EQ(tweens.ActiveCount(&hand), 1);  // the pulse

    // The pulse dips toward 0.7 and comes back, over and over.
    float lowest = 1.0f;
    // Each pulse, down and back, takes 16 frames or 0.5 s.
    for (int i = 0; i < 48; ++i) {  // three pulses
        Wait(Dt);
        lowest = std::min(lowest, hand.LocalScale().x);
        EXPECT_GE(hand.LocalScale().x, 0.7f - 1e-4f);
        EXPECT_LE(hand.LocalScale().x, 1.0f + 1e-4f);
    }
    // The bounds in the loop would also hold for a hand that never moves, so this proves the dip.
    EXPECT_LT(lowest, 0.8f);
    EXPECT_EQ(tweens.ActiveCount(&hand), 1);

    window.Close();
    EXPECT_EQ(tweens.ActiveCount(&hand), 0);
    // Closing cancels the pulse without resetting the scale, so the size is kept here to compare
    // once the panel has shrunk.
    const float handAtClose = hand.LocalScale().x;
    Wait(0.2f);
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(panel.LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(hand.LocalScale().x, handAtClose);  // stopped where it was
}

TEST_F(GameWindowsTest, TutorialClosedWhileGrowingPulsesHiddenAndReopensCleanly) {
    auto& window = ui->GetTutorialWindow();
    engine::Transform& hand = window.HandTransform().GetTransform();
    window.Open();
    Wait(0.0625f);
    window.Close();  // the grow is not cancelled: its end still starts the pulse
    // Two frames before the close and eight after make 0.3125 s, enough for both the grow and the
    // closing to end. The pulse starts after Close has done its cancelling, so it outlives the
    // closing.
    Wait(0.25f);
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_EQ(tweens.ActiveCount(&hand), 1);

    // Reopening replaces the leftover pulse: one pulse, starting from full size.
    window.Open();
    // Open drops the old pulse at once, before its own grow ends. If it stayed, two pulses would
    // drive the hand after the grow and the count below would be 2.
    EXPECT_EQ(tweens.ActiveCount(&hand), 0);
    EXPECT_FLOAT_EQ(hand.LocalScale().x, 1.0f);
    Wait(0.2f);
    EXPECT_EQ(tweens.ActiveCount(&hand), 1);
    // Sixteen frames cover one whole pulse. A pulse begun from a shrunken hand would return only
    // to that smaller size and never come near 1.
    float highest = 0.0f;
    for (int i = 0; i < 16; ++i) {
        Wait(Dt);
        highest = std::max(highest, hand.LocalScale().x);
    }
    EXPECT_NEAR(highest, 1.0f, 0.02f);
}

}  // namespace
