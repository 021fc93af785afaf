/*
 * Plays a patrolling enemy frame by frame in a test world and checks its vision cone, its alert
 * and leap, its walk or standing swing, and its death. A test fills in patrol settings, places the
 * character, adds the patroller and then steps the world, reading results from the patroller, its
 * rig and the fixture's alerts and kills lists. Placing the character comes first when it must
 * already be near or far as the patroller wakes, because the patroller can see it before the first
 * explicit step. The timings assume frames of 1/32 second, so that 0.25 seconds is eight whole
 * frames.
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

constexpr int Hash(const char* name) {
    return engine::Animator::StringToHash(name);
}

// Adds the patroller-specific setup to the shared enemy fixture. The cone pointer follows the
// patroller added last, so a test that adds several has to check one cone before it adds the next.
class PatrollerTest : public EnemyKindsTest {
protected:
    /// A patroller whose cone object is a child; `settings` as given.
    EnemyPatroller& AddPatroller(const glm::vec3& position, float yaw,
                                 const EnemyPatroller::PatrolSettings& settings) {
        // Settings and mesh filter are handed over inside the setup callback because the patroller
        // uses them while it is being added. Tests read NbRays and VisionMesh straight after this
        // returns, with no step in between.
        return AddEnemy<EnemyPatroller>("Patroller", position, yaw,
                                        [&](EnemyPatroller& patroller, EnemyParts& parts) {
                                            patroller.SetPatrolSettings(settings);
                                            cone = &AddMeshHolder(*parts.Object, "Cone");
                                            patroller.SetMeshFilter(cone);
                                        });
    }

    /// Standing, never swinging within a test.
    static EnemyPatroller::PatrolSettings Standing(float detection = 3.0f, float alert = 0.5f) {
        EnemyPatroller::PatrolSettings s;
        s.StayStill = true;
        // A standing patroller pauses for IdleTime before each swing, so a pause of 1000 seconds
        // keeps its yaw, and with it the cone, fixed for as long as a test runs.
        s.IdleTime = 1000.0f;
        s.DetectionDistance = detection;
        s.AlertTime = alert;
        return s;
    }

    /// The length of a rim vertex from the cone's origin, in the ground plane.
    static float RimLength(const glm::vec3& v) { return std::hypot(v.x, v.z); }

    // Null until the first AddPatroller, then overwritten by each further call.
    engine::MeshFilter* cone = nullptr;
};

// Rays is the expected rounding of FieldOfView times Resolution.
struct RayCase {
    float FieldOfView;
    float Resolution;
    int Rays;
};

TEST_F(PatrollerTest, ConeHasOneRimVertexPerRayRoundedHalfToEven) {
    // The products are 20, 20.5 and 21.5. The two halves go to the even neighbour, 20 and 22,
    // where rounding halves up would give 21 and 22; the 20.5 case is the one that tells the two
    // rules apart.
    const RayCase cases[] = {{80.0f, 0.25f, 20}, {41.0f, 0.5f, 20}, {43.0f, 0.5f, 22}};
    // The patrollers of earlier passes stay in the scene, so each new one stands 20 units further
    // on, well outside a cone of 3 units.
    float z = 100.0f;
    for (const RayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.FieldOfView << " x " << c.Resolution);
        EnemyPatroller::PatrolSettings s = Standing();
        s.FieldOfView = c.FieldOfView;
        s.VisualizationMeshResolution = c.Resolution;
        EnemyPatroller& patroller = AddPatroller({-2.0f, 0.0f, z}, 0.0f, s);
        z += 20.0f;
        // An assertion rather than an expectation, since the vertex and index reads below would
        // run past the arrays if the count were wrong.
        ASSERT_EQ(patroller.NbRays(), c.Rays);
        const engine::Mesh& mesh = *patroller.VisionMesh();
        EXPECT_EQ(cone->GetMesh().get(), &mesh);
        // Vertex 0 is the eye and the rays follow from index 1. Neighbouring rays share a
        // triangle, so 20 rays give 21 vertices and 19 triangles, which is 57 indices.
        ASSERT_EQ(mesh.VertexCount(), c.Rays + 1);
        EXPECT_EQ(mesh.Uv().size(), static_cast<std::size_t>(c.Rays + 1));
        ASSERT_EQ(mesh.Triangles().size(), static_cast<std::size_t>(3 * (c.Rays - 1)));
        // The eye sits one unit above the ground while the rim vertices lie at height 0.
        EXPECT_EQ(mesh.Vertices()[0], glm::vec3(0.0f, 1.0f, 0.0f));
        // Nothing in the way: every rim point lies at the detection distance, from -fov/2 to
        // +fov/2 in even steps.
        const float step = c.FieldOfView / static_cast<float>(c.Rays - 1);
        for (int i = 0; i < c.Rays; ++i) {
            const float a = glm::radians(-c.FieldOfView / 2.0f + step * static_cast<float>(i));
            const glm::vec3 v = mesh.Vertices()[static_cast<std::size_t>(i) + 1];
            EXPECT_NEAR(v.x, 3.0f * std::sin(a), 1e-4f) << i;
            EXPECT_NEAR(v.z, 3.0f * std::cos(a), 1e-4f) << i;
            EXPECT_EQ(v.y, 0.0f);
        }
        // The triangles form a fan around vertex 0. With 20 rays the last one is 0, 19, 20, which
        // ends on the last rim vertex.
        for (int i = 0; i + 1 < c.Rays; ++i) {
            const auto t = static_cast<std::size_t>(3 * i);
            EXPECT_EQ(mesh.Triangles()[t], 0);
            EXPECT_EQ(mesh.Triangles()[t + 1], i + 1);
            EXPECT_EQ(mesh.Triangles()[t + 2], i + 2);
        }
        // z was already moved on for the next pass, so 20 is taken off again to get back to this
        // patroller. The centre is in world coordinates, one unit above its position.
        EXPECT_EQ(mesh.GetBounds().Center, glm::vec3(-2.0f, 1.0f, z - 20.0f));
        EXPECT_EQ(mesh.GetBounds().Size, glm::vec3(1000.0f));
    }
}

TEST_F(PatrollerTest, FewerThanTwoRaysIsRefusedAndTheEnemyStaysOut) {
    EnemyPatroller::PatrolSettings s = Standing();
    s.FieldOfView = 5.0f;
    s.VisualizationMeshResolution = 0.25f;  // 1.25 rays
    // Compared with the count from before, so the test does not depend on how many enemies are
    // already registered.
    const std::size_t before = EnemiesManager::Count();
    EnemyPatroller& patroller = AddPatroller({-2.0f, 0.0f, 50.0f}, 0.0f, s);
    EXPECT_TRUE(world.CapturedLog().Contains("2 or more are needed", engine::LogType::Error));
    EXPECT_EQ(EnemiesManager::Count(), before);
    EXPECT_EQ(patroller.VisionMesh(), nullptr);
    // No kill sphere is left for a dash to aim at.
    EXPECT_FALSE(rigs.back().KillRange->GetGameObject().ActiveSelf());
}

TEST_F(PatrollerTest, AWallCutsTheConeShortWhereItsRaysHitIt) {
    // The character is kept about 50 units away, so the post alone can shorten the cone and the
    // final check can expect no sighting.
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    // A narrow post whose near face is 1.5 units ahead of the eye.
    world.AddBox({-2.0f, 1.0f, 51.75f}, {0.4f, 2.0f, 0.5f});
    // Pushes the new box into the physics world before the patroller casts its first rays.
    world.physics.SyncTransforms();
    EnemyPatroller& patroller = AddPatroller({-2.0f, 0.0f, 50.0f}, 0.0f, Standing());
    Step();
    const engine::Mesh& mesh = *patroller.VisionMesh();
    // 20 rays over 80 degrees leave 19 gaps of about 4.21 degrees.
    const float step = 80.0f / 19.0f;
    int cut = 0;
    for (int i = 0; i < 20; ++i) {
        const float a = glm::radians(-40.0f + step * static_cast<float>(i));
        // At the post's near face a ray has drifted sideways by 1.5 times tan(a), and the post
        // reaches 0.2 to either side. Rays at 2.1 and 6.3 degrees drift 0.06 and 0.17 and hit; the
        // next, at 10.5 degrees, drifts 0.28 and misses.
        const bool hitsPost = std::abs(1.5f * std::tan(a)) <= 0.2f;
        // The face is flat, so a slanted ray travels further than 1.5 units to reach it, by the
        // factor 1 / cos(a).
        const float expected = hitsPost ? 1.5f / std::cos(a) : 3.0f;
        cut += hitsPost ? 1 : 0;
        EXPECT_NEAR(RimLength(mesh.Vertices()[static_cast<std::size_t>(i) + 1]), expected, 1e-3f)
            << "ray " << i;
    }
    // Rays 8 to 11 hit. The fixed number keeps the loop from agreeing with itself if the geometry
    // changes so that no ray meets the post.
    EXPECT_EQ(cut, 4);
    EXPECT_FALSE(patroller.SeeingPlayer());
}

TEST_F(PatrollerTest, ACharacterAtTheConesEdgeIsSeenUnlessAWallStandsBetween) {
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "behind a wall" : "in the open");
        const glm::vec3 eye{-2.0f, 0.0f, wall ? 80.0f : 40.0f};
        // 30 degrees off the facing and 2.5 units out: inside both the 40 degree half angle and
        // the 3 unit range, but close to the edge of each.
        const glm::vec3 toEdge{std::sin(glm::radians(30.0f)), 0.0f, std::cos(glm::radians(30.0f))};
        HoldCharacterAt(eye + 2.5f * toEdge);
        if (wall) {
            // Halfway along the line of sight and raised by one, so that a box 2 units high stands
            // on the ground.
            world.AddBox(eye + 1.25f * toEdge + glm::vec3(0.0f, 1.0f, 0.0f), {0.6f, 2.0f, 0.6f});
            world.physics.SyncTransforms();
        }
        // The fixture's list keeps growing over the passes, and the count below is meant for this
        // patroller alone.
        alerts.clear();
        EnemyPatroller& patroller = AddPatroller(eye, 0.0f, Standing());
        Step();
        EXPECT_EQ(patroller.SeeingPlayer(), !wall);
        EXPECT_EQ(patroller.IsAlerted(), !wall);
        EXPECT_EQ(alerts.size(), wall ? 0u : 1u);
        // Takes the patroller out before the next pass moves the character, with one step for the
        // removal to take effect.
        world.GetScene().Destroy(patroller.GetGameObject());
        Step();
    }
}

TEST_F(PatrollerTest, ACharacterStillInSightAtTheEndOfTheAlertIsLeaptAtAndKilled) {
    // The character runs up the right lane towards a patroller that faces it.
    const glm::vec3 e{2.0f, 0.0f, 20.0f};
    // Turned by 180 degrees it looks down the lane towards negative z, where the character comes
    // from.
    EnemyPatroller& patroller = AddPatroller(e, 180.0f, Standing(6.0f, 0.5f));
    const EnemyParts parts = rigs.back();
    ASSERT_TRUE(world.StepUntil([&] { return patroller.IsAlerted(); }, 5.0f));
    EXPECT_EQ(alerts, std::vector<EnemyKind>{EnemyKind::Patroller});
    EXPECT_LT(glm::distance(CharacterPosition(), e), 6.5f);

    // Frozen for the alert time; the character lives on meanwhile and a second sighting starts
    // no second alert.
    StepSeconds(0.25f);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_TRUE(kills.empty());
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(patroller.GetTransform().Position(), e);

    ASSERT_TRUE(world.StepUntil([&] { return !kills.empty(); }, 0.5f));
    // Read in the frame of the kill, because the leap's direction and landing point are both
    // measured from here.
    const glm::vec3 p = CharacterPosition();
    EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::Patroller});
    EXPECT_EQ(world.player->LastHarm(), HarmSource::Patroller);
    EXPECT_FALSE(GameManager::IsGamePlaying());
    EXPECT_EQ(parts.Animator->TriggerCount(Hash("Attack")), 1);
    EXPECT_TRUE(patroller.AttackingPlayer());
    // No dash at this patroller any more.
    EXPECT_FALSE(parts.KillRange->GetGameObject().ActiveSelf());
    const glm::vec3 facing = patroller.GetTransform().Forward();
    // A dot product above 0.999 means the facing is within about 2.6 degrees of the character.
    EXPECT_GT(glm::dot(facing, glm::normalize(p - e)), 0.999f);

    // The character's death animation starts 0.3 seconds after the kill.
    const int die = Hash("Die");
    EXPECT_EQ(world.animator->TriggerCount(die), 0);
    // Eight frames reach 0.25 seconds, still short of 0.3; two more reach 0.3125 and are the first
    // check past it.
    StepSeconds(0.25f);
    EXPECT_EQ(world.animator->TriggerCount(die), 0);
    StepSeconds(0.0625f);
    EXPECT_EQ(world.animator->TriggerCount(die), 1);

    // The leap lands 10 per cent short of the character, 0.4 seconds after it began.
    StepSeconds(0.125f);
    // Equal to 90 per cent of the way from e to p: from 6 units off, the leap covers 5.4 and stops
    // 0.6 short.
    const glm::vec3 landing = p - 0.1f * (p - e);
    EXPECT_NEAR(glm::distance(patroller.GetTransform().Position(), landing), 0.0f, 1e-3f);
    EXPECT_FALSE(patroller.AttackingPlayer());
    // Arriving beside the dead character must not count as another kill.
    EXPECT_EQ(kills.size(), 1u);
}

TEST_F(PatrollerTest, ACharacterGoneBeforeTheAlertEndsIsSparedAndTheWalkGoesOnFromTheFreeze) {
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    EnemyPatroller::PatrolSettings s;
    s.MovementDirection = {1.0f, 0.0f, 0.0f};
    s.PatrolDistance = 4.0f;
    s.PatrolSpeed = 2.0f;
    s.AlertTime = 0.5f;
    EnemyPatroller& patroller = AddPatroller({-6.0f, 0.0f, 40.0f}, 0.0f, s);
    const EnemyParts parts = rigs.back();
    StepSeconds(0.5f);
    const glm::vec3 before = patroller.GetTransform().Position();
    // Half a second at 2 units per second is one unit from -6. The tolerance is a little over one
    // frame of walking, 0.0625 units.
    EXPECT_NEAR(before.x, -5.0f, 0.07f);

    // Two units ahead for one frame, then far away again.
    PlaceCharacter(before + glm::vec3(2.0f, 0.0f, 0.0f));
    Step();
    ASSERT_TRUE(patroller.IsAlerted());
    // Out of range again before the alert runs out; the attack depends on what is seen at its end,
    // not at its start.
    PlaceCharacter({2.0f, 0.0f, 0.0f});
    const glm::vec3 frozen = patroller.GetTransform().Position();
    StepSeconds(0.25f);
    EXPECT_EQ(patroller.GetTransform().Position(), frozen);

    ASSERT_TRUE(world.StepUntil([&] { return !patroller.IsAlerted(); }, 1.0f));
    EXPECT_TRUE(kills.empty());
    EXPECT_TRUE(GameManager::IsGamePlaying());
    EXPECT_EQ(parts.Animator->TriggerCount(Hash("Attack")), 0);
    EXPECT_TRUE(parts.KillRange->GetGameObject().ActiveSelf());

    // A whole new outward leg from where it froze: the segment has moved.
    StepSeconds(2.0f);
    EXPECT_NEAR(patroller.GetTransform().Position().x, frozen.x + 4.0f, 0.07f);
    EXPECT_FALSE(parts.Animator->GetBool(Hash("IsWalking")));
}

TEST_F(PatrollerTest, APatrollerThatSeesTheCharacterAtOnceStaysFrozenAndWalksOneCycleAfter) {
    EnemyPatroller::PatrolSettings s;
    s.MovementDirection = {1.0f, 0.0f, 0.0f};
    s.PatrolDistance = 4.0f;
    s.PatrolSpeed = 2.0f;
    s.AlertTime = 0.5f;
    const glm::vec3 e{-6.0f, 0.0f, 40.0f};
    // Has to come before AddPatroller, since this test needs the sighting to happen while the
    // patroller is being added, before any step.
    HoldCharacterAt(e + glm::vec3(2.0f, 0.0f, 0.0f));
    EnemyPatroller& patroller = AddPatroller(e, 0.0f, s);  // its first watch step sees it
    ASSERT_TRUE(patroller.IsAlerted());
    PlaceCharacter({2.0f, 0.0f, 0.0f});
    StepSeconds(0.25f);
    // Still exactly at its start: the alert also holds back a walk that had not yet moved.
    EXPECT_EQ(patroller.GetTransform().Position(), e);
    ASSERT_TRUE(world.StepUntil([&] { return !patroller.IsAlerted(); }, 1.0f));
    // One walk: a leg of 4 units in 2 s, not two walks pulling at the same transform.
    EXPECT_EQ(world.tweens.ActiveCount(&patroller.GetTransform()), 1);
    StepSeconds(2.0f);
    EXPECT_NEAR(patroller.GetTransform().Position().x, e.x + 4.0f, 0.07f);
}

TEST_F(PatrollerTest, AWalkTakesItsLegTimeAndTurnsAboutTheSameWayBothTimes) {
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    EnemyPatroller::PatrolSettings s;
    s.MovementDirection = {1.0f, 0.0f, 0.0f};
    s.PatrolDistance = 4.0f;
    s.PatrolSpeed = 2.0f;
    s.IdleTime = 0.5f;
    s.TurnAroundDuration = 0.5f;
    // The walk runs from x = -4 to x = 0. The yaw of 0 given here is replaced by the walking
    // direction, which is 90 degrees.
    EnemyPatroller& patroller = AddPatroller({-4.0f, 0.0f, 40.0f}, 0.0f, s);
    const EnemyParts parts = rigs.back();
    EXPECT_NEAR(patroller.GetTransform().EulerAngles().y, 90.0f, 1e-3f);

    // Legs of 2 s, each followed by a 0.5 s pause and a 0.5 s turn: out 90 -> 270 through 180,
    // back 270 -> 90 through 180 again (the plain difference), never through 0.
    const int walking = Hash("IsWalking");
    // The extremes start at the far ends of the range so that the first frame replaces both.
    float minYaw = 360.0f;
    float maxYaw = 0.0f;
    int nearHalfTurn = 0;  // frames turned about 180: at least one in each turn
    // Negative means not reached yet; each time is recorded once, at the first frame that meets
    // its condition.
    float firstAtEnd = -1.0f;
    float backAtStart = -1.0f;
    // One full cycle takes 6 seconds: 2 out, 0.5 pause, 0.5 turn, then the same back. The extra
    // half second lets the second turn settle before the final yaw is read.
    for (int frame = 1; frame * FrameDt <= 6.5f; ++frame) {
        Step();
        const float t = static_cast<float>(frame) * FrameDt;
        const engine::Transform& transform = patroller.GetTransform();
        const float yaw = transform.EulerAngles().y;
        minYaw = std::min(minYaw, yaw);
        maxYaw = std::max(maxYaw, yaw);
        // Half a turn in 0.5 seconds averages 11.25 degrees a frame, which the 20 degree window is
        // wide enough to catch.
        nearHalfTurn += std::abs(yaw - 180.0f) < 10.0f ? 1 : 0;
        if (firstAtEnd < 0.0f && transform.Position().x >= -1e-4f)
            firstAtEnd = t;
        // Waits for the far end first, because the patroller starts at x = -4 and would match at
        // once.
        if (firstAtEnd > 0.0f && backAtStart < 0.0f && transform.Position().x <= -4.0f + 1e-4f)
            backAtStart = t;
        // One second at 2 units per second puts it halfway along the first leg.
        if (frame == 32) {
            EXPECT_NEAR(transform.Position().x, -2.0f, 1e-3f);
        } else if (frame == 72) {  // 2.25 s: pausing before the first turn
            EXPECT_FALSE(parts.Animator->GetBool(walking));
        } else if (frame == 90) {  // 2.8 s: turning
            // The walking flag is on during the turn as well; only the pause clears it.
            EXPECT_TRUE(parts.Animator->GetBool(walking));
        }
    }
    EXPECT_NEAR(firstAtEnd, 2.0f, 2 * FrameDt);
    // The way back starts after the pause and turn, at 3 seconds, and takes 2 more. The slack is
    // wider than for the first leg because more stages lie before it.
    EXPECT_NEAR(backAtStart, 5.0f, 4 * FrameDt);
    EXPECT_GE(minYaw, 90.0f - 0.01f);
    // A turn through 0 would show up here, since yaw would climb from 270 towards 360.
    EXPECT_LE(maxYaw, 270.0f + 0.01f);
    EXPECT_GE(nearHalfTurn, 2);
    EXPECT_NEAR(patroller.GetTransform().EulerAngles().y, 90.0f, 0.01f);
}

TEST_F(PatrollerTest, AStandingPatrollerSwingsOutAndBackPausingBeforeEachSwing) {
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    EnemyPatroller::PatrolSettings s = Standing();
    s.IdleTime = 0.5f;
    s.TurnAroundDuration = 0.5f;
    s.RotationAngle = 90.0f;
    EnemyPatroller& patroller = AddPatroller({-2.0f, 0.0f, 40.0f}, 10.0f, s);
    // Times are absolute and fall in the middle of a pause or a swing. The first swing runs from
    // 0.5 to 1.0 seconds, so at 0.75 half of the 90 degrees is done: 10 + 45 = 55.
    const std::pair<float, float> yawAt[] = {{0.25f, 10.0f}, {0.75f, 55.0f}, {1.25f, 100.0f},
                                             {1.75f, 55.0f}, {2.25f, 10.0f}, {3.25f, 100.0f}};
    float now = 0.0f;
    for (const auto& [time, yaw] : yawAt) {
        StepSeconds(time - now);
        now = time;
        // A swing covers about 5.6 degrees a frame, so 8 degrees allows for a frame of delay but
        // not for a wrong stage.
        EXPECT_NEAR(patroller.GetTransform().EulerAngles().y, yaw, 8.0f) << "t = " << time;
    }
}

TEST_F(PatrollerTest, DeathByBulletsOrDashShrinksTheConeAway) {
    HoldCharacterAt({2.0f, 0.0f, 0.0f});
    for (const bool dash : {false, true}) {
        SCOPED_TRACE(dash ? "dash" : "bullets");
        const glm::vec3 e{-2.0f, 0.0f, dash ? 80.0f : 40.0f};
        EnemyPatroller& patroller = AddPatroller(e, 0.0f, Standing());
        const EnemyParts parts = rigs.back();
        if (dash) {
            parts.KillRange->GetKilled();
        } else {
            // Three hits use up its life. Waiting for each to land before firing again ties every
            // loss of life to one bullet, and the shots come from behind, outside the cone.
            for (int shot = 0; shot < 3; ++shot) {
                EXPECT_TRUE(patroller.IsAlive());
                const int life = patroller.CurrentLife();
                FireCharacterBullet(e + glm::vec3(0.0f, 1.0f, -4.0f),
                                    e + glm::vec3(0.0f, 1.0f, 0.0f));
                ASSERT_TRUE(world.StepUntil([&] { return patroller.CurrentLife() < life; }, 1.0f));
            }
        }
        ASSERT_FALSE(patroller.IsAlive());
        EXPECT_EQ(patroller.DiedSlammed(), dash);
        // Death leaves the cone visible at first; it shrinks over 0.25 seconds and is switched off
        // only when its scale has reached zero.
        EXPECT_TRUE(cone->GetGameObject().ActiveSelf());
        StepSeconds(0.125f);
        const float half = cone->GetTransform().LocalScale().x;
        EXPECT_GT(half, 0.0f);
        EXPECT_LT(half, 1.0f);
        StepSeconds(0.125f);
        EXPECT_EQ(cone->GetTransform().LocalScale(), glm::vec3(0.0f));
        EXPECT_FALSE(cone->GetGameObject().ActiveSelf());
        EXPECT_TRUE(kills.empty());
    }
}

TEST_F(PatrollerTest, NoLeapWhenThePatrollerOrTheLevelEndsDuringTheAlert) {
    // Killed while alerted: no attack. The character killed by something else while a
    // patroller is alerted: it is not killed a second time.
    for (const bool patrollerDies : {true, false}) {
        SCOPED_TRACE(patrollerDies ? "patroller killed" : "character killed first");
        const glm::vec3 e{-2.0f, 0.0f, 40.0f};
        HoldCharacterAt(e + glm::vec3(0.0f, 0.0f, 2.0f));
        EnemyPatroller& patroller = AddPatroller(e, 0.0f, Standing());
        const EnemyParts parts = rigs.back();
        Step();
        ASSERT_TRUE(patroller.IsAlerted());
        if (patrollerDies)
            parts.KillRange->GetKilled();
        else
            world.player->DieFrom(HarmSource::Bomb, 0.0f);
        // Twice the alert time, so the moment at which the leap would start has certainly passed.
        StepSeconds(1.0f);
        EXPECT_EQ(parts.Animator->TriggerCount(Hash("Attack")), 0);
        EXPECT_FALSE(patroller.AttackingPlayer());
        if (patrollerDies) {
            EXPECT_TRUE(kills.empty());
            EXPECT_TRUE(GameManager::IsGamePlaying());
            // Both passes use the same spot, so the dead patroller has to be gone before the
            // second one is added.
            world.GetScene().Destroy(patroller.GetGameObject());
            Step();
        } else {
            // One entry only: the bomb's kill stands and the patroller adds none.
            EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::Bomb});
            EXPECT_EQ(world.player->LastHarm(), HarmSource::Bomb);
        }
    }
}

}  // namespace
