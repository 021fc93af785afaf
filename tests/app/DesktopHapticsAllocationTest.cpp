// A haptic comes with every kill and hit in play: the desktop stand-in logs it without touching
// the heap. This file counts every heap allocation of the test binary to see it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "app/DesktopHaptics.h"
#include "platform/core/Log.h"

namespace {

std::atomic<std::uint64_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    const std::uint64_t before = gAllocations.load();
    for (int i = 0; i < 10; ++i)
        haptics.Haptic(engine::HapticType::RigidImpact);
    EXPECT_EQ(gAllocations.load() - before, 0u);
    EXPECT_EQ(log.Lines, 10);
    EXPECT_EQ(log.Matched, 10);
}

}  // namespace
