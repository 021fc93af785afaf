// The autoplay bot at the controls of a small real game (the game test world with its physics,
// the character and real enemies): scenes in which a character left alone dies, and which the bot
// gets through by the screen alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "enemies/EnemyKindsFixture.h"

namespace {

using kindstest::EnemyKindsTest;
using kindstest::EnemyParts;

class AutoplayBotGameTest : public EnemyKindsTest {
protected:
    /// The bot for the test world's tuning, reading dangers exactly and without lapses of
    /// attention unless told; its reaction time still varies with the seed.
    AutoplayBot MakeBot(std::uint32_t seed, float lapseChance = 0.0f) const {
        const TweakableData& t = *world.tuning;
        AutoplayBot::Settings s;
        s.LeftLaneX = t.PlayerLeftPos();
        s.RightLaneX = t.PlayerRightPos();
        s.WallStopDistance = t.WallStopDistance();
        s.SpeedLeft = t.PlayerSpeedLeft();
        s.SpeedRight = t.PlayerSpeedRight();
        s.ChangeLaneTime = t.ChangeLaneTime();
        s.KillRange = t.EnemyKillRange();
        s.RifleRange = t.BulletStopDistance();
        s.Misjudgement = 0.0f;
        s.LapseChance = lapseChance;
        return AutoplayBot(s, seed);
    }

    /// Frames with the bot (or nobody) at the screen until the character passes `z`, dies, or
    /// `seconds` run out.
    void Play(AutoplayBot* bot, float z, float seconds) {
        if (bot != nullptr)
            bot->BeginLevel(world.GetScene(), *world.player);
        for (float t = 0.0f; t < seconds && kills.empty() && CharacterPosition().z < z;
             t += FrameDt) {
            if (bot != nullptr) {
                bot->Observe(world.GetScene(), *world.player, FrameDt);
                if (bot->Decide(world.physics, FrameDt))
                    world.Hold({100.0f, 100.0f});
                else
                    world.Release();
            }
            Step();
        }
    }

    /// A standing patroller in the right lane facing the character, seeing farther than the
    /// default, so that a dash from the edge of its cone ends too late.
    EnemyPatroller& AddPatrollerFacingBack(float z) {
        return AddEnemy<EnemyPatroller>(
            "Patroller", {2.0f, 0.0f, z}, 180.0f,
            [&](EnemyPatroller& patroller, EnemyParts& parts) {
                EnemyPatroller::PatrolSettings s;
                s.StayStill = true;
                s.IdleTime = 1000.0f;
                s.DetectionDistance = 5.0f;
                patroller.SetPatrolSettings(s);
                patroller.SetMeshFilter(&AddMeshHolder(*parts.Object, "Cone"));
            });
    }

    EnemyShield& AddShieldBearerFacingBack(float z) {
        return AddEnemy<EnemyShield>(
            "Shield bearer", {2.0f, 0.0f, z}, 180.0f, [&](EnemyShield& bearer, EnemyParts& parts) {
                auto& object =
                    world.GetScene().CreateGameObject("Shield", &parts.Object->GetTransform());
                object.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.6f});
                auto& box = object.AddComponent<engine::BoxCollider>();
                box.SetIsTrigger(true);
                box.SetSize({1.0f, 2.0f, 0.3f});
                bearer.SetShield(&object.AddComponent<Shield>());
                bearer.SetPunchFeedbacks(&AddFeedbacks(*parts.Object, "Punch", 0.2f));
            });
    }

    /// A sniper in the right lane facing the character, aiming for one second.
    EnemySniper& AddSniperFacingBack(float z) {
        return AddEnemy<EnemySniper>(
            "Sniper", {2.0f, 0.0f, z}, 180.0f, [&](EnemySniper& sniper, EnemyParts& parts) {
                EnemySniper::SnipeSettings s;
                s.FieldOfView = 30.0f;
                s.TimeBeforeShooting = 1.0f;
                s.ResetTime = 1.0f;
                sniper.SetSnipeSettings(s);
                sniper.SetFans({&AddMeshHolder(*parts.Object, "VisionFan", false),
                                &AddMeshHolder(*parts.Object, "AimFan", false),
                                &AddMeshHolder(*parts.Object, "AimCenterFan", false)});
                sniper.SetShootFeedbacks(&AddFeedbacks(*parts.Object, "Shoot", 0.5f));
                sniper.SetSnipeFeedbacks(&AddFeedbacks(*parts.Object, "Snipe", 0.5f));
                sniper.SetBulletStartPos(&AddMuzzle(*parts.Object));
            });
    }
};

// Each scene once without anyone at the screen (the character dies: the scene is a real danger)
// and then with the bot under several seeds (it gets past alive).
TEST_F(AutoplayBotGameTest, OnlyLevelsWithEnemiesWonAddToTheStreak) {
    AutoplayBot bot = MakeBot(1);
    bot.BeginLevel(world.GetScene(), *world.player);
    // The level before held no enemy: won, it adds nothing.
    bot.BeginLevel(world.GetScene(), *world.player);
    EXPECT_EQ(bot.WinStreak(), 0);
    AddPatrollerFacingBack(80.0f);
    bot.BeginLevel(world.GetScene(), *world.player);
    EXPECT_EQ(bot.WinStreak(), 0);
    // This one began with the patroller in it.
    bot.BeginLevel(world.GetScene(), *world.player);
    EXPECT_EQ(bot.WinStreak(), 1);
}

TEST_F(AutoplayBotGameTest, GetsPastAPatrollerThatWouldSeeItFirst) {
    AddPatrollerFacingBack(20.0f);
    Play(nullptr, 30.0f, 10.0f);
    ASSERT_EQ(kills, std::vector<HarmSource>{HarmSource::Patroller})
        << "running head on into the cone, the leap comes before the dash ends";
}

TEST_F(AutoplayBotGameTest, GetsPastAShieldBearerThatWouldRunItDown) {
    AddShieldBearerFacingBack(30.0f);
    Play(nullptr, 40.0f, 10.0f);
    ASSERT_EQ(kills, std::vector<HarmSource>{HarmSource::Shield});
}

TEST_F(AutoplayBotGameTest, GetsPastASniperThatWouldShootItDown) {
    AddSniperFacingBack(30.0f);
    Play(nullptr, 40.0f, 10.0f);
    ASSERT_EQ(kills, std::vector<HarmSource>{HarmSource::OneShotBullet});
}

TEST_F(AutoplayBotGameTest, StepsOutOfASnipersLineJustBeforeTheShot) {
    AddSniperFacingBack(30.0f);
    AutoplayBot bot = MakeBot(1);
    Play(&bot, 40.0f, 20.0f);
    EXPECT_TRUE(kills.empty());
    // It was shot at, and the shot missed.
    EXPECT_TRUE(std::any_of(shots.begin(), shots.end(),
                            [](const auto& shot) { return shot.Who == Shooter::SniperEnemy; }));
}

TEST_F(AutoplayBotGameTest, ABotThatOverlooksThePatrollerNoticesItTooLate) {
    AddPatrollerFacingBack(20.0f);
    AutoplayBot bot = MakeBot(1, 1.0f);
    Play(&bot, 30.0f, 10.0f);
    EXPECT_EQ(kills, std::vector<HarmSource>{HarmSource::Patroller});
}

class AutoplayBotSeeds : public AutoplayBotGameTest,
                         public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(AutoplayBotSeeds, GetsPastAPatrollerAndAShieldBearer) {
    AddPatrollerFacingBack(20.0f);
    AddShieldBearerFacingBack(45.0f);
    AutoplayBot bot = MakeBot(GetParam());
    Play(&bot, 60.0f, 20.0f);
    EXPECT_TRUE(kills.empty()) << "died by " << (kills.empty() ? "" : ToString(kills[0]));
    EXPECT_GE(CharacterPosition().z, 60.0f);
}

TEST_P(AutoplayBotSeeds, GetsPastASniper) {
    AddSniperFacingBack(30.0f);
    AutoplayBot bot = MakeBot(GetParam());
    Play(&bot, 40.0f, 20.0f);
    EXPECT_TRUE(kills.empty()) << "died by " << (kills.empty() ? "" : ToString(kills[0]));
    EXPECT_GE(CharacterPosition().z, 40.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayBotSeeds, ::testing::Range(1u, 17u));

}  // namespace
