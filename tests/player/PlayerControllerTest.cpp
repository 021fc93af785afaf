/*
 * Drives the character with scripted holds and releases of the screen and checks its lane state,
 * position, speed, life and equipment after fixed numbers of frames. Holding sends it to the left
 * lane, releasing sends it back to the right, and rays against tagged walls can stop it or keep it
 * where it is. Tests step a whole game world at a constant Dt, so their frame counts stand for
 * exact times. Tweens move the character sideways and ramp its speed, while hooks, animator
 * triggers and feedback counts show which transitions really took place.
 */
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/GameTestWorld.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"
#include "ui/IWindow.h"

namespace {

using gametest::GameSceneOptions;
using gametest::GameTestWorld;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

// One frame is 0.03125 s, so 16 frames make half a second and 32 a full one. The frame counts in
// the tests below depend on this value.
constexpr float Dt = GameTestWorld::Dt;
// The test tuning (gametest::TestTuning).
constexpr float SpeedRight = 6.0f;
constexpr float SpeedLeft = 4.0f;
// The forward check stops the character when a wall is nearer than this, and the side check looks
// into the right lane from this far ahead of it.
constexpr float StopDistance = 2.0f;
constexpr float RightX = 2.0f;
constexpr float LeftX = -2.0f;

// Lets a failed comparison print the state's name in place of a bare number.
const char* Name(PositionState s) {
    switch (s) {
        case PositionState::Left:
            return "Left";
        case PositionState::Right:
            return "Right";
        case PositionState::TransitioningToLeft:
            return "TransitioningToLeft";
        case PositionState::TransitioningToRight:
            return "TransitioningToRight";
    }
    return "?";
}

// The world is built once per test, so animator triggers and feedback plays add up over all loads
// within that test.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override { world.BuildGameScene(options); }

    PlayerController& Player() { return *world.player; }
    glm::vec3 Position() { return world.character->GetTransform().Position(); }
    bool IsMoving() { return world.animator->GetBool(engine::Animator::StringToHash("IsMoving")); }
    int Triggers(const char* name) {
        return world.animator->TriggerCount(engine::Animator::StringToHash(name));
    }

    GameSceneOptions options;
    GameTestWorld world;
};

// Input scripts: one letter per frame, H held, R released.
struct LaneCase {
    const char* name;
    // Called without a check, after the scene is built and before the first frame. It must not be
    // empty, since calling an empty std::function throws; a row with no scenery passes the
    // do-nothing lambda.
    std::function<void(GameTestWorld&)> scenery;
    std::string frames;
    PositionState state;
    bool isMoving;
    bool advanced;  ///< z grew over the script
    // Further checks run after the shared ones; may be null.
    std::function<void(GameTestWorld&)> extra;
};

TEST(PlayerLaneTest, LaneStatesFollowTheScreenAndTheWallAhead) {
    const auto none = [](GameTestWorld&) {};
    const LaneCase cases[] = {
        {"hold one frame, release: turns around where it stands", none, "HR",
         PositionState::TransitioningToRight, true, true,
         [](GameTestWorld& w) {
             // One frame of moving left is not enough to arrive, so x must lie strictly between
             // the lanes when the character turns round.
             const float x = w.character->GetTransform().Position().x;
             EXPECT_LT(x, RightX);
             EXPECT_GT(x, LeftX);
         }},
        {"held until the move completes: left lane", none, std::string(16, 'H'),
         PositionState::Left, true, true,
         [](GameTestWorld& w) {
             // 16 held frames, half a second, are enough to complete the move.
             EXPECT_FLOAT_EQ(w.character->GetTransform().Position().x, LeftX);
         }},
        {"left, then released: back in the right lane", none,
         std::string(16, 'H') + std::string(16, 'R'), PositionState::Right, true, true,
         [](GameTestWorld& w) {
             EXPECT_FLOAT_EQ(w.character->GetTransform().Position().x, RightX);
         }},
        {"moving right, held again: moves left from where it is", none, "HHRRH",
         PositionState::TransitioningToLeft, true, true,
         [](GameTestWorld& w) {
             // The move right was stopped where it was: it never arrives.
             w.HoldFor(20);
             // The script left a move right under way and then held again. Had that move only been
             // overlaid instead of stopped, it would have reached its end within these 20 frames
             // and fired the trigger.
             EXPECT_EQ(w.animator->TriggerCount(engine::Animator::StringToHash("ArriveRight")), 0);
             EXPECT_EQ(w.player->CurrentPositionState(), PositionState::Left);
         }},
        {"wall 1 ahead, stop distance 2: stands still",
         [](GameTestWorld& w) { w.AddRightLaneWall(1.0f); }, "RRRRRRRRRR", PositionState::Right,
         false, false, [](GameTestWorld& w) { EXPECT_EQ(w.player->CurrentForwardSpeed(), 0.0f); }},
        {"an untagged box in front of the wall hides it",
         [](GameTestWorld& w) {
             // The untagged box spans z 0.5 to 0.7, in front of the wall's face at 1. The forward
             // ray looks at its nearest hit alone, and as that is not a wall, the character runs
             // on.
             w.AddRightLaneWall(1.0f);
             w.AddRightLaneWall(0.5f, 0.2f, "Untagged");
         },
         "R", PositionState::Right, true, true,
         [](GameTestWorld& w) { EXPECT_EQ(w.player->CurrentForwardSpeed(), SpeedRight); }},
        {"wall beyond the stop distance: runs on",
         [](GameTestWorld& w) { w.AddRightLaneWall(2.5f); }, "RR", PositionState::Right, true, true,
         nullptr},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no held input, tween or trigger count passes from one
        // script to the next.
        GameTestWorld w;
        w.BuildGameScene();
        c.scenery(w);
        const float z0 = w.character->GetTransform().Position().z;
        // The script's length matters for the last row: at 6 units per second a frame covers
        // 0.1875, so after two the wall at 2.5 is still 2.125 away. A third would bring it to
        // 1.9375, inside the stop distance.
        for (const char f : c.frames) {
            if (f == 'H')
                w.Hold({10.0f, 10.0f});
            else
                w.Release();
            w.Step(Dt);
        }
        EXPECT_STREQ(Name(w.player->CurrentPositionState()), Name(c.state));
        EXPECT_EQ(w.animator->GetBool(engine::Animator::StringToHash("IsMoving")), c.isMoving);
        EXPECT_EQ(w.character->GetTransform().Position().z > z0, c.advanced);
        // An empty function counts as false here, which is how a row leaves out its extra checks.
        if (c.extra)
            c.extra(w);
    }
}

TEST_F(PlayerControllerTest, AWallAheadHoldsTheCharacterUntilTheScreenIsHeld) {
    world.AddRightLaneWall(1.0f);
    world.ReleaseFor(20);
    // Exactly zero: the wall is already within the stop distance at the first frame, so the
    // character must not creep forward at all.
    EXPECT_EQ(Position().z, 0.0f);
    EXPECT_EQ(Player().CurrentForwardSpeed(), 0.0f);
    EXPECT_TRUE(Player().IsWallForward());

    // Stepping out clears the forward ray off the wall, and the speed ramps up again.
    world.HoldFor(16);
    // The wall stands in the right lane only, so moving left is the way round it.
    EXPECT_EQ(Player().CurrentPositionState(), PositionState::Left);
    EXPECT_GT(Position().z, 0.0f);
    world.HoldFor(16);
    EXPECT_FLOAT_EQ(Player().CurrentForwardSpeed(), SpeedLeft);
}

TEST_F(PlayerControllerTest, AWallBesideThePathAheadKeepsTheCharacterLeftUntilItIsPast) {
    world.HoldFor(16);
    ASSERT_EQ(Player().CurrentPositionState(), PositionState::Left);
    // A wall in the right lane, 3 long, whose near face is just behind z + stop distance.
    const float nearZ = Position().z + StopDistance - 0.01f;
    const float farZ = nearZ + 3.0f;
    world.AddRightLaneWall(nearZ, 3.0f);

    world.Release();
    bool turned = false;
    for (int frame = 0; frame < 100 && !turned; ++frame) {
        // Taken before the step, because the decision in a frame rests on the position the
        // character has when the frame begins.
        const float sideRayZ = Position().z + StopDistance;
        world.Step(Dt);
        turned = Player().CurrentPositionState() != PositionState::Left;
        // Checks both sides of the boundary: no turn while the ray is level with the wall, and a
        // turn in the first frame it is beyond. At about 4 units per second, 0.125 a frame, 3
        // units take around 24 frames, so the limit of 100 is ample.
        if (sideRayZ <= farZ)
            ASSERT_FALSE(turned) << "turned with the side ray at z " << sideRayZ;
        else
            ASSERT_TRUE(turned) << "stayed with the side ray past the wall at z " << sideRayZ;
    }
    EXPECT_STREQ(Name(Player().CurrentPositionState()), "TransitioningToRight");
}

TEST_F(PlayerControllerTest, HoldingWhileNotPlayingDoesNothingButTheWallChecksRun) {
    // A life of zero ends the game, which is how this test reaches the not-playing state without
    // needing an enemy.
    world.player->SetLife(0);
    ASSERT_FALSE(GameManager::IsGamePlaying());
    engine::GameObject& wall = world.AddRightLaneWall(1.0f);
    const glm::vec3 p0 = Position();

    world.HoldFor(20);
    EXPECT_EQ(Player().CurrentPositionState(), PositionState::Right);
    EXPECT_EQ(Position(), p0);
    // Held input must not count as the player's first input either while the game is not playing.
    EXPECT_FALSE(world.root->FirstInputDone());
    EXPECT_EQ(Triggers("GoLeft"), 0);
    EXPECT_FALSE(IsMoving());

    // With the wall gone the moving flag comes back on although the character stays put, which
    // shows that the wall check still runs when movement does not.
    world.GetScene().Destroy(wall);
    world.HoldFor(2);
    EXPECT_TRUE(IsMoving());
    EXPECT_EQ(Position(), p0);
}

TEST_F(PlayerControllerTest, EveryLoadPutsTheCharacterBackAtTheStartOfTheRightLane) {
    world.HoldFor(30);
    ASSERT_EQ(Player().CurrentPositionState(), PositionState::Left);
    // Turned on purpose, so that the rotation check below fails if a load resets the position
    // alone.
    world.character->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    // The second pass loads from an already reset character, so a load must not depend on having
    // something to undo.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        world.flow->LoadLevel();
        EXPECT_EQ(Position(), glm::vec3(RightX, 0.0f, 0.0f));
        EXPECT_EQ(world.character->GetTransform().Rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(Player().CurrentPositionState(), PositionState::Right);
        // Set at once by the load, not ramped: no frame has been stepped since.
        EXPECT_EQ(Player().CurrentForwardSpeed(), SpeedRight);
        EXPECT_EQ(Player().LifeCurrent(), 3);
        EXPECT_TRUE(world.body->IsKinematic());
    }
    // One play from the build in SetUp and one from each of the two loads.
    EXPECT_EQ(world.feedbacks["StopCelebrate"]->PlayCount(), 3);  // the first load too
}

TEST_F(PlayerControllerTest, LaneChangesRaiseTheHooksPlayTheEffectsAndRampTheSpeed) {
    // The hooks write into one list, so their order relative to each other is tested as well as
    // their number.
    std::vector<std::string> hooks;
    world.events->OnPlayerStartTransitionLeft.Add([&] { hooks.push_back("StartLeft"); });
    world.events->OnPlayerArrivedLeft.Add([&] { hooks.push_back("ArrivedLeft"); });
    world.events->OnPlayerStartTransitionRight.Add([&] { hooks.push_back("StartRight"); });
    world.events->OnPlayerArrivedRight.Add([&] { hooks.push_back("ArrivedRight"); });

    world.HoldFor(1);
    EXPECT_EQ(world.feedbacks["Dash"]->PlayCount(), 1);
    EXPECT_TRUE(world.feedbacks["Dash"]->IsPlaying());
    world.HoldFor(31);  // one second: the move and every ramp are over
    EXPECT_FLOAT_EQ(Player().CurrentForwardSpeed(), SpeedLeft);
    // With the ramp over, one frame must advance 4 * 0.03125 = 0.125 units. This ties the reported
    // speed to the distance really covered.
    const float z = Position().z;
    world.HoldFor(1);
    EXPECT_NEAR(Position().z - z, SpeedLeft * Dt, 1e-5f);

    world.ReleaseFor(1);
    // Turning back stops the left move's feedback before the right one's has its single play.
    EXPECT_EQ(world.feedbacks["Dash"]->StopCount(), 1);
    EXPECT_EQ(world.feedbacks["Sneak"]->PlayCount(), 1);
    world.ReleaseFor(31);
    EXPECT_FLOAT_EQ(Player().CurrentForwardSpeed(), SpeedRight);

    EXPECT_EQ(hooks,
              (std::vector<std::string>{"StartLeft", "ArrivedLeft", "StartRight", "ArrivedRight"}));
    EXPECT_EQ(Triggers("GoLeft"), 1);
    EXPECT_EQ(Triggers("ArriveLeft"), 1);
    EXPECT_EQ(Triggers("GoRight"), 1);
    EXPECT_EQ(Triggers("ArriveRight"), 1);
}

TEST_F(PlayerControllerTest, OneSpeedRampAtATimeFollowsTheRampTimeThroughEachLaneChange) {
    // Has to agree with the ramp time the controller uses, as both the share per frame and the
    // frame count below are derived from it.
    constexpr float RampSeconds = 0.4f;
    // Each step of the move starts the ramp again from the speed it reached, so every frame of
    // the move closes the same share of the gap; after the move the last ramp runs its time.
    const float share = engine::EvaluateEase(world.tweens.DefaultEase(), Dt / RampSeconds);
    // 0.4 / 0.03125 is 12.8, rounded up to the 13 frames after which a ramp has used up its time.
    const int rampFrames = static_cast<int>(std::ceil(RampSeconds / Dt));
    struct Leg {
        const char* name;
        bool hold;
        float from;
        float to;
        PositionState arrived;
    };
    const Leg legs[] = {
        {"to the left lane", true, SpeedRight, SpeedLeft, PositionState::Left},
        {"back to the right lane", false, SpeedLeft, SpeedRight, PositionState::Right}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.name);
        // The second leg relies on the first having ended exactly on its target speed, so the
        // order of the legs matters.
        ASSERT_EQ(Player().CurrentForwardSpeed(), leg.from);
        // Signed: -2 on the way left and +2 on the way back, so one formula serves both
        // directions.
        float gap = leg.to - leg.from;
        int frame = 0;
        auto step = [&] {
            if (leg.hold)
                world.HoldFor(1);
            else
                world.ReleaseFor(1);
            ++frame;
            // The move and exactly one ramp carry the character's id while it moves.
            if (Player().CurrentPositionState() != leg.arrived) {
                // A ramp that was not cancelled when the next one started would raise this count
                // above two.
                EXPECT_EQ(world.tweens.ActiveCount(world.character), 2) << "frame " << frame;
            }
        };
        do {
            step();
            // After n frames of the move the remaining gap is the full one times (1 - share) to
            // the power n, since each restart eases from the speed just reached.
            gap *= 1.0f - share;
            if (Player().CurrentPositionState() != leg.arrived) {
                EXPECT_NEAR(Player().CurrentForwardSpeed(), leg.to - gap, 1e-4f)
                    << "frame " << frame;
            }
        } while (Player().CurrentPositionState() != leg.arrived && frame < 100);
        // The last ramp started in the arrival frame: short of the speed one frame before its
        // time is up, there when it is.
        for (int i = 1; i < rampFrames; ++i)
            step();
        EXPECT_NE(Player().CurrentForwardSpeed(), leg.to);
        // The move has finished and only the ramp is left.
        EXPECT_EQ(world.tweens.ActiveCount(world.character), 1);
        step();
        // Compared exactly: a finished ramp must land on its target and not merely come close.
        EXPECT_EQ(Player().CurrentForwardSpeed(), leg.to);
        EXPECT_EQ(world.tweens.ActiveCount(world.character), 0);
    }
}

TEST_F(PlayerControllerTest, ReleasingDuringTheMoveLeftStopsItForGood) {
    std::vector<std::string> calls;
    world.events->OnPlayerStartTransitionLeft.Add([&] { calls.push_back("StartLeft"); });
    world.events->OnPlayerArrivedLeft.Add([&] { calls.push_back("ArrivedLeft"); });
    world.events->OnPlayerStartTransitionRight.Add([&] { calls.push_back("StartRight"); });
    world.events->OnPlayerArrivedRight.Add([&] { calls.push_back("ArrivedRight"); });

    // Three frames are too few to arrive, which the two asserts on x confirm before the release.
    world.HoldFor(3);  // part of the way left
    const float turnX = Position().x;
    ASSERT_LT(turnX, RightX);
    ASSERT_GT(turnX, LeftX);
    world.Release();
    // From where it turned the character only heads right, and the move left never lands.
    float lastX = turnX;
    for (int frame = 0; frame < 30; ++frame) {
        world.Step(Dt);
        // A leftover move left would pull x down in some frame, so each position is compared with
        // the one before and not just the last with the lane.
        EXPECT_GE(Position().x, lastX) << "frame " << frame;
        lastX = Position().x;
    }
    // ArrivedLeft is absent: a stopped move must not raise its arrival hook later.
    EXPECT_EQ(calls, (std::vector<std::string>{"StartLeft", "StartRight", "ArrivedRight"}));
    EXPECT_EQ(Position().x, RightX);
    EXPECT_EQ(Triggers("ArriveLeft"), 0);
    EXPECT_EQ(Player().CurrentPositionState(), PositionState::Right);
}

TEST_F(PlayerControllerTest, SetLifeClampsAndALifeOfZeroDiesBeforeItIsAnnounced) {
    std::vector<std::string> seen;
    Player().OnLifeChange.Add([&](int life) { seen.push_back("life " + std::to_string(life)); });
    world.events->OnPlayerKilled.Add([&] { seen.push_back("killed"); });

    // The expected list holds the kill before the zero, because the death starts inside SetLife
    // ahead of the life event.
    struct Case {
        int value;
        int current;
        std::vector<std::string> seen;
        bool playing;
    };
    const Case cases[] = {
        {2, 2, {"life 2"}, true},
        {7, 3, {"life 3"}, true},  // above the total: the total
        {0, 0, {"killed", "life 0"}, false},
        {-4, 0, {"killed", "life 0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Brings life and the playing state back after a row that died. The list is cleared
        // afterwards so that reports from the load itself do not count.
        world.flow->LoadLevel();
        seen.clear();
        Player().SetLife(c.value);
        EXPECT_EQ(Player().LifeCurrent(), c.current);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(GameManager::IsGamePlaying(), c.playing);
    }
    // The rows 0 and -4 each die once; loads do not reset the count.
    EXPECT_EQ(Triggers("Die"), 2);
}

TEST_F(PlayerControllerTest, ADelayedDeathLosesAtOnceAndAnimatesLater) {
    // Puts the character in the middle of a move, so the dash feedback is playing when death has
    // to stop it.
    world.HoldFor(3);
    Player().Die(0.3f);
    // No frame has passed since Die, so the loss and the opening window do not wait for the delay.
    EXPECT_FALSE(GameManager::IsGamePlaying());
    EXPECT_EQ(world.ui->GetLoseWindow().VisibilityStatus(), WindowVisibilityStatus::Opening);
    EXPECT_EQ(world.feedbacks["Dash"]->StopCount(), 1);  // everything stopped
    EXPECT_EQ(world.feedbacks["Sneak"]->PlayCount(), 1);

    // The delay of 0.3 s lies between 9 frames (0.28125 s) and 10 (0.3125 s), so the trigger is
    // pinned to a single frame.
    world.StepFrames(9, Dt);  // 0.28 s
    EXPECT_EQ(Triggers("Die"), 0);
    world.StepFrames(1, Dt);  // 0.3125 s
    EXPECT_EQ(Triggers("Die"), 1);
}

struct EquipmentCase {
    // Both values start the same test; armed says which of the two character models the load
    // should show.
    Equipment starting;
    bool armed;
};

class PlayerEquipmentTest : public ::testing::TestWithParam<EquipmentCase> {};

TEST_P(PlayerEquipmentTest, TheLoadShowsTheStartingModelsAndThePickupArms) {
    const EquipmentCase c = GetParam();
    GameTestWorld world;
    GameSceneOptions options;
    options.StartingEquipment = c.starting;
    world.BuildGameScene(options);

    EXPECT_EQ(world.equipment->CurrentEquipment(), c.starting);
    // The rifle and the equipped model are shown together, and the naked model is their opposite;
    // all three have to switch as one.
    EXPECT_EQ(world.riffle->ActiveSelf(), c.armed);
    EXPECT_EQ(world.equippedModel->ActiveSelf(), c.armed);
    EXPECT_EQ(world.nakedModel->ActiveSelf(), !c.armed);
    // Set after the animator's reset, so it survives it.
    EXPECT_EQ(world.animator->GetBool(engine::Animator::StringToHash("HasGun")), c.armed);

    // In the row that starts armed this changes nothing, and the same checks must still hold.
    world.equipment->GainEquipment();
    EXPECT_EQ(world.equipment->CurrentEquipment(), Equipment::Riffle);
    EXPECT_TRUE(world.riffle->ActiveSelf());
    EXPECT_TRUE(world.equippedModel->ActiveSelf());
    EXPECT_FALSE(world.nakedModel->ActiveSelf());

    // Equipment gained during a level does not survive a load: the unarmed row goes back to the
    // naked model.
    world.flow->LoadLevel();
    EXPECT_EQ(world.equipment->CurrentEquipment(), c.starting);
    EXPECT_EQ(world.nakedModel->ActiveSelf(), !c.armed);
}

INSTANTIATE_TEST_SUITE_P(Starting, PlayerEquipmentTest,
                         ::testing::Values(EquipmentCase{Equipment::None, false},
                                           EquipmentCase{Equipment::Riffle, true}));

TEST(PlayerFeedbackAssetsTest, EveryCharacterSequenceLoadsAndTheDashHasADuration) {
    for (const std::string& name : gametest::CharacterFeedbackNames()) {
        SCOPED_TRACE(name);
        const auto sequence = engine::FeedbackSequence::LoadFile(
            gametest::SourcePath("assets/player/" + name + ".json"));
        // The name stored inside the file has to match the file's own name, or the sequence would
        // load under one name and report another.
        EXPECT_EQ(sequence.Name(), name);
    }
    // The kill dash lasts as long as its feedback sequence.
    EXPECT_GT(engine::FeedbackSequence::LoadFile(gametest::SourcePath("assets/player/Kill.json"))
                  .TotalDuration(),
              0.0f);
}

}  // namespace
