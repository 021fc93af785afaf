/*
 * Checks the widgets inside the level, in-game and win windows through what drives them: level and
 * progression changes for the badges and the bar, life changes for the row of hearts, presses for
 * the button. SetUp plays the first load until the windows have settled, so a fixture test begins
 * with full hearts and an empty bar. Several checks fall in the middle of an animation, because
 * what a second event does to a running one differs from widget to widget.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/DebugOptionsEvents.h"
#include "ui/ButtonUI.h"
#include "ui/HeartUI.h"
#include "ui/LevelProgressUI.h"
#include "ui/PlayerLifeUI.h"
#include "ui/ProgressBarUI.h"

namespace {

using namespace uitest;
using KOZ::PrototypeTemplate::DebugOptionsEvents;
using KOZ::PrototypeTemplate::ProgressBarUI;

// A call that returns normally ends at FAIL, and an exception of another type is not caught here
// and fails the test through the framework.
template <typename F>
void ExpectNullRefused(F&& call) {
    try {
        call();
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
}

class WidgetsTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        StartUp();
        ui->LoadLevel();
        Settle();
    }

    KOZ::PrototypeTemplate::LevelProgressUI& Progress() {
        return ui->GetLevelWindow().GetLevelProgressUI();
    }
    engine::GameObject& Bar() { return *world.GetScene().Find("ProgressBar"); }
    engine::Image& Fill(const char* name) {
        return *Bar().GetTransform().Find(name)->GetGameObject().GetComponent<engine::Image>();
    }
    std::string Shown(const char* badge) {
        return world.GetScene().Find(badge)->GetComponent<DisplayUI>()->Display();
    }
    std::string Percent() {
        return Bar()
            .GetTransform()
            .Find("Percent")
            ->GetGameObject()
            .GetComponent<engine::Text>()
            ->GetText();
    }
    /// Fills of the progression, transparent fill and transparent empty pictures.
    std::vector<float> Fills() {
        // The empty picture covers what is left, so its expected fill is 1 minus that of the other
        // two, which move together.
        return {Fill("Progression").FillAmount(), Fill("TransparentFill").FillAmount(),
                Fill("TransparentEmpty").FillAmount()};
    }

    PlayerLifeUI& Life() { return ui->GetInGameWindow().GetPlayerLifeUI(); }
    HeartUI& Heart(int i) { return *Life().Hearts().at(static_cast<std::size_t>(i)).Get(); }
    float FullScale(int i) { return Heart(i).HeartFull().GetTransform().LocalScale().x; }
    bool FullShown(int i) { return Heart(i).HeartFull().GetGameObject().ActiveSelf(); }
};

TEST_F(WidgetsTest, LevelZeroReadsOneAndTwoAndNoProgress) {
    EXPECT_EQ(Shown("CurrentLevel"), "1");
    EXPECT_EQ(Shown("NextLevel"), "2");
    EXPECT_EQ(Percent(), "0%");
    EXPECT_EQ(Fills(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST_F(WidgetsTest, ProgressionEventsAnimateTheBarLinearly) {
    level.SetProgression(0.456f);
    EXPECT_EQ(Percent(), "46%");  // at once
    EXPECT_EQ(Fills(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    world.Step(0.05f);  // half of the 0.1 s fill, linear
    // 0.456 * 0.05 / 0.1 = 0.228, while the text already shows the final number.
    EXPECT_NEAR(Fills()[0], 0.228f, 1e-5f);
    EXPECT_NEAR(Fills()[1], 0.228f, 1e-5f);
    EXPECT_NEAR(Fills()[2], 1.0f - 0.228f, 1e-5f);

    // The next value first jumps the running fill to its end, then animates from there.
    level.SetProgression(0.5f);
    // No step lies between the event and this check, so the running fill is completed inside the
    // call: 0.456, and 1 - 0.456 = 0.544.
    EXPECT_NEAR(Fills()[0], 0.456f, 1e-6f);
    EXPECT_NEAR(Fills()[2], 0.544f, 1e-6f);
    world.Step(0.1f);
    EXPECT_EQ(Fills(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Percent(), "50%");
}

TEST_F(WidgetsTest, ProgressionZeroAndLevelChangesResetTheBarAtOnce) {
    level.SetProgression(0.8f);
    world.Step(0.05f);
    level.SetProgression(0.0f);  // mid-animation: stopped where it is, then reset
    EXPECT_EQ(Fills(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Percent(), "0%");
    // Gives a leftover animation the time to write over the reset, had it survived.
    Settle();
    EXPECT_EQ(Fills(), (std::vector<float>{0.0f, 0.0f, 1.0f}));

    level.SetProgression(0.3f);
    world.Step(0.05f);
    level.LevelUp();  // level 1: shown as 2, the bar back to 0
    EXPECT_EQ(Shown("CurrentLevel"), "2");
    EXPECT_EQ(Shown("NextLevel"), "3");
    Settle();
    EXPECT_EQ(Fills(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Percent(), "0%");
}

TEST_F(WidgetsTest, LevelNumbersNearTheIntLimitDoNotOverflow) {
    // The badges show the level plus one and plus two. Here that is 2147483647 and 2147483648, and
    // the second does not fit a 32-bit int, so the sum has to be made in a wider type.
    level.SetLevel(std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(Shown("CurrentLevel"), "2147483647");
    EXPECT_EQ(Shown("NextLevel"), "2147483648");
}

TEST_F(WidgetsTest, PercentTextIsWrittenOnlyWhenTheNumberShownChanges) {
    // Held directly so the test can write into it without the bar knowing: a marker that stays
    // proves that nothing was rewritten.
    engine::Text& text =
        *Bar().GetTransform().Find("Percent")->GetGameObject().GetComponent<engine::Text>();
    level.SetProgression(0.421f);
    EXPECT_EQ(Percent(), "42%");
    // Another progression with the same whole percent leaves the text as it is.
    text.SetText("untouched");
    level.SetProgression(0.424f);
    EXPECT_EQ(Percent(), "untouched");
    // Every change of the number shows, through either path, and back to an earlier number.
    const std::vector<std::pair<float, const char*>> steps = {
        {0.425f, "43%"}, {0.0f, "0%"},          {0.421f, "42%"}, {1.0f, "100%"},
        {0.421f, "42%"}, {std::nanf(""), "0%"}, {-0.004f, "0%"}, {0.999f, "100%"},
    };
    // The steps run in order, each against the number shown last. The 42 comes back twice after
    // other values, so a comparison with an older number would leave a wrong text. NaN and -0.004
    // both read 0%.
    for (const auto& [progression, shown] : steps) {
        SCOPED_TRACE(progression);
        level.SetProgression(progression);
        EXPECT_EQ(Percent(), shown);
    }
    level.LevelUp();  // the raw reset to 0
    EXPECT_EQ(Percent(), "0%");
}

// Halves go up, 12.5 to 13, and values outside 0 to 1 are not clamped, as 150% and -25% show. A
// small negative such as -0.4 percent loses its minus sign, and NaN and infinity, which have no
// whole number, read 0%.
TEST(ProgressBarFormat, PercentIsRoundedToAWholeNumber) {
    struct Case {
        float progression;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0%"},          {0.456f, "46%"},
        {0.125f, "13%"},       {0.994f, "99%"},
        {1.0f, "100%"},        {1.5f, "150%"},
        {-0.004f, "0%"},       {-0.25f, "-25%"},
        {std::nanf(""), "0%"}, {std::numeric_limits<float>::infinity(), "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progression);
        EXPECT_EQ(ProgressBarUI::FormatPercent(c.progression), c.text);
    }
}

TEST_F(WidgetsTest, NullArgumentsAreRefusedBeforeAnythingChanges) {
    auto& window = ui->GetLevelWindow();
    ExpectNullRefused([&] { window.Init(nullptr); });
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);  // untouched
    ExpectNullRefused([&] { Progress().Init(nullptr); });
    // An empty callback is refused in the same way as a null pointer.
    ExpectNullRefused([&] { ui->GetWinWindow().NextButton().Init({}); });
}

TEST_F(WidgetsTest, EachButtonInitAddsOneMoreListener) {
    auto& button = ui->GetWinWindow().NextButton();
    int calls = 0;
    button.Init([&] { ++calls; });
    button.Init([&] { ++calls; });
    ui->Win();
    Settle();
    button.GetButton().Click();
    EXPECT_EQ(calls, 2);
}

TEST_F(WidgetsTest, OneFullHeartPerLifePointOfTheTuning) {
    ASSERT_EQ(Life().Hearts().size(), static_cast<std::size_t>(PlayerLife));
    for (int i = 0; i < PlayerLife; ++i) {
        EXPECT_TRUE(Heart(i).CurrentlyAvailable());
        EXPECT_TRUE(FullShown(i));
        EXPECT_EQ(Heart(i).GetTransform().Parent()->GetGameObject().Name(), "HeartLayout");
    }
    // Laid out side by side, left to right.
    world.Step();
    const float x0 =
        Heart(0).GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition().x;
    const float x1 =
        Heart(1).GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition().x;
    const float x2 =
        Heart(2).GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition().x;
    EXPECT_LT(x0, x1);
    // The row is centred, so with three hearts the middle one lies at 0 and the outer two at equal
    // distances from it.
    EXPECT_FLOAT_EQ(x1, 0.0f);
    EXPECT_FLOAT_EQ(x2 - x1, x1 - x0);
}

TEST_F(WidgetsTest, LostLifePointsShrinkTheirHeartsAway) {
    // Heart i is full while i is below the life count: with 2 left, hearts 0 and 1 stay and heart
    // 2 shrinks.
    onLifeChange.Invoke(2);
    Wait(0.5f);
    EXPECT_EQ(std::vector<bool>({FullShown(0), FullShown(1), FullShown(2)}),
              (std::vector<bool>{true, true, false}));
    EXPECT_FLOAT_EQ(FullScale(2), 0.0f);
    EXPECT_FLOAT_EQ(FullScale(1), 1.0f);
}

TEST_F(WidgetsTest, ASecondHitWithinTheShrinkStopsTheFirstHeartWhereItIs) {
    onLifeChange.Invoke(2);
    Wait(0.15625f);
    const float reached = FullScale(2);
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, 1.0f);
    onLifeChange.Invoke(1);  // the same state again for heart 2: its shrink stops there
    Wait(0.5f);
    // Heart 2 is still shown, since hiding belongs to the end of the shrink, which it never
    // reached, though it already counts as unavailable.
    EXPECT_EQ(std::vector<bool>({FullShown(0), FullShown(1), FullShown(2)}),
              (std::vector<bool>{true, false, true}));
    EXPECT_FLOAT_EQ(FullScale(2), reached);
    EXPECT_FALSE(Heart(2).CurrentlyAvailable());
    EXPECT_FLOAT_EQ(FullScale(1), 0.0f);
    EXPECT_FLOAT_EQ(FullScale(0), 1.0f);
    onLifeChange.Invoke(3);  // healed: it grows back from the reached scale
    Wait(0.5f);
    EXPECT_FLOAT_EQ(FullScale(2), 1.0f);
}

TEST_F(WidgetsTest, HealingAShrinkingHeartGrowsItBackFromWhereItIs) {
    onLifeChange.Invoke(2);
    Wait(0.125f);
    const float reached = FullScale(2);
    onLifeChange.Invoke(3);
    EXPECT_TRUE(FullShown(2));
    EXPECT_FLOAT_EQ(FullScale(2), reached);  // no jump
    Wait(Dt);
    EXPECT_GT(FullScale(2), reached);
    Wait(0.3f);
    EXPECT_FLOAT_EQ(FullScale(2), 1.0f);
    EXPECT_TRUE(Heart(2).CurrentlyAvailable());
}

TEST_F(WidgetsTest, LifeOutsideTheHeartRangeFillsOrEmptiesEveryHeart) {
    // By the rule that heart i is full while i is below the life count, -1 leaves none full and 7
    // fills all three.
    onLifeChange.Invoke(-1);
    Wait(0.5f);
    EXPECT_EQ(std::vector<bool>({FullShown(0), FullShown(1), FullShown(2)}),
              (std::vector<bool>{false, false, false}));
    onLifeChange.Invoke(7);
    Wait(0.5f);
    EXPECT_EQ(std::vector<bool>({FullShown(0), FullShown(1), FullShown(2)}),
              (std::vector<bool>{true, true, true}));
}

TEST_F(WidgetsTest, DebugResetStopsTheHeartsFollowingTheLife) {
    EXPECT_EQ(onLifeChange.Count(), 1u);
    // The reset takes the hearts off the life event, so the 0 sent below reaches nobody and the
    // row keeps its full hearts.
    DebugOptionsEvents::OnReset.Invoke();
    EXPECT_EQ(onLifeChange.Count(), 0u);
    onLifeChange.Invoke(0);
    Wait(0.5f);
    for (int i = 0; i < PlayerLife; ++i)
        EXPECT_TRUE(FullShown(i));         // they stay as they were
    DebugOptionsEvents::OnReset.Invoke();  // a second reset is harmless
}

TEST_F(WidgetsTest, DestroyedLifeWidgetLeavesNoDebugHookBehind) {
    // The reset event belongs to no single widget or scene, so others may be hooked to it, and the
    // count is compared with its starting value.
    const std::size_t hooks = DebugOptionsEvents::OnReset.Count();
    world.GetScene().Destroy(Life().GetGameObject());
    world.Step();
    EXPECT_EQ(DebugOptionsEvents::OnReset.Count(), hooks - 1);
    // Would call into the destroyed widget if its hook were still there.
    DebugOptionsEvents::OnReset.Invoke();
    onLifeChange.Invoke(1);  // the character outlives the widget: nothing to update
}

}  // namespace
