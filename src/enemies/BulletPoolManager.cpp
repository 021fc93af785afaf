/*
 * Builds three bullet pools from three templates, lends them out by reference and calls their
 * bullets back. Init has to run once before a level load or a pool access, which otherwise throw
 * std::logic_error. A bullet that hits something comes back through its own Bullet component,
 * which remembers its pool.
 */
#include "enemies/BulletPoolManager.h"

#include <stdexcept>

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "template/PoolImpl.h"

namespace {

// An invalid template throws before a pool is made; `which` only names it in the message.
std::unique_ptr<Bullet::Pool> MakePool(const engine::Prefab& prefab, const char* which, int count,
                                       engine::Component& owner) {
    if (!prefab.IsValid())
        throw std::invalid_argument(std::string("BulletPoolManager has no ") + which +
                                    " bullet template");
    return std::make_unique<KOZ::PrototypeTemplate::PoolImpl<Bullet>>(prefab, count, owner);
}

Bullet::Pool& Checked(const std::unique_ptr<Bullet::Pool>& pool) {
    if (pool == nullptr)
        throw std::logic_error("BulletPoolManager is not initialized");
    return *pool;
}

}  // namespace

BulletPoolManager::BulletPoolManager() = default;
BulletPoolManager::~BulletPoolManager() = default;

void BulletPoolManager::Init() {
    if (IsInit())
        throw std::logic_error("BulletPoolManager is already initialized");
    // Built apart and kept only when all three exist, so a missing template leaves none.
    auto enemy = MakePool(_enemyBulletTemplate, "enemy", _initNbBulletInPool, *this);
    auto player = MakePool(_playerBulletTemplate, "player", _initNbBulletInPool, *this);
    auto sniper = MakePool(_sniperBulletTemplate, "sniper", _initNbBulletInPool, *this);
    // IsInit looks at the enemy pool alone, so the three are stored together, after the last step
    // that can throw. After a failed Init it still reads false.
    _enemyBulletPool = std::move(enemy);
    _playerBulletPool = std::move(player);
    _sniperBulletPool = std::move(sniper);
}

void BulletPoolManager::LoadLevel() {
    PlayerBulletPool().ReturnAll();
    EnemyBulletPool().ReturnAll();
    SniperBulletPool().ReturnAll();
}

void BulletPoolManager::ReturnBullet(engine::Transform& bullet) {
    Bullet* component = bullet.GetGameObject().GetComponent<Bullet>();
    if (component == nullptr)
        component = bullet.GetGameObject().GetComponentInParent<Bullet>();
    KOZ::Kit::BaseKit::Utils::Precondition::CheckNotNull(component, "The object carries no Bullet");
    // Goes through the bullet rather than a pool, so its flight routine stops before it is
    // returned.
    component->DestroyBullet();
}

Bullet::Pool& BulletPoolManager::EnemyBulletPool() const {
    return Checked(_enemyBulletPool);
}

Bullet::Pool& BulletPoolManager::PlayerBulletPool() const {
    return Checked(_playerBulletPool);
}

Bullet::Pool& BulletPoolManager::SniperBulletPool() const {
    return Checked(_sniperBulletPool);
}
