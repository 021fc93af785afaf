#include "enemies/EnemiesManager.h"

#include <algorithm>

#include "enemies/EnemyBehavior.h"
#include "platform/core/StaticState.h"
#include "platform/core/Transform.h"

namespace {

// Checked references: enemies destroyed with their level while alive stay listed until the next
// load empties the list, and must read as gone meanwhile.
std::vector<engine::Ref<EnemyBehavior>>& List() {
    static std::vector<engine::Ref<EnemyBehavior>> enemies;
    static const bool registered = engine::StaticState::Register(
        "EnemiesManager", [] { List().clear(); }, engine::StaticLifetime::Scene);
    (void)registered;
    return enemies;
}

}  // namespace

void EnemiesManager::LoadLevel() {
    List().clear();
}

void EnemiesManager::AddEnemy(EnemyBehavior& enemy) {
    List().emplace_back(enemy);
}

void EnemiesManager::RemoveEnemy(EnemyBehavior& enemy) {
    auto& list = List();
    const engine::ObjectId id = enemy.Id();
    const auto it =
        std::find_if(list.begin(), list.end(),
                     [id](const engine::Ref<EnemyBehavior>& e) { return e.Id() == id; });
    if (it != list.end())
        list.erase(it);
}

EnemyBehavior* EnemiesManager::GetClosestEnemy(float z) {
    EnemyBehavior* closest = nullptr;
    float closestZ = 0.0f;
    for (const engine::Ref<EnemyBehavior>& ref : List()) {
        EnemyBehavior* enemy = ref.Get();
        if (enemy == nullptr)
            continue;
        const float enemyZ = enemy->GetTransform().Position().z;
        // Strictly smaller keeps the first registered of enemies at the same z.
        if (enemyZ >= z && (closest == nullptr || enemyZ < closestZ)) {
            closest = enemy;
            closestZ = enemyZ;
        }
    }
    return closest;
}

std::vector<EnemyBehavior*> EnemiesManager::Enemies() {
    std::vector<EnemyBehavior*> result;
    for (const engine::Ref<EnemyBehavior>& ref : List()) {
        if (EnemyBehavior* enemy = ref.Get())
            result.push_back(enemy);
    }
    return result;
}

std::size_t EnemiesManager::Count() {
    return List().size();
}
