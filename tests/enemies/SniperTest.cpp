/*
 * Exercises the sniper enemy from first sight to shot, rest and death, in a world stepped frame by
 * frame. Each test places the character with Off or a fixed point, builds a sniper through
 * AddSniper, steps time, then reads what the fixture recorded in alerts, shots and kills beside
 * the sniper's own state. The sniper takes its first look inside AddSniper, so the character and
 * any wall must be in place before that call. Time checks count whole frames: 64 frames make 2 s,
 * so one frame is 1/32 s.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "enemies/EnemyKindsFixture.h"
#include "platform/core/Log.h"

namespace {

using kindstest::EnemyKindsTest;
using kindstest::EnemyParts;

// Fixture whose pointers are refilled by each AddSniper call, so they belong to the newest sniper
// only. Tests that build several snipers in a loop must finish with one before adding the next.
class SniperTest : public EnemyKindsTest {
protected:
    /// A sniper facing back down the track: field of view 30, aiming 2 s, reset 1 s, the fans
    /// switched off until it aims, shoot and snipe feedbacks of 0.5 s.
    EnemySniper& AddSniper(const glm::vec3& position, float yaw = 180.0f,
                           const std::function<void(EnemySniper::SnipeSettings&)>& tune = {}) {
        // The setup callback captures by reference and has run by the time AddEnemy returns, which
        // is why tests can use vision, shoot and the rest straight after AddSniper.
        return AddEnemy<EnemySniper>(
            "Sniper", position, yaw, [&](EnemySniper& sniper, EnemyParts& parts) {
                EnemySniper::SnipeSettings s;
                s.FieldOfView = 30.0f;
                s.TimeBeforeShooting = 2.0f;
                s.ResetTime = 1.0f;
                s.MinShootAngle = 1.0f;
                // The tuning comes after the defaults and before SetSnipeSettings, so a test can
                // override any of them. An empty std::function must be skipped, since calling it
                // throws std::bad_function_call.
                if (tune)
                    tune(s);
                sniper.SetSnipeSettings(s);
                vision = &AddMeshHolder(*parts.Object, "VisionFan", false);
                aim = &AddMeshHolder(*parts.Object, "AimFan", false);
                centre = &AddMeshHolder(*parts.Object, "AimCenterFan", false);
                sniper.SetFans({vision, aim, centre});
                // The 0.5 s length matters to the timing tests: the fans stay up for this long
                // after a shot before the rest begins.
                shoot = &AddFeedbacks(*parts.Object, "Shoot", 0.5f);
                snipe = &AddFeedbacks(*parts.Object, "Snipe", 0.5f);
                sniper.SetShootFeedbacks(shoot);
                sniper.SetSnipeFeedbacks(snipe);
                muzzle = &AddMuzzle(*parts.Object);
                sniper.SetBulletStartPos(muzzle);
            });
    }

    /// A point `distance` units from `from`, `degrees` off the direction -z.
    static glm::vec3 Off(const glm::vec3& from, float distance, float degrees) {
        // With x from the sine and z from the cosine, 180 degrees is -z, the way a sniper at yaw
        // 180 faces. A point 8 units away at 10 degrees gives a = 190 degrees, an offset of about
        // (-1.39, 0, -7.88).
        const float a = glm::radians(180.0f + degrees);
        return from + distance * glm::vec3(std::sin(a), 0.0f, std::cos(a));
    }

    /// The rim angle of a fan vertex, degrees from the fan's forward axis.
    static float RimAngle(const glm::vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

    // Picks the bullet by its spawner, so bullets fired for the character are passed over. Returns
    // null when this sniper has no bullet in the scene, so callers check before using it.
    Bullet* SniperBullet(const EnemySniper& sniper) {
        for (Bullet* bullet : world.GetScene().FindObjectsOfType<Bullet>()) {
            if (bullet->Spawner() == &sniper.GetTransform())
                return bullet;
        }
        return nullptr;
    }

    // Not owned here; the scene's objects own what these six pointers refer to, and they are not
    // reset when a sniper is destroyed.
    engine::MeshFilter* vision = nullptr;
    engine::MeshFilter* aim = nullptr;
    engine::MeshFilter* centre = nullptr;
    engine::Feedbacks* shoot = nullptr;
    engine::Feedbacks* snipe = nullptr;
    engine::Transform* muzzle = nullptr;
};

// One sight situation: the character stands Distance units off, Degrees from the facing direction,
// with a wall halfway if Wall is set. Seen is the single expectation that the detection, shot
// line, alert and fan checks share.
struct SightCase {
    const char* Name;
    float Distance;
    float Degrees;
    bool Wall;
    bool Seen;
};

TEST_F(SniperTest, ACharacterRunningIntoSightIsAimedAtAndKilledByTheOneShotBullet) {
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    EnemySniper& sniper = AddSniper(e);
    world.Hold({100.0f, 100.0f});
    ASSERT_TRUE(world.StepUntil([&] { return sniper.DetectingPlayer(); }, 15.0f));
    EXPECT_EQ(alerts, std::vector<EnemyKind>{EnemyKind::Sniper});
    EXPECT_LE(glm::distance(CharacterPosition(), e), 10.0f);
    EXPECT_TRUE(kills.empty());
    // Three seconds cover the 2 s of aiming plus the flight: at speed 10 the bullet needs at most
    // 1 s for the 10 units or less between them.
    ASSERT_TRUE(world.StepUntil([&] { return !kills.empty(); }, 3.0f));
    EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::OneShotBullet});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].Target.AtCharacter);
    EXPECT_EQ(snipe->PlayCount(), 1);
    EXPECT_FALSE(GameManager::IsGamePlaying());
}

// Each refused case breaks just one condition. 12 units is beyond the reach of 10, 20 degrees is
// beyond half the 30 degree field, and the wall case repeats the visible one with only the wall
// added.
TEST_F(SniperTest, SeesOnlyWithinItsDistanceAndFieldAndWithAClearLine) {
    const SightCase cases[] = {
        {"12 units ahead", 12.0f, 0.0f, false, false},
        {"8 units, 20 degrees off", 8.0f, 20.0f, false, false},
        {"8 units, 10 degrees off", 8.0f, 10.0f, false, true},
        {"8 units, 10 degrees off, behind a wall", 8.0f, 10.0f, true, false},
    };
    float z = 40.0f;
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const glm::vec3 e{-2.0f, 0.0f, z};
        // Moving on 40 units per case keeps each sniper well out of reach of the places used
        // before it.
        z += 40.0f;
        const glm::vec3 character = Off(e, c.Distance, c.Degrees);
        HoldCharacterAt(character);
        if (c.Wall) {
            world.AddBox((e + character) * 0.5f + glm::vec3(0.0f, 1.0f, 0.0f), {1.0f, 2.0f, 0.3f});
            // The sniper looks for the first time inside AddSniper, so the wall has to be known to
            // physics before then, not at the next step.
            world.physics.SyncTransforms();
        }
        // Must come before AddSniper, which can already raise the alert that is counted below.
        alerts.clear();
        EnemySniper& sniper = AddSniper(e);
        Step();
        EXPECT_EQ(sniper.DetectingPlayer(), c.Seen);
        EXPECT_EQ(sniper.PlayerInShotLine(), c.Seen);
        EXPECT_EQ(alerts.size(), c.Seen ? 1u : 0u);
        EXPECT_EQ(vision->GetGameObject().ActiveSelf(), c.Seen);
        world.GetScene().Destroy(sniper.GetGameObject());
        Step();
    }
}

TEST_F(SniperTest, AimingRaisesThreeFansOfElevenVerticesReachingThroughWalls) {
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    HoldCharacterAt(Off(e, 8.0f, 0.0f));
    // A wall behind the character, inside the fans' reach.
    world.AddBox(e + glm::vec3(0.0f, 1.0f, -9.0f), {4.0f, 2.0f, 0.3f});
    EnemySniper& sniper = AddSniper(e);
    Step();
    ASSERT_TRUE(sniper.DetectingPlayer());
    EXPECT_TRUE(rigs.back().Animator->GetBool(engine::Animator::StringToHash("IsAiming")));
    for (engine::MeshFilter* fan : {vision, aim, centre})
        EXPECT_TRUE(fan->GetGameObject().ActiveSelf());

    struct FanCase {
        const engine::Mesh* Mesh;
        float Width;
    };
    // The aim fan is left out because its width changes each frame; the next test follows it.
    const FanCase fans[] = {{sniper.VisionMesh(), 30.0f}, {sniper.AimCenterMesh(), 1.0f}};
    for (const FanCase& f : fans) {
        SCOPED_TRACE(testing::Message() << "fan of " << f.Width << " degrees");
        const engine::Mesh& mesh = *f.Mesh;
        // Eleven vertices are the apex and ten rim points. Ten rim points leave nine gaps, hence
        // nine triangles of three indices, 27 in all.
        ASSERT_EQ(mesh.VertexCount(), 11);
        ASSERT_EQ(mesh.Triangles().size(), 27u);
        EXPECT_EQ(mesh.Uv().size(), 11u);
        EXPECT_EQ(mesh.Vertices()[0], glm::vec3(0.0f, 1.0f, 0.0f));
        // Rim points run from minus half the width to plus half in steps of a ninth. For the 30
        // degree fan that is -15, about -11.67 and so on up to 15; for the 1 degree fan, -0.5 to
        // 0.5.
        for (int i = 0; i < 10; ++i) {
            const glm::vec3 v = mesh.Vertices()[static_cast<std::size_t>(i) + 1];
            EXPECT_NEAR(RimAngle(v), -f.Width / 2.0f + f.Width / 9.0f * static_cast<float>(i),
                        1e-3f);
            EXPECT_NEAR(std::hypot(v.x, v.z), 10.0f, 1e-4f);  // the wall does not cut it
        }
        // Neighbouring triangles share a rim point: the first uses vertices 1 and 2, the last 9
        // and 10.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(mesh.Triangles()[static_cast<std::size_t>(3 * i + 1)], i + 1);
            EXPECT_EQ(mesh.Triangles()[static_cast<std::size_t>(3 * i + 2)], i + 2);
        }
        EXPECT_EQ(mesh.GetBounds().Center, e + glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(mesh.GetBounds().Size, glm::vec3(1000.0f));
    }
}

// The rate follows from the settings: from the field of 30 degrees down to the minimum of 1 in 2 s
// is 29 / 2 = 14.5 degrees a second.
TEST_F(SniperTest, TheAimFanNarrowsFourteenAndAHalfDegreesASecondUntilTheShot) {
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    HoldCharacterAt(Off(e, 8.0f, 5.0f));
    EnemySniper& sniper = AddSniper(e);
    Step();
    ASSERT_TRUE(sniper.DetectingPlayer());
    EXPECT_NEAR(RimAngle(sniper.AimMesh()->Vertices()[1]), -15.0f, 1e-3f);
    // Drawn, then narrowed by one frame's worth, every frame.
    for (const float t : {0.5f, 1.0f, 1.5f}) {
        // The Step above already used one frame of aiming, so the first wait is a frame shorter to
        // land exactly on t = 0.5.
        StepSeconds(t == 0.5f ? 0.5f - FrameDt : 0.5f);
        EXPECT_NEAR(sniper.ProgressiveAngle(), 30.0f - 14.5f * t, 1e-3f) << "t = " << t;
        // The mesh lags the angle by one frame. At t = 0.5 the angle is 22.75, but the fan was
        // drawn at about 23.2, so its first rim point lies near -11.6 degrees.
        const float drawn = 30.0f - 14.5f * (t - FrameDt);
        EXPECT_NEAR(RimAngle(sniper.AimMesh()->Vertices()[1]), -drawn / 2.0f, 1e-3f);
    }
    ASSERT_TRUE(world.StepUntil([&] { return !shots.empty(); }, 1.0f));
    // The shot falls on a frame boundary, so the angle may differ from the minimum by one frame's
    // narrowing, about 0.45 degrees.
    EXPECT_NEAR(sniper.ProgressiveAngle(), 1.0f, 14.5f * FrameDt + 1e-3f);
}

// Losing sight does not cancel the aim. The shot still leaves on time towards the last seen point,
// but it is reported as not at the character and plays the shoot feedback instead of the snipe
// one.
TEST_F(SniperTest, TheShotLeavesAfterTheAimingTimeAlongTheLastSeenDirection) {
    for (const bool staysInSight : {true, false}) {
        SCOPED_TRACE(staysInSight ? "in sight at the shot" : "hidden before the shot");
        const glm::vec3 e{-2.0f, 0.0f, staysInSight ? 40.0f : 90.0f};
        const glm::vec3 seenAt = Off(e, 8.0f, 8.0f);
        HoldCharacterAt(seenAt);
        shots.clear();
        const double created = world.GetTime().timeAsDouble();
        EnemySniper& sniper = AddSniper(e);
        Step();
        ASSERT_TRUE(sniper.DetectingPlayer());
        if (!staysInSight) {
            StepSeconds(0.5f);
            PlaceCharacter({2.0f, 0.0f, 0.0f});  // far out of sight
        }
        ASSERT_TRUE(world.StepUntil([&] { return !shots.empty(); }, 3.0f));
        // Aiming began in the frame after creation.
        EXPECT_NEAR(shots[0].Time - created, FrameDt + 2.0f, FrameDt + 1e-4);
        EXPECT_EQ(shots[0].Who, Shooter::SniperEnemy);
        EXPECT_EQ(shots[0].Target.AtCharacter, staysInSight);
        EXPECT_EQ(shots[0].From, muzzle->Position());
        EXPECT_EQ(snipe->PlayCount(), staysInSight ? 1 : 0);
        EXPECT_EQ(shoot->PlayCount(), staysInSight ? 0 : 1);

        const Bullet* bullet = SniperBullet(sniper);
        ASSERT_NE(bullet, nullptr);
        // Measured from the centre fan, whose direction the bullet must share. A dot product above
        // 0.9999 allows about 0.8 degrees of error.
        const glm::vec3 lastSeen = glm::normalize(seenAt - centre->GetTransform().Position());
        EXPECT_GT(glm::dot(bullet->GetTransform().Forward(), lastSeen), 0.9999f);
        EXPECT_GT(glm::dot(centre->GetTransform().Forward(), lastSeen), 0.9999f);
        EXPECT_EQ(bullet->Speed(), 10.0f);
        EXPECT_EQ(bullet->StopDistance(), 10.0f);
        EXPECT_TRUE(bullet->IsOneShotBullet());
        PlaceCharacter({2.0f, 0.0f, 0.0f});  // out of the bullet's way for the next case
        world.GetScene().Destroy(sniper.GetGameObject());
        Step();
    }
}

TEST_F(SniperTest, ACharacterSeenForOneFrameOnlyIsShotAtWhereItWasSeen) {
    // The sniper turns to the character as it starts aiming; the fans it carries must still
    // point at the character afterwards, not as far again past it.
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    const glm::vec3 seenAt = Off(e, 8.0f, 12.0f);
    HoldCharacterAt(seenAt);
    EnemySniper& sniper = AddSniper(e);  // its first watch step sees the character
    // No Step comes before this check, so it holds only if the sniper looked during its own
    // creation.
    ASSERT_TRUE(sniper.DetectingPlayer());
    PlaceCharacter({2.0f, 0.0f, 0.0f});
    Step();
    EXPECT_FALSE(sniper.PlayerInShotLine());
    ASSERT_TRUE(world.StepUntil([&] { return !shots.empty(); }, 3.0f));
    const glm::vec3 seen = glm::normalize(seenAt - e);
    EXPECT_GT(glm::dot(sniper.GetTransform().Forward(), seen), 0.9999f);
    const Bullet* bullet = SniperBullet(sniper);
    ASSERT_NE(bullet, nullptr);
    // Twelve degrees off the facing direction makes a doubled turn visible: a bullet 12 degrees
    // past the character would give a dot product of about 0.978.
    EXPECT_GT(glm::dot(bullet->GetTransform().Forward(), seen), 0.9999f);
    EXPECT_EQ(shoot->PlayCount(), 1);
}

TEST_F(SniperTest, ASweepingSniperThatSeesTheCharacterAtOnceAimsWithoutSweeping) {
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    const glm::vec3 character = Off(e, 8.0f, 6.0f);
    HoldCharacterAt(character);
    EnemySniper& sniper = AddSniper(e, 180.0f, [](auto& s) {
        s.IsRotating = true;
        s.RotationAngle = 45.0f;
        s.RotationSpeed = 30.0f;
    });
    ASSERT_TRUE(sniper.DetectingPlayer());
    // In this second a sweep at 30 degrees a second could turn the sniper by up to 30 degrees, far
    // outside the bound checked below.
    StepSeconds(1.0f);
    const glm::vec3 towards = glm::normalize(character - e);
    EXPECT_GT(glm::dot(sniper.GetTransform().Forward(), towards), 0.9999f);
    EXPECT_TRUE(sniper.PlayerInShotLine());
}

TEST_F(SniperTest, TheFansStayForTheShootFeedbackThenTheSniperRestsAndWatchesAgain) {
    const glm::vec3 e{-2.0f, 0.0f, 40.0f};
    HoldCharacterAt(Off(e, 8.0f, 0.0f));
    EnemySniper& sniper = AddSniper(e);
    ASSERT_TRUE(world.StepUntil([&] { return !shots.empty(); }, 3.0f));
    // This flag outlasts the fans: it stays set through the feedback and the rest, while
    // DetectingPlayer drops as soon as the fans go.
    EXPECT_TRUE(sniper.IsShootingNow());
    // Aside from the bullet's line, still in sight.
    PlaceCharacter(Off(e, 8.0f, 10.0f));
    // Fourteen frames, two short of the feedback's 0.5 s; the next two frames complete it and the
    // fans go down.
    StepSeconds(0.4375f);
    EXPECT_TRUE(vision->GetGameObject().ActiveSelf());
    StepSeconds(0.0625f);
    EXPECT_FALSE(vision->GetGameObject().ActiveSelf());
    EXPECT_FALSE(aim->GetGameObject().ActiveSelf());
    EXPECT_FALSE(centre->GetGameObject().ActiveSelf());
    EXPECT_FALSE(sniper.DetectingPlayer());
    EXPECT_EQ(alerts.size(), 1u);
    // Resting for the reset time, then watching again: still in sight, it aims again.
    StepSeconds(0.9375f);
    EXPECT_EQ(alerts.size(), 1u);
    // The rest lasts 32 frames. Thirty have passed with no new alert, and these three more go just
    // past its end, so the second alert must come from a fresh look.
    StepSeconds(0.0938f);
    EXPECT_FALSE(sniper.IsShootingNow());
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(sniper.DetectingPlayer());
    EXPECT_TRUE(vision->GetGameObject().ActiveSelf());
}

// Death must cancel a shot that is already being aimed, whether it comes at once through the kill
// range or by wearing down life with three bullets.
TEST_F(SniperTest, ASniperKilledWhileAimingFiresNothing) {
    for (const bool dash : {false, true}) {
        SCOPED_TRACE(dash ? "dash" : "bullets");
        const glm::vec3 e{-2.0f, 0.0f, dash ? 90.0f : 40.0f};
        HoldCharacterAt(Off(e, 8.0f, 0.0f));
        shots.clear();
        EnemySniper& sniper = AddSniper(e);
        const EnemyParts parts = rigs.back();
        StepSeconds(1.0f);
        ASSERT_TRUE(sniper.DetectingPlayer());
        if (dash) {
            parts.KillRange->GetKilled();
        } else {
            // One second of aiming is already spent, so the three hits have to land within the
            // remaining second or the sniper fires first. Waiting for life to drop after each
            // bullet makes every hit count separately.
            for (int hit = 0; hit < 3; ++hit) {
                const int life = sniper.CurrentLife();
                FireCharacterBullet(CharacterPosition() + glm::vec3(0.0f, 1.0f, 0.0f),
                                    e + glm::vec3(0.0f, 1.0f, 0.0f));
                ASSERT_TRUE(world.StepUntil([&] { return sniper.CurrentLife() < life; }, 0.5f));
            }
        }
        ASSERT_FALSE(sniper.IsAlive());
        for (engine::MeshFilter* fan : {vision, aim, centre})
            EXPECT_FALSE(fan->GetGameObject().ActiveSelf());
        EXPECT_FALSE(sniper.DetectingPlayer());
        EXPECT_GE(shoot->StopCount(), 1);
        // Longer than the full aiming time, so a shot still pending after death would show up
        // here.
        StepSeconds(3.0f);
        EXPECT_TRUE(shots.empty());
        EXPECT_EQ(SniperBullet(sniper), nullptr);
    }
}

TEST_F(SniperTest, ASweepingSniperSwingsByItsAngleAndBackWithoutPauses) {
    // Sixty units away, so the sniper never sees the character and sweeps undisturbed.
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    // -60 degrees at 30 degrees per second: 2 s per swing.
    EnemySniper& sniper = AddSniper({-2.0f, 0.0f, 60.0f}, 180.0f, [](auto& s) {
        s.IsRotating = true;
        s.RotationAngle = -60.0f;
        s.RotationSpeed = 30.0f;
    });
    // Both start outside the range swept, 120 to 180 degrees, so the first frame replaces them.
    // That range also keeps clear of the wrap between 360 and 0.
    float lowest = 360.0f;
    float highest = 0.0f;
    for (int frame = 1; frame * FrameDt <= 8.0f; ++frame) {
        Step();
        const float yaw = sniper.GetTransform().EulerAngles().y;
        lowest = std::min(lowest, yaw);
        highest = std::max(highest, yaw);
        const float t = static_cast<float>(frame) * FrameDt;
        if (frame == 64 || frame == 192) {  // 2 s and 6 s: at the far end
            // One frame turns the sniper 30 / 32, about 0.94 degrees, so the tolerance forgives
            // arriving about a frame off. A pause at either end would add up over the swings and
            // miss these frames.
            EXPECT_NEAR(yaw, 120.0f, 1.0f) << "t = " << t;
        } else if (frame == 128 || frame == 256) {  // 4 s and 8 s: back at the start
            EXPECT_NEAR(yaw, 180.0f, 1.5f) << "t = " << t;
        }
    }
    // Checked over every frame, this shows that the sweep reaches both ends and overshoots
    // neither.
    EXPECT_NEAR(lowest, 120.0f, 0.01f);
    EXPECT_NEAR(highest, 180.0f, 0.01f);
}

// Each case zeroes a divisor: the gaps between rim points (one point leaves none), the aiming time
// that sets the narrowing rate, and the speed that sets how long a swing takes.
TEST_F(SniperTest, SettingsThatWouldDivideByZeroAreRefusedAndTheSniperStaysOut) {
    struct BadCase {
        const char* Name;
        std::function<void(EnemySniper::SnipeSettings&)> Tune;
        const char* Message;
    };
    const BadCase cases[] = {
        {"one rim point", [](auto& s) { s.NbRays = 1; }, "2 or more are needed"},
        {"no aiming time", [](auto& s) { s.TimeBeforeShooting = 0.0f; }, "aiming time"},
        {"a sweep without speed",
         [](auto& s) {
             s.IsRotating = true;
             s.RotationSpeed = 0.0f;
         },
         "positive rotation speed"},
    };
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    float z = 40.0f;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this, a message left by an earlier case could satisfy the check for this one.
        world.CapturedLog().Clear();
        EnemySniper& sniper = AddSniper({-2.0f, 0.0f, z}, 180.0f, c.Tune);
        z += 20.0f;
        EXPECT_TRUE(world.CapturedLog().Contains(c.Message, engine::LogType::Error));
        // Zero on every pass, so neither this sniper nor the refused ones before it were counted
        // among the enemies.
        EXPECT_EQ(EnemiesManager::Count(), 0u);
        EXPECT_EQ(sniper.VisionMesh(), nullptr);
        // Stepping on shows that a refused sniper, which has no fan meshes, does no harm while it
        // remains in the scene.
        Step(2);
    }
}

}  // namespace
