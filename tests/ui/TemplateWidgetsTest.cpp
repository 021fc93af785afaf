/*
 * Drives the small template widgets directly and reads back the state they leave: a currency
 * counter that follows its currency, a hand with two trails, the figure eight and the side-to-side
 * sweep that move that hand, and the fitter that turns a safe area into anchors. The fixtures
 * build on each other, so a motion test works on the hand and trail of its base. Motion is checked
 * after set stretches of game time passed with Wait, so the numbers depend on the order and length
 * of those waits.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/vec2.hpp>

#include "TemplateFixture.h"
#include "platform/render/Rect.h"
#include "platform/ui/Text.h"
#include "template/CurrencyImpl.h"
#include "ui/CurrencyUI.h"
#include "ui/GameInterfaceBuilder.h"
#include "ui/InGameWindow.h"
#include "ui/LevelWindow.h"
#include "ui/SafeAreaFitter.h"
#include "ui/TutoJoystickUI.h"
#include "ui/TutoSwerveUI.h"
#include "ui/TutoTrailUI.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

namespace {

using namespace uitest;
using KOZ::PrototypeTemplate::CurrencyImpl;
using KOZ::PrototypeTemplate::CurrencyUI;
using KOZ::PrototypeTemplate::SafeAreaFitter;
using KOZ::PrototypeTemplate::TutoJoystickUI;
using KOZ::PrototypeTemplate::TutoSwerveUI;
using KOZ::PrototypeTemplate::TutoTrailUI;

// --- currency counter ---

class CurrencyUITest : public TemplateFixture {
protected:
    CurrencyImpl gold{"gold"};
    CurrencyUI* counter = nullptr;

    void SetUp() override {
        TemplateFixture::SetUp();
        gold.Init(nullptr);
        engine::GameObject& object = MakeRect("Counter");
        counter = &object.AddComponent<CurrencyUI>();
        counter->SetRect(*object.GetComponent<engine::RectTransform>());
        counter->SetText(MakeRect("Amount", &object).AddComponent<engine::Text>());
    }
};

TEST_F(CurrencyUITest, ShowsTheAmountInPlainDigitsAndFollowsItsChanges) {
    // Set before Init, so the first check shows that Init writes the present amount and does not
    // wait for a change.
    gold.SetCurrency(1234567);
    counter->Init(&gold);
    EXPECT_EQ(counter->Shown(), "1234567");
    gold.SpendCurrency(1234560);
    EXPECT_EQ(counter->Shown(), "7");
    // A negative gain is neither refused nor held at zero: 7 - 19 = -12.
    gold.GainCurrency(-19);
    EXPECT_EQ(counter->Shown(), "-12");
    gold.Reset();
    EXPECT_EQ(counter->Shown(), "0");
}

TEST_F(CurrencyUITest, ANullCurrencyIsRefusedAndAGoneWidgetIsLeftAlone) {
    ExpectObjectIsNull([&] { counter->Init(nullptr); });
    EXPECT_EQ(counter->Currency(), nullptr);

    // Counted after the refused Init, and taken as a baseline instead of an assumed zero, since
    // the currency may have other handlers.
    const std::size_t before = gold.OnValueChanged().Count();
    counter->Init(&gold);
    EXPECT_EQ(gold.OnValueChanged().Count(), before + 1);
    Scene().Destroy(counter->GetGameObject());
    Wait(Dt);
    gold.SetCurrency(3);  // the currency outlives the counter, and drops its handler
    EXPECT_EQ(gold.Value(), 3);
    EXPECT_EQ(gold.OnValueChanged().Count(), before);
}

// --- tutorial trail, joystick and swerve ---

class TutoWidgetsTest : public TemplateFixture {
protected:
    // Both members are made in the constructor, before SetUp runs, and in this order, because the
    // trail is built on the hand. The derived fixtures add their motion to the same object.
    engine::GameObject& hand = MakeRect("Hand");
    TutoTrailUI& trail = MakeTrail(hand);

    // Not the opposite of Disabled: with one of the two trails on, both return false, so a
    // half-switched pair fails either check.
    bool Enabled() const { return trail.OutlineTrail().Enabled() && trail.Trail().Enabled(); }
    bool Disabled() const { return !trail.OutlineTrail().Enabled() && !trail.Trail().Enabled(); }
    int Clears() const { return trail.OutlineTrail().ClearCount() + trail.Trail().ClearCount(); }
    engine::RectTransform& Rect() { return *hand.GetComponent<engine::RectTransform>(); }
};

TEST_F(TutoWidgetsTest, TheTrailStartsAfreshWhenShownAndHidden) {
    trail.Hide();
    EXPECT_TRUE(Disabled());
    EXPECT_EQ(Clears(), 2);
    trail.Show();
    EXPECT_TRUE(Enabled());
    EXPECT_EQ(Clears(), 4);
    Wait(0.25f);
    trail.Hide();
    EXPECT_TRUE(Disabled());
    EXPECT_EQ(Clears(), 6);
    EXPECT_EQ(trail.Trail().PositionCount(), 0);
}

class JoystickTest : public TutoWidgetsTest {
protected:
    TutoJoystickUI& joystick = hand.AddComponent<TutoJoystickUI>();

    void SetUp() override {
        TutoWidgetsTest::SetUp();
        joystick.SetRect(Rect());
        joystick.SetTrail(trail);
    }
};

TEST_F(JoystickTest, TracesTheFigureEightByGameTime) {
    struct Case {
        float at;  ///< seconds of game time
        glm::vec2 position;
    };
    // t = time x pi x 1.5 on x = 200 cos t / (1 + sin^2 t), y = 200 sin t cos t / (1 + sin^2 t).
    const Case cases[] = {
        {0.0f, {200.0f, 0.0f}}, {0.25f, {41.2919f, 38.1487f}}, {0.5f, {-94.2809f, -66.6667f}},
        {1.0f, {0.0f, 0.0f}},   {1.5f, {94.2809f, 66.6667f}},
    };
    joystick.Show();
    EXPECT_TRUE(Enabled());
    float now = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The cases hold times since the start, so each wait covers just the difference, and the
        // table must stay in ascending order.
        Wait(c.at - now);
        now = c.at;
        EXPECT_NEAR(Rect().AnchoredPosition().x, c.position.x, 1e-3f);
        EXPECT_NEAR(Rect().AnchoredPosition().y, c.position.y, 1e-3f);
    }
}

TEST_F(JoystickTest, HideStopsTheMotionAndShowPicksUpTheClock) {
    joystick.SetRadius(100.0f);
    joystick.Show();
    Wait(0.25f);
    joystick.Hide();
    EXPECT_FALSE(joystick.IsMoving());
    EXPECT_TRUE(Disabled());
    const glm::vec2 stopped = Rect().AnchoredPosition();
    // Hidden time counts for the clock: 0.25 s shown and 0.25 s hidden make the 0.5 s at which the
    // next Show resumes.
    Wait(0.25f);
    EXPECT_EQ(Rect().AnchoredPosition(), stopped);

    joystick.Show();  // at 0.5 s, not back at the start of the figure
    EXPECT_NEAR(Rect().AnchoredPosition().x, -47.1405f, 1e-3f);
    EXPECT_NEAR(Rect().AnchoredPosition().y, -33.3333f, 1e-3f);
}

TEST_F(JoystickTest, HideBeforeShowDoesNothing) {
    Rect().SetAnchoredPosition({5.0f, 6.0f});
    joystick.Hide();
    EXPECT_TRUE(Enabled());  // the trail as authored
    EXPECT_EQ(Clears(), 0);
    EXPECT_EQ(Rect().AnchoredPosition(), glm::vec2(5.0f, 6.0f));
}

// If the second Show started another motion beside the first, Hide could stop one and leave the
// other moving the hand.
TEST_F(JoystickTest, ASecondShowLeavesOneMotionForHideToStop) {
    joystick.Show();
    Wait(0.125f);
    joystick.Show();
    joystick.Hide();
    const glm::vec2 stopped = Rect().AnchoredPosition();
    Wait(0.25f);
    EXPECT_EQ(Rect().AnchoredPosition(), stopped);
    EXPECT_EQ(world.Routines().AliveCount(joystick), 0u);
}

class SwerveTest : public TutoWidgetsTest {
protected:
    TutoSwerveUI& swerve = hand.AddComponent<TutoSwerveUI>();

    void SetUp() override {
        TutoWidgetsTest::SetUp();
        swerve.SetRect(Rect());
        swerve.SetTrail(trail);
        // Away from the sweep's start on both axes, so the tests see that Show sets x to -300 and
        // also brings y from 20 to 0.
        Rect().SetAnchoredPosition({10.0f, 20.0f});
    }

    float X() { return Rect().AnchoredPosition().x; }
};

// One sweep covers 600 units in 0.75 s, which is 800 units a second: 0.375 s gives -300 + 300 = 0,
// and 0.1875 s gives -300 + 150 = -150.
TEST_F(SwerveTest, SweepsAcrossAndBackForeverUntilHidden) {
    swerve.Show();
    EXPECT_EQ(Rect().AnchoredPosition(), glm::vec2(-300.0f, 0.0f));
    EXPECT_TRUE(Enabled());
    Wait(0.375f);
    EXPECT_NEAR(X(), 0.0f, 1e-3f);  // linear
    Wait(0.375f);
    EXPECT_NEAR(X(), 300.0f, 1e-3f);
    Wait(0.75f);
    EXPECT_NEAR(X(), -300.0f, 1e-3f);
    Wait(3.0f);  // two more sweeps there and back
    EXPECT_NEAR(X(), -300.0f, 1e-3f);
    Wait(0.1875f);
    EXPECT_NEAR(X(), -150.0f, 1e-3f);

    swerve.Hide();
    EXPECT_TRUE(Disabled());
    Wait(0.25f);
    EXPECT_NEAR(X(), -150.0f, 1e-3f);
    EXPECT_EQ(tweens.ActiveCount(&Rect()), 0);
}

TEST_F(SwerveTest, ASecondShowStartsOneSweepFromTheLeft) {
    swerve.Show();
    Wait(0.375f);
    swerve.Show();
    EXPECT_FLOAT_EQ(X(), -300.0f);
    EXPECT_EQ(tweens.ActiveCount(&Rect()), 1);
    Wait(0.375f);
    EXPECT_NEAR(X(), 0.0f, 1e-3f);
    Wait(0.375f);
    EXPECT_NEAR(X(), 300.0f, 1e-3f);
}

// --- safe area ---

struct SafeAreaCase {
    const char* name;
    int width;
    int height;
    engine::Rect safeArea;  ///< empty: the whole screen
    glm::vec2 min;
    glm::vec2 max;
};

// The top anchor gains three quarters of the bottom inset and stops at 1. Third row: the safe top
// is 80 + 1720 = 1800, and 0.75 * 80 = 60 more gives 1860 of 1920. Last row: 60 + 980 = 1040, and
// 45 more gives 1085, past 1080, so it is held at 1.
const SafeAreaCase kSafeAreas[] = {
    {"no insets", 1080, 1920, {}, {0.0f, 0.0f}, {1.0f, 1.0f}},
    // A notch of 100 px at the top only.
    {"notch", 1080, 1920, {0.0f, 0.0f, 1080.0f, 1820.0f}, {0.0f, 0.0f}, {1.0f, 1820.0f / 1920.0f}},
    // A notch of 120 px and a bottom inset of 80 px: the top is raised by 60 px.
    {"notch and bottom inset",
     1080,
     1920,
     {0.0f, 80.0f, 1080.0f, 1720.0f},
     {0.0f, 80.0f / 1920.0f},
     {1.0f, 1860.0f / 1920.0f}},
    // Landscape, side insets of 100 px and 60 px at the bottom, 40 px at the top: the raise of
    // 45 px would pass the top edge.
    {"bottom inset above a thin top one",
     1920,
     1080,
     {100.0f, 60.0f, 1720.0f, 980.0f},
     {100.0f / 1920.0f, 60.0f / 1080.0f},
     {1820.0f / 1920.0f, 1.0f}},
};

TEST_F(TutoWidgetsTest, SafeAreaFitterSetsOnlyTheAnchorsFromTheSafeArea) {
    for (const SafeAreaCase& c : kSafeAreas) {
        SCOPED_TRACE(c.name);
        screen.Resize(c.width, c.height);
        // An empty area is not passed on: the row without insets runs first and relies on the area
        // that Resize leaves.
        if (c.safeArea.Width > 0.0f)
            screen.SetSafeArea(c.safeArea);
        engine::GameObject& panel = MakeRect(c.name);
        auto& rect = *panel.GetComponent<engine::RectTransform>();
        // Distinct values, so that a fitter touching position, size or pivot would show in the
        // last three checks.
        rect.SetAnchoredPosition({7.0f, -8.0f});
        rect.SetSizeDelta({-20.0f, -30.0f});
        rect.SetPivot({0.5f, 1.0f});
        // No further call or frame follows, so the fitting happens as the component is added, and
        // the screen must be set up by then.
        panel.AddComponent<SafeAreaFitter>();
        EXPECT_NEAR(rect.AnchorMin().x, c.min.x, 1e-6f);
        EXPECT_NEAR(rect.AnchorMin().y, c.min.y, 1e-6f);
        EXPECT_NEAR(rect.AnchorMax().x, c.max.x, 1e-6f);
        EXPECT_NEAR(rect.AnchorMax().y, c.max.y, 1e-6f);
        EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(7.0f, -8.0f));
        EXPECT_EQ(rect.SizeDelta(), glm::vec2(-20.0f, -30.0f));
        EXPECT_EQ(rect.Pivot(), glm::vec2(0.5f, 1.0f));
    }
}

}  // namespace

namespace {

using namespace uitest;

TEST_F(TemplateFixture, TheGameKeepsItsTopBarsInsideANotchedScreen) {
    // Set before Build, because the anchors are read right after it without a frame in between.
    screen.SetSafeArea({0.0f, 80.0f, 1080.0f, 1720.0f});
    UIManager& ui = GameInterfaceBuilder::Build(Scene());
    for (WindowImpl* window : {static_cast<WindowImpl*>(&ui.GetLevelWindow()),
                               static_cast<WindowImpl*>(&ui.GetInGameWindow())}) {
        SCOPED_TRACE(window->Name());
        const auto& rect = *window->GetGameObject().GetComponent<engine::RectTransform>();
        EXPECT_NEAR(rect.AnchorMin().y, 80.0f / 1920.0f, 1e-6f);
        EXPECT_NEAR(rect.AnchorMax().y, 1860.0f / 1920.0f, 1e-6f);
    }
    // The full-screen windows keep the whole screen.
    EXPECT_EQ(ui.GetWinWindow().GetGameObject().GetComponent<engine::RectTransform>()->AnchorMax(),
              glm::vec2(1.0f, 1.0f));
}

}  // namespace
