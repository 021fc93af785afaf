/*
 * Follows an enemy through hits, death by bullet or by slam, and loot. The fixture spawns one
 * enemy per test off the character's lanes and listens to the hit and kill events. Tests hurt it
 * with real bullets stepped through physics, or kill it at once through its kill range, and then
 * compare the enemy's state, its feedbacks and the recorded events. The kill listener reads the
 * fixture's stored parts, so an enemy has to be spawned through the fixture's own helper for its
 * knock-back to be recorded.
 */
#include "enemies/EnemyBehavior.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/BaseEnemyKit.h"
#include "enemies/CombatEvents.h"
#include "enemies/EnemiesManager.h"

namespace {

using baseenemy::EnemyOptions;
using baseenemy::EnemyParts;
using baseenemy::Fire;
using baseenemy::SpawnEnemy;
using gametest::GameTestWorld;

constexpr float Dt = GameTestWorld::Dt;
// Off the character's lanes, so only the bullets fired here reach the enemy.
constexpr glm::vec3 EnemyPos{-8.0f, 0.0f, 20.0f};

class EnemyBehaviorTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::GameSceneOptions options;
        options.Tuning = baseenemy::CombatTuning();
        world.BuildGameScene(options);
        // Enemies here are spawned as snipers, not as the kit's default shooter, so this check
        // fails if the event carries a fixed or default kind.
        CombatEvents::OnEnemyHit().Add([this](EnemyKind kind, int life) {
            hits.push_back(life);
            EXPECT_EQ(kind, EnemyKind::Sniper);
        });
        // Runs inside the death call. The velocity has to be copied here, since later frames let
        // gravity and contacts change it.
        CombatEvents::OnEnemyKilled().Add([this](EnemyKind, bool slammed, bool loot) {
            ++kills;
            killedSlammed = slammed;
            killedWithLoot = loot;
            // The knock-back as it leaves Die, before physics moves the body.
            if (parts.Body != nullptr)
                deathVelocity = parts.Body->Velocity();
        });
    }

    EnemyParts Spawn(EnemyBehavior::Settings settings, engine::Prefab loot = {},
                     engine::Transform* parent = nullptr) {
        EnemyOptions options;
        options.Position = EnemyPos;
        options.Settings = settings;
        options.Kind = EnemyKind::Sniper;
        options.WithHealthBar = true;
        options.Loot = std::move(loot);
        options.Parent = parent;
        // Stored in the fixture as well as returned, because Shoot and the kill listener work on
        // the stored parts.
        parts = SpawnEnemy(world, options);
        return parts;
    }

    /// A character bullet from 3 units before the enemy's body, stepped until it is back in its
    /// pool or has flown past; true when it went back.
    bool Shoot() {
        // Read at each shot, so a body that has moved since it was spawned is still aimed at. The
        // bullet starts one unit up, at the height of the body box's centre, and 2.5 units from
        // its front face.
        const glm::vec3 target = parts.Object->GetTransform().Position();
        Bullet& bullet = Fire(world, world.bulletPools->PlayerBulletPool(),
                              target + glm::vec3(0.0f, 1.0f, -3.0f), {0.0f, 0.0f, 1.0f});
        // The loop ends at the first frame that finds the bullet switched off, so the caller
        // checks the enemy in the very frame of the contact.
        for (int i = 0; i < 10; ++i) {
            world.Step(Dt);
            if (!bullet.GetGameObject().ActiveSelf())
                return true;
        }
        return false;
    }

    GameTestWorld world;
    EnemyParts parts;
    std::vector<int> hits;
    int kills = 0;
    bool killedSlammed = false;
    bool killedWithLoot = false;
    glm::vec3 deathVelocity{0.0f};
};

TEST_F(EnemyBehaviorTest, TheThirdBulletKillsAndTheBarFollowsEveryHit) {
    EnemyBehavior::Settings settings;
    settings.HasLife = true;
    settings.EnemyLife = 3;
    Spawn(settings);
    ASSERT_TRUE(parts.Enemy->IsAlive());
    EXPECT_FLOAT_EQ(parts.Fill->FillAmount(), 1.0f);

    struct Hit {
        int life;
        bool alive;
        float fill;
        int hurtPlays;
    };
    // Each bullet takes one of three life points, so the bar goes from 1 to 2/3, 1/3 and 0. The
    // lethal hit plays the death feedback instead of the hurt one, which is why the hurt count
    // stays at 2.
    const Hit expected[] = {{2, true, 2.0f / 3.0f, 1}, {1, true, 1.0f / 3.0f, 2}, {0, false, 0, 2}};
    for (const Hit& h : expected) {
        SCOPED_TRACE(h.life);
        // Each bullet goes back to its pool in the frame it touches.
        ASSERT_TRUE(Shoot());
        EXPECT_EQ(parts.Enemy->CurrentLife(), h.life);
        EXPECT_EQ(parts.Enemy->IsAlive(), h.alive);
        EXPECT_FLOAT_EQ(parts.Fill->FillAmount(), h.fill);
        EXPECT_EQ(parts.Hurt->PlayCount(), h.hurtPlays);
    }
    // The hit event is sent only for hits the enemy survives; the third bullet shows up as a kill
    // alone.
    EXPECT_EQ(hits, (std::vector<int>{2, 1}));
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(killedSlammed);
    EXPECT_EQ(parts.DieTriggers(), 1);
    EXPECT_EQ(parts.Death->PlayCount(), 1);
    // A kinematic body ignores forces and gravity, so it has to be released for the knock-back to
    // carry it away.
    EXPECT_FALSE(parts.Body->IsKinematic());
    EXPECT_EQ(deathVelocity.y, EnemyBehavior::DeathImpulseY);
    EXPECT_EQ(deathVelocity.z, 5.0f);
    // The sideways part is checked as a range from -1 to 1, unlike the fixed upward and forward
    // parts.
    EXPECT_GE(deathVelocity.x, -1.0f);
    EXPECT_LE(deathVelocity.x, 1.0f);
    EXPECT_FALSE(parts.Bar->GetGameObject().ActiveSelf());
    EXPECT_FALSE(parts.KillRange->GetGameObject().ActiveSelf());
    EXPECT_EQ(EnemiesManager::Count(), 0u);
    // The follower has caught up with the lethal value by now.
    world.StepFor(HealthBar::FollowDuration, Dt);
    EXPECT_FLOAT_EQ(parts.Follower->FillAmount(), 0.0f);
}

TEST_F(EnemyBehaviorTest, TheMeleeKillSlamsWithoutBulletsAndHappensOnce) {
    Spawn({});
    parts.KillRange->GetKilled();
    EXPECT_FALSE(parts.Enemy->IsAlive());
    EXPECT_TRUE(parts.Enemy->DiedSlammed());
    EXPECT_TRUE(killedSlammed);
    EXPECT_EQ(deathVelocity.z, EnemyBehavior::DeathImpulseZSlammed);
    EXPECT_EQ(deathVelocity.y, EnemyBehavior::DeathImpulseY);
    // A slam kills outright and leaves the life points untouched, so a dead enemy can still report
    // life; IsAlive is what tells them apart.
    EXPECT_EQ(parts.Enemy->CurrentLife(), 3);

    // A second death (a bullet and the dash in one frame) does nothing.
    parts.Body->SetVelocity({0.0f, 0.0f, 0.0f});
    // The velocity was zeroed just before, so a second knock-back from either call would show up
    // in the last check.
    parts.Enemy->Die(false);
    parts.KillRange->GetKilled();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(parts.DieTriggers(), 1);
    EXPECT_EQ(parts.Body->Velocity(), glm::vec3(0.0f));
}

TEST_F(EnemyBehaviorTest, ADeadEnemyLetsBulletsFlyOn) {
    Spawn({});
    parts.KillRange->GetKilled();
    // Held where it died, so the bullet is sure to pass through the body.
    parts.Body->SetUseGravity(false);
    // Death released the body and gave it a knock-back. Without gravity and velocity it stays in
    // the bullet's way, so a miss cannot pass for a bullet being let through.
    parts.Body->SetVelocity({0.0f, 0.0f, 0.0f});
    world.Step(Dt);

    // False means the bullet was still flying after ten frames and so was not taken by the body.
    EXPECT_FALSE(Shoot());
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(parts.Hurt->PlayCount(), 0);
}

TEST_F(EnemyBehaviorTest, OtherTagsDoNotHurt) {
    Spawn({});
    // An enemy bullet through the body: tagged "Bullet", not "BulletPlayer".
    const glm::vec3 target = parts.Object->GetTransform().Position();
    Bullet& bullet = Fire(world, world.bulletPools->EnemyBulletPool(),
                          target + glm::vec3(0.0f, 1.0f, -3.0f), {0.0f, 0.0f, 1.0f});
    world.StepFrames(6, Dt);
    // The bullet must stay in flight as well as do no damage: an enemy ignores a foreign bullet
    // completely and does not return it to its pool.
    EXPECT_TRUE(bullet.GetGameObject().ActiveSelf());
    EXPECT_EQ(parts.Enemy->CurrentLife(), 3);
    EXPECT_TRUE(hits.empty());
}

TEST_F(EnemyBehaviorTest, LootDropsAboveTheEnemyAndGoesWithItsLevel) {
    const engine::Prefab loot("Loot", [](engine::GameObject&) {});
    EnemyBehavior::Settings settings;
    settings.HasLoot = true;
    engine::GameObject* level = world.level->CurrentLevelObject();
    ASSERT_NE(level, nullptr);
    // The enemy is placed under the current level object, so that the loot can be tied to that
    // level even though it is dropped without a parent.
    Spawn(settings, loot, &level->GetTransform());

    parts.KillRange->GetKilled();
    engine::GameObject* dropped = parts.Enemy->DroppedLoot();
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(killedWithLoot);
    EXPECT_EQ(dropped->GetTransform().Position(), EnemyPos + EnemyBehavior::LootOffset);
    EXPECT_EQ(dropped->GetTransform().Rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Not part of the enemy: it stays where it fell while the body flies off.
    EXPECT_EQ(dropped->GetTransform().Parent(), nullptr);
    // The reference turns false once the object is destroyed, so it can be tested after the load,
    // when the raw pointer must no longer be used.
    const engine::Ref<engine::GameObject> droppedRef(dropped);

    // The loot must outlast some ordinary frames first; otherwise its absence after the load could
    // have another cause.
    world.StepFrames(4, Dt);
    ASSERT_TRUE(droppedRef);
    world.flow->LoadLevel();
    world.Step(Dt);
    EXPECT_FALSE(droppedRef);
}

TEST_F(EnemyBehaviorTest, NoLootUnlessTheEnemyHasIt) {
    // A loot prefab is supplied but HasLoot keeps its default, so the flag alone decides whether
    // anything is dropped.
    Spawn({}, engine::Prefab("Loot", [](engine::GameObject&) {}));
    parts.KillRange->GetKilled();
    EXPECT_EQ(parts.Enemy->DroppedLoot(), nullptr);
    EXPECT_FALSE(killedWithLoot);
    EXPECT_EQ(world.GetScene().Find("Loot"), nullptr);
}

}  // namespace
