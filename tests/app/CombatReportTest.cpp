#include "app/CombatReport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

/// A combat report over a string, with a clock the test sets.
class CombatReportTest : public ::testing::Test {
protected:
    void TearDown() override { CombatEvents::Reset(); }

    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
        return lines;
    }

    std::ostringstream out;
    RunReport report{&out};
    double now = 0.0;
    long frame = 0;
    CombatReport combat{report, [this] { return now; }, [this] { return frame; }};
};

TEST_F(CombatReportTest, EveryHookWritesItsLine) {
    combat.BeginLevel(2, 1, 4);
    now = 1.5;
    frame = 48;
    ShotTarget atShooter{true, EnemyKind::Shooter, false};
    CombatEvents::OnShot().Invoke(Shooter::Character, atShooter, glm::vec3(-2.0f, 1.0f, 3.5f));
    CombatEvents::OnShot().Invoke(Shooter::ShooterEnemy, ShotTarget{true, {}, true},
                                  glm::vec3(0.0f));
    CombatEvents::OnShot().Invoke(Shooter::SniperEnemy, ShotTarget{}, glm::vec3(0.0f));
    CombatEvents::OnEnemyHit().Invoke(EnemyKind::Shooter, 2);
    CombatEvents::OnEnemyKilled().Invoke(EnemyKind::Patroller, true, true);
    CombatEvents::OnPlayerHit().Invoke(HarmSource::Bullet, 2);
    CombatEvents::OnPickup().Invoke(PickupKind::Rifle);
    CombatEvents::OnAlerted().Invoke(EnemyKind::Sniper);
    combat.DeathAnnounced();
    CombatEvents::OnPlayerKilled().Invoke(HarmSource::OneShotBullet);
    combat.EndFrame();

    const std::vector<std::string> expected = {
        R"({"t":1.5,"frame":48,"event":"shot","by":"character","target":"shooter","position":[-2.0,1.0,3.5]})",
        R"({"t":1.5,"frame":48,"event":"shot","by":"shooter","target":"character","position":[0.0,0.0,0.0]})",
        R"({"t":1.5,"frame":48,"event":"shot","by":"sniper","target":null,"position":[0.0,0.0,0.0]})",
        R"({"t":1.5,"frame":48,"event":"enemy_hit","kind":"shooter","life":2})",
        R"({"t":1.5,"frame":48,"event":"enemy_killed","kind":"patroller","by":"melee","loot":true})",
        R"({"t":1.5,"frame":48,"event":"player_hit","by":"bullet","life":2})",
        R"({"t":1.5,"frame":48,"event":"pickup","kind":"rifle"})",
        R"({"t":1.5,"frame":48,"event":"alerted","kind":"sniper"})",
        R"({"t":1.5,"frame":48,"event":"player_killed","cause":"one_shot_bullet"})",
    };
    std::vector<std::string> written;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        written.push_back(line);
    EXPECT_EQ(written, expected);
}

TEST_F(CombatReportTest, ADeathWithoutACauseIsStillReportedOnceAtTheFrameEnd) {
    combat.BeginLevel(0, 0, 1);
    // Two deaths in one frame, one of them with a cause that comes after the announcement.
    combat.DeathAnnounced();
    combat.DeathAnnounced();
    CombatEvents::OnPlayerKilled().Invoke(HarmSource::Bomb);
    combat.EndFrame();
    // The next frame starts counting afresh.
    combat.EndFrame();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["cause"], "bomb");
    EXPECT_TRUE(lines[1]["cause"].is_null());
    EXPECT_EQ(combat.Levels().back().Deaths[static_cast<int>(HarmSource::Bomb)], 1);
    EXPECT_EQ(combat.Levels().back().DeathsWithoutCause, 1);
}

TEST_F(CombatReportTest, TalliesEachLevelPlayedApart) {
    combat.BeginLevel(0, 0, 2);
    now = 2.0;
    CombatEvents::OnShot().Invoke(Shooter::Character, ShotTarget{}, glm::vec3(0.0f));
    CombatEvents::OnShot().Invoke(Shooter::Character, ShotTarget{}, glm::vec3(0.0f));
    CombatEvents::OnEnemyKilled().Invoke(EnemyKind::Shooter, false, false);
    CombatEvents::OnPlayerKilled().Invoke(HarmSource::Patroller);
    now = 10.0;
    combat.EndLevel(false);
    combat.EndLevel(true);  // a second window of the same level changes nothing
    combat.BeginLevel(0, 0, 2);
    CombatEvents::OnEnemyKilled().Invoke(EnemyKind::Patroller, true, false);
    now = 12.5;
    combat.EndLevel(true);
    combat.BeginLevel(1, 1, 0);
    now = 13.0;

    const Json levels = Json::parse(combat.LevelsJson().Dump());
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0]["outcome"], "lost");
    EXPECT_EQ(levels[0]["seconds"], 10.0);
    EXPECT_EQ(levels[0]["enemies"], 2);
    EXPECT_EQ(levels[0]["shots_fired"], Json::parse(R"({"character":2,"shooter":0,"sniper":0})"));
    EXPECT_EQ(levels[0]["enemies_killed"], Json::parse(R"({"bullet":1,"melee":0})"));
    EXPECT_EQ(levels[0]["deaths"], Json::parse(R"({"bullet":0,"one_shot_bullet":0,"bomb":0,
                                                   "shield":0,"patroller":1})"));
    EXPECT_EQ(levels[1]["outcome"], "won");
    EXPECT_EQ(levels[1]["seconds"], 2.5);
    EXPECT_EQ(levels[1]["enemies_killed"], Json::parse(R"({"bullet":0,"melee":1})"));
    EXPECT_EQ(levels[1]["deaths"]["patroller"], 0);
    // The level under way when the run ended.
    EXPECT_EQ(levels[2]["outcome"], "playing");
    EXPECT_EQ(levels[2]["level"], 1);
    EXPECT_EQ(levels[2]["seconds"], 0.5);
}

TEST(CombatReportLifetime, ARemovedReportListensNoMore) {
    std::ostringstream out;
    RunReport report(&out);
    {
        CombatReport combat(
            report, [] { return 0.0; }, [] { return 0L; });
        combat.BeginLevel(0, 0, 0);
    }
    // With the report gone, the hooks have no listener left (under the sanitizer a dangling one
    // would be a use after free).
    CombatEvents::OnShot().Invoke(Shooter::Character, ShotTarget{}, glm::vec3(0.0f));
    CombatEvents::OnPlayerKilled().Invoke(HarmSource::Bomb);
    EXPECT_EQ(out.str(), "");
    CombatEvents::Reset();
}

TEST(CombatReportLifetime, WithoutAReportItOnlyCounts) {
    RunReport report(nullptr);
    CombatReport combat(
        report, [] { return 0.0; }, [] { return 0L; });
    combat.BeginLevel(0, 0, 1);
    CombatEvents::OnEnemyKilled().Invoke(EnemyKind::Sniper, false, true);
    combat.DeathAnnounced();
    combat.EndFrame();
    EXPECT_EQ(combat.Levels().back().KilledByBullet, 1);
    EXPECT_EQ(combat.Levels().back().LootDropped, 1);
    EXPECT_EQ(combat.Levels().back().DeathsWithoutCause, 1);
    CombatEvents::Reset();
}

}  // namespace
