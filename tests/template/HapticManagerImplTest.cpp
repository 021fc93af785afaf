/*
 * Drives a haptic manager against a recording haptics backend, a fake device and a test world, and
 * checks which requests reach the backend. The switch is tested through the JSON file under the
 * world's data path, which one manager writes and the next one reads. Throttling is tested by
 * stepping the world's clock between calls. The fixture installs the recorder before a test builds
 * its manager, and tests that depend on the device target set it before that too.
 */
#include "template/HapticManagerImpl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/FakeDeviceManager.h"
#include "support/TestWorld.h"

namespace {

using engine::HapticType;
using KOZ::Kit::BaseKit::Devices::DeviceTarget;
using KOZ::PrototypeTemplate::HapticManagerImpl;

class RecordingHaptics final : public engine::IHaptics {
public:
    std::vector<HapticType> Presets;
    int Continuous = 0;
    // Starts at a value other than None, so a test that expects None proves that the manager
    // really passed it.
    HapticType LastFallback = HapticType::Selection;
    void Haptic(HapticType type) override { Presets.push_back(type); }
    void ContinuousHaptic(float, float, float, HapticType fallback) override {
        ++Continuous;
        LastFallback = fallback;
    }
    void Vibrate() override {}
};

class HapticManagerTest : public ::testing::Test {
protected:
    HapticManagerTest() { world.GetPlatform().Haptics = &haptics; }

    // The delay of 0.25 s equals two steps of Advance, so one step lands inside it and two land
    // exactly on its end.
    HapticManagerImpl Make(bool ios = true, bool android = true) {
        return HapticManagerImpl(world.GetPlatform(), world.GetTime(), device, ios, android, 0.25f);
    }
    // Gives an empty string when the file cannot be opened, so a missing file fails the comparison
    // with the expected JSON.
    std::string File() const {
        std::ifstream in(world.DataPath() / "haptics_data.data");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Delay and steps are powers of two so that "exactly the delay" compares exactly.
    void Advance(float seconds) { world.StepFor(seconds, 0.125f); }

    engine::testing::World world;
    RecordingHaptics haptics;
    testsupport::FakeDeviceManager device;
};

TEST_F(HapticManagerTest, FirstLaunchSwitchesOnAndWritesTheFile) {
    auto manager = Make();
    EXPECT_TRUE(manager.IsHapticOn());
    EXPECT_EQ(File(), R"({"haptics_on":true})");
}

TEST_F(HapticManagerTest, StoredSwitchIsAppliedAcrossLaunches) {
    // The temporary manager is gone at the end of this statement, so the next one can learn the
    // switch only from the file.
    Make().DisableHaptic();
    auto manager = Make();
    EXPECT_FALSE(manager.IsHapticOn());
    manager.Haptic(HapticType::MediumImpact);
    EXPECT_TRUE(haptics.Presets.empty());
    EXPECT_EQ(File(), R"({"haptics_on":false})");
}

TEST_F(HapticManagerTest, AnUnreadableSwitchCountsAsMissing) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // manager reads it.
    std::ofstream(world.DataPath() / "haptics_data.data") << R"({"haptics_on":"yes"})";
    auto manager = Make();
    EXPECT_TRUE(manager.IsHapticOn());
    EXPECT_EQ(File(), R"({"haptics_on":true})");
    EXPECT_TRUE(world.CapturedLog().Contains("haptics_on", engine::LogType::Warning));
    world.CapturedLog().Clear();
}

TEST_F(HapticManagerTest, EachKindHasItsOwnDelayAndRefusalsDoNotPushItOut) {
    auto manager = Make();
    Advance(1.0f);
    manager.Haptic(HapticType::MediumImpact);  // plays: first of its kind
    Advance(0.125f);
    manager.Haptic(HapticType::MediumImpact);  // refused: 0.125 s later
    manager.Haptic(HapticType::LightImpact);   // plays: its own timer
    Advance(0.125f);
    // The clock is at 1.25 s and the first play was at 1.0 s. Had the refusal at 1.125 s restarted
    // the timer, only 0.125 s would have passed and this call would be refused.
    manager.Haptic(HapticType::MediumImpact);  // exactly the delay after the first play: plays
    EXPECT_EQ(haptics.Presets,
              (std::vector<HapticType>{HapticType::MediumImpact, HapticType::LightImpact,
                                       HapticType::MediumImpact}));
}

TEST_F(HapticManagerTest, SwitchedOffRecordsNoTime) {
    auto manager = Make();
    manager.DisableHaptic();
    manager.Haptic(HapticType::Success);
    manager.EnableHaptic();
    // No time passes between the two requests, so a time recorded while switched off would hold
    // this one back.
    manager.Haptic(HapticType::Success);  // not played before, so it plays at once
    EXPECT_EQ(haptics.Presets, std::vector<HapticType>{HapticType::Success});
}

TEST_F(HapticManagerTest, PlatformFlagsFollowTheDeviceTarget) {
    struct Case {
        DeviceTarget target;
        bool ios;
        bool android;
        bool plays;
    };
    // A flag counts only on its own platform: iOS ignores the Android flag, and an unsupported
    // target plays with both flags off.
    const Case cases[] = {
        {DeviceTarget::Ios, false, true, false},
        {DeviceTarget::Ios, true, false, true},
        {DeviceTarget::Android, true, false, false},
        {DeviceTarget::NotSupported, false, false, true},
    };
    for (const auto& c : cases) {
        haptics.Presets.clear();
        device.Target = c.target;
        // A new manager per case starts with fresh timers; otherwise the repeated Warning would be
        // throttled by the case before.
        auto manager = Make(c.ios, c.android);
        manager.Haptic(HapticType::Warning);
        EXPECT_EQ(haptics.Presets.size(), c.plays ? 1u : 0u) << static_cast<int>(c.target);
    }
}

TEST_F(HapticManagerTest, FirstContinuousHapticWaitsForTheDelaySinceStartUp) {
    auto manager = Make();
    manager.ContinuousHaptic(1.0f, 1.0f, 0.5f);  // at time 0: too early
    Advance(0.25f);
    manager.ContinuousHaptic(1.0f, 1.0f, 0.5f);
    manager.ContinuousHaptic(1.0f, 1.0f, 0.5f);  // shares one timer: refused
    manager.Haptic(HapticType::HeavyImpact);     // presets are not throttled by it
    EXPECT_EQ(haptics.Continuous, 1);
    EXPECT_EQ(haptics.LastFallback, HapticType::None);
    EXPECT_EQ(haptics.Presets.size(), 1u);
}

}  // namespace
