/*
 * Runs transform tweens through whole frames of a test world, so that the scheduler's place in the
 * frame is tested along with the motion. The fixture's scheduler attaches itself to the world, and
 * stepping the world is what advances the tweens. A typical test sets a start pose, creates a
 * tween, steps some frames and compares the pose with a value worked out by hand, usually with a
 * linear ease so that progress equals elapsed time over duration. Later tests cover destroyed
 * targets, killing by id, update order, time scale and how a world finds its scheduler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

using engine::Ease;
using engine::RotateMode;
using engine::Transform;
using engine::Tween;
using engine::TweenState;

// Compares axis by axis, so a failure shows which one is off. The tolerance absorbs rounding from
// summed frame times.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A test world with its tween stage and one object to move, stepped in frames of 0.1 s.
class TweenTransformsTest : public ::testing::Test {
protected:
    // Not exact in binary, so summed frames can miss a whole second by a rounding error. Several
    // tests therefore step one frame more than the duration needs.
    static constexpr float kDt = 0.1f;

    // Declared first because the members below are built from it. Destruction runs in reverse, so
    // the scheduler goes before the world it is attached to.
    engine::testing::World world;
    engine::Tweens tweens{world};
    // A reference to an object the scene made, like the transform below: neither may be used once
    // the scene has removed the object.
    engine::GameObject& object = world.GetScene().CreateGameObject("Mover");
    Transform& transform = object.GetTransform();

    void Frames(int count) { world.StepFrames(count, kDt); }
};

TEST_F(TweenTransformsTest, MoveReachesItsEndThroughTheWorldsFrames) {
    transform.SetPosition({1.0f, 2.0f, 3.0f});
    int completes = 0;
    tweens.Move(transform, {5.0f, 2.0f, -1.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completes;
    });
    // Half of the second: x is 1 + 4 * 0.5 = 3 and z is 3 - 4 * 0.5 = 1.
    Frames(5);
    ExpectNear(transform.Position(), {3.0f, 2.0f, 1.0f});
    Frames(6);
    EXPECT_EQ(transform.Position(), glm::vec3(5.0f, 2.0f, -1.0f));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTransformsTest, AxisMovesLeaveTheOtherAxesToOthers) {
    transform.SetPosition({0.0f, 7.0f, 0.0f});
    // Both tweens run at once on one transform. If either wrote back a whole position remembered
    // from its start, it would undo the other's axis or the height of 7.
    tweens.MoveX(transform, 2.0f, 1.0f).SetEase(Ease::Linear);
    tweens.MoveZ(transform, -4.0f, 0.5f).SetEase(Ease::Linear);
    Frames(5);
    ExpectNear(transform.Position(), {1.0f, 7.0f, -4.0f});
    Frames(5);
    ExpectNear(transform.Position(), {2.0f, 7.0f, -4.0f});
}

TEST_F(TweenTransformsTest, LocalMoveWorksInTheParentsSpace) {
    engine::GameObject& parent = world.GetScene().CreateGameObject("Parent");
    parent.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    transform.SetParent(&parent.GetTransform(), false);
    tweens.LocalMove(transform, {1.0f, 0.0f, 2.0f}, 0.5f);
    Frames(6);
    ExpectNear(transform.LocalPosition(), {1.0f, 0.0f, 2.0f});
    // The parent's x of 10 is added to the local 1, which shows that the end value was not taken
    // as a world position.
    ExpectNear(transform.Position(), {11.0f, 0.0f, 2.0f});
}

TEST_F(TweenTransformsTest, RotateFastTakesTheShortWayAndBeyond360ThePlainDifference) {
    // Expected yaws after 0.2 s and 0.5 s. Fast gives 350 + 20 * 0.2 = 354, then 360, which reads
    // as 0; FastBeyond360 gives 350 - 340 * 0.2 = 282, then 180.
    struct Case {
        RotateMode mode;
        float yawAtFifth;
        float yawAtHalf;
    };
    // From 350 to 10: the short way is +20, the plain difference -340.
    const Case cases[] = {
        {RotateMode::Fast, 354.0f, 0.0f},
        {RotateMode::FastBeyond360, 282.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == RotateMode::Fast ? "Fast" : "FastBeyond360");
        transform.SetEulerAngles({0.0f, 350.0f, 0.0f});
        tweens.Rotate(transform, {0.0f, 10.0f, 0.0f}, 1.0f, c.mode).SetEase(Ease::Linear);
        // Halfway through the Fast case the yaw sits on the wrap, where rounding decides between
        // just under 360 and just over 0. Folding the upper side keeps both near the expected 0.
        const auto yaw = [&] {
            const float y = transform.EulerAngles().y;
            return y > 359.99f ? y - 360.0f : y;  // 360 and 0 are one angle
        };
        Frames(2);
        EXPECT_NEAR(yaw(), c.yawAtFifth, 1e-2f);
        Frames(3);
        EXPECT_NEAR(yaw(), c.yawAtHalf, 1e-2f);
        // Brings the total to 1.1 s, so the tween has ended before the next case turns the same
        // transform.
        Frames(6);
        EXPECT_NEAR(yaw(), 10.0f, 1e-2f);
        EXPECT_EQ(tweens.ActiveCount(&transform), 0);
    }
}

TEST_F(TweenTransformsTest, RotateStartsFromTheAnglesAtItsStart) {
    tweens.Rotate(transform, {0.0f, 90.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(2);
    transform.SetEulerAngles({0.0f, 60.0f, 0.0f});  // turned by someone else during the delay
    Frames(5);                                      // delay over at 0.5 s, then 0.2 s of turning
    // 60 + 30 * 0.2 = 66. A start taken at creation, from 0, would give 18 instead.
    EXPECT_NEAR(transform.EulerAngles().y, 66.0f, 1e-2f);
}

TEST_F(TweenTransformsTest, LookAtTurnsTheForwardAxisTowardsThePoint) {
    transform.SetPosition({1.0f, 0.0f, 1.0f});
    tweens.LookAt(transform, {11.0f, 0.0f, 11.0f}, 1.0f).SetEase(Ease::Linear);
    Frames(5);
    // The point lies 10 away on both x and z, a yaw of 45 degrees, so half the time gives 22.5.
    EXPECT_NEAR(transform.EulerAngles().y, 22.5f, 1e-2f);
    Frames(6);
    ExpectNear(transform.Forward(), glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f)));
}

TEST_F(TweenTransformsTest, ScaleUniformAndByVector) {
    engine::GameObject& other = world.GetScene().CreateGameObject("Other");
    tweens.Scale(transform, 0.0f, 0.2f);
    tweens.Scale(other.GetTransform(), {2.0f, 3.0f, 4.0f}, 0.2f).SetEase(Ease::Linear);
    // Halfway from scale 1 to (2, 3, 4). Doubling 0.1f gives exactly 0.2f, so the second frame
    // reaches the full duration and the ends can be compared exactly.
    Frames(1);
    ExpectNear(other.GetTransform().LocalScale(), {1.5f, 2.0f, 2.5f});
    Frames(1);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(0.0f));
    EXPECT_EQ(other.GetTransform().LocalScale(), glm::vec3(2.0f, 3.0f, 4.0f));
}

TEST_F(TweenTransformsTest, JumpHopsOnYAndEndsAtTheEndPosition) {
    // The hop adds 4 * 2 * h * (1 - h) to the line, h being the progress within the current hop.
    // At 0.2 s one jump has h = 0.2 and adds 1.28; two jumps have h = 0.4 and add 1.92.
    struct Case {
        int jumps;
        std::vector<glm::vec3> path;  ///< after each 0.2 s of a 1 s linear jump
    };
    // Power 2 from (0, 0, 0) to (5, 1, 0): y is the straight line plus a parabola per hop.
    const Case cases[] = {
        {1,
         {{1.0f, 0.2f + 1.28f, 0.0f},
          {2.0f, 0.4f + 1.92f, 0.0f},
          {3.0f, 0.6f + 1.92f, 0.0f},
          {4.0f, 0.8f + 1.28f, 0.0f},
          {5.0f, 1.0f, 0.0f}}},
        {2,
         {{1.0f, 0.2f + 1.92f, 0.0f},
          {2.0f, 0.4f + 1.28f, 0.0f},
          {3.0f, 0.6f + 1.28f, 0.0f},
          {4.0f, 0.8f + 1.92f, 0.0f},
          {5.0f, 1.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jumps);
        // Puts the start back, since the previous case left the transform at its end position.
        transform.SetPosition(glm::vec3(0.0f));
        int completes = 0;
        tweens.Jump(transform, {5.0f, 1.0f, 0.0f}, 2.0f, c.jumps, 1.0f)
            .SetEase(Ease::Linear)
            .OnComplete([&] { ++completes; });
        for (const glm::vec3& expected : c.path) {
            Frames(2);
            ExpectNear(transform.Position(), expected);
        }
        EXPECT_EQ(transform.Position(), glm::vec3(5.0f, 1.0f, 0.0f));
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTransformsTest, PunchesSwingAroundTheStartAndEndThere) {
    using Read = std::function<glm::vec3()>;
    using Make = std::function<Tween(const glm::vec3& punch, int vibrato, float elasticity)>;
    // Pairs the call that makes a punch with the read of the property it moves, so one loop checks
    // position, rotation and scale alike.
    struct Case {
        const char* name;
        Make make;
        Read read;
    };
    const Case cases[] = {
        {"position",
         [&](const glm::vec3& p, int v, float e) {
             return tweens.PunchPosition(transform, p, 1.0f, v, e);
         },
         [&] { return transform.LocalPosition(); }},
        {"rotation",
         [&](const glm::vec3& p, int v, float e) {
             return tweens.PunchRotation(transform, p, 1.0f, v, e);
         },
         [&] {
             // Folds angles above 180 to negative ones, so that a swing to -5 is not read as 355
             // and mistaken for a huge positive offset.
             glm::vec3 angles = transform.LocalEulerAngles();
             for (int i = 0; i < 3; ++i)
                 angles[i] = angles[i] > 180.0f ? angles[i] - 360.0f : angles[i];
             return angles;
         }},
        {"scale",
         [&](const glm::vec3& p, int v, float e) {
             return tweens.PunchScale(transform, p, 1.0f, v, e);
         },
         [&] { return transform.LocalScale(); }},
    };
    for (const Case& c : cases) {
        for (const float elasticity : {1.0f, 0.0f}) {
            SCOPED_TRACE(std::string(c.name) + (elasticity > 0.0f ? " elastic" : " stiff"));
            // Resets all three properties, so the read below gives a known start whichever one the
            // case moves.
            transform.SetLocalPosition({1.0f, 2.0f, 3.0f});
            transform.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
            transform.SetLocalScale({1.0f, 1.0f, 1.0f});
            const glm::vec3 start = c.read();
            const glm::vec3 punch(0.0f, 10.0f, 0.0f);
            c.make(punch, 4, elasticity).SetEase(Ease::Linear);
            float highest = 0.0f;
            float lowest = 0.0f;
            for (int frame = 0; frame < 64; ++frame) {
                world.Step(1.0f / 64.0f);  // exact in binary: the last frame lands on 1 s
                // The punch points along y, so the other axes are left to the comparison with the
                // start after the loop.
                const float offset = (c.read() - start).y;
                highest = std::max(highest, offset);
                lowest = std::min(lowest, offset);
                EXPECT_LE(offset, 10.0f + 1e-3f);
            }
            ExpectNear(c.read(), start, 1e-5f);
            EXPECT_GT(highest, 9.0f);  // the first swing reaches the punch
            if (elasticity > 0.0f)
                EXPECT_LT(lowest, -5.0f);  // and the next swings as far the other way
            else
                EXPECT_GE(lowest, -1e-4f);  // never past the start
            // The 64 exact steps add up to 1 s, so the punch must have ended without a spare
            // frame.
            EXPECT_EQ(tweens.ActiveCount(), 0);
        }
    }
}

TEST_F(TweenTransformsTest, PulsingPunchWithoutVibratoGoesOutAndBackEachLoop) {
    // A scale punch of -0.3 on all axes, 0.5 s, vibrato 0: 0.7 of the size at the middle.
    tweens.PunchScale(transform, glm::vec3(-0.3f), 0.5f, 0, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    world.StepFrames(5, 0.05f);
    ExpectNear(transform.LocalScale(), glm::vec3(0.7f));
    // This lands on the loop boundary, where the end of one loop and the start of the next are
    // both scale 1, so rounding cannot change the result.
    world.StepFrames(5, 0.05f);
    ExpectNear(transform.LocalScale(), glm::vec3(1.0f));
    // At 0.75 s the second loop is at its middle. Reaching 0.7 again shows that loops do not build
    // on each other's offset.
    world.StepFrames(5, 0.05f);
    ExpectNear(transform.LocalScale(), glm::vec3(0.7f));
}

TEST_F(TweenTransformsTest, DestroyedTargetEndsItsTweensQuietly) {
    int calls = 0;
    Tween move = tweens.Move(transform, {10.0f, 0.0f, 0.0f}, 1.0f)
                     .OnUpdate([&] { ++calls; })
                     .OnComplete([&] { ++calls; });
    // Still in its delay when the object goes, so the test covers a waiting tween as well as a
    // running one.
    Tween punch = tweens.PunchRotation(transform, {0.0f, 0.0f, 20.0f}, 1.0f).SetDelay(0.5f);
    Frames(1);
    world.GetScene().Destroy(object);
    Frames(1);  // still there during this frame's tweens; removed at its end
    const int callsBefore = calls;
    // Two more seconds outlast both tweens, even the 0.5 s delay plus 1 s, so a survivor would
    // have called back by now.
    Frames(20);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_EQ(move.State(), TweenState::Killed);
    EXPECT_EQ(punch.State(), TweenState::Killed);
    EXPECT_EQ(tweens.Size(), 0u);
    EXPECT_TRUE(world.CapturedLog().Messages(engine::LogType::Error).empty());
}

TEST_F(TweenTransformsTest, KillByTheTransformStopsOnlyItsOwnTweens) {
    engine::GameObject& other = world.GetScene().CreateGameObject("Other");
    tweens.MoveX(transform, 5.0f, 1.0f);
    tweens.MoveX(other.GetTransform(), 5.0f, 1.0f);
    tweens.Scale(transform, 2.0f, 1.0f).SetId(&object);  // grouped by the object instead
    Frames(2);
    // The count is 1 although two tweens move this transform: the scale tween's id is now the
    // object, and the other move has its own transform as id.
    EXPECT_EQ(tweens.Kill(&transform), 1);
    const float stoppedAt = transform.Position().x;
    // Long enough for the surviving tweens to reach their ends, while the killed move stays
    // exactly where it stopped.
    Frames(20);
    EXPECT_EQ(transform.Position().x, stoppedAt);
    EXPECT_EQ(other.GetTransform().Position().x, 5.0f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2.0f));
}

/// Records a float in Update and in LateUpdate, to see where in the frame tweens run.
struct Watcher : engine::Component {
    // Must be set before the first frame, as both methods read through it without a null check.
    // The float has to outlive the frames that are stepped.
    float* Watched = nullptr;
    std::vector<float> InUpdate;
    std::vector<float> InLateUpdate;
    void Update() override { InUpdate.push_back(*Watched); }
    void LateUpdate() override { InLateUpdate.push_back(*Watched); }
};

TEST_F(TweenTransformsTest, TweensAdvanceAfterUpdateAndBeforeLateUpdate) {
    float value = 0.0f;
    auto& watcher = object.AddComponent<Watcher>();
    watcher.Watched = &value;
    // Ten units in 1 s is one per frame, so the value a method records tells whether it ran before
    // or after that frame's tween step.
    tweens.To(watcher, value, 10.0f, 1.0f).SetEase(Ease::Linear);
    Frames(2);
    // Update sees the value of the previous frame, LateUpdate the value of this one.
    const std::vector<float> update = {0.0f, 1.0f};
    const std::vector<float> late = {1.0f, 2.0f};
    // Stops here on a wrong count, since the loop below would otherwise index past the end.
    ASSERT_EQ(watcher.InUpdate.size(), 2u);
    ASSERT_EQ(watcher.InLateUpdate.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(watcher.InUpdate[i], update[i], 1e-5f) << i;
        EXPECT_NEAR(watcher.InLateUpdate[i], late[i], 1e-5f) << i;
    }
}

TEST_F(TweenTransformsTest, GameTimeScaleSlowsTweensButNotUnscaledOnes) {
    float scaled = 0.0f;
    float real = 0.0f;
    tweens.To(transform, scaled, 10.0f, 1.0f).SetEase(Ease::Linear);
    // Passing true puts this tween on real time. Four frames are 0.4 s real but 0.2 s of game time
    // at half speed, hence 4 against 2.
    tweens.To(transform, real, 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    world.GetTime().SetTimeScale(0.5f);
    Frames(4);
    EXPECT_NEAR(scaled, 2.0f, 1e-4f);
    EXPECT_NEAR(real, 4.0f, 1e-4f);
}

TEST_F(TweenTransformsTest, TheWorldFindsItsTweensUntilTheyAreGone) {
    EXPECT_EQ(&engine::Tweens::Of(world), &tweens);
    {
        // Takes over the world's slot on construction, although the fixture's scheduler is still
        // alive.
        engine::Tweens replacement{world};
        EXPECT_EQ(&engine::Tweens::Of(world), &replacement);
    }
    // The replacement emptied the slot as it went; the first one no longer owns it.
    EXPECT_THROW(engine::Tweens::Of(world), std::logic_error);
    // An escaping exception would fail the test, so this checks that a world with no scheduler in
    // its slot can still run a frame.
    world.Step();
}

}  // namespace
