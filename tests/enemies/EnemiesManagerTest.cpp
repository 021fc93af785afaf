/*
 * Checks the registry of living enemies and its search for the nearest one ahead. Enemies add
 * themselves while they awake, so spawning them in a given order also fixes their order in the
 * list. They leave it by dying, by an explicit removal or when a level load empties it. The
 * registry is reached through static calls and is shared by everything in the process, so a test
 * that reuses it has to empty it between cases.
 */
#include "enemies/EnemiesManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "enemies/BaseEnemyKit.h"

namespace {

using baseenemy::EnemyOptions;
using baseenemy::EnemyParts;
using baseenemy::SpawnEnemy;
using gametest::GameTestWorld;

class EnemiesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::GameSceneOptions options;
        options.Tuning = baseenemy::CombatTuning();
        world.BuildGameScene(options);
    }

    /// Enemies far from the character's lane, in this order.
    std::vector<EnemyParts> Spawn(const std::vector<glm::vec3>& positions) {
        std::vector<EnemyParts> out;
        for (const glm::vec3& p : positions) {
            EnemyOptions options;
            options.Position = p;
            out.push_back(SpawnEnemy(world, options));
        }
        return out;
    }

    GameTestWorld world;
};

// One row of the search table. An empty expected value stands for a null answer.
struct ClosestCase {
    const char* name;
    std::vector<glm::vec3> enemies;  ///< in registration order
    float queryZ;
    std::optional<int> expected;  ///< index into enemies
};

TEST_F(EnemiesManagerTest, TheClosestEnemyAheadByZAlone) {
    const ClosestCase cases[] = {
        {"none registered", {}, 0.0f, std::nullopt},
        {"between two: the one beyond", {{-8, 0, 10}, {-8, 0, 20}}, 15.0f, 1},
        {"exactly at the query z counts as ahead", {{-8, 0, 10}, {-8, 0, 20}}, 10.0f, 0},
        {"all behind: nothing", {{-8, 0, 10}, {-8, 0, 20}}, 25.0f, std::nullopt},
        {"the smallest z, not the first registered", {{-8, 0, 30}, {-8, 0, 12}}, 0.0f, 1},
        {"same z: the first registered", {{-8, 0, 12}, {8, 0, 12}}, 0.0f, 0},
        {"same z, the other order", {{8, 0, 12}, {-8, 0, 12}}, 0.0f, 0},
        {"x and y play no part", {{-8, 0, 14}, {40, 9, 13}}, 0.0f, 1},
        {"no range limit", {{-8, 0, 900}}, 0.0f, 0},
    };
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Enemies of earlier rows stay in the scene, but emptying the registry takes them out of
        // the search. Otherwise the enemy at z 12 from one row could answer for the next.
        EnemiesManager::LoadLevel();
        const std::vector<EnemyParts> enemies = Spawn(c.enemies);
        ASSERT_EQ(EnemiesManager::Count(), c.enemies.size());
        // Only enemies at or beyond the query z compete, and the smallest z wins. For a query at
        // 15 with enemies at 10 and 20, the first is behind and index 1 is the answer. On a tie
        // the earlier registration stays.
        EnemyBehavior* got = EnemiesManager::GetClosestEnemy(c.queryZ);
        EnemyBehavior* want = c.expected ? enemies[*c.expected].Enemy : nullptr;
        EXPECT_EQ(got, want);
    }
}

TEST_F(EnemiesManagerTest, DeadAndDestroyedEnemiesAreNoAnswer) {
    const std::vector<EnemyParts> enemies = Spawn({{-8, 0, 10}, {-8, 0, 20}, {-8, 0, 30}});
    ASSERT_EQ(EnemiesManager::GetClosestEnemy(0.0f), enemies[0].Enemy);

    // From the moment of its death on, not a frame later.
    enemies[0].KillRange->GetKilled();
    // No frame is stepped after the kill, so the enemy must leave the list within the call itself.
    EXPECT_EQ(EnemiesManager::GetClosestEnemy(0.0f), enemies[1].Enemy);
    EXPECT_EQ(EnemiesManager::Count(), 2u);

    // Destroyed alive (as with its level): it stays listed but reads as gone.
    world.GetScene().Destroy(*enemies[1].Object);
    // This enemy never went through its death, so nothing but the destruction itself can keep it
    // out of the answers. Its pointer must not be followed after this frame.
    world.Step(GameTestWorld::Dt);
    EXPECT_EQ(EnemiesManager::GetClosestEnemy(0.0f), enemies[2].Enemy);
    EXPECT_EQ(EnemiesManager::Enemies(), std::vector<EnemyBehavior*>{enemies[2].Enemy});
}

TEST_F(EnemiesManagerTest, RegistrationAddRemoveAndTheLevelLoad) {
    const std::vector<EnemyParts> enemies = Spawn({{-8, 0, 10}, {-8, 0, 20}});
    EXPECT_EQ(EnemiesManager::Enemies(),
              (std::vector<EnemyBehavior*>{enemies[0].Enemy, enemies[1].Enemy}));

    // Only the first occurrence goes; removing one that is not listed changes nothing.
    EnemiesManager::AddEnemy(*enemies[0].Enemy);
    // Adding does not filter duplicates: the list is now first, second, first. Removing the first
    // occurrence leaves second, first, which shows which of the two entries went.
    EnemiesManager::RemoveEnemy(*enemies[0].Enemy);
    EXPECT_EQ(EnemiesManager::Enemies(),
              (std::vector<EnemyBehavior*>{enemies[1].Enemy, enemies[0].Enemy}));
    EnemiesManager::RemoveEnemy(*enemies[0].Enemy);
    // The repeated call covers removal of an enemy that is no longer listed.
    EnemiesManager::RemoveEnemy(*enemies[0].Enemy);
    EXPECT_EQ(EnemiesManager::Enemies(), std::vector<EnemyBehavior*>{enemies[1].Enemy});

    // The flow's level load empties the registry (this test's levels hold no enemies).
    world.flow->LoadLevel();
    EXPECT_EQ(EnemiesManager::Count(), 0u);
    EXPECT_EQ(EnemiesManager::GetClosestEnemy(0.0f), nullptr);
}

// Stands outside the fixture because the chunk content has to be set before the scene is built,
// and the fixture's SetUp would already have built it.
TEST(EnemiesManagerLevelTest, ALevelLoadEmptiesTheRegistryBeforeTheNewLevelsEnemiesArrive) {
    GameTestWorld world;
    gametest::GameSceneOptions options;
    options.Tuning = baseenemy::CombatTuning();
    options.ChunkContent = [](engine::GameObject& chunk) {
        auto& enemy = chunk.GetScene().CreateGameObject("Enemy", &chunk.GetTransform());
        enemy.GetTransform().SetLocalPosition({-2.0f, 0.0f, 40.0f});
        enemy.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        enemy.AddComponent<engine::BoxCollider>().SetCenter({0.0f, 1.0f, 0.0f});
        // The enemy gets no references or settings here; awaking is enough to register it.
        enemy.AddComponent<baseenemy::PlainEnemy>();
    };
    world.BuildGameScene(options);
    ASSERT_EQ(EnemiesManager::Count(), 1u);
    EnemyBehavior* first = EnemiesManager::GetClosestEnemy(0.0f);
    ASSERT_NE(first, nullptr);

    world.flow->LoadLevel();
    // The old level's enemy went out with it; the new level's one is registered.
    ASSERT_EQ(EnemiesManager::Count(), 1u);
    // The order inside the load matters: emptying the registry after the new level was built would
    // drop the new enemy too, and the count above would be 0.
    EnemyBehavior* second = EnemiesManager::GetClosestEnemy(0.0f);
    ASSERT_NE(second, nullptr);
    // The first pointer is only compared, never followed, because its enemy went away with the old
    // level.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetTransform().Position().z, 40.0f);
}

}  // namespace
