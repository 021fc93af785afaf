/*
 * Runs the character into bullets, heals, rifle pickups, enemies and a shield punch, and checks
 * the outcome of each contact. A test builds a world, sets the scene, clears the report log, then
 * steps until a condition holds or time runs out. The log is compared as a whole list, so an extra
 * report, a lost one or a changed order fails the test. Feedback play counts, animator triggers,
 * life and the playing state confirm the same outcome from other sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/EnemiesManager.h"
#include "player/CombatFixture.h"
#include "player/PlayerController.h"

namespace {

using baseenemy::EnemyOptions;
using baseenemy::EnemyParts;
using baseenemy::SpawnEnemy;
using playertest::CombatFixture;
using playertest::CombatWorldOptions;
using Lines = std::vector<std::string>;

class PlayerCombatTest : public CombatFixture {
protected:
    /// Steps until the bullet has met the character or flown past it.
    void StepPast(const Bullet& bullet) {
        // The character's z is read once, before stepping, so the goal does not move as the
        // character runs. The bullet starts two units ahead and must end two behind that point.
        // The result of StepUntil is not checked: after one second the test simply goes on.
        const float z = Position().z;
        world().StepUntil([&] { return bullet.GetTransform().Position().z < z - 2.0f; }, 1.0f);
    }

    /// An enemy whose kill range the character will run into, `ahead` units before it.
    EnemyParts EnemyAhead(float x, float ahead) {
        // Distance is measured from where the character stands at the call, so place the enemy
        // just before the run towards it begins.
        EnemyOptions options;
        options.Position = {x, 0.0f, Position().z + ahead};
        options.BodySize = glm::vec3(0.2f);
        return SpawnEnemy(world(), options);
    }
};

struct LifeCase {
    const char* name;
    int startLife;
    bool oneShot;
    Lines reports;
    bool dies;
};

TEST_F(PlayerCombatTest, EnemyBulletsTakeALifeOrKill) {
    const LifeCase cases[] = {
        {"life 3, an ordinary bullet", 3, false, {"life 2", "hit bullet 2"}, false},
        {"life 2, an ordinary bullet", 2, false, {"life 1", "hit bullet 1"}, false},
        // The death starts before the 0 is announced.
        {"life 1, an ordinary bullet", 1, false, {"killed bullet", "life 0"}, true},
        {"life 3, a one-shot bullet", 3, true, {"killed one_shot_bullet"}, true},
        {"life 1, a one-shot bullet", 1, true, {"killed one_shot_bullet"}, true},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // SetLife itself reports a life line, even when the value does not change, so the log is
        // cleared after it and not before.
        Player().SetLife(c.startLife);
        reports.clear();

        const Bullet& bullet = FireAtCharacter(c.oneShot);
        StepPast(bullet);
        EXPECT_EQ(reports, c.reports);
        // The hurt feedback plays once for every row, whether the bullet takes a life or kills.
        EXPECT_EQ(Plays("Hurt"), 1);
        EXPECT_EQ(GameManager::IsGamePlaying(), !c.dies);
        EXPECT_EQ(Triggers("Die"), c.dies ? 1 : 0);
        // The character does not stop the bullet.
        EXPECT_TRUE(bullet.GetGameObject().ActiveSelf());
    }
}

TEST_F(PlayerCombatTest, ContactsAreIgnoredOnceTheLevelIsOver) {
    Build();
    world().root->FinishLevel();
    // The reference turns false once its object is destroyed, so it can still be tested at the end
    // to show that the heal was not used up.
    const engine::Ref<engine::GameObject> heal(AddTrigger("Heal", Position() + glm::vec3(0, 1, 0)));
    AddTrigger("Pickup", Position() + glm::vec3(0, 1, 0));
    const Bullet& bullet = FireAtCharacter(true);
    StepPast(bullet);
    world().Step(Dt);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Plays("Hurt"), 0);
    EXPECT_TRUE(heal);
    EXPECT_EQ(world().equipment->CurrentEquipment(), Equipment::None);
}

struct HealCase {
    int startLife;
    Lines reports;
};

TEST_F(PlayerCombatTest, AHealGivesALifeBackUpToTheTotalAndIsUsedUp) {
    const HealCase cases[] = {{1, {"life 2", "pickup heal"}},
                              {2, {"life 3", "pickup heal"}},
                              // At full life the event still comes, with the total.
                              {3, {"life 3", "pickup heal"}}};
    for (const HealCase& c : cases) {
        SCOPED_TRACE(c.startLife);
        Build();
        Player().SetLife(c.startLife);
        reports.clear();
        const engine::Ref<engine::GameObject> heal(
            AddTrigger("Heal", {RightX, 1.0f, Position().z + 2.0f}));
        // The heal being destroyed is the signal that it was taken; the time limit only ends a run
        // in which that never happens.
        ASSERT_TRUE(world().StepUntil([&] { return !heal; }, 2.0f));
        EXPECT_EQ(reports, c.reports);
        // Starting lives 1, 2 and 3 give 2, 3 and 3, the cap being the playerLife of 3 in the
        // fixture's tuning.
        EXPECT_EQ(Player().LifeCurrent(), std::min(c.startLife + 1, 3));
        EXPECT_EQ(Plays("Heal"), 1);
    }
}

struct RiflePickupCase {
    const char* name;
    bool inLeftLane;
    Equipment starting;
    bool shoots;
    Lines reports;
};

TEST_F(PlayerCombatTest, TheRifleArmsTheCharacterAndShootsOnlyInTheLeftLane) {
    const RiflePickupCase cases[] = {
        {"right lane: armed, no shooting", false, Equipment::None, false, {"pickup rifle"}},
        {"left lane: armed and shooting at once", true, Equipment::None, true, {"pickup rifle"}},
        {"already armed: nothing", false, Equipment::Riffle, false, {}},
    };
    for (const RiflePickupCase& c : cases) {
        SCOPED_TRACE(c.name);
        CombatWorldOptions options;
        options.StartingEquipment = c.starting;
        Build(options);
        // The screen stays held afterwards, which keeps the character in the left lane while it
        // runs over the pickup.
        if (c.inLeftLane)
            HoldUntilLeft();
        ASSERT_FALSE(world().shooting->IsShooting());
        reports.clear();
        const float laneX = c.inLeftLane ? LeftX : RightX;
        engine::GameObject& pickup = AddTrigger("Pickup", {laneX, 1.0f, Position().z + 2.0f});
        // 32 frames of 1/32 s make one second. At 6 units per second on the right or 4 on the
        // left, the character passes a pickup 2 units ahead by more than the 1 unit asserted next.
        world().StepFrames(32, Dt);
        ASSERT_GT(Position().z, pickup.GetTransform().Position().z + 1.0f);

        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(world().equipment->CurrentEquipment(), Equipment::Riffle);
        EXPECT_TRUE(world().animator->GetBool(engine::Animator::StringToHash("HasGun")));
        // A character that already has the rifle reports nothing and plays nothing, so the
        // expected count follows from the row's report list.
        EXPECT_EQ(Plays("Pickup"), c.reports.empty() ? 0 : 1);
        EXPECT_EQ(world().shooting->IsShooting(), c.shoots);
        EXPECT_EQ(!shots.empty(), c.shoots);
        // The pickup stays where it is.
        EXPECT_FALSE(pickup.IsMarkedForDestroy());
    }
}

TEST_F(PlayerCombatTest, TheDashKillsTheEnemyAndEndsExactlyInTheLane) {
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left lane" : "right lane");
        Build();
        if (left)
            HoldUntilLeft();
        const float laneX = left ? LeftX : RightX;
        // Off the lane's centre line, so the dash pulls the character sideways.
        const float enemyX = laneX + 0.4f;
        const EnemyParts enemy = EnemyAhead(enemyX, 3.0f);
        ASSERT_TRUE(world().StepUntil([&] { return Player().IsAttacking(); }, 2.0f));
        // Build() empties the list for each lane, so this demands exactly one haptic per dash.
        EXPECT_EQ(haptics.Presets,
                  std::vector<engine::HapticType>{engine::HapticType::MediumImpact});
        EXPECT_EQ(Plays("Kill"), 1);
        const PositionState state = Player().CurrentPositionState();

        // Released or held, nothing changes lanes while the dash runs; bullets do nothing.
        world().Release();
        const Bullet& bullet = FireAtCharacter(false);
        world().StepFrames(4, Dt);
        // Makes sure the bullet has really gone past during the dash; otherwise the unchanged life
        // checked below would prove nothing.
        ASSERT_LT(bullet.GetTransform().Position().z, Position().z);
        EXPECT_EQ(Player().CurrentPositionState(), state);
        EXPECT_TRUE(Player().IsAttacking());
        // The enemy outlives the start of the dash and is dead only when the dash has ended.
        EXPECT_TRUE(enemy.Enemy->IsAlive());

        ASSERT_TRUE(world().StepUntil([&] { return !Player().IsAttacking(); }, 1.0f));
        // An exact comparison: the dash started towards x 2.4 or -1.6, yet must finish on 2 or -2
        // with no remainder. Forward, it ends level with the kill range.
        EXPECT_EQ(Position().x, laneX);
        EXPECT_FLOAT_EQ(Position().z, enemy.KillRange->GetTransform().Position().z);
        EXPECT_EQ(Plays("StopKill"), 1);
        EXPECT_FALSE(enemy.Enemy->IsAlive());
        EXPECT_TRUE(enemy.Enemy->DiedSlammed());
        EXPECT_EQ(Player().LifeCurrent(), 3);
        EXPECT_EQ(Plays("Hurt"), 0);
        EXPECT_TRUE(GameManager::IsGamePlaying());
    }
}

TEST_F(PlayerCombatTest, ADashDuringALaneChangeLeavesXWhereTheDashPutIt) {
    CombatWorldOptions options;
    options.ChangeLaneTime = 2.0f;  // the lane change outlasts the dash
    Build(options);
    // Between the lanes, where the slow move left will meet it.
    const EnemyParts enemy = EnemyAhead(0.3f, 2.6f);
    world().Hold({10.0f, 10.0f});
    ASSERT_TRUE(world().StepUntil([&] { return Player().IsAttacking(); }, 2.0f));
    // Guards the setup: had the lane change already finished, the rest would test an ordinary dash
    // within a lane.
    ASSERT_EQ(Player().CurrentPositionState(), PositionState::TransitioningToLeft);

    ASSERT_TRUE(world().StepUntil([&] { return !Player().IsAttacking(); }, 1.0f));
    EXPECT_EQ(Player().CurrentPositionState(), PositionState::TransitioningToLeft);
    // Not pulled onto a lane: the unfinished lane move may have carried it one frame on.
    EXPECT_NE(Position().x, LeftX);
    EXPECT_NE(Position().x, RightX);
    // The lane change covers 4 units in 2 s, on average 0.0625 a frame, so 0.2 leaves room for
    // that drift around the enemy's x.
    EXPECT_NEAR(Position().x, 0.3f, 0.2f);
    EXPECT_FALSE(enemy.Enemy->IsAlive());
}

TEST_F(PlayerCombatTest, TheShieldPunchThrowsTheBodyAndKills) {
    Build();
    const glm::vec3 force{0.5f, 4.0f, -6.0f};
    Player().GetHurtByShield(force);
    // A kinematic body would not be moved by its velocity, so the punch has to switch that off. No
    // frame is stepped before the velocity is read, so it still equals the force exactly.
    EXPECT_FALSE(world().body->IsKinematic());
    EXPECT_EQ(world().body->Velocity(), force);
    EXPECT_EQ(reports, Lines{"killed shield"});
    EXPECT_FALSE(GameManager::IsGamePlaying());
    // The next load makes the body kinematic again.
    world().flow->LoadLevel();
    EXPECT_TRUE(world().body->IsKinematic());
}

TEST_F(PlayerCombatTest, EachDeathReportsItsCause) {
    struct Case {
        HarmSource cause;
        float delay;
    };
    const Case cases[] = {{HarmSource::Bomb, 0.0f}, {HarmSource::Patroller, 0.3f}};
    // One world serves both rows, with LoadLevel bringing the character back to life between them.
    // Animator trigger counts carry on across loads, hence the baseline taken in each pass.
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.cause));
        world().flow->LoadLevel();
        reports.clear();
        const int dies = Triggers("Die");
        Player().DieFrom(c.cause, c.delay);
        // Cause, report and lost game are all there before any frame is stepped; the delay
        // postpones only the animation.
        EXPECT_EQ(reports, Lines{std::string("killed ") + ToString(c.cause)});
        EXPECT_EQ(Player().LastHarm(), c.cause);
        EXPECT_FALSE(GameManager::IsGamePlaying());
        EXPECT_EQ(Triggers("Die"), c.delay > 0.0f ? dies : dies + 1);
        // One frame more than the delay, so that the delayed trigger has fired by the end; the
        // count must then be exactly one up in both rows.
        world().StepFor(c.delay + Dt, Dt);
        EXPECT_EQ(Triggers("Die"), dies + 1);
    }
}

}  // namespace
