// The desktop haptics with a controller's rumble behind them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/DesktopHaptics.h"
#include "platform/core/Log.h"

namespace {

using engine::HapticType;

// Stands in for the controller's motors. It records each request before answering, so a refused
// pulse still shows up in Calls, and the answer is fixed at construction.
class FakeRumble final : public engine::IRumble {
public:
    explicit FakeRumble(bool accepts) : _accepts(accepts) {}
    bool Rumble(float low, float high, std::uint32_t milliseconds) override {
        Calls.push_back({low, high, milliseconds});
        return _accepts;
    }
    std::vector<engine::RumblePulse> Calls;

private:
    bool _accepts;
};

// The kinds that must give a real pulse; None is left out because it has to give zeros. The list
// is kept by hand, so a kind added to HapticType is not checked until it is added here.
constexpr HapticType Played[] = {
    HapticType::Selection,   HapticType::Success,     HapticType::Warning,
    HapticType::Failure,     HapticType::LightImpact, HapticType::MediumImpact,
    HapticType::HeavyImpact, HapticType::RigidImpact, HapticType::SoftImpact,
};

TEST(RumbleForTest, EveryKindButNonePlaysAPulseWithinTheMotorsRange) {
    for (HapticType type : Played) {
        SCOPED_TRACE(engine::ToString(type));
        const engine::RumblePulse p = engine::RumbleFor(type);
        EXPECT_GT(p.Milliseconds, 0u);
        // The sum lets one motor rest as long as the other turns. It would also accept -0.5 with
        // 1.0, which is why each motor is bounded separately below.
        EXPECT_GT(p.Low + p.High, 0.0f);
        EXPECT_GE(p.Low, 0.0f);
        EXPECT_LE(p.Low, 1.0f);
        EXPECT_GE(p.High, 0.0f);
        EXPECT_LE(p.High, 1.0f);
    }
    const engine::RumblePulse none = engine::RumbleFor(HapticType::None);
    EXPECT_EQ(none.Milliseconds, 0u);
    EXPECT_EQ(none.Low + none.High, 0.0f);
}

TEST(RumbleForTest, HeavierImpactsAreStrongerAndLonger) {
    const HapticType order[] = {HapticType::LightImpact, HapticType::MediumImpact,
                                HapticType::HeavyImpact};
    // Starts at 1 because each step compares with the one before: light with medium, then medium
    // with heavy.
    for (int i = 1; i < 3; ++i) {
        const engine::RumblePulse lighter = engine::RumbleFor(order[i - 1]);
        const engine::RumblePulse heavier = engine::RumbleFor(order[i]);
        SCOPED_TRACE(engine::ToString(order[i]));
        EXPECT_GT(heavier.Low, lighter.Low);
        EXPECT_GT(heavier.High, lighter.High);
        EXPECT_GT(heavier.Milliseconds, lighter.Milliseconds);
    }
    const auto medium = engine::RumbleFor(HapticType::MediumImpact);
    const auto rigid = engine::RumbleFor(HapticType::RigidImpact);
    const auto soft = engine::RumbleFor(HapticType::SoftImpact);
    const auto selection = engine::RumbleFor(HapticType::Selection);
    // Rigid and soft are told apart by length around medium and by which motor leads: rigid is
    // short and mostly high, soft is long and mostly low.
    EXPECT_LT(rigid.Milliseconds, medium.Milliseconds);
    EXPECT_GT(rigid.High, rigid.Low);
    EXPECT_GT(soft.Milliseconds, medium.Milliseconds);
    EXPECT_GT(soft.Low, soft.High);
    for (HapticType type : Played) {
        if (type != HapticType::Selection) {
            // Not strict: another kind may be as short as a selection, but none shorter.
            EXPECT_LE(selection.Milliseconds, engine::RumbleFor(type).Milliseconds);
        }
    }
}

TEST(DesktopHapticsRumbleTest, AnAcceptedPlayRumblesWithTheTablesPulseAndLogsNothing) {
    engine::CapturingLog log;
    FakeRumble rumble(true);
    engine::DesktopHaptics haptics(log);
    haptics.SetRumble(&rumble);

    haptics.Haptic(HapticType::HeavyImpact);
    ASSERT_EQ(rumble.Calls.size(), 1u);
    const auto heavy = engine::RumbleFor(HapticType::HeavyImpact);
    // Exact float comparison is right here, because the table's values must arrive without any
    // arithmetic on them.
    EXPECT_EQ(rumble.Calls[0].Low, heavy.Low);
    EXPECT_EQ(rumble.Calls[0].High, heavy.High);
    EXPECT_EQ(rumble.Calls[0].Milliseconds, heavy.Milliseconds);

    // Only the number of pulses is checked for Vibrate, not its strength.
    haptics.Vibrate();
    EXPECT_EQ(rumble.Calls.size(), 2u);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(haptics.Calls(), 2);
}

TEST(DesktopHapticsRumbleTest, ContinuousHapticsMapIntensitySharpnessAndClampedDuration) {
    struct Case {
        float intensity, sharpness, seconds;
        float low, high;
        std::uint32_t ms;
    };
    // Intensity drives the low motor and sharpness the high one, and seconds become milliseconds:
    // 0.25 s gives 250. In the second row 1.5 drops to 1, -0.2 rises to 0, and 60 s, which would
    // be 60000 ms, stops at 10000.
    const Case cases[] = {
        {0.4f, 0.7f, 0.25f, 0.4f, 0.7f, 250},
        {1.5f, -0.2f, 60.0f, 1.0f, 0.0f, 10000},  // out of range: clamped, at most 10 s
    };
    for (const Case& c : cases) {
        // A new log and rumble for each row, so that Calls[0] and the empty log belong to that row
        // alone.
        engine::CapturingLog log;
        FakeRumble rumble(true);
        engine::DesktopHaptics haptics(log);
        haptics.SetRumble(&rumble);
        haptics.ContinuousHaptic(c.intensity, c.sharpness, c.seconds, HapticType::None);
        ASSERT_EQ(rumble.Calls.size(), 1u);
        EXPECT_FLOAT_EQ(rumble.Calls[0].Low, c.low);
        EXPECT_FLOAT_EQ(rumble.Calls[0].High, c.high);
        EXPECT_EQ(rumble.Calls[0].Milliseconds, c.ms);
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST(DesktopHapticsRumbleTest, WhatTheRumbleRefusesOrCannotPlayIsLoggedOnce) {
    engine::CapturingLog log;
    FakeRumble refusing(false);
    engine::DesktopHaptics haptics(log);
    haptics.SetRumble(&refusing);

    haptics.Haptic(HapticType::LightImpact);
    EXPECT_EQ(refusing.Calls.size(), 1u);
    // Nothing to play: no pulse is asked of the motors, the line still tells the developer.
    haptics.Haptic(HapticType::None);
    // Both strengths are playable, so the zero duration alone stops the pulse. The fallback kind
    // is only named in the log line; it is not played in its place.
    haptics.ContinuousHaptic(0.5f, 0.5f, 0.0f, HapticType::LightImpact);
    EXPECT_EQ(refusing.Calls.size(), 1u);

    const std::vector<std::string> expected = {
        "haptics: LightImpact",
        "haptics: None",
        "haptics: continuous intensity 0.50 sharpness 0.50 for 0.00 s (fallback LightImpact)",
    };
    // Asserted before the loop, which indexes both lists; the equal size also shows that no play
    // was logged twice.
    ASSERT_EQ(log.Entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Entries()[i].Type, engine::LogType::Log);
        EXPECT_EQ(log.Entries()[i].Message, expected[i]);
    }
}

}  // namespace
