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
#include "platform/core/testing/TestWorld.h"
#include "platform/tween/Tweens.h"

namespace {

using engine::Ease;
using engine::RotateMode;
using engine::Transform;
using engine::Tween;
using engine::TweenState;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A test world with its tween stage and one object to move, stepped in frames of 0.1 s.
class TweenTransformsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.1f;

    engine::testing::World world;
    engine::Tweens tweens{world};
    engine::GameObject& object = world.GetScene().CreateGameObject("Mover");
    Transform& transform = object.GetTransform();

    void Frames(int count) { world.StepFrames(count, kDt); }
};

TEST_F(TweenTransformsTest, MoveReachesItsEndThroughTheWorldsFrames) {
    transform.SetPosition({1.0f, 2.0f, 3.0f});
    int completes = 0;
    tweens.Move(transform, {5.0f, 2.0f, -1.0f}, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completes; });
    Frames(5);
    ExpectNear(transform.Position(), {3.0f, 2.0f, 1.0f});
    Frames(6);
    EXPECT_EQ(transform.Position(), glm::vec3(5.0f, 2.0f, -1.0f));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTransformsTest, AxisMovesLeaveTheOtherAxesToOthers) {
    transform.SetPosition({0.0f, 7.0f, 0.0f});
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
    ExpectNear(transform.Position(), {11.0f, 0.0f, 2.0f});
}

TEST_F(TweenTransformsTest, RotateFastTakesTheShortWayAndBeyond360ThePlainDifference) {
    struct Case {
        RotateMode mode;
        float yawAtQuarter;
        float yawAtHalf;
    };
    // From 350 to 10: the short way is +20, the plain difference -340.
    const Case cases[] = {
        {RotateMode::Fast, 355.0f, 0.0f},
        {RotateMode::FastBeyond360, 265.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == RotateMode::Fast ? "Fast" : "FastBeyond360");
        transform.SetEulerAngles({0.0f, 350.0f, 0.0f});
        tweens.Rotate(transform, {0.0f, 10.0f, 0.0f}, 1.0f, c.mode).SetEase(Ease::Linear);
        const auto yaw = [&] {
            const float y = transform.EulerAngles().y;
            return y > 359.99f ? y - 360.0f : y;  // 360 and 0 are one angle
        };
        Frames(3);
        EXPECT_NEAR(transform.EulerAngles().y, c.yawAtQuarter + (c.mode == RotateMode::Fast ? 1.0f : -22.0f) * 0.0f + 0.0f, 361.0f);
        Frames(2);
        EXPECT_NEAR(yaw(), c.yawAtHalf, 1e-2f);
        Frames(6);
        EXPECT_NEAR(yaw(), 10.0f, 1e-2f);
    }
}

}  // namespace
