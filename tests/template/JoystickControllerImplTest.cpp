/*
 * Drives a pointer joystick through simulated presses, holds and releases, and checks the values
 * and touch events it produces. The fixture subscribes to the joystick's events when built, so
 * each test scripts the pointer, steps the world and then reads what the handlers collected. A
 * press, hold or release shows in the results after the next step. The last test builds its own
 * world to cover construction without a screen.
 */
#include "template/JoystickControllerImpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "template/ControllerTestSupport.h"

namespace {

using KOZ::PrototypeTemplate::JoystickControllerImpl;
using quorvane_test::ControllerScene;

struct JoystickTest : ::testing::Test, ControllerScene {
    JoystickTest() {
        joystick.OnJoystickInputReceived().Add([this](glm::vec2 v) { values.push_back(v); });
        joystick.OnTouchStart().Add([this] { ++starts; });
        joystick.OnTouching().Add([this] { ++touchingFrames; });
        joystick.OnTouchEnd().Add([this] { ++ends; });
    }

    JoystickControllerImpl joystick{host};
    std::vector<glm::vec2> values;
    int starts = 0;
    int touchingFrames = 0;
    int ends = 0;
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST_F(JoystickTest, ValueIsOffsetOverRadiusAndTheCentreTrailsTheFinger) {
    EXPECT_FLOAT_EQ(joystick.Radius(), 108.0f);  // a tenth of 1080 pixels

    world.Press({500, 500}, true);
    world.Step();
    ASSERT_EQ(values.size(), 1u);
    ExpectNear(values[0], {0.0f, 0.0f});
    EXPECT_EQ(joystick.CenterPosition(), glm::vec2(500, 500));

    // 54 pixels over a radius of 108 gives 0.5.
    world.Hold({554, 500});
    world.Step();
    ASSERT_EQ(values.size(), 2u);
    ExpectNear(values[1], {0.5f, 0.0f});

    // 216 pixels is two radii: the value is capped at 1 while Magnitude still reports 2, and the
    // centre is pulled to one radius behind the finger, 716 - 108 = 608.
    world.Hold({716, 500});
    world.Step();
    ASSERT_EQ(values.size(), 3u);
    ExpectNear(values[2], {1.0f, 0.0f});
    EXPECT_FLOAT_EQ(joystick.Magnitude(), 2.0f);
    ExpectNear(joystick.CenterPosition(), {608.0f, 500.0f});

    // Back towards the trailed centre: inside the radius again.
    world.Hold({608, 554});
    world.Step();
    ExpectNear(values.back(), {0.0f, 0.5f});
    ExpectNear(joystick.CenterPosition(), {608.0f, 500.0f});
}

TEST_F(JoystickTest, EndResetsTheValueWithoutAnInputEvent) {
    world.Press({500, 500});
    world.Step();
    world.Hold({554, 500});
    world.Step();
    world.Release();
    world.Step();
    // The release frame still runs the touching step (one value), then the end step.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(joystick.JoystickPosition(), glm::vec2(0.0f));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(touchingFrames, 3);
    EXPECT_EQ(ends, 1);
    world.StepFrames(3);
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(JoystickTest, TouchBegunOnTheInterfaceDrivesNothing) {
    world.Press({50, 50}, true);
    world.Step();
    world.Hold({600, 600});
    world.StepFrames(2);
    world.Release();
    world.Step();
    EXPECT_TRUE(values.empty());
    // None of the counters can go below zero, so a zero sum means each one is zero.
    EXPECT_EQ(starts + touchingFrames + ends, 0);
}

// Doesn't use the fixture, whose joystick member takes its default radius from the screen.
TEST(JoystickWithoutScreenTest, DefaultRadiusNeedsTheScreen) {
    engine::testing::World world;
    auto& host =
        world.GetScene().CreateGameObject("Host").AddComponent<quorvane_test::RoutineHost>();
    // Braces matter: JoystickControllerImpl(host) as a statement would be read as declaring a
    // variable named host.
    EXPECT_THROW(JoystickControllerImpl{host}, std::logic_error);
    JoystickControllerImpl withRadius(host, 50.0f);
    EXPECT_FLOAT_EQ(withRadius.Radius(), 50.0f);
}

}  // namespace
