/*
 * Drives the shooting behaviour in a combat world that moves only when a test steps it, then
 * compares what was fired with the expected times, targets and directions. Each shot can be seen
 * in separate ways: the fixture's shots list, the muzzle flash count and the bullets picked from
 * the player pool, so a test can tell a flash without a bullet from a full shot. The earlier tests
 * call StartShooting, StopShooting and Reset by hand on a still character; the later ones let lane
 * changes, death, a level load and a live enemy drive the same behaviour. A world has to be built
 * before anything else, since the behaviour and the pool are reached through it.
 */
#include "player/PlayerShootingBehavior.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <glm/geometric.hpp>

#include "player/CombatFixture.h"
#include "player/PlayerController.h"

namespace {

using baseenemy::EnemyOptions;
using baseenemy::EnemyParts;
using baseenemy::SpawnEnemy;
using playertest::CombatFixture;
using playertest::CombatWorldOptions;

class PlayerShootingTest : public CombatFixture {
protected:
    /// A still character: the level is over, so it neither runs nor meets anything, while the
    /// shooting behaviour, which does not look at the level, is driven by hand.
    void BuildStill() {
        CombatWorldOptions options;
        options.KillRange = 0.0f;
        options.StartingEquipment = Equipment::Riffle;
        Build(options);
        // BuildStill can run several times in one test, and entries from the previous world would
        // spoil the counts and point at that world's bullets.
        launched.clear();
        world().root->FinishLevel();
        // The subscription belongs to this world's pool, so it has to be made again after each
        // Build.
        world().bulletPools->PlayerBulletPool().OnObjectPicked().Add(
            [this](Bullet& b) { launched.push_back(&b); });
    }

    PlayerShootingBehavior& Shooting() { return *world().shooting; }
    int Flashes() const { return world().muzzleFlash->PlayCount(); }

    /// An enemy at an offset from the character, with a body too small to touch it.
    EnemyParts EnemyAt(const glm::vec3& offset) {
        EnemyOptions options;
        options.Position = Position() + offset;
        options.BodySize = glm::vec3(0.1f);
        return SpawnEnemy(world(), options);
    }

    std::vector<float> ShotTimes() const {
        std::vector<float> out;
        for (const Shot& s : shots)
            out.push_back(s.Time);
        return out;
    }

    // Bullets in the order they left the pool; the pointers are borrowed, not owned.
    std::vector<Bullet*> launched;
};

TEST_F(PlayerShootingTest, ShotsComeAtOnceAndThenEveryQuarterSecond) {
    BuildStill();
    world().Step(Dt);
    const float t0 = world().GetTime().time();
    Shooting().StartShooting();
    Shooting().StartShooting();  // already on: no second routine
    EXPECT_TRUE(Shooting().IsShooting());
    world().StepFor(0.6f, Dt);
    // With shots at 0, 0.25 and 0.5 seconds, the next would come at 0.75, beyond the 0.6 stepped.
    // A second routine would show up here as duplicate times. The comparison is exact, with no
    // tolerance.
    EXPECT_EQ(ShotTimes(), (std::vector<float>{t0, t0 + 0.25f, t0 + 0.5f}));
    EXPECT_EQ(launched.size(), 3u);
    EXPECT_EQ(Flashes(), 3);

    Shooting().StopShooting();
    EXPECT_FALSE(Shooting().IsShooting());
    // One second spans four intervals, so a routine that outlived the stop would add shots.
    world().StepFor(1.0f, Dt);
    EXPECT_EQ(shots.size(), 3u);
}

struct AimCase {
    const char* name;
    std::vector<glm::vec3> enemies;  ///< offsets from the character
    // Empty means that no enemy qualifies: ClosestEnemy is then null and the direction is +z.
    std::optional<int> target;       ///< index into enemies
    glm::vec3 direction;             ///< stored, not normalized
};

TEST_F(PlayerShootingTest, EachShotAimsAtTheClosestEnemyAheadOrStraightOn) {
    // In the last row the enemy at z -1 is behind and drops out. Of the other two, (-4, 0, 12) is
    // about 12.6 units away and (9, 0, 10) about 13.5, yet index 2 wins because only z counts and
    // 10 is less than 12.
    const AimCase cases[] = {
        {"no enemy: straight along +z", {}, std::nullopt, {0, 0, 1}},
        {"only behind: never aimed at", {{0, 0, -5}}, std::nullopt, {0, 0, 1}},
        {"ahead, across the track", {{-4, 0, 8}}, 0, {-4, 0, 8}},
        {"the nearer along z, not in space", {{0, 0, -1}, {-4, 0, 12}, {9, 0, 10}}, 2, {9, 0, 10}},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        BuildStill();
        world().Step(Dt);
        std::vector<EnemyParts> enemies;
        for (const glm::vec3& offset : c.enemies)
            enemies.push_back(EnemyAt(offset));
        const glm::vec3 muzzle = world().muzzle->Position();

        Shooting().StartShooting();
        // No step lies between the start and this check: the first shot is fired inside
        // StartShooting itself.
        ASSERT_EQ(shots.size(), 1u);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(Shooting().ShootDirection(), c.direction);
        EXPECT_EQ(Shooting().ClosestEnemy(), c.target ? enemies[*c.target].Enemy : nullptr);
        EXPECT_EQ(shots[0].Target.HasTarget, c.target.has_value());
        EXPECT_EQ(shots[0].From, muzzle);

        // From the muzzle, parallel to the line from the character to the target.
        const Bullet& bullet = *launched[0];
        // The spawner is the character's transform, although the bullet leaves from the muzzle.
        EXPECT_EQ(bullet.Spawner(), &world().character->GetTransform());
        const glm::vec3 flown = bullet.GetTransform().Position() - muzzle;
        // The bullet has already flown one frame at 32 units per second when StartShooting
        // returns, so it is not at the muzzle itself.
        EXPECT_NEAR(glm::length(flown), 32.0f * Dt, 1e-4f);
        // Both vectors are normalized because the stored direction keeps its full length; a dot
        // product of 1 then means parallel.
        EXPECT_NEAR(glm::dot(glm::normalize(flown), glm::normalize(c.direction)), 1.0f, 1e-5f);
    }
}

TEST_F(PlayerShootingTest, AnEnemyWithinOneUnitGetsAFlashButNoBulletAndTheRhythmHolds) {
    BuildStill();
    world().Step(Dt);
    const float t0 = world().GetTime().time();
    const EnemyParts enemy = EnemyAt({-0.8f, 0.0f, 0.0f});
    Shooting().StartShooting();
    EXPECT_EQ(Flashes(), 1);
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(launched.empty());
    // The enemy's z offset is exactly 0, which still counts as a target and not as behind.
    EXPECT_EQ(Shooting().ClosestEnemy(), enemy.Enemy);

    // Stepped away before the next shot, which comes on time and is aimed at it.
    enemy.Object->GetTransform().SetPosition(Position() + glm::vec3(0.0f, 0.0f, 10.0f));
    world().StepFor(0.3f, Dt);
    EXPECT_EQ(Flashes(), 2);
    // The interval runs from t0 although nothing was launched then; 0.3 seconds takes in the shot
    // at 0.25 but not the one at 0.5.
    EXPECT_EQ(ShotTimes(), std::vector<float>{t0 + 0.25f});
    EXPECT_EQ(shots[0].Target.HasTarget, true);
    EXPECT_EQ(shots[0].Target.Enemy, EnemyKind::Shooter);
    EXPECT_EQ(Shooting().ShootDirection(), glm::vec3(0.0f, 0.0f, 10.0f));
}

TEST_F(PlayerShootingTest, ARestartAfterAResetKeepsOneRhythm) {
    BuildStill();
    world().Step(Dt);
    Shooting().StartShooting();
    world().StepFrames(2, Dt);
    // A level load clears the flag while the routine still waits for its next step...
    Shooting().Reset();
    EXPECT_FALSE(Shooting().IsShooting());
    // ...and shooting may start again before that step comes.
    const float t1 = world().GetTime().time();
    Shooting().StartShooting();
    world().StepFor(0.6f, Dt);
    const std::vector<float> times = ShotTimes();
    // The first entry is the shot from before the reset. Had the old routine gone on as well, its
    // shots would fall two frames ahead of the new ones and raise the count above four.
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(std::vector<float>(times.begin() + 1, times.end()),
              (std::vector<float>{t1, t1 + 0.25f, t1 + 0.5f}));
}

TEST_F(PlayerShootingTest, TheLaneChangesStartAndStopShootingAtTheThreshold) {
    CombatWorldOptions options;
    options.StartingEquipment = Equipment::Riffle;
    Build(options);
    constexpr float threshold = -1.0f;

    world().Hold({10.0f, 10.0f});
    float lastX = Position().x;
    ASSERT_TRUE(world().StepUntil(
        [&] {
            // lastX is updated only while shooting is off, so it ends as the position last seen
            // before the start. Together with the current position it brackets the threshold.
            if (Shooting().IsShooting())
                return true;
            lastX = Position().x;
            return false;
        },
        1.0f));
    // Started in the first frame at or left of the threshold, with a shot at once.
    EXPECT_GT(lastX, threshold);
    EXPECT_LE(Position().x, threshold);
    EXPECT_EQ(shots.size(), 1u);
    // Shooting begins during the lane change, not on arrival in the left lane.
    ASSERT_EQ(Player().CurrentPositionState(), PositionState::TransitioningToLeft);

    HoldUntilLeft();
    world().StepFor(0.5f, Dt);
    EXPECT_TRUE(Shooting().IsShooting());

    world().Release();
    ASSERT_TRUE(world().StepUntil(
        [&] {
            // The same bracket the other way round: lastX now follows the position while shooting
            // is still on.
            if (!Shooting().IsShooting())
                return true;
            lastX = Position().x;
            return false;
        },
        1.0f));
    EXPECT_LE(lastX, threshold);
    EXPECT_GT(Position().x, threshold);
    const std::size_t fired = shots.size();
    world().StepFor(1.0f, Dt);
    EXPECT_EQ(shots.size(), fired);
    EXPECT_EQ(Player().CurrentPositionState(), PositionState::Right);
}

TEST_F(PlayerShootingTest, UnarmedTheCharacterNeverShoots) {
    Build();
    // This passes the threshold where the armed character starts to shoot, so the equipment makes
    // the difference.
    HoldUntilLeft();
    world().StepFor(1.0f, Dt);
    EXPECT_FALSE(Shooting().IsShooting());
    EXPECT_TRUE(shots.empty());
}

TEST_F(PlayerShootingTest, DeathAndTheLevelLoadEndTheShooting) {
    for (const bool death : {true, false}) {
        SCOPED_TRACE(death ? "death" : "level load");
        CombatWorldOptions options;
        options.StartingEquipment = Equipment::Riffle;
        Build(options);
        HoldUntilLeft();
        ASSERT_TRUE(Shooting().IsShooting());
        world().Release();
        if (death)
            Player().DieFrom(HarmSource::Bomb, 0.0f);
        else
            world().flow->LoadLevel();
        // Nothing has been stepped since the release, so the character has not moved back over the
        // threshold; the death or the load itself ended the shooting.
        EXPECT_FALSE(Shooting().IsShooting());
        const std::size_t fired = shots.size();
        world().StepFor(1.0f, Dt);
        EXPECT_EQ(shots.size(), fired);
    }
}

}  // namespace

TEST_F(PlayerShootingTest, TheArmedCharacterShootsAnEnemyAheadToDeath) {
    CombatWorldOptions options;
    options.StartingEquipment = Equipment::Riffle;
    Build(options);
    std::vector<int> hits;
    CombatEvents::OnEnemyHit().Add([&](EnemyKind, int life) { hits.push_back(life); });
    int killedByBullets = 0;
    CombatEvents::OnEnemyKilled().Add(
        [&](EnemyKind, bool slammed, bool) { killedByBullets += slammed ? 0 : 1; });
    HoldUntilLeft();
    // The run to the left lane already fired shots with no enemy to aim at, which would fail the
    // target checks below.
    shots.clear();

    EnemyOptions enemyOptions;
    enemyOptions.Position = {LeftX, 0.0f, Position().z + 12.0f};
    const EnemyParts enemy = SpawnEnemy(world(), enemyOptions);
    ASSERT_TRUE(world().StepUntil([&] { return !enemy.Enemy->IsAlive(); }, 2.0f));
    // Each entry is the life left after a hit. The third bullet kills and is reported as a kill,
    // not as a further hit.
    EXPECT_EQ(hits, (std::vector<int>{2, 1}));
    EXPECT_EQ(killedByBullets, 1);
    EXPECT_FALSE(Player().IsAttacking());
    // Aimed at the enemy until it died; straight on once none is left.
    ASSERT_GE(shots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(shots[i].Target.HasTarget);
    // Longer than one interval, so at least one shot comes after the enemy's death.
    world().StepFor(0.3f, Dt);
    EXPECT_FALSE(shots.back().Target.HasTarget);
    EXPECT_EQ(Shooting().ShootDirection(), glm::vec3(0.0f, 0.0f, 1.0f));
}
