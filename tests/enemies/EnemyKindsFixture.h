// A whole small game scene (gametest::GameTestWorld: the character, the flow, the bullet pools,
// real physics and tweens, frames of a chosen dt) with enemies of the four kinds built into it
// the way a prefab would: the body with its collider, rigid body and animator, the kill-range
// child tagged "Enemy", feedback sequences, and the kind's own parts. Records the combat hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "enemies/CombatEvents.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyKillRange.h"
#include "enemies/EnemyPatroller.h"
#include "enemies/EnemyShield.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemySniper.h"
#include "enemies/Shield.h"
#include "game/GameTestWorld.h"
#include "platform/animation/FeedbackSequence.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace kindstest {

/// The parts every enemy has, for the tests to read.
struct EnemyParts {
    engine::GameObject* Object = nullptr;
    engine::Animator* Animator = nullptr;
    engine::Rigidbody* Body = nullptr;
    engine::BoxCollider* BodyCollider = nullptr;
    engine::MeshRenderer* Renderer = nullptr;
    EnemyKillRange* KillRange = nullptr;
    engine::Feedbacks* Alert = nullptr;
    engine::Feedbacks* Hurt = nullptr;
    engine::Feedbacks* Die = nullptr;
};

/// A plain material of a one-colour shader.
inline engine::MaterialPtr MakeMaterial(const std::string& name) {
    static const engine::ShaderPtr shader = std::make_shared<engine::Shader>("Plain");
    return std::make_shared<engine::Material>(name, shader);
}

/// A feedback sequence with no effects that lasts `seconds`.
inline engine::FeedbackSequence Lasting(const std::string& name, float seconds) {
    return engine::FeedbackSequence::Parse(R"({"name": ")" + name + R"(", "totalDuration": )" +
                                               std::to_string(seconds) + R"(, "effects": []})",
                                           name);
}

struct ShotRecord {
    Shooter Who;
    ShotTarget Target;
    glm::vec3 From;
    double Time;  ///< game time of the shot
};

/// Counts trigger contacts of enemy bullets on the character (the bullets reach it).
class BulletProbe final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override {
        if (other.GetGameObject().CompareTag("Bullet"))
            ++Hits;
    }
    int Hits = 0;
};

class EnemyKindsTest : public ::testing::Test {
protected:
    static constexpr float FrameDt = gametest::GameTestWorld::Dt;

    /// The character's life points; a kind whose bullets would end the level before the
    /// rhythm under test shows gives it more.
    virtual int CharacterLife() const { return 3; }

    void SetUp() override {
        gametest::GameSceneOptions options;
        options.Tuning = gametest::TestTuning(CharacterLife());
        world.BuildGameScene(options);
        CombatEvents::OnShot().Add(
            [this](Shooter who, const ShotTarget& target, const glm::vec3& from) {
                shots.push_back({who, target, from, world.GetTime().timeAsDouble()});
            });
        CombatEvents::OnAlerted().Add([this](EnemyKind kind) { alerts.push_back(kind); });
        CombatEvents::OnPlayerKilled().Add([this](HarmSource cause) { kills.push_back(cause); });
        probe = &world.character->AddComponent<BulletProbe>();
        ASSERT_TRUE(GameManager::IsGamePlaying());
    }

    /// Keeps the character where a test puts it: no running, no lane changes.
    void HoldCharacterAt(const glm::vec3& position) {
        world.player->SetEnabled(false);
        PlaceCharacter(position);
    }
    void PlaceCharacter(const glm::vec3& position) {
        world.character->GetTransform().SetPosition(position);
        // Rays cast later in this frame see the character where it now stands.
        world.physics.SyncTransforms();
    }
    glm::vec3 CharacterPosition() const { return world.character->GetTransform().Position(); }

    /// Builds an enemy of kind T at `position` facing `yaw` degrees; `configure` sets the kind's
    /// settings and parts before it awakes.
    template <typename T>
    T& AddEnemy(const std::string& name, const glm::vec3& position, float yaw,
                const std::function<void(T&, EnemyParts&)>& configure = {},
                EnemyBehavior::Settings settings = {}) {
        engine::Scene& scene = world.GetScene();
        T* enemy = nullptr;
        EnemyParts parts;
        scene.BuildDeferred([&] {
            engine::GameObject& object = scene.CreateGameObject(name);
            engine::Transform& t = object.GetTransform();
            t.SetPosition(position);
            t.SetEulerAngles({0.0f, yaw, 0.0f});
            parts.Object = &object;
            parts.BodyCollider = &object.AddComponent<engine::BoxCollider>();
            parts.BodyCollider->SetCenter({0.0f, 1.0f, 0.0f});
            parts.BodyCollider->SetSize({0.8f, 2.0f, 0.8f});
            parts.Body = &object.AddComponent<engine::Rigidbody>();
            parts.Body->SetIsKinematic(true);
            parts.Animator = &object.AddComponent<engine::Animator>();
            parts.Renderer = &object.AddComponent<engine::MeshRenderer>();
            parts.Renderer->SetSharedMaterials({MakeMaterial("Skin"), MakeMaterial("Cloth")});

            engine::GameObject& range = scene.CreateGameObject(name + " kill range", &t);
            range.SetTag("Enemy");
            auto& sphere = range.AddComponent<engine::SphereCollider>();
            sphere.SetIsTrigger(true);
            parts.KillRange = &range.AddComponent<EnemyKillRange>();
            parts.KillRange->SetSphereCollider(&sphere);

            parts.Alert = &AddFeedbacks(object, "Alert", 0.2f);
            parts.Hurt = &AddFeedbacks(object, "Hurt", 0.2f);
            parts.Die = &AddFeedbacks(object, "Die", 0.5f);

            enemy = &object.AddComponent<T>();
            EnemyBehavior::References refs;
            refs.Animator = parts.Animator;
            refs.AlertFeedbacks = parts.Alert;
            refs.Renderer = parts.Renderer;
            refs.Collider = parts.BodyCollider;
            refs.Rigidbody = parts.Body;
            refs.HurtFeedbacks = parts.Hurt;
            refs.DieFeedbacks = parts.Die;
            refs.KillRange = parts.KillRange;
            enemy->SetReferences(refs);
            enemy->SetSettings(settings);
            if (configure)
                configure(*enemy, parts);
        });
        rigs.push_back(parts);
        return *enemy;
    }

    /// A feedback sequence on a child of `parent`, lasting `seconds`.
    engine::Feedbacks& AddFeedbacks(engine::GameObject& parent, const std::string& name,
                                    float seconds) {
        auto& object = world.GetScene().CreateGameObject(name, &parent.GetTransform());
        return object.AddComponent<engine::Feedbacks>(Lasting(name, seconds));
    }

    /// A child object showing a mesh (the cones and fans), switched on or off.
    engine::MeshFilter& AddMeshHolder(engine::GameObject& parent, const std::string& name,
                                      bool active = true) {
        auto& object = world.GetScene().CreateGameObject(name, &parent.GetTransform());
        auto& filter = object.AddComponent<engine::MeshFilter>();
        object.AddComponent<engine::MeshRenderer>();
        object.SetActive(active);
        return filter;
    }

    /// A muzzle child one unit up and half a unit ahead.
    engine::Transform& AddMuzzle(engine::GameObject& parent) {
        auto& muzzle = world.GetScene().CreateGameObject("Muzzle", &parent.GetTransform());
        muzzle.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.5f});
        return muzzle.GetTransform();
    }

    /// Fires one of the character's bullets from `from` at `target` (as its shooting would).
    void FireCharacterBullet(const glm::vec3& from, const glm::vec3& target) {
        Bullet::Pool& pool = world.bulletPools->PlayerBulletPool();
        pool.Pick().LaunchBullet(30.0f, 30.0f, from, glm::normalize(target - from), pool,
                                 world.character->GetTransform());
    }

    /// Bullets in flight that `spawner` fired.
    int FlyingFrom(const engine::Component& spawner) {
        int count = 0;
        for (Bullet* bullet : world.GetScene().FindObjectsOfType<Bullet>()) {
            if (bullet->Spawner() == &spawner.GetTransform())
                ++count;
        }
        return count;
    }

    void Step(int frames = 1) { world.StepFrames(frames, FrameDt); }
    /// Frames of FrameDt for `seconds` (rounded to whole frames).
    void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / FrameDt))); }

    gametest::GameTestWorld world;
    std::vector<EnemyParts> rigs;
    std::vector<ShotRecord> shots;
    std::vector<EnemyKind> alerts;
    std::vector<HarmSource> kills;
    BulletProbe* probe = nullptr;
};

}  // namespace kindstest
