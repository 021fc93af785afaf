// A plain enemy on the common base for tests of the base and of the character's combat: a
// kinematic body with a solid box, a kill-range sphere tagged "Enemy" on a child, an optional
// health bar, hurt and death feedbacks and optional loot, built as a prefab copy so the
// references are set before it awakes.
#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "enemies/Bullet.h"
#include "enemies/BulletPoolManager.h"
#include "enemies/EnemyBehavior.h"
#include "enemies/EnemyKillRange.h"
#include "game/GameTestWorld.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Image.h"
#include "ui/HealthBar.h"

namespace baseenemy {

/// The base with nothing of its own.
class PlainEnemy final : public EnemyBehavior {
public:
    explicit PlainEnemy(EnemyKind kind = EnemyKind::Shooter) : _kind(kind) {}
    EnemyKind Kind() const override { return _kind; }

private:
    EnemyKind _kind;
};

struct EnemyOptions {
    glm::vec3 Position{0.0f};
    EnemyBehavior::Settings Settings{};
    EnemyKind Kind = EnemyKind::Shooter;
    bool WithHealthBar = false;
    /// Dropped at death when Settings.HasLoot.
    engine::Prefab Loot;
    /// The level object it belongs to, or none (a root object).
    engine::Transform* Parent = nullptr;
    /// Full size of the solid body box (centred one unit up).
    glm::vec3 BodySize{1.0f, 2.0f, 1.0f};
};

/// What a spawned enemy is made of.
struct EnemyParts {
    engine::GameObject* Object = nullptr;
    PlainEnemy* Enemy = nullptr;
    engine::Rigidbody* Body = nullptr;
    engine::Animator* Animator = nullptr;
    EnemyKillRange* KillRange = nullptr;
    HealthBar* Bar = nullptr;
    engine::Image* Fill = nullptr;
    engine::Image* Follower = nullptr;
    engine::Feedbacks* Hurt = nullptr;
    engine::Feedbacks* Death = nullptr;

    /// Times "Die" was set.
    int DieTriggers() const {
        return Animator->TriggerCount(engine::Animator::StringToHash("Die"));
    }
};

/// Creates the enemy (it registers itself while it awakes).
inline EnemyParts SpawnEnemy(gametest::GameTestWorld& world, const EnemyOptions& options = {}) {
    EnemyParts parts;
    const engine::Prefab prefab("Enemy", [&](engine::GameObject& root) {
        engine::Scene& scene = root.GetScene();
        engine::Transform& t = root.GetTransform();
        parts.Object = &root;
        parts.Body = &root.AddComponent<engine::Rigidbody>();
        parts.Body->SetIsKinematic(true);
        auto& box = root.AddComponent<engine::BoxCollider>();
        box.SetCenter({0.0f, 1.0f, 0.0f});
        box.SetSize(options.BodySize);
        parts.Animator = &root.AddComponent<engine::Animator>();

        auto& rangeObject = scene.CreateGameObject("KillRange", &t);
        rangeObject.SetTag("Enemy");
        auto& sphere = rangeObject.AddComponent<engine::SphereCollider>();
        sphere.SetIsTrigger(true);
        parts.KillRange = &rangeObject.AddComponent<EnemyKillRange>();
        parts.KillRange->SetSphereCollider(&sphere);

        if (options.WithHealthBar) {
            auto& barObject = scene.CreateGameObject("HealthBar", &t);
            parts.Bar = &barObject.AddComponent<HealthBar>();
            parts.Fill = &scene.CreateGameObject("Fill", &barObject.GetTransform())
                              .AddComponent<engine::Image>();
            parts.Follower = &scene.CreateGameObject("FillProgress", &barObject.GetTransform())
                                  .AddComponent<engine::Image>();
            parts.Bar->SetBarFill(*parts.Fill);
            parts.Bar->SetBarFillProgress(*parts.Follower);
        }
        parts.Hurt = &scene.CreateGameObject("Hurt", &t).AddComponent<engine::Feedbacks>();
        parts.Death = &scene.CreateGameObject("Die", &t).AddComponent<engine::Feedbacks>();

        parts.Enemy = &root.AddComponent<PlainEnemy>(options.Kind);
        parts.Enemy->SetSettings(options.Settings);
        EnemyBehavior::References refs;
        refs.Animator = parts.Animator;
        refs.Collider = &box;
        refs.Rigidbody = parts.Body;
        refs.Bar = parts.Bar;
        refs.HurtFeedbacks = parts.Hurt;
        refs.DieFeedbacks = parts.Death;
        refs.KillRange = parts.KillRange;
        parts.Enemy->SetReferences(refs);
        parts.Enemy->SetLoot(options.Loot);
    });
    world.GetScene().Instantiate(prefab, options.Position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                 options.Parent);
    return parts;
}

/// Test tuning with a kill range, so the character's dash can be reached.
inline TweakableData CombatTuning(float killRange = 0.5f, int playerLife = 3) {
    return TweakableData::Parse(
        R"({"playerSpeedRight": 6, "playerSpeedLeft": 4, "changeLaneTime": 0.3,
            "wallStopDistance": 2, "playerShootFrequency": 4, "playerBulletSpeed": 32,
            "playerBulletDamage": 1, "bulletStopDistance": 30, "playerMaxPositionToShoot": -1,
            "enemyKillRange": )" +
            std::to_string(killRange) + R"(, "playerLife": )" + std::to_string(playerLife) + "}",
        "combat tuning");
}

/// Launches a bullet from `pool` at `from` along `direction`, `speed` units per second, from
/// a spawner object of its own.
inline Bullet& Fire(gametest::GameTestWorld& world, Bullet::Pool& pool, const glm::vec3& from,
                    const glm::vec3& direction, float speed = 32.0f, float distance = 30.0f) {
    engine::GameObject* gun = world.GetScene().Find("Test gun");
    if (gun == nullptr)
        gun = &world.GetScene().CreateGameObject("Test gun");
    Bullet& bullet = pool.Pick();
    bullet.LaunchBullet(speed, distance, from, direction, pool, gun->GetTransform());
    return bullet;
}

}  // namespace baseenemy
