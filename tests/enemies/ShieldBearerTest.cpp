/*
 * Tests an enemy that carries a shield, from noticing the character and charging to the hit, and
 * what can and cannot kill it. Each test adds a bearer with a shield plate, moves the character or
 * lets it run, steps the world in frames of 1/32 second and reads the fixture's alerts and kills.
 * Tests that are not about the charge cut the detection distance to 1 unit so that the bearer
 * stays where it was put.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "enemies/EnemyKindsFixture.h"

namespace {

using kindstest::EnemyKindsTest;
using kindstest::EnemyParts;

constexpr int RunTrigger = engine::Animator::StringToHash("Run");

// The shield and punch pointers belong to the bearer added last, so a looping test must finish
// with one bearer before it adds another.
class ShieldBearerTest : public EnemyKindsTest {
protected:
    /// A bearer with its shield (a trigger plate) carried just in front of it.
    EnemyShield& AddBearer(const glm::vec3& position, float yaw,
                           EnemyBehavior::Settings settings = {}) {
        return AddEnemy<EnemyShield>(
            "Bearer", position, yaw,
            [&](EnemyShield& bearer, EnemyParts& parts) {
                auto& plate =
                    world.GetScene().CreateGameObject("Shield", &parts.Object->GetTransform());
                // The position is relative to the bearer and turns with it: for a bearer at z = 30
                // with a yaw of 180 the plate stands at z = 29.4.
                plate.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.6f});
                auto& box = plate.AddComponent<engine::BoxCollider>();
                box.SetSize({1.2f, 2.0f, 0.2f});
                box.SetIsTrigger(true);
                shield = &plate.AddComponent<Shield>();
                // Linking goes both ways; afterwards the shield can name its bearer, which the
                // charge test checks through Enemy().
                bearer.SetShield(shield);
                punch = &AddFeedbacks(*parts.Object, "Punch", 0.3f);
                bearer.SetPunchFeedbacks(punch);
            },
            settings);
    }

    Shield* shield = nullptr;
    engine::Feedbacks* punch = nullptr;
};

TEST_F(ShieldBearerTest, NoticesAtTenUnitsChargesAfterHalfASecondAndThrowsTheCharacterAway) {
    // The character runs up the right lane; the bearer stands in it, facing it.
    const glm::vec3 start{2.0f, 0.0f, 30.0f};
    EnemyShield& bearer = AddBearer(start, 180.0f);
    const EnemyParts parts = rigs.back();
    EXPECT_EQ(shield->Enemy(), &bearer);

    ASSERT_TRUE(world.StepUntil([&] { return !alerts.empty(); }, 5.0f));
    EXPECT_EQ(alerts, std::vector<EnemyKind>{EnemyKind::Shield});
    EXPECT_EQ(parts.Alert->PlayCount(), 1);
    const float noticed = glm::distance(CharacterPosition(), start);
    EXPECT_LE(noticed, 10.0f);
    // The character may cover up to 6 / 32 = 0.1875 units in the frame that brings it into range,
    // so the first sighting lies between about 9.81 and 10 units.
    EXPECT_GT(noticed, 10.0f - 6.0f * FrameDt - 1e-3f);

    // Fourteen frames, two short of the half second; the next two complete it and the charge
    // begins.
    StepSeconds(0.4375f);
    EXPECT_EQ(parts.Animator->TriggerCount(RunTrigger), 0);
    EXPECT_EQ(bearer.GetTransform().Position(), start);
    StepSeconds(0.0625f);
    EXPECT_EQ(parts.Animator->TriggerCount(RunTrigger), 1);
    ASSERT_TRUE(bearer.IsCharging());
    // Straight along its facing at 25 units per second.
    const glm::vec3 before = bearer.GetTransform().Position();
    Step(2);
    const glm::vec3 moved = bearer.GetTransform().Position() - before;
    // Two frames at 25 units per second make 1.5625 units, towards negative z because the bearer
    // is turned by 180 degrees.
    EXPECT_NEAR(moved.z, -25.0f * 2.0f * FrameDt, 1e-3f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-5f);

    ASSERT_TRUE(world.StepUntil([&] { return !kills.empty(); }, 1.0f));
    EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::Shield});
    EXPECT_FALSE(GameManager::IsGamePlaying());
    EXPECT_EQ(punch->PlayCount(), 1);
    // Released to physics and thrown along the bearer's forward plus up: (0, 1, -1).
    EXPECT_FALSE(world.body->IsKinematic());
    // Normalized, so the direction of the throw is checked but not its strength. Equal parts up
    // and forward give 1 / sqrt(2) = 0.7071 each.
    const glm::vec3 throwDirection = glm::normalize(world.body->Velocity());
    EXPECT_NEAR(throwDirection.x, 0.0f, 1e-3f);
    EXPECT_NEAR(throwDirection.y, 0.7071f, 1e-3f);
    EXPECT_NEAR(throwDirection.z, -0.7071f, 1e-3f);

    // The charge stops where it is; the bearer lives on, registered.
    EXPECT_FALSE(bearer.IsCharging());
    const glm::vec3 stopped = bearer.GetTransform().Position();
    // A charge still running would move it 7.8 units in ten frames.
    Step(10);
    EXPECT_EQ(bearer.GetTransform().Position(), stopped);
    EXPECT_TRUE(bearer.IsAlive());
    EXPECT_EQ(EnemiesManager::GetClosestEnemy(0.0f), &bearer);
}

TEST_F(ShieldBearerTest, ABearerThatMissesRunsOnAlongItsFacing) {
    // In the open lane, the character in cover: the charge passes it by.
    HoldCharacterAt({2.0f, 0.0f, 22.0f});
    EnemyShield& bearer = AddBearer({-2.0f, 0.0f, 30.0f}, 180.0f);
    StepSeconds(0.5f);
    ASSERT_TRUE(bearer.IsCharging());
    StepSeconds(2.0f);
    const glm::vec3 at = bearer.GetTransform().Position();
    EXPECT_NEAR(at.x, -2.0f, 1e-4f);
    // Two seconds of charge cover 50 units, from 30 to -20; the extra unit allows for about one
    // frame of delay.
    EXPECT_LT(at.z, 30.0f - 25.0f * 2.0f + 1.0f);
    EXPECT_TRUE(bearer.IsCharging());
    EXPECT_TRUE(kills.empty());
}

TEST_F(ShieldBearerTest, CharacterBulletsBounceOffOnlyTheDashKills) {
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    EnemyBehavior::Settings settings;
    settings.HasLife = false;
    settings.PlayerDetectionDistance = 1.0f;  // stays put
    const glm::vec3 e{-2.0f, 0.0f, 30.0f};
    EnemyShield& bearer = AddBearer(e, 180.0f, settings);
    const EnemyParts parts = rigs.back();
    // Five shots are more than its life of 3, so the bearer would be dead by the end if the
    // bullets counted.
    for (int shot = 0; shot < 5; ++shot) {
        FireCharacterBullet(e + glm::vec3(0.0f, 1.0f, -6.0f), e + glm::vec3(0.0f, 1.0f, 0.0f));
        // Exactly one also shows that the bullet of the previous round has been returned.
        EXPECT_EQ(FlyingFrom(*world.player), 1);
        // Returned at the hit, long before the end of its 30 units.
        StepSeconds(0.3125f);
        EXPECT_EQ(FlyingFrom(*world.player), 0) << "bullet " << shot;
    }
    EXPECT_TRUE(bearer.IsAlive());
    EXPECT_EQ(bearer.CurrentLife(), 3);
    EXPECT_EQ(parts.Hurt->PlayCount(), 0);

    parts.KillRange->GetKilled();
    EXPECT_FALSE(bearer.IsAlive());
    EXPECT_TRUE(bearer.DiedSlammed());
    EXPECT_FALSE(parts.Body->IsKinematic());
    // Velocity times mass gives the impulse, so the check holds for whatever mass the rig has. It
    // points to positive z, backwards from the bearer's facing.
    EXPECT_NEAR(parts.Body->Velocity().z * parts.Body->Mass(), 15.0f, 1e-3f);
    EXPECT_EQ(EnemiesManager::GetClosestEnemy(0.0f), nullptr);
}

TEST_F(ShieldBearerTest, AShieldTouchedAfterItsBearerFellOrTheLevelEndedHurtsNobody) {
    // The level is ended in the second pass, since the first needs a game that is still running.
    // The bearers stand 30 units apart because the first stays in the scene.
    for (const bool bearerDead : {true, false}) {
        SCOPED_TRACE(bearerDead ? "bearer dead" : "level over");
        const glm::vec3 e{-2.0f, 0.0f, bearerDead ? 30.0f : 60.0f};
        HoldCharacterAt({2.0f, 0.0f, 0.0f});
        EnemyBehavior::Settings settings;
        settings.PlayerDetectionDistance = 1.0f;
        AddBearer(e, 180.0f, settings);
        const EnemyParts parts = rigs.back();
        if (bearerDead) {
            parts.KillRange->GetKilled();
            parts.Body->SetIsKinematic(true);  // keep the body where the shield can be reached
        } else {
            world.player->DieFrom(HarmSource::Bomb, 0.0f);
        }
        // The bomb has entered its own kill in the list, which must not be mistaken for one by the
        // shield.
        kills.clear();
        // The plate hangs one unit above the ground, so taking that off puts the character's feet
        // on the ground right at the shield.
        PlaceCharacter(shield->GetTransform().Position() - glm::vec3(0.0f, 1.0f, 0.0f));
        Step(2);
        EXPECT_EQ(punch->PlayCount(), 0);
        EXPECT_TRUE(kills.empty());
    }
}

}  // namespace
