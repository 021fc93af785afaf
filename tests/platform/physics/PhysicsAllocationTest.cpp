// Steps of a combat scene must not allocate once the colliders are registered: bullets fly through
// walls and enemies, begin and end contacts, and go back to their pool (switched off) and out
// again. This binary counts every heap allocation to see it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/CountingNew.h"
#include "support/TestWorld.h"

namespace engine {
namespace {

/// Counts the contacts it is told of.
class Hits : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++Count; }
    int Count = 0;
};

TEST(PhysicsAllocationTest, StepsOfFlyingPooledBulletsAllocateNothingOnceRegistered) {
    testing::World world;
    Physics physics(world);
    Scene& scene = world.GetScene();
    for (int i = 0; i < 20; ++i) {
        GameObject& wall = scene.CreateGameObject("Wall");
        wall.GetTransform().SetPosition({1.5f, 1, 4.0f * i});
        wall.AddComponent<BoxCollider>().SetSize({1.5f, 2, 0.5f});
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& enemy = scene.CreateGameObject("Enemy");
        enemy.GetTransform().SetPosition({-1.5f, 1, 8.0f * i + 2});
        enemy.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& range = enemy.AddComponent<SphereCollider>();
        range.SetRadius(1.5f);
        range.SetIsTrigger(true);
    }
    std::vector<GameObject*> bullets;
    Hits* hits = nullptr;
    for (int i = 0; i < 60; ++i) {
        GameObject& bullet = scene.CreateGameObject("Bullet");
        bullet.GetTransform().SetPosition({i % 2 == 0 ? 1.5f : -1.5f, 1, 1.3f * i});
        auto& sphere = bullet.AddComponent<SphereCollider>();
        sphere.SetRadius(0.2f);
        sphere.SetIsTrigger(true);
        hits = &bullet.AddComponent<Hits>();
        bullets.push_back(&bullet);
    }
    world.Step();  // registration is done; the buffers take their room here

    const std::uint64_t before = testsupport::HeapAllocations();
    for (int step = 0; step < 600; ++step) {
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            GameObject& bullet = *bullets[i];
            Transform& t = bullet.GetTransform();
            glm::vec3 p = t.Position() + glm::vec3(0, 0, i % 3 == 0 ? -0.3f : 0.3f);
            if (p.z > 80.0f)
                p.z -= 80.0f;
            if (p.z < 0.0f)
                p.z += 80.0f;
            t.SetPosition(p);
            // Every bullet goes back to its pool now and then, and half of the pool at once.
            if ((step + static_cast<int>(i)) % 97 == 0 || (step % 150 == 0 && i % 2 == 0))
                bullet.SetActive(false);
            else if (!bullet.ActiveSelf() && (step + static_cast<int>(i)) % 5 == 0)
                bullet.SetActive(true);
        }
        if (step % 50 == 25) {
            // Pool churn: bullets go back and out again several times before the next step.
            for (GameObject* bullet : bullets) {
                for (int k = 0; k < 3; ++k) {
                    bullet->SetActive(false);
                    bullet->SetActive(true);
                }
            }
        }
        world.Step();
    }
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
    EXPECT_GT(hits->Count, 0);  // the bullets did meet things
    EXPECT_GT(physics.ContactCount(), 0u);
}

}  // namespace
}  // namespace engine
