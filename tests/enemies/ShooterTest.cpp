/*
 * Checks when a shooting enemy fires, where it aims and what makes it stop. Each shooter is added
 * with the same burst settings, the world is stepped in frames of 1/32 second, and the fixture's
 * shots list is compared with a fixed timetable. The timetable counts from the moment the shooter
 * is added, with the character already in range, so the character must be placed first. Shots
 * accumulate in that list, so tests that loop over several shooters clear it in each pass.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "enemies/EnemyKindsFixture.h"

namespace {

using kindstest::EnemyKindsTest;
using kindstest::EnemyParts;

constexpr int IsShootingBool = engine::Animator::StringToHash("IsShooting");

// Holds the muzzle, particles and dead material of the shooter added last; every AddShooter call
// replaces them.
class ShooterTest : public EnemyKindsTest {
protected:
    /// A shooter in the open lane at z = 30, facing back down the track: frequency 4, bursts of
    /// 3, a 1 s pause, bullets of 12 units per second over 15 units.
    EnemyShooter& AddShooter(const glm::vec3& position = {-2.0f, 0.0f, 30.0f}, float yaw = 180.0f) {
        return AddEnemy<EnemyShooter>(
            "Shooter", position, yaw, [&](EnemyShooter& shooter, EnemyParts& parts) {
                EnemyShooter::BurstSettings burst;
                // With these values a burst opens 0.5 seconds after the alert and each shot comes
                // at the end of a quarter second interval: 0.75, 1.0, 1.25. After the pause the
                // next burst opens at 2.25, so the pattern repeats every 1.75 seconds.
                burst.InitialTimeToAttack = 0.5f;
                burst.ShootFrequency = 4.0f;
                burst.NbBulletsInPattern = 3;
                burst.TimeBetweenPatterns = 1.0f;
                burst.BulletSpeed = 12.0f;
                burst.BulletStopDistance = 15.0f;
                shooter.SetBurstSettings(burst);
                muzzle = &AddMuzzle(*parts.Object);
                shooter.SetBulletStartPos(muzzle);
                particles = &parts.Object->AddComponent<engine::ParticleSystem>();
                shooter.SetShootParticles(particles);
                deadMat = kindstest::MakeMaterial("Dead");
                shooter.SetDeadMaterial(deadMat);
            });
    }

    /// Game seconds since `from` of every shot so far.
    std::vector<double> ShotTimes(double from) const {
        // Subtracting the start time makes the result comparable with the timetable however long
        // the world has already run.
        std::vector<double> times;
        for (const auto& shot : shots)
            times.push_back(shot.Time - from);
        return times;
    }

    /// The latest bullet the shooter fired.
    Bullet* LastBulletOf(const EnemyShooter& shooter) {
        // Stays null when no bullet of this shooter is found, so callers must check the result.
        Bullet* last = nullptr;
        // The bullets of one shooter share a speed, so the one that has flown the least distance
        // was fired last. Bullets from others are left out by comparing the spawner.
        for (Bullet* bullet : world.GetScene().FindObjectsOfType<Bullet>()) {
            if (bullet->Spawner() == &shooter.GetTransform() &&
                (last == nullptr || bullet->CurrentDistance() < last->CurrentDistance()))
                last = bullet;
        }
        return last;
    }

    engine::Transform* muzzle = nullptr;
    engine::ParticleSystem* particles = nullptr;
    engine::MaterialPtr deadMat;
};

TEST_F(ShooterTest, BurstsOfThreeAQuarterSecondApartWithASecondBetween) {
    // In cover: the straight shots fly past down the open lane.
    HoldCharacterAt({2.0f, 0.0f, 24.0f});
    // Taken before the shooter exists, because its first wait starts while it is being added.
    const double created = world.GetTime().timeAsDouble();
    EnemyShooter& shooter = AddShooter();
    const EnemyParts parts = rigs.back();
    // Within 10 units at once: alerted in its first step.
    EXPECT_EQ(alerts, std::vector<EnemyKind>{EnemyKind::Shooter});
    EXPECT_EQ(parts.Alert->PlayCount(), 1);

    struct Moment {
        float Time;
        bool Shooting;
        std::size_t Shots;
    };
    // The times sit on the changes or one frame before them: at 0.46875 the wait still runs, at
    // 0.5 the burst is open with no shot yet. The third shot closes the burst in the same frame,
    // so 1.25 already reads as not shooting.
    const Moment moments[] = {{0.46875f, false, 0}, {0.5f, true, 0},   {0.75f, true, 1},
                              {1.0f, true, 2},      {1.25f, false, 3}, {2.21875f, false, 3},
                              {2.25f, true, 3},     {2.5f, true, 4},   {3.0f, false, 6}};
    float now = 0.0f;
    for (const Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << "t = " << m.Time);
        // Moments are absolute, so only the difference from the last one is stepped.
        StepSeconds(m.Time - now);
        now = m.Time;
        EXPECT_EQ(parts.Animator->GetBool(IsShootingBool), m.Shooting);
        EXPECT_EQ(shooter.IsShooting(), m.Shooting);
        EXPECT_EQ(shots.size(), m.Shots);
    }
    const std::vector<double> expected{0.75, 1.0, 1.25, 2.5, 2.75, 3.0};
    // Guards the indexing in the loop below against a list of the wrong length.
    ASSERT_EQ(ShotTimes(created).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ShotTimes(created)[i], expected[i], 1e-4) << "shot " << i;
    EXPECT_EQ(particles->PlayCount(), 6);
}

TEST_F(ShooterTest, ACharacterRunningDownTheOpenLaneIsNoticedShotAndKilledOnItsLastLife) {
    AddShooter({-2.0f, 0.0f, 40.0f});
    // The held input brings the character into the open lane at x = -2, the lane in which the
    // shooter aims at it.
    world.Hold({100.0f, 100.0f});
    ASSERT_TRUE(world.StepUntil([&] { return !alerts.empty(); }, 15.0f));
    EXPECT_EQ(alerts, std::vector<EnemyKind>{EnemyKind::Shooter});
    EXPECT_NEAR(CharacterPosition().x, -2.0f, 1e-3f);
    ASSERT_TRUE(world.StepUntil([&] { return !kills.empty(); }, 5.0f));
    EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::Bullet});
    EXPECT_EQ(world.player->LifeCurrent(), 0);
    EXPECT_FALSE(GameManager::IsGamePlaying());
    // Keeps the loop below from passing on an empty list.
    ASSERT_GE(shots.size(), 3u);
    for (const auto& shot : shots)
        EXPECT_TRUE(shot.Target.AtCharacter);
    // The kill came while the character was still in front of the shooter, not after running past
    // it.
    EXPECT_LT(CharacterPosition().z, 40.0f);
}

TEST_F(ShooterTest, AimsAtTheCharacterInTheOpenLaneAndStraightBackOtherwise) {
    for (const float laneX : {-2.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "character at x = " << laneX);
        // The two shooters stand 50 units apart, more than three times the 15 units a bullet
        // flies, so the passes cannot disturb each other.
        const glm::vec3 e{-2.0f, 0.0f, laneX < 0.0f ? 30.0f : 80.0f};
        const glm::vec3 character{laneX, 0.0f, e.z - 6.0f};
        HoldCharacterAt(character);
        shots.clear();
        // Facing sideways: the straight shots do not follow the facing.
        EnemyShooter& shooter = AddShooter(e, 90.0f);
        // The moment of the first shot: 0.5 seconds of waiting and one interval of 0.25.
        StepSeconds(0.75f);
        ASSERT_EQ(shots.size(), 1u);
        const bool atCharacter = laneX < 0.0f;
        EXPECT_EQ(shots[0].Who, Shooter::ShooterEnemy);
        EXPECT_EQ(shots[0].Target.AtCharacter, atCharacter);
        EXPECT_EQ(shots[0].Target.HasTarget, atCharacter);
        EXPECT_EQ(shots[0].From, muzzle->Position());
        // Without a target it aims one unit down the track from itself, towards negative z.
        const glm::vec3 aim = atCharacter ? character : e - glm::vec3(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(shooter.AimTarget(), aim);
        // From the shooter's own position, not the muzzle, towards the aim.
        const Bullet* bullet = LastBulletOf(shooter);
        ASSERT_NE(bullet, nullptr);
        // The direction is (0, 0, -1) in both passes, as the character in the open lane stands
        // straight ahead; AimTarget and the AtCharacter flag tell the two cases apart.
        const glm::vec3 expected = glm::normalize(aim - e);
        EXPECT_GT(glm::dot(bullet->GetTransform().Forward(), expected), 0.9999f);
        EXPECT_EQ(bullet->Speed(), 12.0f);
        EXPECT_EQ(bullet->StopDistance(), 15.0f);
        // Removed so that its later shots do not enter the next pass's list, where exactly one is
        // expected.
        world.GetScene().Destroy(shooter.GetGameObject());
        Step();
    }
}

TEST_F(ShooterTest, ShootingEndsAtTheCheckAfterTheBurstWhenTheCharacterPassesOrTheLevelEnds) {
    // Passing comes first because ending the level also ends the game for whatever follows.
    for (const bool passes : {true, false}) {
        SCOPED_TRACE(passes ? "character passes" : "level ends");
        const glm::vec3 e{-2.0f, 0.0f, passes ? 30.0f : 80.0f};
        HoldCharacterAt(e - glm::vec3(0.0f, 0.0f, 5.0f));
        shots.clear();
        AddShooter(e);
        StepSeconds(0.8125f);  // one shot of the first burst fired
        ASSERT_EQ(shots.size(), 1u);
        if (passes)
            PlaceCharacter({2.0f, 0.0f, e.z + 1.0f});
        else
            world.player->DieFrom(HarmSource::Bomb, 0.0f);
        // The running burst is fired to its end, then nothing more.
        StepSeconds(3.0f);
        EXPECT_EQ(shots.size(), 3u);
    }
}

TEST_F(ShooterTest, ACharacterCloserThanTheMinimumDistanceIsNotShotButTheBurstCountsOn) {
    const glm::vec3 e{-2.0f, 0.0f, 30.0f};
    HoldCharacterAt(e - glm::vec3(0.0f, 0.0f, 0.5f));
    const double created = world.GetTime().timeAsDouble();
    AddShooter(e);
    const EnemyParts parts = rigs.back();
    // Exactly the length of the wait and the first burst. Its three shots are withheld, but each
    // still uses up its place.
    StepSeconds(1.25f);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(parts.Animator->GetBool(IsShootingBool));  // the burst is over
    EXPECT_EQ(particles->PlayCount(), 0);
    PlaceCharacter(e - glm::vec3(0.0f, 0.0f, 3.0f));
    StepSeconds(1.75f);
    // The same times as the second burst of an undisturbed shooter: the withheld shots neither
    // delayed the pattern nor were made up for later.
    const std::vector<double> expected{2.5, 2.75, 3.0};
    ASSERT_EQ(shots.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ShotTimes(created)[i], expected[i], 1e-4);
}

TEST_F(ShooterTest, AKilledShooterTurnsToItsDeadMaterialAndFiresNoMore) {
    for (const bool dash : {false, true}) {
        SCOPED_TRACE(dash ? "dash" : "bullets");
        const glm::vec3 e{-2.0f, 0.0f, dash ? 80.0f : 30.0f};
        HoldCharacterAt({2.0f, 0.0f, e.z - 6.0f});  // in cover
        shots.clear();
        EnemyShooter& shooter = AddShooter(e);
        const EnemyParts parts = rigs.back();
        // Between the first shot at 0.75 and the second at 1.0, so that death has to break off a
        // running burst.
        StepSeconds(0.8125f);  // in the middle of the first burst
        ASSERT_EQ(shots.size(), 1u);
        if (dash) {
            parts.KillRange->GetKilled();
        } else {
            for (int hit = 0; hit < 3; ++hit) {
                // Read before each bullet, so that the wait below ends at this bullet's hit and
                // the next is not fired too early.
                const int life = shooter.CurrentLife();
                FireCharacterBullet(CharacterPosition() + glm::vec3(0.0f, 1.0f, 0.0f),
                                    e + glm::vec3(0.0f, 1.0f, 0.0f));
                ASSERT_TRUE(world.StepUntil([&] { return shooter.CurrentLife() < life; }, 1.0f));
            }
        }
        ASSERT_FALSE(shooter.IsAlive());
        EXPECT_EQ(parts.Hurt->IsPlaying(), false);
        // Death cuts off the hurt effect instead of letting it play on over the dead material.
        EXPECT_GE(parts.Hurt->StopCount(), 1);
        // The rig's renderer has two slots, and death must replace the material in both.
        ASSERT_EQ(parts.Renderer->MaterialCount(), 2u);
        for (const engine::MaterialPtr& slot : parts.Renderer->SharedMaterials())
            EXPECT_EQ(slot, deadMat);
        // Counted only now, because the burst goes on while the bullets are in flight and may add
        // shots before the last hit. Three seconds then exceed a whole 1.75 second cycle, so a
        // pattern still running would show.
        const std::size_t fired = shots.size();
        StepSeconds(3.0f);
        EXPECT_EQ(shots.size(), fired);
        EXPECT_FALSE(shooter.IsShooting());
    }
}

}  // namespace
