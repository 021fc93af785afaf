// The game test world with a kill range in the tuning, recorded haptics, and a log of the
// character's combat reports, for the character's contacts, dash and shooting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enemies/BaseEnemyKit.h"
#include "enemies/CombatEvents.h"
#include "platform/device/IHaptics.h"
#include "platform/physics/BoxCollider.h"

namespace playertest {

// Keeps the preset haptics in the order they were asked for; continuous haptics and plain
// vibration are accepted but leave no record.
class RecordingHaptics final : public engine::IHaptics {
public:
    std::vector<engine::HapticType> Presets;
    void Haptic(engine::HapticType type) override { Presets.push_back(type); }
    void ContinuousHaptic(float, float, float, engine::HapticType) override {}
    void Vibrate() override {}
};

struct CombatWorldOptions {
    float KillRange = 0.5f;
    float ChangeLaneTime = 0.3f;
    Equipment StartingEquipment = Equipment::None;
};

// There is no SetUp here: a test calls Build() before any other helper, since they all reach
// through _world, which is null until then. Build() may be called again for each case of a table.
class CombatFixture : public ::testing::Test {
protected:
    static constexpr float Dt = gametest::GameTestWorld::Dt;
    static constexpr float RightX = 2.0f;
    static constexpr float LeftX = -2.0f;

    /// A fresh world (the last one goes first), with empty records.
    void Build(const CombatWorldOptions& combat = {}) {
        // Assigning the new world alone would construct it while the old one still existed. The
        // records are cleared after this, so nothing logged during the old world's teardown
        // carries over.
        _world.reset();
        _world = std::make_unique<gametest::GameTestWorld>();
        reports.clear();
        shots.clear();
        haptics.Presets.clear();
        world().GetPlatform().Haptics = &haptics;
        gametest::GameSceneOptions options;
        // The tuning is assembled as JSON text, with the two variable numbers spliced in by
        // to_string, so a kill range of 0.5 appears as 0.500000. It must be in the options before
        // BuildGameScene reads them.
        options.Tuning = TweakableData::Parse(
            R"({"playerSpeedRight": 6, "playerSpeedLeft": 4, "changeLaneTime": )" +
                std::to_string(combat.ChangeLaneTime) +
                R"(, "wallStopDistance": 2, "playerShootFrequency": 4, "playerBulletSpeed": 32,
                "playerBulletDamage": 1, "bulletStopDistance": 30,
                "playerMaxPositionToShoot": -1, "playerLife": 3, "enemyKillRange": )" +
                std::to_string(combat.KillRange) + "}",
            "combat tuning");
        options.StartingEquipment = combat.StartingEquipment;
        world().BuildGameScene(options);
        // The handlers are added once the scene is built, so reports raised during the build are
        // not logged. Each becomes one line of text, which lets a test compare both content and
        // order, as in "life 2" followed by "hit bullet 2".
        world().player->OnLifeChange.Add(
            [this](int life) { Note("life " + std::to_string(life)); });
        CombatEvents::OnPlayerHit().Add([this](HarmSource s, int life) {
            Note(std::string("hit ") + ToString(s) + " " + std::to_string(life));
        });
        CombatEvents::OnPlayerKilled().Add(
            [this](HarmSource s) { Note(std::string("killed ") + ToString(s)); });
        CombatEvents::OnPickup().Add(
            [this](PickupKind k) { Note(std::string("pickup ") + ToString(k)); });
        CombatEvents::OnShot().Add(
            [this](Shooter who, const ShotTarget& target, const glm::vec3& from) {
                // Other shooters raise the same event; their shots stay out of the list.
                if (who != Shooter::Character)
                    return;
                shots.push_back({world().GetTime().time(), target, from});
            });
    }

    void Note(std::string line) { reports.push_back(std::move(line)); }

    PlayerController& Player() { return *world().player; }
    glm::vec3 Position() const { return world().character->GetTransform().Position(); }
    // Uses at(), so a misspelt feedback name throws instead of counting as zero plays.
    int Plays(const char* feedback) { return world().feedbacks.at(feedback)->PlayCount(); }
    int Triggers(const char* name) {
        return world().animator->TriggerCount(engine::Animator::StringToHash(name));
    }

    /// A trigger box (pickups, heals) by centre and size.
    engine::GameObject& AddTrigger(const std::string& tag, const glm::vec3& center,
                                   const glm::vec3& size = glm::vec3(1.0f)) {
        auto& object = world().GetScene().CreateGameObject(tag + " trigger");
        object.SetTag(tag);
        object.GetTransform().SetPosition(center);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(true);
        return object;
    }

    /// An enemy bullet from two units ahead of the character back at it.
    Bullet& FireAtCharacter(bool oneShot) {
        // The bullet starts one unit up and two ahead, and flies along -z. The choice of pool is
        // what makes it a one-shot bullet or an ordinary one.
        BulletPoolManager& pools = *world().bulletPools;
        return baseenemy::Fire(world(),
                               oneShot ? pools.SniperBulletPool() : pools.EnemyBulletPool(),
                               Position() + glm::vec3(0.0f, 1.0f, 2.0f), {0.0f, 0.0f, -1.0f});
    }

    /// Holds the screen until the character stands in the left lane.
    void HoldUntilLeft() {
        // The hold is not released on return. A failed ASSERT leaves only this helper, so the
        // calling test goes on after it.
        world().Hold({10.0f, 10.0f});
        ASSERT_TRUE(world().StepUntil(
            [&] { return Player().CurrentPositionState() == PositionState::Left; }, 3.0f));
    }

    struct Shot {
        float Time;
        ShotTarget Target;
        glm::vec3 From;
    };

    gametest::GameTestWorld& world() { return *_world; }
    const gametest::GameTestWorld& world() const { return *_world; }

    // Declared before _world and so destroyed after it: the world's platform keeps a plain pointer
    // to this member.
    RecordingHaptics haptics;
    std::unique_ptr<gametest::GameTestWorld> _world;
    std::vector<std::string> reports;
    std::vector<Shot> shots;
};

}  // namespace playertest
