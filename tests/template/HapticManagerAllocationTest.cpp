// A haptic allocates nothing, the first of its kind included: every kind has its timer from the
// start.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/CountingNew.h"
#include "support/FakeDeviceManager.h"
#include "support/TestWorld.h"
#include "template/HapticManagerImpl.h"

namespace {

using engine::HapticType;
using KOZ::PrototypeTemplate::HapticManagerImpl;

constexpr std::array kKinds = {
    HapticType::Selection,   HapticType::Success,     HapticType::Warning,
    HapticType::Failure,     HapticType::LightImpact, HapticType::MediumImpact,
    HapticType::HeavyImpact, HapticType::RigidImpact, HapticType::SoftImpact,
    HapticType::None,
};

/// Counts the haptics played, by kind, in place.
class CountingHaptics final : public engine::IHaptics {
public:
    std::array<int, kKinds.size()> Played{};
    void Haptic(HapticType type) override { ++Played[static_cast<std::size_t>(type)]; }
    void ContinuousHaptic(float, float, float, HapticType) override {}
    void Vibrate() override {}
};

TEST(HapticManagerAllocationTest, TheFirstHapticOfEachKindAndTheRefusedOnesAllocateNothing) {
    engine::testing::World world;
    CountingHaptics haptics;
    testsupport::FakeDeviceManager device;
    world.GetPlatform().Haptics = &haptics;
    HapticManagerImpl manager(world.GetPlatform(), world.GetTime(), device, true, true, 0.25f);
    world.StepFor(1.0f, 0.125f);

    const std::uint64_t before = testsupport::HeapAllocations();
    for (HapticType kind : kKinds) {
        manager.Haptic(kind);  // the first of its kind: played
        manager.Haptic(kind);  // at once again: held back
    }
    const std::uint64_t made = testsupport::HeapAllocations() - before;

    EXPECT_EQ(made, 0u);
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        EXPECT_EQ(haptics.Played[k], 1) << "kind " << k;
}

}  // namespace
