/*
 * Checks that a Ref reads as absent once its target is destroyed, stays absent when later objects
 * are created, converts to a base type and compares by identity.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using engine::GameObject;
using engine::Ref;

namespace {

class Gun : public engine::Component {
public:
    int Ammo = 3;
};
class Rifle : public Gun {};

TEST(RefTest, ReadsAsAbsentAfterDestructionAndNeverPointsAtALaterObject) {
    engine::testing::World world;
    engine::Scene& scene = world.GetScene();
    GameObject& object = scene.CreateGameObject("o");
    Rifle& rifle = object.AddComponent<Rifle>();
    Ref<Rifle> ref(rifle);
    Ref<Gun> base = ref;  // converts to a base
    Ref<GameObject> objectRef(object);
    EXPECT_EQ(base.Get(), &rifle);
    EXPECT_EQ(base->Ammo, 3);

    scene.Destroy(object);
    // Destruction is only requested above and is carried out within this step, so the references
    // are checked after it.
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_FALSE(objectRef);
    // Using an absent reference throws instead of reading a destroyed object.
    EXPECT_THROW((void)base->Ammo, engine::MissingReferenceError);

    // Slots are reused with a new generation: old handles stay absent.
    for (int i = 0; i < 10; ++i)
        scene.CreateGameObject("later").AddComponent<Rifle>();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
}

TEST(RefTest, EmptyRefsAndIdentity) {
    engine::testing::World world;
    Ref<Gun> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.Id().IsNone());
    EXPECT_THROW(*none, engine::MissingReferenceError);
    Ref<Gun> fromNull(static_cast<Gun*>(nullptr));
    EXPECT_EQ(none, fromNull);

    Gun& a = world.GetScene().CreateGameObject("a").AddComponent<Gun>();
    Gun& b = world.GetScene().CreateGameObject("b").AddComponent<Gun>();
    // Two references to the same object are equal and share a hash, so three entries leave two in
    // the set.
    std::unordered_set<Ref<Gun>> set{Ref<Gun>(a), Ref<Gun>(b), Ref<Gun>(a)};
    EXPECT_EQ(set.size(), 2u);
    Ref<Gun> r(a);
    r.Reset();
    EXPECT_FALSE(r);
}

}  // namespace
