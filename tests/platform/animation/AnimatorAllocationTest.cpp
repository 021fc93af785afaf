// An animator's first writes happen in the middle of play (an enemy's first "Die" trigger, a
// shooter's first "IsShooting"): they must not allocate. This binary counts every heap
// allocation to see it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace {

TEST(AnimatorAllocationTest, AFewFreeParametersSetInPlayAllocateNothing) {
    engine::testing::World world;
    auto& animator = world.GetScene().CreateGameObject("Enemy").AddComponent<engine::Animator>();
    const int walking = engine::Animator::StringToHash("IsWalking");
    const int shooting = engine::Animator::StringToHash("IsShooting");
    const int speed = engine::Animator::StringToHash("Speed");
    const int combo = engine::Animator::StringToHash("Combo");
    const int hurt = engine::Animator::StringToHash("Hurt");
    const int attack = engine::Animator::StringToHash("Attack");
    const int run = engine::Animator::StringToHash("Run");
    const int die = engine::Animator::StringToHash("Die");

    const std::uint64_t before = testsupport::HeapAllocations();
    for (int i = 0; i < 100; ++i) {
        animator.SetBool(walking, i % 2 == 0);
        animator.SetBool(shooting, i % 3 == 0);
        animator.SetFloat(speed, 0.5f * static_cast<float>(i));
        animator.SetInteger(combo, i);
        animator.SetTrigger(hurt);
        animator.SetTrigger(attack);
        animator.SetTrigger(run);
        animator.SetTrigger(die);
    }
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    EXPECT_EQ(animator.GetInteger(combo), 99);
    EXPECT_FALSE(animator.GetBool(walking));
}

}  // namespace
