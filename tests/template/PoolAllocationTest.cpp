// Picking and returning copies the pool already holds allocates nothing, however many are out at
// once: its lists and its holders take their room when a copy joins the pool (made by it or
// handed to it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/CountingNew.h"
#include "support/TestWorld.h"
#include "template/PoolImpl.h"

namespace {

using KOZ::PrototypeTemplate::PoolImpl;

struct Round : engine::Component {};
struct Owner : engine::Component {};

struct PoolAllocationCase {
    int Filled;   // copies made when the pool is built
    int MostOut;  // copies out at once at the peak, no more than Filled
};

class PoolAllocationTest : public ::testing::TestWithParam<PoolAllocationCase> {
protected:
    engine::testing::World world;
    engine::Prefab prefab{"Round", [](engine::GameObject& root) { root.AddComponent<Round>(); }};
    Owner& owner = world.GetScene().CreateGameObject("Owner").AddComponent<Owner>();
};

TEST_P(PoolAllocationTest, PicksUpToANewPeakOfTheCopiesItHoldsAllocateNothing) {
    const PoolAllocationCase& c = GetParam();
    PoolImpl<Round> pool(prefab, c.Filled, owner);
    std::vector<Round*> out;
    out.reserve(static_cast<std::size_t>(c.MostOut));

    const std::uint64_t before = testsupport::HeapAllocations();
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Out one by one up to the peak (the first climb reaches it for the first time), back
        // in another order than they went.
        for (int i = 0; i < c.MostOut; ++i)
            out.push_back(&pool.Pick());
        for (std::size_t i = 0; i < out.size(); i += 2)
            pool.Return(*out[i]);
        for (std::size_t i = 1; i < out.size(); i += 2)
            pool.Return(*out[i]);
        out.clear();
    }
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    EXPECT_EQ(pool.IdleCount(), static_cast<std::size_t>(c.Filled));
    EXPECT_TRUE(pool.Picked().empty());
}

TEST_P(PoolAllocationTest, AnAdoptedCopyTakesItsRoomWhenItJoins) {
    const PoolAllocationCase& c = GetParam();
    PoolImpl<Round> pool(prefab, c.Filled, owner);
    // Copies made elsewhere and handed to the pool join it, idle.
    std::vector<Round*> foreign;
    for (int i = 0; i < c.MostOut; ++i)
        foreign.push_back(world.GetScene().Instantiate(prefab).GetComponent<Round>());
    for (Round* round : foreign)
        pool.Return(*round);
    const std::size_t held = static_cast<std::size_t>(c.Filled + c.MostOut);
    ASSERT_EQ(pool.IdleCount(), held);

    std::vector<Round*> out;
    out.reserve(held);
    const std::uint64_t before = testsupport::HeapAllocations();
    for (std::size_t i = 0; i < held; ++i)
        out.push_back(&pool.Pick());
    for (Round* round : out)
        pool.Return(*round);
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    EXPECT_EQ(pool.IdleCount(), held);
}

INSTANTIATE_TEST_SUITE_P(Pools, PoolAllocationTest,
                         ::testing::Values(PoolAllocationCase{4, 1}, PoolAllocationCase{20, 9},
                                           PoolAllocationCase{20, 20}, PoolAllocationCase{64, 33}),
                         [](const ::testing::TestParamInfo<PoolAllocationCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
