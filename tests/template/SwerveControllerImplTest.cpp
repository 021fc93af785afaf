/*
 * Checks how a sideways drag is turned into fractions of the screen's width. The fixture gathers
 * the reported values in order, while the tests press, hold and release a pointer and step the
 * world after each change. They then compare single values or the sum.
 */
#include "template/SwerveControllerImpl.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "template/ControllerTestSupport.h"

namespace {

using KOZ::PrototypeTemplate::SwerveControllerImpl;
using quorvane_test::ControllerScene;

struct SwerveTest : ::testing::Test, ControllerScene {
    SwerveTest() {
        swerve.OnSwerveInputReceived().Add([this](float v) { values.push_back(v); });
    }
    float Sum() const { return std::accumulate(values.begin(), values.end(), 0.0f); }

    SwerveControllerImpl swerve{host};
    std::vector<float> values;
};

TEST_F(SwerveTest, ReportsSidewaysMovementAsAFractionOfTheScreenWidth) {
    world.Press({500, 900}, true);
    world.Step();
    world.Hold({554, 1200});  // vertical movement does not count
    world.Step();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 0.0f);  // the first value of every touch
    // 54 pixels of a width of 1080 are 0.05.
    EXPECT_NEAR(values[1], 0.05f, 1e-6f);
    EXPECT_NEAR(swerve.DeltaPercentage(), 0.05f, 1e-6f);
}

TEST_F(SwerveTest, FullSwipesSumToOneEitherWay) {
    for (const float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        values.clear();
        const float from = direction > 0 ? 0.0f : 1080.0f;
        world.Press({from, 900});
        world.Step();
        // Twelve moves of 90 pixels cross all 1080, each worth 1/12, so they add up to 1 or,
        // leftwards, -1.
        for (int i = 1; i <= 12; ++i) {
            world.Hold({from + direction * 90.0f * static_cast<float>(i), 900});
            world.Step();
        }
        world.Release();
        world.Step();
        EXPECT_NEAR(Sum(), direction, 1e-5f);
        // Nothing between touches.
        const std::size_t reported = values.size();
        world.StepFrames(3);
        EXPECT_EQ(values.size(), reported);
    }
}

}  // namespace
