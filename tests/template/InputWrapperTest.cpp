/*
 * Scripts mouse and touch input into a test world, steps it, and checks what the static input
 * wrapper reports for that frame. The wrapper reads the world handed to SetWorld, and combines
 * touch phases with the answer of a pointer-over-interface service to tell interface touches from
 * the others. Input has to be scripted before Step, and the queries made after it. The world and
 * the event system once found are static state, which StaticState::ResetAll clears.
 */
#include "template/InputWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/StaticState.h"
#include "support/TestWorld.h"
#include "template/FakePointerOverUi.h"

namespace {

using KOZ::PrototypeTemplate::InputWrapper;
using quorvane_test::FakePointerOverUi;

struct InputFixture : ::testing::Test {
    InputFixture() { InputWrapper::SetWorld(&world); }

    // Declared before the fake button, whose initializer uses it; members are built in declaration
    // order.
    engine::testing::World world;
    // A button in the lower left corner.
    FakePointerOverUi ui{world, {0.0f, 0.0f}, {200.0f, 100.0f}};
};

// Act scripts the input before the step; the three flags are what the wrapper must report after
// it.
struct ScriptedFrame {
    std::function<void(engine::testing::World&)> Act;
    bool Start;
    bool Touching;
    bool End;
};

struct PhaseCase {
    std::string Name;
    std::vector<ScriptedFrame> Frames;
};

TEST_F(InputFixture, MouseAndTouchPhasesGiveStartTouchingAndEnd) {
    const auto none = [](engine::testing::World&) {};
    // The cases share one world, so each ends with an idle frame that shows the end flag lasts a
    // single frame and leaves no touch for the next case.
    const std::vector<PhaseCase> cases = {
        {"mouse",
         {{[](auto& w) {
               w.Press({300, 400});
           },
           true, true, false},
          {[](auto& w) {
               w.Hold({320, 400});
           },
           false, true, false},
          {[](auto& w) { w.Release(); }, false, false, true},
          {none, false, false, false}}},
        {"touch",
         {{[](auto& w) {
               w.InputScript().TouchDown(4, {300, 400});
           },
           true, true, false},
          {[](auto& w) {
               w.InputScript().TouchMove(4, {330, 400});
           },
           false, true, false},
          {none, false, true, false},
          {[](auto& w) { w.InputScript().TouchUp(4); }, false, false, true},
          {none, false, false, false}}},
        // The system cancelling a touch is not an end; the cancelled frame counts as touching.
        {"cancelled touch",
         {{[](auto& w) {
               w.InputScript().TouchDown(0, {300, 400});
           },
           true, true, false},
          {[](auto& w) { w.InputScript().TouchCancel(0); }, false, true, false},
          {none, false, false, false}}},
    };
    for (const PhaseCase& c : cases) {
        for (std::size_t i = 0; i < c.Frames.size(); ++i) {
            SCOPED_TRACE(c.Name + ", frame " + std::to_string(i + 1));
            c.Frames[i].Act(world);
            world.Step();
            EXPECT_EQ(InputWrapper::TouchStart(), c.Frames[i].Start);
            EXPECT_EQ(InputWrapper::Touching(), c.Frames[i].Touching);
            EXPECT_EQ(InputWrapper::TouchEnd(), c.Frames[i].End);
        }
    }
}

TEST_F(InputFixture, PositionIsThePointerInScreenPixels) {
    world.Press({123.0f, 456.0f});
    world.Step();
    EXPECT_EQ(InputWrapper::Position(), glm::vec2(123.0f, 456.0f));
    world.Hold({130.0f, 460.0f});
    world.Step();
    EXPECT_EQ(InputWrapper::Position(), glm::vec2(130.0f, 460.0f));
}

TEST_F(InputFixture, WithoutEventSystemNothingIsOverTheInterface) {
    // No service at all, then a service that reports no event system: a press on the button
    // area is a plain non-interface touch either way.
    for (const bool withService : {false, true}) {
        SCOPED_TRACE(withService ? "service without event system" : "no service");
        ui.EventSystemPresent = false;
        // The service is not installed by the fixture, so each test that wants it sets the pointer
        // itself.
        world.GetPlatform().PointerOverUi = withService ? &ui : nullptr;
        // The point lies inside the button, so only the missing event system can make this a
        // non-interface touch.
        world.Press({50.0f, 50.0f});
        world.Step();
        EXPECT_FALSE(InputWrapper::OverUiElements());
        EXPECT_TRUE(InputWrapper::NonUiTouchStart());
        EXPECT_TRUE(InputWrapper::NonUiTouching());
        world.Release();
        world.Step();
        EXPECT_EQ(InputWrapper::NonUiTouchEnd(), InputWrapper::TouchEnd());
        EXPECT_TRUE(InputWrapper::NonUiTouchEnd());
        // Steps past the release frame, so the second pass starts with no press or end pending.
        world.Step();
    }
}

TEST_F(InputFixture, FirstTouchIsTestedByItsFingerAndTheMouseWithoutTouches) {
    world.GetPlatform().PointerOverUi = &ui;
    // Finger 7 on the button while the mouse pointer stays outside it.
    world.InputScript().MovePointer({600.0f, 600.0f});
    // The mouse pointer is off the button, so a positive answer can come only from asking about
    // finger 7.
    world.InputScript().TouchDown(7, {50.0f, 50.0f});
    world.Step();
    EXPECT_TRUE(InputWrapper::TouchStart());
    EXPECT_TRUE(InputWrapper::OverUiElements());
    EXPECT_EQ(ui.LastFingerAsked, 7);
    EXPECT_FALSE(InputWrapper::NonUiTouchStart());
    EXPECT_FALSE(InputWrapper::NonUiTouching());

    world.InputScript().TouchUp(7);
    world.Step();
    EXPECT_TRUE(InputWrapper::TouchEnd());
    // The finger is lifted on the button, so the touch ends but does not count as a non-interface
    // end.
    EXPECT_FALSE(InputWrapper::NonUiTouchEnd());
    world.Step();

    // No touch: the mouse pointer is asked.
    world.Press({50.0f, 50.0f});
    world.Step();
    EXPECT_TRUE(InputWrapper::OverUiElements());
    // The fake holds -1 after a mouse query, which also shows that the earlier finger 7 is no
    // longer asked about.
    EXPECT_EQ(ui.LastFingerAsked, -1);
    // The press began on the button and is dragged off while held. The test follows the current
    // position, not the starting one, so it turns into a non-interface touch.
    world.Hold({500.0f, 500.0f});
    world.Step();
    EXPECT_FALSE(InputWrapper::OverUiElements());
    EXPECT_TRUE(InputWrapper::NonUiTouching());
}

TEST_F(InputFixture, EventSystemOnceSeenIsNotLookedForAgainUntilReset) {
    world.GetPlatform().PointerOverUi = &ui;
    world.Press({50.0f, 50.0f});
    world.Step();
    EXPECT_TRUE(InputWrapper::OverUiElements());
    // Taken after the first query has found the event system, so an equal count later means that
    // the wrapper did not look again.
    const int asked = ui.HasEventSystemCalls;
    ui.EventSystemPresent = false;
    // Still true although the service would now report no event system, because the earlier find
    // is remembered.
    EXPECT_TRUE(InputWrapper::OverUiElements());
    EXPECT_EQ(ui.HasEventSystemCalls, asked);

    // The static reset forgets both the world and the event system.
    engine::StaticState::ResetAll();
    EXPECT_EQ(InputWrapper::GetWorld(), nullptr);
    // The press is still held in the world, but with no world set the wrapper reports no touch.
    EXPECT_FALSE(InputWrapper::Touching());
    InputWrapper::SetWorld(&world);
    // The pointer is still on the button, but after the reset the wrapper has to look for the
    // event system again and finds none.
    EXPECT_FALSE(InputWrapper::OverUiElements());
}

}  // namespace
