/*
 * Feeds arrow keys to the keyboard joystick and checks the direction it reports and the touch
 * events around it. Handlers write one letter per event, S for start, T for touching and E for
 * end, into a shared string, so a test can compare the order of events as well as their number.
 * Key changes take effect at the next world step.
 */
#include "template/KeyboardJoystickControllerImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "template/ControllerTestSupport.h"

namespace {

using engine::KeyCode;
using KOZ::PrototypeTemplate::KeyboardJoystickControllerImpl;
using quorvane_test::ControllerScene;

struct KeyboardJoystickTest : ::testing::Test, ControllerScene {
    KeyboardJoystickTest() {
        joystick.OnJoystickInputReceived().Add([this](glm::vec2 v) { values.push_back(v); });
        joystick.OnTouchStart().Add([this] { steps += 'S'; });
        joystick.OnTouching().Add([this] { steps += 'T'; });
        joystick.OnTouchEnd().Add([this] { steps += 'E'; });
    }
    // Hands over the letters gathered since the last call and leaves the string empty, so each
    // check covers its own frames.
    std::string TakeSteps() { return std::exchange(steps, {}); }

    KeyboardJoystickControllerImpl joystick{host};
    std::vector<glm::vec2> values;
    std::string steps;
};

TEST_F(KeyboardJoystickTest, HeldArrowsGiveAUnitValueEachFrame) {
    struct Case {
        std::vector<KeyCode> Keys;
        bool Reports;
        glm::vec2 Expected;
    };
    // 1 / sqrt(2): left plus up sums to (-1, 1), which has length sqrt(2) and is scaled back to
    // length 1.
    const float d = 0.70710678f;
    const Case cases[] = {
        {{KeyCode::LeftArrow, KeyCode::UpArrow}, true, {-d, d}},
        {{KeyCode::RightArrow, KeyCode::DownArrow}, true, {d, -d}},
        {{KeyCode::UpArrow}, true, {0.0f, 1.0f}},
        {{KeyCode::LeftArrow, KeyCode::RightArrow}, false, {}},
        {{KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::DownArrow},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Expected.x) + "," +
                     testing::PrintToString(c.Expected.y));
        values.clear();
        for (KeyCode k : c.Keys)
            world.InputScript().PressKey(k);
        world.StepFrames(3);
        // Opposite keys sum to zero, which has no direction to report, so no value is expected in
        // any of the three frames.
        if (c.Reports) {
            ASSERT_EQ(values.size(), 3u);
            for (const glm::vec2 v : values) {
                EXPECT_NEAR(v.x, c.Expected.x, 1e-5f);
                EXPECT_NEAR(v.y, c.Expected.y, 1e-5f);
            }
        } else {
            EXPECT_TRUE(values.empty());
        }
        // Keys held, even cancelling ones, drive the touch events.
        EXPECT_EQ(TakeSteps(), "STTT");
        for (KeyCode k : c.Keys)
            world.InputScript().ReleaseKey(k);
        // The keys all go up before this step, so the touch ends here, with no T in the same
        // frame, and the next case starts from rest.
        world.Step();
        EXPECT_EQ(TakeSteps(), "E");
    }
}

TEST_F(KeyboardJoystickTest, ThreeFramesOfAKeyGiveStartTouchingAndEndAfterRelease) {
    world.InputScript().PressKey(KeyCode::RightArrow);
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i) {
        world.Step();
        frames.push_back(TakeSteps());
    }
    world.InputScript().ReleaseKey(KeyCode::RightArrow);
    world.Step();
    frames.push_back(TakeSteps());
    world.Step();
    frames.push_back(TakeSteps());
    EXPECT_EQ(frames, (std::vector<std::string>{"ST", "T", "T", "E", ""}));
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(KeyboardJoystickTest, PointerAndTouchesAreIgnored) {
    world.Press({500, 500}, true);
    world.Step();
    world.Release();
    world.Step();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(TakeSteps(), "");
}

}  // namespace
