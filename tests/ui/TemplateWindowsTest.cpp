/*
 * Takes three windows through opening and closing, often frame by frame: the currency window with
 * its sliding counter, the tutorial window that runs one animation under its own camera, and the
 * transition screen that covers the view, fades out and closes itself. The fixtures build a window
 * and hand over its parts before Init runs, which leaves the window Closed. The log gathers status
 * changes as name and status pairs, and Take empties it, so the lists check order and absence as
 * well as the final state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "TemplateFixture.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/CurrencyImpl.h"
#include "ui/CurrencyUI.h"
#include "ui/CurrencyWindow.h"
#include "ui/SplashImageUI.h"
#include "ui/TransitionScreenWindow.h"
#include "ui/TutoJoystickUI.h"
#include "ui/TutoSwerveUI.h"
#include "ui/TutoWindow.h"

namespace {

using namespace uitest;
using KOZ::PrototypeTemplate::CurrencyImpl;
using KOZ::PrototypeTemplate::CurrencyUI;
using KOZ::PrototypeTemplate::CurrencyWindow;
using KOZ::PrototypeTemplate::TransitionScreenWindow;
using KOZ::PrototypeTemplate::TutoJoystickUI;
using KOZ::PrototypeTemplate::TutoSwerveUI;
using KOZ::PrototypeTemplate::TutoWindow;
using Lines = std::vector<std::string>;

// --- currency window ---

class CurrencyWindowTest : public TemplateFixture {
protected:
    CurrencyImpl gold{"gold"};
    CurrencyWindow* window = nullptr;
    CurrencyUI* widget = nullptr;

    void SetUp() override {
        TemplateFixture::SetUp();
        gold.Init(nullptr);
        window = &MakeWindow<CurrencyWindow>("Currency");
        engine::GameObject& object = MakeRect("Counter", &window->GetGameObject());
        widget = &object.AddComponent<CurrencyUI>();
        widget->SetRect(*object.GetComponent<engine::RectTransform>());
        widget->SetText(MakeRect("Amount", &object).AddComponent<engine::Text>());
        window->SetCurrencyUI(*widget);
    }

    float X() const { return widget->Rect().AnchoredPosition().x; }
};

TEST_F(CurrencyWindowTest, SlidesInToZeroAndClosesToThreeHundred) {
    gold.SetCurrency(42);
    window->Init(&gold);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    // Init parks the counter at 350, while a finished Close leaves it at 300, so the position
    // tells a fresh window from one that has been closed.
    EXPECT_FLOAT_EQ(X(), 350.0f);
    EXPECT_EQ(widget->Shown(), "42");

    window->Open();
    EXPECT_TRUE(window->GetCanvas()->Enabled());
    Wait(0.34375f);  // 11 frames, short of 0.35 s
    EXPECT_EQ(window->VisibilityStatus(), Status::Opening);
    EXPECT_GT(X(), 0.0f);
    Wait(Dt);
    EXPECT_EQ(window->VisibilityStatus(), Status::Opened);
    EXPECT_FLOAT_EQ(X(), 0.0f);

    window->Close();
    // Six frames of 1/32 s leave the window Closing and the seventh ends it, so the slide back
    // takes over 0.1875 s and at most 0.21875 s.
    Wait(0.1875f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closing);
    Wait(Dt);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(X(), 300.0f);
    EXPECT_FALSE(window->GetCanvas()->Enabled());
    EXPECT_EQ(log.Take(), (Lines{"Currency:Closed", "Currency:Opening", "Currency:Opened",
                                 "Currency:Closing", "Currency:Closed"}));
}

TEST_F(CurrencyWindowTest, ACloseDuringTheOpeningCancelsIt) {
    window->Init(&gold);
    window->Open();
    Wait(0.125f);
    // Kept from just before Close, to tell a turn back from a slide that runs on: going on toward
    // 0 would make X smaller.
    const float reached = X();
    window->Close();
    Wait(Dt);
    // The slide turned back toward 300 at once instead of going on toward 0.
    EXPECT_GT(X(), reached);
    Wait(0.1875f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(X(), 300.0f);
    Wait(0.5f);  // past the end the opening would have had
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_FLOAT_EQ(X(), 300.0f);
    EXPECT_EQ(log.Take(), (Lines{"Currency:Closed", "Currency:Opening", "Currency:Closing",
                                 "Currency:Closed"}));
}

TEST_F(CurrencyWindowTest, ANullCurrencyIsRefusedBeforeTheWindowChanges) {
    window->Init(&gold);
    window->Open();
    Wait(0.5f);
    // Drops the lines of Init and Open, so the empty log below speaks for the refused call alone.
    log.Take();

    // The null check has to come before Init resets anything, or a bad call would close an open
    // window or cut it off from its currency.
    ExpectObjectIsNull([&] { window->Init(nullptr); });
    EXPECT_EQ(window->VisibilityStatus(), Status::Opened);
    EXPECT_TRUE(window->GetCanvas()->Enabled());
    EXPECT_EQ(window->Currency(), &gold);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_TRUE(log.Take().empty());

    // Still following the currency it had.
    gold.GainCurrency(7);
    EXPECT_EQ(widget->Shown(), "7");
}

// --- tutorial animation window ---

class TutoWindowTest : public TemplateFixture {
protected:
    TutoWindow* window = nullptr;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        TemplateFixture::SetUp();
        window = &MakeWindow<TutoWindow>("Tuto");
        engine::GameObject& cameraObject = Scene().CreateGameObject("TutoCamera");
        // The z of -10 has to survive Open, which replaces x and y alone.
        cameraObject.GetTransform().SetPosition({3.0f, 4.0f, -10.0f});
        camera = &cameraObject.AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        camera->SetEnabled(false);
        window->SetCamera(*camera);
    }

    TutoSwerveUI& AddSwerve(engine::GameObject& parent) {
        engine::GameObject& object = MakeRect("Swerve", &parent);
        auto& swerve = object.AddComponent<TutoSwerveUI>();
        swerve.SetRect(*object.GetComponent<engine::RectTransform>());
        swerve.SetTrail(MakeTrail(object));
        return swerve;
    }
};

TEST_F(TutoWindowTest, PlacesItsCameraOverTheScreenAndRunsTheFirstAnimationWhileOpen) {
    screen.Resize(1081, 1919);  // odd sides: the halves are rounded toward zero
    // The first animation depth first: the swerve under the first child, before a later one.
    engine::GameObject& holder = MakeRect("Holder", &window->GetGameObject());
    // A search level by level would meet the second swerve first, as it hangs directly under the
    // window; depth first goes through the holder and finds this one.
    TutoSwerveUI& swerve = AddSwerve(holder);
    TutoSwerveUI& later = AddSwerve(window->GetGameObject());
    window->Init();
    EXPECT_EQ(window->Tuto(), &swerve);

    window->Open();
    EXPECT_EQ(window->VisibilityStatus(), Status::Opened);
    // 1081 / 2 gives 540 and 1919 / 2 gives 959, and the orthographic size is that same half
    // height. The z is the one the camera had in SetUp.
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(540.0f, 959.0f, -10.0f));
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 959.0f);
    EXPECT_TRUE(camera->Enabled());
    Wait(0.375f);
    EXPECT_NEAR(swerve.Rect().AnchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(later.Rect().AnchoredPosition().x, 0.0f);  // never shown
    // At 0.375 s a running sweep also passes through 0, so the tween count is what proves that
    // this one never started.
    EXPECT_EQ(tweens.ActiveCount(&later.Rect()), 0);

    window->Close();
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_EQ(tweens.ActiveCount(&swerve.Rect()), 0);
    EXPECT_EQ(log.Take(),
              (Lines{"Tuto:Closed", "Tuto:Opening", "Tuto:Opened", "Tuto:Closing", "Tuto:Closed"}));
}

TEST_F(TutoWindowTest, WorksWithoutAnAnimation) {
    window->Init();
    EXPECT_EQ(window->Tuto(), nullptr);
    window->Open();
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(540.0f, 960.0f, -10.0f));
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 960.0f);
    window->Close();
    EXPECT_FALSE(camera->Enabled());
    EXPECT_EQ(log.Take(),
              (Lines{"Tuto:Closed", "Tuto:Opening", "Tuto:Opened", "Tuto:Closing", "Tuto:Closed"}));
}

TEST_F(TutoWindowTest, ShowsAJoystickAnimationOnTheSameClockAfterAReopening) {
    engine::GameObject& object = MakeRect("Joystick", &window->GetGameObject());
    auto& joystick = object.AddComponent<TutoJoystickUI>();
    joystick.SetRect(*object.GetComponent<engine::RectTransform>());
    joystick.SetTrail(MakeTrail(object));
    window->Init();
    window->Open();
    EXPECT_TRUE(joystick.IsMoving());
    window->Close();
    EXPECT_FALSE(joystick.IsMoving());
    // Passed while the window is closed, yet it counts: the joystick reappears at its 0.5 s point,
    // where t = 0.75 pi gives x = -94.28 and y = -66.67.
    Wait(0.5f);
    window->Open();
    const glm::vec2 at = joystick.Rect().AnchoredPosition();
    EXPECT_NEAR(at.x, -94.2809f, 1e-3f);
    EXPECT_NEAR(at.y, -66.6667f, 1e-3f);
}

// --- transition screen ---

class TransitionScreenWindowTest : public TemplateFixture {
protected:
    TransitionScreenWindow* window = nullptr;
    SplashImageUI* splash = nullptr;
    int fullEvents = 0;
    int closedEvents = 0;
    // Outside the 0 to 1 range of an alpha, so a handler that never ran cannot look like a fully
    // clear splash.
    float alphaAtFull = -1.0f;
    float alphaAtClosing = -1.0f;

    void SetUp() override {
        TemplateFixture::SetUp();
        window = &MakeWindow<TransitionScreenWindow>("Transition");
        engine::GameObject& object = MakeRect("Splash", &window->GetGameObject());
        splash = &object.AddComponent<SplashImageUI>();
        auto& image = object.AddComponent<engine::Image>();
        image.SetColor({0.2f, 0.4f, 0.6f, 0.0f});
        splash->SetSplashImage(image);
        // The alphas are given as bytes: 204 / 255 = 0.8 for the full cover and 51 / 255 = 0.2 for
        // the end of the fade out.
        splash->FullSplashAlpha = 204;
        splash->EndSplashAlpha = 51;
        window->SetSplashImage(*splash);
        window->OnFullSplashScreen().Add([this] {
            ++fullEvents;
            alphaAtFull = Alpha();
        });
        window->OnClosedSplashScreen().Add([this] { ++closedEvents; });
        // Sampled at Closing because the splash is back at 0 once the window is Closed, which
        // would hide where the fade ended.
        window->OnVisibilityStatusChanged().Add([this](IWindow& w) {
            if (w.VisibilityStatus() == Status::Closing)
                alphaAtClosing = Alpha();
        });
        window->Init();
    }

    float Alpha() const { return splash->SplashImage().Alpha(); }
};

// The sequence takes 1 s in, 0.1 s held and 1 s out. The waits add up to 0.96875, 1.0, 1.09375,
// 2.0625 and 2.125 s, so the last two fall on either side of the end at 2.1 s. The second round
// shows that nothing is left over from the first.
TEST_F(TransitionScreenWindowTest, FadesInHoldsFadesOutAndClosesItselfWithoutOpened) {
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        window->Open();
        Wait(0.96875f);  // 31 frames, short of the 1 s fade in
        EXPECT_EQ(fullEvents, opening - 1);
        Wait(Dt);
        EXPECT_EQ(fullEvents, opening);
        EXPECT_FLOAT_EQ(alphaAtFull, 0.8f);
        Wait(0.09375f);  // the hold: the fade out has not begun
        EXPECT_FLOAT_EQ(Alpha(), 0.8f);
        Wait(0.96875f);
        EXPECT_EQ(window->VisibilityStatus(), Status::Opening);
        EXPECT_EQ(closedEvents, opening - 1);
        Wait(0.0625f);
        EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
        EXPECT_FLOAT_EQ(alphaAtClosing, 0.2f);
        EXPECT_FLOAT_EQ(Alpha(), 0.0f);
        // The colour keeps its red, green and blue.
        EXPECT_FLOAT_EQ(splash->SplashImage().Color().b, 0.6f);
        EXPECT_FALSE(window->GetCanvas()->Enabled());
        EXPECT_EQ(fullEvents, opening);
        EXPECT_EQ(closedEvents, opening);
        Wait(1.0f);
        EXPECT_EQ(closedEvents, opening);
    }
    EXPECT_EQ(log.Take(), (Lines{"Transition:Closed", "Transition:Opening", "Transition:Closing",
                                 "Transition:Closed", "Transition:Opening", "Transition:Closing",
                                 "Transition:Closed"}));
}

TEST_F(TransitionScreenWindowTest, ACloseFromOutsideEndsTheSequence) {
    window->Open();
    Wait(1.03125f);  // covered, holding
    ASSERT_EQ(fullEvents, 1);
    window->Close();
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_EQ(closedEvents, 1);

    // The next opening runs its whole length: the old fade out cannot close it early.
    window->Open();
    // Had the old sequence lived on, its end would fall 2.1 - 1.03125 = 1.07 s into this opening,
    // well inside the wait.
    Wait(2.0f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Opening);
    EXPECT_EQ(fullEvents, 2);
    EXPECT_EQ(closedEvents, 1);
    Wait(0.125f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_EQ(closedEvents, 2);

    // Closed while fading in: no full-cover event afterwards, and the splash stays clear.
    window->Open();
    Wait(0.5f);
    window->Close();
    // Longer than a whole sequence of 2.1 s, so a surviving fade or hold would have shown itself.
    Wait(3.0f);
    EXPECT_EQ(fullEvents, 2);
    EXPECT_EQ(closedEvents, 3);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(TransitionScreenWindowTest, AReopeningFromTheFullCoverEventRunsItsOwnWholeSequence) {
    // Lets the handler act once; otherwise every cover would close and reopen the window, and no
    // sequence could finish.
    bool reopen = true;
    window->OnFullSplashScreen().Add([this, &reopen] {
        if (!reopen)
            return;
        reopen = false;
        window->Close();
        window->Open();
    });
    window->Open();
    // The cover comes at 1 s and the second opening starts there, so it is one frame old, 0.03125
    // s, when this wait ends. The next two waits bring it to 0.96875 s, still fading in, and to
    // 1.03125 s, covered.
    Wait(1.03125f);  // the first cover: closed and opened again from inside the event
    ASSERT_EQ(fullEvents, 1);
    ASSERT_EQ(closedEvents, 1);
    ASSERT_EQ(window->VisibilityStatus(), Status::Opening);

    // The second opening fades in undisturbed and covers the screen a whole second later.
    Wait(0.9375f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Opening);
    EXPECT_EQ(fullEvents, 1);
    Wait(0.0625f);
    EXPECT_EQ(fullEvents, 2);
    EXPECT_NEAR(alphaAtFull, 0.8f, 1e-3f);
    // The first opening's fade out would have closed it at 2.1 s.
    Wait(1.0f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Opening);
    // The second opening is 2.03125 s old before this wait and 2.15625 s after it, on either side
    // of its own end at 2.1 s.
    Wait(0.125f);
    EXPECT_EQ(window->VisibilityStatus(), Status::Closed);
    EXPECT_EQ(closedEvents, 2);
}

}  // namespace
