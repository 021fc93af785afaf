// A haptic comes with every kill and hit in play: the desktop stand-in logs it without touching
// the heap. This file counts every heap allocation of the test binary to see it.
#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "app/DesktopHaptics.h"
#include "platform/core/Log.h"

namespace {

/// Compares each line with the one expected, keeping nothing.
class ExpectingLog final : public engine::ILog {
public:
    void Write(engine::LogType, std::string_view message) override {
        Matched += message == Expected ? 1 : 0;
        ++Lines;
    }
    std::string_view Expected;
    int Matched = 0;
    int Lines = 0;
};

TEST(DesktopHapticsAllocationTest, AHapticIsLoggedByNameWithoutAnAllocation) {
    ExpectingLog log;
    engine::DesktopHaptics haptics(log);
    log.Expected = "haptics: RigidImpact";  // longer than a short string
    const std::uint64_t before = testsupport::HeapAllocations();
    for (int i = 0; i < 10; ++i)
        haptics.Haptic(engine::HapticType::RigidImpact);
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    EXPECT_EQ(log.Lines, 10);
    EXPECT_EQ(log.Matched, 10);
}

}  // namespace
