/*
 * Drives a bomb through three situations: touched by the running character, touched after the
 * level is over, and touched by objects with other tags. The fixture builds a game scene and
 * collects the reported player deaths. A test then adds a bomb, steps frames and reads three
 * signs: the tween running on the bomb, the play count of its explosion and the collected deaths.
 * The scene has to be built before a bomb is added, because the bomb is created inside it.
 */
#include "enemies/Bomb.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/BaseEnemyKit.h"
#include "enemies/CombatEvents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace {

using gametest::GameTestWorld;

constexpr float Dt = GameTestWorld::Dt;

class BombTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildGameScene();
        // One entry is kept per report, so a test can tell a single kill from a repeated one as
        // well as check its cause.
        CombatEvents::OnPlayerKilled().Add([this](HarmSource s) { deaths.push_back(s); });
    }

    /// A bomb with its trigger sphere at `position` (one unit up).
    engine::GameObject& AddBomb(const glm::vec3& position) {
        auto& bomb = world.GetScene().CreateGameObject("Bomb");
        bomb.GetTransform().SetPosition(position);
        auto& sphere = bomb.AddComponent<engine::SphereCollider>();
        sphere.SetCenter({0.0f, 1.0f, 0.0f});
        sphere.SetRadius(0.5f);
        sphere.SetIsTrigger(true);
        // The fixture holds one explosion pointer, and each call replaces it. A test that adds a
        // second bomb loses sight of the first one's explosion.
        explosion = &world.GetScene()
                         .CreateGameObject("Explosion", &bomb.GetTransform())
                         .AddComponent<engine::Feedbacks>();
        bomb.AddComponent<Bomb>().SetExplosionFeedbacks(explosion);
        return bomb;
    }

    GameTestWorld world;
    engine::Feedbacks* explosion = nullptr;
    std::vector<HarmSource> deaths;
};

TEST_F(BombTest, TheCharacterDiesInTheFrameItTouchesTheBomb) {
    // In the right lane, three units ahead of the running character.
    engine::GameObject& bomb = AddBomb({2.0f, 0.0f, 3.0f});
    ASSERT_EQ(world.tweens.ActiveCount(&bomb), 1);

    bool touched = false;
    // The loop waits for the game to stop playing instead of counting frames to the contact. The
    // 64 frames are a cap, so a bomb that never kills fails the assertion below instead of hanging
    // the test.
    for (int frame = 0; frame < 64 && !touched; ++frame) {
        world.Step(Dt);
        touched = !GameManager::IsGamePlaying();
        if (!touched) {
            // Still wobbling, nothing played, before the contact.
            ASSERT_EQ(world.tweens.ActiveCount(&bomb), 1);
            ASSERT_EQ(explosion->PlayCount(), 0);
        }
    }
    ASSERT_TRUE(touched);
    // No frame is stepped between noticing the death and these checks, so the end of the wobble,
    // the explosion and the kill must all fall in one frame.
    EXPECT_EQ(world.tweens.ActiveCount(&bomb), 0);
    EXPECT_EQ(explosion->PlayCount(), 1);
    EXPECT_EQ(deaths, std::vector<HarmSource>{HarmSource::Bomb});
    EXPECT_EQ(world.player->LastHarm(), HarmSource::Bomb);
    EXPECT_EQ(world.animator->TriggerCount(engine::Animator::StringToHash("Die")), 1);
    // The bomb stays where it is.
    EXPECT_FALSE(bomb.IsMarkedForDestroy());
}

TEST_F(BombTest, AfterTheLevelEndedItGoesOffButKillsNobody) {
    engine::GameObject& bomb = AddBomb({2.0f, 0.0f, 3.0f});
    // The level has to end before the contact: the explosion must not depend on the game still
    // playing, while the kill must.
    GameManager::Root().FinishLevel();
    // The character no longer runs once the level is over: carry it into the bomb.
    world.character->GetTransform().SetPosition({2.0f, 0.0f, 3.0f});
    world.Step(Dt);
    EXPECT_EQ(world.tweens.ActiveCount(&bomb), 0);
    EXPECT_EQ(explosion->PlayCount(), 1);
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(world.animator->TriggerCount(engine::Animator::StringToHash("Die")), 0);
}

TEST_F(BombTest, OtherTagsDoNothing) {
    // Off the character's path.
    engine::GameObject& bomb = AddBomb({-8.0f, 0.0f, 30.0f});
    for (const char* tag : {"Untagged", "Bullet", "BulletPlayer", "Enemy", "Heal"}) {
        SCOPED_TRACE(tag);
        auto& visitor = world.GetScene().CreateGameObject("Visitor");
        visitor.SetTag(tag);
        visitor.GetTransform().SetPosition({-8.0f, 1.0f, 26.0f});
        visitor.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        // The box moves before each step, so it is tested at z 27 up to 34. On the fourth pass it
        // stands at 30, the middle of the bomb's sphere; at 29 its front face is at 29.25, still
        // short of the sphere's edge at 29.5.
        for (int i = 0; i < 8; ++i) {
            visitor.GetTransform().SetPosition(visitor.GetTransform().Position() +
                                               glm::vec3(0.0f, 0.0f, 1.0f));
            world.Step(Dt);
        }
        EXPECT_EQ(world.tweens.ActiveCount(&bomb), 1);
        EXPECT_EQ(explosion->PlayCount(), 0);
        EXPECT_TRUE(GameManager::IsGamePlaying());
        world.GetScene().Destroy(visitor);
        world.Step(Dt);
    }
    EXPECT_TRUE(deaths.empty());
}

}  // namespace
