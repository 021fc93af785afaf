/*
 * Puts made-up situations before the autoplay bot and checks whether it holds the screen, which
 * means standing in or going to the open lane at x = -2, or lets go for the right lane at x = 2. A
 * test places boxes for the physics queries, describes the character and what it sees in a
 * Situation, and calls Decide once per simulated frame. The bot keeps its hold, pending reaction,
 * streak and wariness between calls, so scenes that must not affect each other get a new bot.
 * EndLevel and the settings shape how careful or bold it is.
 */
#include "app/AutoplayBot.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

namespace {

using Situation = AutoplayBot::Situation;
using SeenEnemy = AutoplayBot::SeenEnemy;

// One frame at 60 per second. Tests turn times into frame counts with it: 0.2 seconds are 12
// frames.
constexpr float Dt = 1.0f / 60.0f;

// Size is the full extent, not half of it. The tag also serves as the object's name.
struct Box {
    glm::vec3 Center;
    glm::vec3 Size;
    std::string Tag = "Wall";
};

/// A cover wall in the right lane, its near face at `front`.
Box Wall(float front, std::string tag = "Wall") {
    // The box is 0.5 deep, so its centre lies 0.25 behind the near face: a front of 11 gives a
    // wall from z = 11 to 11.5.
    return {{2.0f, 1.0f, front + 0.25f}, {1.5f, 2.0f, 0.5f}, std::move(tag)};
}

/// The character at (x, 0, z), playing, unarmed, full life.
Situation At(float x, float z) {
    Situation s;
    s.Character = {x, 0.0f, z};
    return s;
}

// By default the enemy looks towards -z, at a character running towards +z. Only patrollers and
// snipers get vision values here; other kinds keep the defaults of SeenEnemy.
SeenEnemy Enemy(EnemyKind kind, glm::vec3 position, glm::vec3 forward = {0.0f, 0.0f, -1.0f}) {
    SeenEnemy e;
    e.Kind = kind;
    e.Position = position;
    e.Forward = forward;
    if (kind == EnemyKind::Patroller) {
        e.Detection = 3.0f;
        e.ViewAngle = 80.0f;
    } else if (kind == EnemyKind::Sniper) {
        e.ViewAngle = 30.0f;
    }
    return e;
}

/// A world with physics and solid boxes; the bot plays the shipped tuning (stop distance 1.5)
/// with no reaction time and an exact reading of dangers unless a test says otherwise.
class AutoplayBotTest : public ::testing::Test {
protected:
    // Replaces all boxes of the previous scene, so it can be called repeatedly within one test.
    void Place(const std::vector<Box>& boxes) {
        for (auto* box : world.GetScene().FindObjectsOfType<engine::BoxCollider>())
            world.GetScene().Destroy(box->GetGameObject());
        // Lets the destruction of the old boxes go through before new ones are made.
        world.Step();
        for (const Box& b : boxes) {
            auto& object = world.GetScene().CreateGameObject(b.Tag);
            object.SetTag(b.Tag);
            object.GetTransform().SetPosition(b.Center);
            object.AddComponent<engine::BoxCollider>().SetSize(b.Size);
        }
        // No step follows the placing, so the new positions are handed to the physics explicitly.
        // Otherwise the next Decide could query outdated places.
        physics.SyncTransforms();
    }

    // With both reaction limits at zero a wish takes effect in the same Decide call, so most tests
    // need only one frame. Without misjudgement the result does not hang on the seed.
    static AutoplayBot::Settings Exact() {
        AutoplayBot::Settings s;
        s.LeftLaneX = -2.0f;
        s.RightLaneX = 2.0f;
        s.WallStopDistance = 1.5f;
        s.LookAhead = 3.0f;
        s.ReactionMin = 0.0f;
        s.ReactionMax = 0.0f;
        s.Misjudgement = 0.0f;
        return s;
    }
    static AutoplayBot Bot() { return AutoplayBot(Exact()); }

    engine::testing::World world;
    // Built on the world and declared after it, so it is destroyed first.
    engine::Physics physics{world};
};

TEST_F(AutoplayBotTest, StepsOutWhenACoverWallIsAFewUnitsAhead) {
    struct Case {
        const char* What;
        std::vector<Box> Boxes;
        bool Holds;
    };
    // The character stands at z = 10. A wall 4 units ahead makes it hold and one 5 units ahead
    // does not, which fits the stop distance plus the look-ahead, 1.5 + 3 = 4.5.
    const std::vector<Case> cases = {
        {"nothing ahead", {}, false},
        {"stopped right behind a wall", {Wall(11.0f)}, true},
        {"wall within the look-ahead", {Wall(14.0f)}, true},
        {"wall beyond the look-ahead", {Wall(15.0f)}, false},
        {"a box that is no wall", {Wall(12.0f, "Prop")}, false},
        {"a wall in the other lane", {{{-2.0f, 1.0f, 12.0f}, {1.5f, 2.0f, 0.5f}}}, false},
    };
    for (const Case& c : cases) {
        Place(c.Boxes);
        AutoplayBot bot = Bot();
        EXPECT_EQ(bot.Decide(physics, At(2.0f, 10.0f), Dt), c.Holds) << c.What;
    }
}

TEST_F(AutoplayBotTest, LetsGoOnlyOnceTheRightLaneIsFreeBesideAndAhead) {
    Place({Wall(20.0f), Wall(40.0f)});
    // One bot goes through all the steps, because letting go only means something after a hold.
    // The positions may jump, even backwards from 36 to 21, as each call judges the situation it
    // is given.
    AutoplayBot bot = Bot();
    ASSERT_TRUE(bot.Decide(physics, At(2.0f, 18.0f), Dt));

    // In the open lane: held while the wall is beside the path, or where the game's sideways
    // check looks, or just ahead in the right lane.
    EXPECT_TRUE(bot.Decide(physics, At(-2.0f, 19.0f), Dt)) << "wall at z + stop distance";
    // The wall reaches from 20 to 20.5, so at 20.1 a move to the right would run into its side.
    EXPECT_TRUE(bot.Decide(physics, At(-2.0f, 20.1f), Dt)) << "wall beside";
    // The second wall begins at 40, 4 units ahead and thus within the look-ahead. Moving over now
    // would mean stepping out again at once.
    EXPECT_TRUE(bot.Decide(physics, At(-2.0f, 36.0f), Dt)) << "next wall ahead in the right lane";
    // Past the first wall with the next one far off: let go.
    EXPECT_FALSE(bot.Decide(physics, At(-2.0f, 21.0f), Dt));
    EXPECT_FALSE(bot.Holding());
    // And the next wall makes it step out again.
    EXPECT_TRUE(bot.Decide(physics, At(2.0f, 37.0f), Dt));
    bot.Reset();
    EXPECT_FALSE(bot.Holding());
}

// Each scene: where the character stands, the walls, what it sees; whether the bot holds the
// screen (stands or goes in the open lane) in the next frame, from a fresh start.
TEST_F(AutoplayBotTest, WeighsTheDangersOfBothLanes) {
    struct Case {
        const char* What;
        std::vector<Box> Boxes;
        Situation Scene;
        bool Holds;
    };
    // Takes the situation by value, so the shared base scenes stay unchanged.
    auto with = [](Situation s, std::vector<SeenEnemy> enemies) {
        s.Enemies = std::move(enemies);
        return s;
    };
    // The enemies below are derived from one another by copying and changing a field or two, so
    // that neighbouring cases show what that difference does to the decision.
    SeenEnemy charging = Enemy(EnemyKind::Shield, {2.0f, 0.0f, 22.0f});
    charging.Charging = true;
    SeenEnemy chargingOpen = charging;
    chargingOpen.Position.x = -2.0f;
    SeenEnemy waitingShield = Enemy(EnemyKind::Shield, {2.0f, 0.0f, 18.0f});
    SeenEnemy bursting = Enemy(EnemyKind::Shooter, {-2.0f, 0.0f, 19.0f});
    bursting.Bursting = true;
    SeenEnemy pausing = bursting;
    pausing.Bursting = false;
    Situation armed = At(2.0f, 10.0f);
    armed.Armed = true;
    SeenEnemy aimingLong = Enemy(EnemyKind::Sniper, {2.0f, 0.0f, 18.0f});
    aimingLong.Aiming = true;
    aimingLong.AimLeft = 1.2f;
    SeenEnemy aimingShort = aimingLong;
    aimingShort.AimLeft = 0.1f;
    SeenEnemy aimingAcross = aimingShort;
    aimingAcross.Position = {-2.0f, 0.0f, 16.0f};
    // Points from the sniper at (-2, 16) exactly to the character at (2, 10): 4 across and 6 back.
    // Since the character keeps running towards +z, it has left this line by the time of the shot.
    aimingAcross.Forward = glm::normalize(glm::vec3(4.0f, 0.0f, -6.0f));
    SeenEnemy patrollerAway = Enemy(EnemyKind::Patroller, {2.0f, 0.0f, 12.0f}, {0, 0, 1});
    // Stands 3 units ahead, just at the edge of its detection distance of 3, and leaps in 0.2
    // seconds.
    SeenEnemy patrollerAlerted = Enemy(EnemyKind::Patroller, {2.0f, 0.0f, 13.0f});
    patrollerAlerted.Alerted = true;
    patrollerAlerted.Seeing = true;
    patrollerAlerted.AlertLeft = 0.2f;
    Situation bombOpen = At(-2.0f, 30.0f);
    bombOpen.Bombs = {{-2.0f, 0.0f, 33.0f}};
    Situation bombCover = At(2.0f, 10.0f);
    bombCover.Bombs = {{2.0f, 0.0f, 13.0f}};
    Situation rifle = At(2.0f, 10.0f);
    rifle.Rifles = {{-2.0f, 0.0f, 14.0f}};
    Situation rifleArmed = rifle;
    rifleArmed.Armed = true;
    Situation bullet = At(2.0f, 10.0f);
    // The bullet starts 5 units ahead of the character in the open lane and flies towards it.
    bullet.Bullets = {{{-2.0f, 1.0f, 15.0f}, {0.0f, 0.0f, -1.0f}, 12.0f, 10.0f, false}};
    Situation bulletPassed = bullet;
    // Two units behind the character at z = 10 and still flying away from it, so it no longer
    // threatens the open lane.
    bulletPassed.Bullets[0].Position.z = 8.0f;

    const std::vector<Case> cases = {
        {"a shield bearer charging down the right lane: step out",
         {},
         with(At(2.0f, 10.0f), {charging}),
         true},
        {"one waiting in the right lane within its reach: step out",
         {},
         with(At(2.0f, 10.0f), {waitingShield}),
         true},
        {"one charging down the open lane: into cover",
         {},
         with(At(-2.0f, 10.0f), {chargingOpen}),
         false},
        {"...and stay in cover behind a wall while it passes",
         {Wall(11.0f)},
         with(At(2.0f, 10.0f), {chargingOpen}),
         false},
        {"a shooter's burst while behind a wall, unarmed: stay",
         {Wall(11.0f)},
         with(At(2.0f, 10.0f), {bursting}),
         false},
        {"the same shooter between bursts: step out",
         {Wall(11.0f)},
         with(At(2.0f, 10.0f), {pausing}),
         true},
        {"armed, with lives to spare: step out and shoot back",
         {Wall(11.0f)},
         with(armed, {bursting}),
         true},
        {"a sniper aiming down the right lane: running on meets its shot, leave the lane",
         {},
         with(At(2.0f, 10.0f), {aimingLong}),
         true},
        {"the same just before its shot", {}, with(At(2.0f, 10.0f), {aimingShort}), true},
        {"a sniper aiming across from the open lane: running on carries the character off its "
         "slanted line, stay",
         {},
         with(At(2.0f, 10.0f), {aimingAcross}),
         false},
        {"a patroller ahead facing away: run on and dash at it",
         {},
         with(At(2.0f, 10.0f), {patrollerAway}),
         false},
        {"a patroller that saw us and leaps before a dash could end: leave its cone",
         {},
         with(At(2.0f, 10.0f), {patrollerAlerted}),
         true},
        {"a bomb ahead in the open lane: into cover", {}, bombOpen, false},
        {"a bomb ahead in the right lane: step out", {}, bombCover, true},
        {"the rifle ahead in the open lane, unarmed: fetch it", {}, rifle, true},
        {"the same rifle once armed: no reason to go", {}, rifleArmed, false},
        {"a bullet coming down the open lane, behind a wall: wait", {Wall(11.0f)}, bullet, false},
        {"once it has gone by: step out", {Wall(11.0f)}, bulletPassed, true},
    };
    for (const Case& c : cases) {
        Place(c.Boxes);
        // A new bot for each scene, since a hold left over from the previous one could change the
        // answer.
        AutoplayBot bot = Bot();
        EXPECT_EQ(bot.Decide(physics, c.Scene, Dt), c.Holds)
            << c.What << " (left costs " << bot.LastCostLeft() << ", right " << bot.LastCostRight()
            << ")";
    }
}

TEST_F(AutoplayBotTest, ASniperCannotSeeBehindAWall) {
    // The sniper stands down the open lane; a wall of the right lane stands between it and the
    // character in cover, nothing between it and the open lane.
    Place({Wall(11.0f)});
    // The line from the sniper at (-2, 19) to the cover position (2, 10) passes z = 11.5 at x =
    // 1.33. The wall covers x from 1.25 to 2.75, so it blocks the view.
    Situation s = At(-2.0f, 10.0f);
    SeenEnemy sniper = Enemy(EnemyKind::Sniper, {-2.0f, 0.0f, 19.0f});
    sniper.Aiming = true;
    sniper.AimLeft = 1.0f;
    s.Enemies = {sniper};
    AutoplayBot bot = Bot();
    // LaneCost is asked about each lane directly, wherever the character stands, so one situation
    // serves for both.
    EXPECT_GT(bot.LaneCost(physics, s, -2.0f), 0.0f);
    EXPECT_EQ(bot.LaneCost(physics, s, 2.0f), 0.0f);
    // Without the wall it sees both lanes.
    Place({});
    EXPECT_GT(bot.LaneCost(physics, s, 2.0f), 0.0f);
}

TEST_F(AutoplayBotTest, AChangeOfMindReachesTheFingerAfterAReactionTime) {
    Place({Wall(11.0f)});
    AutoplayBot::Settings settings = Exact();
    settings.ReactionMin = 0.1f;
    settings.ReactionMax = 0.3f;
    // Returns the number of the first frame with a hold, counting from 1, or -1 if a full second
    // passes without one. A -1 fails the lower bound below.
    auto framesUntilHold = [&](std::uint32_t seed) {
        AutoplayBot bot(settings, seed);
        for (int frame = 1; frame <= 60; ++frame) {
            if (bot.Decide(physics, At(2.0f, 10.0f), Dt))
                return frame;
        }
        return -1;
    };
    std::vector<int> frames;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        const int frame = framesUntilHold(seed);
        // The small tolerance absorbs float rounding. The upper bound allows one extra frame,
        // because the reaction may end between two frames: holds come in frames 6 to 19.
        EXPECT_GE(frame * Dt, 0.1f - 1e-4f) << "seed " << seed;
        EXPECT_LE(frame * Dt, 0.3f + Dt) << "seed " << seed;
        EXPECT_EQ(framesUntilHold(seed), frame) << "one seed, one reaction";
        frames.push_back(frame);
    }
    // The reaction varies from seed to seed.
    EXPECT_NE(*std::min_element(frames.begin(), frames.end()),
              *std::max_element(frames.begin(), frames.end()));

    // A wish that goes away before the reaction time is over never reaches the finger.
    AutoplayBot bot(settings, 1);
    // Three frames are 0.05 seconds, less than the shortest reaction of 0.1, so the wish is still
    // pending when the wall disappears.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(bot.Decide(physics, At(2.0f, 10.0f), Dt));
    Place({});
    // Half a second is longer than the longest reaction of 0.3, so a wish that had survived would
    // show up here.
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_FALSE(bot.Decide(physics, At(2.0f, 10.0f), Dt));
}

TEST_F(AutoplayBotTest, ConfidenceGrowsWithTheStreakAndALossTakesOneWinBack) {
    // A win adds one to the streak and a loss takes one off, but never below zero: three wins and
    // two losses leave 3 - 2 = 1. Boldness rises linearly between the two limits, so a streak of 2
    // gives (2 - 1) / (3 - 1) = 0.5, and it stays at 1 while the streak itself goes on growing.
    struct Case {
        std::vector<bool> Won;
        int Streak;
        float Boldness;
    };
    // Careful up to one win in a row, fully bold from three.
    const std::vector<Case> cases = {
        {{}, 0, 0.0f},
        {{true}, 1, 0.0f},
        {{true, true}, 2, 0.5f},
        {{true, true, true}, 3, 1.0f},
        {{true, true, true, true, true}, 5, 1.0f},
        {{true, false}, 0, 0.0f},
        {{false, false}, 0, 0.0f},
        {{true, true, true, true, false}, 3, 1.0f},
        {{true, true, true, false, false}, 1, 0.0f},
        {{true, true, true, false, true}, 3, 1.0f},
    };
    for (const Case& c : cases) {
        AutoplayBot::Settings settings = Exact();
        settings.CautiousWins = 1;
        settings.BoldWins = 3;
        AutoplayBot bot(settings);
        std::string sequence;
        for (bool won : c.Won) {
            bot.EndLevel(won);
            sequence += won ? 'W' : 'L';
        }
        EXPECT_EQ(bot.WinStreak(), c.Streak) << sequence;
        EXPECT_FLOAT_EQ(bot.Boldness(), c.Boldness) << sequence;
    }
}

TEST_F(AutoplayBotTest, ABoldBotReactsLaterByItsDelay) {
    Place({Wall(11.0f)});
    AutoplayBot::Settings settings = Exact();
    settings.ReactionMin = 0.1f;
    settings.ReactionMax = 0.3f;
    settings.BoldReactionDelay = 0.2f;
    // The wins are recorded before the first Decide and must not disturb the seed's draw, or the
    // two runs could not be compared.
    auto framesUntilHold = [&](std::uint32_t seed, int wins) {
        AutoplayBot bot(settings, seed);
        for (int i = 0; i < wins; ++i)
            bot.EndLevel(true);
        // Two seconds leave ample room for the longest possible reaction, 0.3 + 0.2 = 0.5 seconds.
        for (int frame = 1; frame <= 120; ++frame) {
            if (bot.Decide(physics, At(2.0f, 10.0f), Dt))
                return frame;
        }
        return -1;
    };
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const int careful = framesUntilHold(seed, 0);
        const int bold = framesUntilHold(seed, settings.BoldWins);
        // Rules out the -1 of a run without a hold. A bold run without one makes the difference
        // below negative and fails there.
        ASSERT_GT(careful, 0) << "seed " << seed;
        // One seed draws one reaction; full boldness adds its delay (12 frames), give or take
        // the frame the sum falls in.
        EXPECT_NEAR(bold - careful, 12, 1) << "seed " << seed;
    }
}

// What a fully bold bot does that a careful one does not, scene by scene: whether it holds the
// screen in the next frame.
TEST_F(AutoplayBotTest, ABoldBotTakesRisksACarefulOneAvoids) {
    // Both bots face the same scene and differ only in the wins behind them. Where the two
    // expectations are equal, the case shows that boldness alone does not decide it.
    struct Case {
        const char* What;
        std::vector<Box> Boxes;
        Situation Scene;
        bool CarefulHolds;
        bool BoldHolds;
    };
    Situation heal = At(2.0f, 10.0f);
    heal.Heals = {{-2.0f, 0.0f, 14.0f}};
    Situation bomb = At(2.0f, 10.0f);
    bomb.Bombs = {{2.0f, 0.0f, 16.0f}};
    SeenEnemy sniper = Enemy(EnemyKind::Sniper, {-2.0f, 0.0f, 20.0f});
    sniper.Aiming = true;
    sniper.AimLeft = 0.5f;
    Situation daredSniper = At(2.0f, 10.0f);
    daredSniper.Enemies = {sniper};
    daredSniper.Enemies[0].Dared = true;
    // Identical to the dared scene but for the flag, so the differing answers come from Dared
    // alone.
    Situation sniperSeen = daredSniper;
    sniperSeen.Enemies[0].Dared = false;
    SeenEnemy shooter = Enemy(EnemyKind::Shooter, {-2.0f, 0.0f, 19.0f});
    shooter.Bursting = true;
    Situation daredShooter = At(2.0f, 10.0f);
    daredShooter.Enemies = {shooter};
    daredShooter.Enemies[0].Dared = true;
    // The single life is what keeps the careful bot behind its wall; with lives to spare, an armed
    // bot steps out even without a streak, as the test of both lanes shows.
    Situation armedLastLife = At(2.0f, 10.0f);
    armedLastLife.Armed = true;
    armedLastLife.Life = 1;
    armedLastLife.Enemies = {shooter};
    const std::vector<Case> cases = {
        {"a heal ahead in the open lane at full life: greed fetches it", {}, heal, false, true},
        {"a bomb 6 units ahead in cover: beyond a bold bot's shorter look ahead",
         {},
         bomb,
         true,
         false},
        {"an aiming sniper it has not dared: stay in cover", {}, sniperSeen, false, false},
        {"a dared sniper down the open lane: run at it to dash it", {}, daredSniper, true, true},
        {"a dared shooter in mid-burst: run at it", {}, daredShooter, true, true},
        {"armed, on its last life, behind a wall, a shooter in mid-burst: a bold bot trades "
         "shots",
         {Wall(11.0f)},
         armedLastLife,
         false,
         true},
    };
    for (const Case& c : cases) {
        Place(c.Boxes);
        for (const bool bold : {false, true}) {
            AutoplayBot::Settings settings = Exact();
            settings.BoldLookAhead = 0.5f;
            // Only the first Decide is read, so any delay would make a bold bot seem not to hold.
            settings.BoldReactionDelay = 0.0f;
            AutoplayBot bot(settings);
            // The condition includes bold, so the careful bot skips the loop and keeps a streak of
            // zero.
            for (int i = 0; bold && i < settings.BoldWins; ++i)
                bot.EndLevel(true);
            EXPECT_EQ(bot.Decide(physics, c.Scene, Dt), bold ? c.BoldHolds : c.CarefulHolds)
                << c.What << (bold ? " (bold)" : " (careful)") << ": left costs "
                << bot.LastCostLeft() << ", right " << bot.LastCostRight();
        }
    }
}

// Being killed is not enough to learn from: the bot turns wary only once the situation also
// reports the level as lost, and then of that one cause and no other.
TEST_F(AutoplayBotTest, ADeathSeenMakesItWaryOfItsCause) {
    const HarmSource causes[] = {HarmSource::Bullet, HarmSource::OneShotBullet, HarmSource::Bomb,
                                 HarmSource::Shield, HarmSource::Patroller};
    for (const HarmSource cause : causes) {
        // Wariness stays with the bot, so each cause needs a new one for the check that the others
        // remain unaffected.
        AutoplayBot bot = Bot();
        Situation over = At(2.0f, 10.0f);
        over.Playing = false;
        over.KilledBy = cause;
        bot.Decide(physics, over, Dt);
        EXPECT_FALSE(bot.Wary(cause)) << ToString(cause) << ": no lose window, no death";
        over.Lost = true;
        bot.Decide(physics, over, Dt);
        for (const HarmSource other : causes)
            EXPECT_EQ(bot.Wary(other), other == cause) << ToString(cause) << " " << ToString(other);
    }
    // Each enemy kind's harm.
    EXPECT_EQ(AutoplayBot::HarmOf(EnemyKind::Patroller), HarmSource::Patroller);
    EXPECT_EQ(AutoplayBot::HarmOf(EnemyKind::Shield), HarmSource::Shield);
    EXPECT_EQ(AutoplayBot::HarmOf(EnemyKind::Shooter), HarmSource::Bullet);
    EXPECT_EQ(AutoplayBot::HarmOf(EnemyKind::Sniper), HarmSource::OneShotBullet);
}

TEST_F(AutoplayBotTest, LetsGoAtOnceWhenTheLevelIsNotPlayed) {
    Place({Wall(11.0f)});
    AutoplayBot bot = Bot();
    ASSERT_TRUE(bot.Decide(physics, At(2.0f, 10.0f), Dt));
    // The wall is still ahead and would by itself justify holding, so the release comes from
    // Playing alone.
    Situation over = At(2.0f, 10.0f);
    over.Playing = false;
    EXPECT_FALSE(bot.Decide(physics, over, Dt));
    EXPECT_FALSE(bot.Holding());
}

}  // namespace
