/*
 * Checks the life of a pooled bullet: idle in its pool, launched, moved frame by frame, and
 * returned by distance, by an early end, through the pool manager or by a level load. Bullets are
 * picked from the pools of the scene's manager and launched, mostly through the shared firing
 * helper, and a bullet's active flag then shows whether it is still out. A launch already moves
 * the bullet by the current frame's time, so tests that check exact positions step one frame of a
 * known length first.
 */
#include "enemies/Bullet.h"

#include <gtest/gtest.h>

#include <string>

#include "enemies/BaseEnemyKit.h"
#include "enemies/BulletPoolManager.h"
#include "platform/render/TrailRenderer.h"

namespace {

using baseenemy::Fire;
using gametest::GameTestWorld;

/// Positions built from rotated axes are exact only to a float's rounding.
void ExpectNear(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class BulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::GameSceneOptions options;
        options.Tuning = baseenemy::CombatTuning();
        world.BuildGameScene(options);
    }

    // A bullet is switched off while it waits in its pool, so the active flag doubles as the sign
    // of a flight.
    static bool Flying(const Bullet& bullet) { return bullet.GetGameObject().ActiveSelf(); }

    GameTestWorld world;
};

TEST_F(BulletTest, EachPoolStartsWithTwentySwitchedOffBullets) {
    engine::Transform& manager = world.bulletPools->GetTransform();
    ASSERT_EQ(manager.ChildCount(), 3u);
    // Made in this order: the shooters', the character's, the snipers'.
    const char* templates[] = {"EnemyBullet", "PlayerBullet", "SniperBullet"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(templates[i]);
        engine::Transform& holder = manager.GetChild(i);
        EXPECT_EQ(holder.GetGameObject().Name(), std::string(templates[i]) + " Pool");
        int idle = 0;
        // The bullets sit two levels below the holder, whose direct children only group them,
        // hence the nested loop.
        for (engine::Transform* part : holder.Children()) {
            for (engine::Transform* item : part->Children()) {
                EXPECT_NE(item->GetGameObject().GetComponent<Bullet>(), nullptr);
                EXPECT_FALSE(item->GetGameObject().ActiveSelf());
                ++idle;
            }
        }
        EXPECT_EQ(idle, BulletPoolManager::DefaultInitNbBulletInPool);
    }
    // The picks come after the count, so taking bullets out cannot disturb the number of idle
    // ones.
    EXPECT_TRUE(world.bulletPools->SniperBulletPool().Pick().IsOneShotBullet());
    EXPECT_FALSE(world.bulletPools->EnemyBulletPool().Pick().IsOneShotBullet());
}

TEST_F(BulletTest, AFlightMovesInItsLaunchCallAndEndsPastItsDistance) {
    const float dt = 0.25f;
    world.Step(dt);  // the launch call moves by the current frame's time
    const glm::vec3 start{-8.0f, 1.0f, 50.0f};
    // Only the direction counts: (3, 0, 4) is five long, so each frame moves (3, 0, 4).
    Bullet& bullet =
        Fire(world, world.bulletPools->EnemyBulletPool(), start, {6.0f, 0.0f, 8.0f}, 20.0f, 10.0f);
    const glm::vec3 step{3.0f, 0.0f, 4.0f};
    // A quarter second is exact in binary, so 20 * 0.25 gives exactly 5 and the distance can be
    // compared without a tolerance. This matters for the limit of 10, which the second move
    // reaches exactly.
    EXPECT_EQ(bullet.CurrentDistance(), 5.0f);
    ExpectNear(bullet.GetTransform().Position(), start + step);

    world.Step(dt);
    EXPECT_TRUE(Flying(bullet));
    ExpectNear(bullet.GetTransform().Position(), start + 2.0f * step);
    // The step made with exactly the distance flown still happens.
    world.Step(dt);
    EXPECT_TRUE(Flying(bullet));
    EXPECT_EQ(bullet.CurrentDistance(), 15.0f);
    ExpectNear(bullet.GetTransform().Position(), start + 3.0f * step);
    // The distance flown goes 5, 10, 15. The limit is checked before a move and only a larger
    // value ends the flight: 10 is not past 10, so the third move happened, but 15 is, so this
    // frame returns the bullet without moving it.
    world.Step(dt);
    EXPECT_FALSE(Flying(bullet));
    ExpectNear(bullet.GetTransform().Position(), start + 3.0f * step);
}

TEST_F(BulletTest, EdgeFlights) {
    world.Step(0.25f);
    Bullet::Pool& pool = world.bulletPools->EnemyBulletPool();
    const glm::vec3 start{-8.0f, 1.0f, 50.0f};

    // Zero distance flown is already past a limit of -1, so the flight ends inside the launch call
    // before its first move.
    Bullet& negative = Fire(world, pool, start, {0.0f, 0.0f, 1.0f}, 20.0f, -1.0f);
    EXPECT_FALSE(Flying(negative));
    EXPECT_EQ(negative.GetTransform().Position(), start);

    // With no speed the distance flown stays 0 and never passes the limit. Ten seconds of frames
    // show that no time limit ends the flight either.
    Bullet& still = Fire(world, pool, start, {0.0f, 0.0f, 1.0f}, 0.0f, 10.0f);
    world.StepFrames(40, 0.25f);
    EXPECT_TRUE(Flying(still));
    // Ended early: back at once, and the flight does not go on.
    still.DestroyBullet();
    EXPECT_FALSE(Flying(still));

    // The manager finds the bullet on the object it is given.
    Bullet& hit = Fire(world, pool, start, {0.0f, 0.0f, 1.0f}, 4.0f, 10.0f);
    world.bulletPools->ReturnBullet(hit.GetTransform());
    EXPECT_FALSE(Flying(hit));
    const glm::vec3 where = hit.GetTransform().Position();
    // Further frames would expose a flight that keeps moving a bullet already back in its pool.
    world.StepFrames(3, 0.25f);
    EXPECT_EQ(hit.GetTransform().Position(), where);
}

TEST_F(BulletTest, ALaunchClearsTheTrailOfTheLastFlight) {
    // The bullet is picked by hand instead of through Fire, because the trail must be attached
    // before the launch that clears it.
    Bullet& bullet = world.bulletPools->EnemyBulletPool().Pick();
    auto& trail = bullet.GetGameObject().AddComponent<engine::TrailRenderer>();
    bullet.SetTrail(&trail);
    bullet.LaunchBullet(20.0f, 10.0f, {0.0f, 1.0f, 50.0f}, {0.0f, 0.0f, 1.0f},
                        world.bulletPools->EnemyBulletPool(), world.character->GetTransform());
    EXPECT_EQ(trail.ClearCount(), 1);
    EXPECT_EQ(bullet.Spawner(), &world.character->GetTransform());
}

TEST_F(BulletTest, ALevelLoadReturnsEveryFlyingBullet) {
    BulletPoolManager& pools = *world.bulletPools;
    std::vector<Bullet*> flying;
    for (Bullet::Pool* pool :
         {&pools.EnemyBulletPool(), &pools.PlayerBulletPool(), &pools.SniperBulletPool()}) {
        // At one unit per second with a limit of 100, these bullets cannot run out of distance
        // during the test, so only the level load can bring them back.
        for (int i = 0; i < 3; ++i)
            flying.push_back(
                &Fire(world, *pool, {-8.0f, 1.0f, 50.0f + i}, {0, 0, 1}, 1.0f, 100.0f));
    }
    // An enemy bullet through the character is not stopped by it.
    world.Step(GameTestWorld::Dt);
    Bullet& through = Fire(world, pools.EnemyBulletPool(),
                           world.character->GetTransform().Position() + glm::vec3(0, 1, 2),
                           {0.0f, 0.0f, -1.0f}, 32.0f, 100.0f);
    world.StepFrames(4, GameTestWorld::Dt);
    // The lost life proves that the bullet reached the character. Without this check, a miss would
    // also leave it flying and the next line would prove nothing.
    ASSERT_LT(world.player->LifeCurrent(), world.player->TotalLife());
    EXPECT_TRUE(Flying(through));
    flying.push_back(&through);

    world.flow->LoadLevel();
    // No frame is stepped after the load, so all ten bullets, nine idle drifters and the one that
    // hit, must be back by the time LoadLevel returns.
    for (const Bullet* b : flying)
        EXPECT_FALSE(Flying(*b));
}

}  // namespace
