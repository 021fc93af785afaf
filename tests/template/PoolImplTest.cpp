/*
 * Checks a component pool that parents its instances under two holders beneath an owner object,
 * one for idle instances and one for picked ones. Picking switches an instance on and moves it to
 * the picked holder, returning does the reverse, and the tests read both the hierarchy and the
 * events to confirm it. The fixture records picked and returned instances in order. Its owner also
 * hosts the routines behind delayed returns, so stepping the world is what makes those happen.
 * Clearing removes the whole hierarchy, and the next pick builds it again.
 */
#include "template/PoolImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

using KOZ::PrototypeTemplate::IPool;
using KOZ::PrototypeTemplate::PoolImpl;

// The pooled component; counts the frames its routine ran.
struct Shot : engine::Component {
    int ticks = 0;
    // Has no end of its own, so a count that stops rising shows the routine was stopped from
    // outside.
    engine::Routine Tick() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

struct Owner : engine::Component {};

struct PoolTest : ::testing::Test {
    engine::Prefab shotPrefab{"Shot", [](engine::GameObject& root) { root.AddComponent<Shot>(); },
                              engine::Placement{{0.0f, 0.0f, 5.0f}}};

    // The constructor has already filled the pool when the handlers are attached, so they see
    // later picks and returns.
    std::unique_ptr<PoolImpl<Shot>> MakePool(int count) {
        auto pool = std::make_unique<PoolImpl<Shot>>(shotPrefab, count, owner);
        pool->OnObjectPicked().Add([this](Shot& s) { picked.push_back(&s); });
        pool->OnObjectReturned().Add([this](Shot& s) { returned.push_back(&s); });
        return pool;
    }
    // Throws with the path instead of returning null, so a renamed or absent holder fails the test
    // at the lookup.
    engine::Transform& Holder(const char* path) {
        engine::Transform* t = owner.GetTransform().Find(path);
        if (t == nullptr)
            throw std::runtime_error(std::string("no holder ") + path);
        return *t;
    }
    static bool IsUnder(const Shot& s, const engine::Transform& holder) {
        return s.GetTransform().Parent() == &holder;
    }

    // Members are built in declaration order: the world has to exist before the owner object, and
    // that before its component.
    engine::testing::World world;
    engine::GameObject& ownerObject = [this]() -> engine::GameObject& {
        engine::GameObject& o = world.GetScene().CreateGameObject("Owner");
        // An owner away from the origin lets a kept world position be told from a kept local one.
        o.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
        return o;
    }();
    Owner& owner = ownerObject.AddComponent<Owner>();
    std::vector<Shot*> picked;
    std::vector<Shot*> returned;
};

TEST_F(PoolTest, ConstructionFillsThePoolWithSwitchedOffNamedInstances) {
    auto pool = MakePool(20);
    engine::Transform& inPool = Holder("Shot Pool/In Pool Shot");
    ASSERT_EQ(Holder("Shot Pool").Parent(), &owner.GetTransform());
    ASSERT_EQ(Holder("Shot Pool/Picked Shot").ChildCount(), 0u);
    ASSERT_EQ(inPool.ChildCount(), 20u);
    for (engine::Transform* child : inPool.Children()) {
        EXPECT_EQ(child->GetGameObject().Name(), "Shot instance");
        EXPECT_FALSE(child->GetGameObject().ActiveSelf());
        EXPECT_NE(child->GetGameObject().GetComponent<Shot>(), nullptr);
    }
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(returned.empty());

    // Twenty picks use the made instances; the 21st makes one more.
    std::vector<Shot*> handed;
    for (int i = 0; i < 21; ++i)
        handed.push_back(&pool->Pick());
    EXPECT_EQ(inPool.ChildCount(), 0u);
    EXPECT_EQ(Holder("Shot Pool/Picked Shot").ChildCount(), 21u);
    EXPECT_EQ(handed.back()->GetGameObject().Name(), "Shot instance");
    // The 21st instance must be a new one, not one of the twenty handed out before.
    for (std::size_t i = 0; i + 1 < handed.size(); ++i)
        EXPECT_NE(handed[i], handed.back());
    for (Shot* s : handed)
        EXPECT_TRUE(s->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(picked, handed);
}

TEST_F(PoolTest, AnEmptyPoolGrowsByOneInstancePerPick) {
    auto pool = MakePool(0);
    EXPECT_EQ(Holder("Shot Pool/In Pool Shot").ChildCount(), 0u);
    Shot& first = pool->Pick();
    EXPECT_EQ(pool->Picked().size(), 1u);
    Shot& second = pool->Pick();
    EXPECT_NE(&first, &second);
    pool->Return(first);
    EXPECT_EQ(&pool->Pick(), &first);  // idle again: reused, not made
    // Three picks, yet two instances exist, because the third pick reused the first instance.
    EXPECT_EQ(Holder("Shot Pool/Picked Shot").ChildCount(), 2u);
}

TEST_F(PoolTest, IdleInstancesAreHandedOutInTheOrderTheyWereReturned) {
    auto pool = MakePool(3);
    Shot& a = pool->Pick();
    Shot& b = pool->Pick();
    Shot& c = pool->Pick();
    // Returned as c, a, b, so a first-in, first-out idle list hands out c, a, b whatever the pick
    // order was.
    pool->Return(c);
    pool->Return(a);
    pool->Return(b);
    EXPECT_EQ(&pool->Pick(), &c);
    EXPECT_EQ(&pool->Pick(), &a);
    EXPECT_EQ(&pool->Pick(), &b);
}

TEST_F(PoolTest, ReturnSwitchesOffAndSecondReturnChangesNothing) {
    auto pool = MakePool(1);
    Shot& s = pool->Pick();
    pool->Return(s);
    EXPECT_FALSE(s.GetGameObject().ActiveSelf());
    EXPECT_TRUE(IsUnder(s, Holder("Shot Pool/In Pool Shot")));
    pool->Return(s);
    // One event and one idle entry after two returns. Were the instance listed twice, two picks
    // could hand out the same object.
    EXPECT_EQ(returned, std::vector<Shot*>{&s});
    EXPECT_EQ(pool->IdleCount(), 1u);
}

TEST_F(PoolTest, PlacementInWorldStaysWhenMovedBetweenHolders) {
    auto pool = MakePool(1);
    Shot& s = pool->Pick();
    const glm::vec3 p = s.GetTransform().Position();
    // The prefab's placement is (0, 0, 5) in the world. Had the instance kept that as a local
    // position under the owner at x = 10, x would read 10.
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    s.GetTransform().SetPosition({3.0f, 1.0f, 40.0f});
    pool->Return(s);
    const glm::vec3 q = s.GetTransform().Position();
    EXPECT_FLOAT_EQ(q.x, 3.0f);
    EXPECT_FLOAT_EQ(q.z, 40.0f);
}

TEST_F(PoolTest, ReturningAForeignInstanceAdoptsIt) {
    auto pool = MakePool(0);
    engine::GameObject& stray = world.GetScene().Instantiate(shotPrefab);
    Shot& s = *stray.GetComponent<Shot>();
    // The pool didn't make this instance, but it goes through the same steps as any other return:
    // event, idle holder, switched off, then available to be picked.
    pool->Return(s);
    EXPECT_EQ(returned, std::vector<Shot*>{&s});
    EXPECT_TRUE(IsUnder(s, Holder("Shot Pool/In Pool Shot")));
    EXPECT_FALSE(stray.ActiveSelf());
    EXPECT_EQ(&pool->Pick(), &s);
    EXPECT_TRUE(stray.ActiveInHierarchy());
}

TEST_F(PoolTest, ReturnAllTakesBackFromTheLastPickToTheFirst) {
    auto pool = MakePool(3);
    Shot& a = pool->Pick();
    Shot& b = pool->Pick();
    Shot& c = pool->Pick();
    pool->Return(b);
    Shot& d = pool->Pick();  // b again
    // b was the one idle instance, so it comes back, now as the latest pick. The picked order is
    // a, c, b, and ReturnAll walks it backwards.
    ASSERT_EQ(&d, &b);
    returned.clear();
    pool->ReturnAll();
    EXPECT_EQ(returned, (std::vector<Shot*>{&b, &c, &a}));
    EXPECT_TRUE(pool->Picked().empty());
    EXPECT_EQ(&pool->Pick(), &b);
}

TEST_F(PoolTest, SwitchingOffEndsTheInstancesRoutinesForGood) {
    auto pool = MakePool(1);
    Shot& s = pool->Pick();
    s.StartRoutine(s.Tick());
    world.StepFrames(3);
    // Taken before the return. The count must still equal it after the instance is switched on
    // again, because a stopped routine isn't resumed: whoever picks an instance has to start its
    // routines anew.
    const int ticksWhilePicked = s.ticks;
    EXPECT_GE(ticksWhilePicked, 3);
    pool->Return(s);
    world.StepFrames(2);
    ASSERT_EQ(&pool->Pick(), &s);
    world.StepFrames(3);
    EXPECT_EQ(s.ticks, ticksWhilePicked);
}

TEST_F(PoolTest, DelayedReturnIsANormalReturnWhenTheDelayEnds) {
    auto pool = MakePool(0);
    Shot& s = pool->Pick();
    pool->ReturnDelayed(s, 0.5f);
    // 0.45 s is short of the 0.5 s delay; the further 0.1 s takes the total to 0.55 s.
    world.StepFor(0.45f);
    EXPECT_TRUE(s.GetGameObject().ActiveSelf());
    world.StepFor(0.1f);
    EXPECT_FALSE(s.GetGameObject().ActiveSelf());
    EXPECT_EQ(returned, std::vector<Shot*>{&s});

    // Idle: ignored, nothing is scheduled.
    pool->ReturnDelayed(s, 0.1f);
    EXPECT_EQ(world.Routines().AliveCount(owner), 0u);

    // Returned and picked again in the meantime: the delayed return still takes it back.
    ASSERT_EQ(&pool->Pick(), &s);
    pool->ReturnDelayed(s, 0.5f);
    pool->Return(s);
    ASSERT_EQ(&pool->Pick(), &s);
    world.StepFor(0.6f);
    EXPECT_FALSE(s.GetGameObject().ActiveSelf());
    // Three events so far: the first delayed return, the immediate one and the second delayed one.
    // What counts is whether the instance is out when the time comes, not which pick the delay was
    // scheduled for.
    EXPECT_EQ(returned.size(), 3u);

    // Returned in the meantime and still idle: the delayed return does nothing.
    ASSERT_EQ(&pool->Pick(), &s);
    pool->ReturnDelayed(s, 0.2f);
    pool->Return(s);
    world.StepFor(0.3f);
    // The fourth event is the immediate return; the delayed one finds the instance idle and adds
    // none.
    EXPECT_EQ(returned.size(), 4u);
}

TEST_F(PoolTest, DelayedReturnIsDroppedWithItsHostAndWithThePool) {
    auto pool = MakePool(0);
    Shot& s = pool->Pick();
    pool->ReturnDelayed(s, 0.2f);
    // Switching the owner off stops the routine waiting there, and switching it on again doesn't
    // revive it, so the instance stays out.
    ownerObject.SetActive(false);
    world.StepFor(0.5f);
    ownerObject.SetActive(true);
    world.StepFor(0.5f);
    EXPECT_TRUE(s.GetGameObject().ActiveSelf());
    EXPECT_TRUE(returned.empty());

    // A pool destroyed before the delay ends leaves the instance alone.
    pool->ReturnDelayed(s, 0.2f);
    pool.reset();
    world.StepFor(0.5f);
    EXPECT_TRUE(s.GetGameObject().ActiveSelf());
}

TEST_F(PoolTest, ClearDestroysEverythingAndTheNextPickStartsOver) {
    auto pool = MakePool(3);
    engine::Ref<Shot> a = &pool->Pick();
    engine::Ref<Shot> b = &pool->Pick();
    returned.clear();
    pool->Clear();
    // Both refs still resolve here; they read empty after the step below.
    EXPECT_EQ(returned, (std::vector<Shot*>{b.Get(), a.Get()}));
    EXPECT_FALSE(pool->IsInit());
    world.Step();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(owner.GetTransform().ChildCount(), 0u);

    // Picking from a cleared pool runs the set-up again with the same count of 3.
    Shot& fresh = pool->Pick();
    EXPECT_TRUE(pool->IsInit());
    EXPECT_EQ(owner.GetTransform().ChildCount(), 1u);
    EXPECT_TRUE(IsUnder(fresh, Holder("Shot Pool/Picked Shot")));
    EXPECT_EQ(Holder("Shot Pool/In Pool Shot").ChildCount(), 2u);  // refilled, one handed out
}

TEST_F(PoolTest, InitOnAnInitializedPoolFailsAndChangesNothing) {
    auto pool = MakePool(2);
    try {
        pool->Init();
        FAIL() << "Init succeeded twice";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PoolImpl<Shot> Pool is already Init");
    }
    // One holder root and two idle instances: the failed call built no second set.
    EXPECT_EQ(owner.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(pool->IdleCount(), 2u);
}

TEST_F(PoolTest, BadTemplatesAreRefused) {
    try {
        PoolImpl<Shot> pool(engine::Prefab{}, 1, owner);
        FAIL() << "an empty prefab was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
    // The refusal leaves no holder behind under the owner.
    EXPECT_EQ(owner.GetTransform().ChildCount(), 0u);

    // This prefab builds an object without a Shot, so there is no component to pool.
    const engine::Prefab bare{"Bare", [](engine::GameObject&) {}};
    EXPECT_THROW((PoolImpl<Shot>(bare, 1, owner)), std::runtime_error);
}

TEST_F(PoolTest, UsableThroughTheInterface) {
    std::unique_ptr<IPool<Shot>> pool = MakePool(1);
    EXPECT_EQ(pool->Template().Name(), "Shot");
    EXPECT_EQ(pool->NumberToInstantiate(), 1);
    Shot& s = pool->Pick();
    pool->ReturnAll();
    EXPECT_EQ(returned, std::vector<Shot*>{&s});
}

}  // namespace
