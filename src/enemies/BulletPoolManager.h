// Owns the three bullet pools (the shooters', the character's and the snipers'), made once at
// start-up under the manager's object so they survive level changes, and emptied of flying
// bullets at every level load.
#pragma once

#include <memory>

#include "enemies/Bullet.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace engine {
class Transform;
}

class BulletPoolManager final : public engine::Component {
public:
    static constexpr int DefaultInitNbBulletInPool = 20;

    BulletPoolManager();
    ~BulletPoolManager() override;

    /// Once, from the flow: makes the enemy, character and sniper pools, in that order, each of
    /// `InitNbBulletInPool` switched-off bullets. Fails when a template is missing.
    void Init();
    /// Every level load: every flying bullet goes back (character's, then enemies', then snipers').
    void LoadLevel();
    /// The bullet on `bullet`'s object stops and goes back to its pool.
    void ReturnBullet(engine::Transform& bullet);

    /// The pools; std::logic_error before Init.
    Bullet::Pool& EnemyBulletPool() const;
    Bullet::Pool& PlayerBulletPool() const;
    Bullet::Pool& SniperBulletPool() const;
    bool IsInit() const { return _enemyBulletPool != nullptr; }

    // --- authored data ---
    void SetEnemyBulletTemplate(engine::Prefab prefab) { _enemyBulletTemplate = std::move(prefab); }
    void SetPlayerBulletTemplate(engine::Prefab prefab) {
        _playerBulletTemplate = std::move(prefab);
    }
    void SetSniperBulletTemplate(engine::Prefab prefab) {
        _sniperBulletTemplate = std::move(prefab);
    }
    void SetInitNbBulletInPool(int count) { _initNbBulletInPool = count; }
    int InitNbBulletInPool() const { return _initNbBulletInPool; }

private:
    engine::Prefab _enemyBulletTemplate;
    engine::Prefab _playerBulletTemplate;
    engine::Prefab _sniperBulletTemplate;
    int _initNbBulletInPool = DefaultInitNbBulletInPool;
    std::unique_ptr<Bullet::Pool> _enemyBulletPool;
    std::unique_ptr<Bullet::Pool> _playerBulletPool;
    std::unique_ptr<Bullet::Pool> _sniperBulletPool;
};
