/*
 * Feeds scripted presses, touches and keys into a test world and checks the input state frame by
 * frame. A test queues events, steps the world and then looks at what the Reader component copied
 * from the input during its Update, so each expectation on the reader speaks of the latest step.
 * Some checks ask the world's input directly after the step instead.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using engine::KeyCode;
using engine::TouchPhase;

namespace {

/// Writes what Update saw, so the test checks the state components read during a frame.
class Reader : public engine::Component {
public:
    // Update overwrites these every frame, so false means "not in the last frame" rather than "not
    // yet".
    bool Down = false, Held = false, Up = false, Space = false, SpaceDown = false;
    glm::vec2 Pointer{0.0f};
    int Touches = 0;
    TouchPhase Phase = TouchPhase::Began;

    void Update() override {
        const engine::Input& in = GetInput();
        Down = in.PrimaryButtonDown();
        Held = in.PrimaryButtonHeld();
        Up = in.PrimaryButtonUp();
        Pointer = in.PointerPosition();
        Space = in.GetKey(KeyCode::Space);
        SpaceDown = in.GetKeyDown(KeyCode::Space);
        Touches = in.TouchCount();
        // GetTouch throws when there is no such touch. Phase therefore keeps its old value once
        // all fingers are gone, and a test for absence has to look at Touches.
        if (Touches > 0)
            Phase = in.GetTouch(0).Phase;
    }
};

class InputTest : public ::testing::Test {
protected:
    engine::testing::World world;
    // Must stay below the world: members are initialised in the order of their declaration, and
    // this one already uses the scene.
    Reader& reader = world.GetScene().CreateGameObject("reader").AddComponent<Reader>();
};

TEST_F(InputTest, PrimaryButtonEdgesLastOneFrame) {
    world.Press({100, 200});
    world.Step();
    EXPECT_TRUE(reader.Down);
    EXPECT_TRUE(reader.Held);
    EXPECT_EQ(reader.Pointer, glm::vec2(100, 200));
    world.Hold({120, 200});
    world.Step();
    EXPECT_FALSE(reader.Down);
    EXPECT_TRUE(reader.Held);
    EXPECT_EQ(reader.Pointer, glm::vec2(120, 200));
    world.Release();
    world.Step();
    EXPECT_TRUE(reader.Up);
    EXPECT_FALSE(reader.Held);
    world.Step();
    EXPECT_FALSE(reader.Up);
}

// Both events are queued before a single step. The press shows in the first frame and the release
// is held back for the second, so neither edge is lost.
TEST_F(InputTest, TapBetweenTwoFramesIsStillSeen) {
    world.Press({5, 5});
    world.Release();
    world.Step();
    EXPECT_TRUE(reader.Down);
    world.Step();
    EXPECT_TRUE(reader.Up);
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    engine::ScriptedInputSource& script = world.InputScript();
    script.TouchDown(3, {10, 10});
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Began);
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Stationary);
    script.TouchMove(3, {15, 10});
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Moved);
    // The finger moved from x = 10 to x = 15 since the last frame. The argument 0 is a place in
    // the list of touches, while 3 is the id given by the script.
    EXPECT_EQ(world.GetInput().GetTouch(0).DeltaPosition, glm::vec2(5, 0));
    EXPECT_EQ(world.GetInput().GetTouch(0).FingerId, 3);
    script.TouchUp(3);
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Ended);
    // An ended touch stays in the list for the one frame that reports it and is gone in the next.
    world.Step();
    EXPECT_EQ(reader.Touches, 0);
    EXPECT_THROW(world.GetInput().GetTouch(0), std::out_of_range);

    // Down and up between two frames: Began, then Ended.
    script.TouchDown(4, {1, 1});
    script.TouchUp(4);
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Began);
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Ended);

    script.TouchDown(5, {1, 1});
    world.Step();
    script.TouchCancel(5);
    world.Step();
    EXPECT_EQ(reader.Phase, TouchPhase::Canceled);
}

TEST_F(InputTest, KeysReportDownHeldAndUp) {
    engine::ScriptedInputSource& script = world.InputScript();
    script.PressKey(KeyCode::Space);
    world.Step();
    EXPECT_TRUE(reader.SpaceDown);
    EXPECT_TRUE(world.GetInput().AnyKeyDown());
    world.Step();
    EXPECT_FALSE(reader.SpaceDown);
    EXPECT_TRUE(reader.Space);
    script.ReleaseKey(KeyCode::Space);
    world.Step();
    EXPECT_TRUE(world.GetInput().GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(world.GetInput().GetKey(KeyCode::W));
}

TEST_F(InputTest, WithoutASourceTheStateHoldsAndEdgesClear) {
    world.Press({1, 2});
    world.Step();
    // With no source nothing can report a release, so the button stays held, while the down edge
    // still lasts only its one frame.
    world.SetInputSource(nullptr);
    world.Step();
    EXPECT_TRUE(reader.Held);
    EXPECT_FALSE(reader.Down);
}

}  // namespace
