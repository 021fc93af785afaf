#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Ease;
using engine::EaseName;
using engine::EvaluateEase;

struct EaseCase {
    Ease ease;
    float half;  ///< value at t = 0.5, from the standard formulas
};

// Expected halves worked out by hand from the usual (Penner) definitions.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},          {Ease::InQuad, 0.25f},
    {Ease::OutQuad, 0.75f},        {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},      {Ease::InSine, 1.0f - 0.70710678f},
    {Ease::OutSine, 0.70710678f},  {Ease::InOutSine, 0.5f},
    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},       {Ease::OutBounce, 0.765625f},
    {Ease::OutElastic, 1.015625f}, {Ease::InExpo, 0.03125f},
    {Ease::OutExpo, 0.96875f},
};

TEST(EaseTest, StartsAtZeroEndsAtOneAndHitsTheStandardHalfway) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(EvaluateEase(c.ease, 1.0f), 1.0f, 1e-5f);
    }
}

// The piecewise curves (in-out, bounce) must join up: no jump between neighbouring samples.
TEST(EaseTest, EveryCurveIsContinuous) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(EaseName(c.ease));
        float previous = EvaluateEase(c.ease, 0.0f);
        for (int i = 1; i <= 1000; ++i) {
            const float value = EvaluateEase(c.ease, static_cast<float>(i) / 1000.0f);
            ASSERT_LT(std::abs(value - previous), 0.03f) << "at t = " << i / 1000.0f;
            previous = value;
        }
    }
}

TEST(EaseTest, OvershootingCurvesLeaveTheUnitRangeOnTheExpectedSide) {
    // Back curves dip below 0 (in) or rise above 1 (out); bounce stays inside.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f);
    for (int i = 0; i <= 100; ++i) {
        const float v = EvaluateEase(Ease::OutBounce, static_cast<float>(i) / 100.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f + 1e-6f);
    }
}

}  // namespace
