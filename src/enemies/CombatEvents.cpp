/*
 * Keeps one process-wide set of combat hooks and turns the combat enums into report names. Game
 * code raises an event through the same accessor that listeners subscribe with, and each accessor
 * reaches the set through one function, which creates it on first use. Reset empties the hooks for
 * all listeners at once.
 */
#include "enemies/CombatEvents.h"

#include "platform/core/StaticState.h"

namespace {

struct Hooks {
    engine::Event<Shooter, const ShotTarget&, const glm::vec3&> Shot;
    engine::Event<EnemyKind, int> EnemyHit;
    engine::Event<EnemyKind, bool, bool> EnemyKilled;
    engine::Event<HarmSource, int> PlayerHit;
    engine::Event<HarmSource> PlayerKilled;
    engine::Event<PickupKind> Pickup;
    engine::Event<EnemyKind> Alerted;
};

// The second static makes the registration happen once, on the first use of a hook, so that
// StaticState can clear the subscriptions later.
Hooks& TheHooks() {
    static Hooks hooks;
    static const bool registered =
        engine::StaticState::Register("CombatEvents", [] { CombatEvents::Reset(); });
    (void)registered;
    return hooks;
}

}  // namespace

const char* ToString(EnemyKind kind) {
    switch (kind) {
        case EnemyKind::Patroller:
            return "patroller";
        case EnemyKind::Shield:
            return "shield";
        case EnemyKind::Shooter:
            return "shooter";
        case EnemyKind::Sniper:
            return "sniper";
    }
    // Reached only by a value outside the enum. There is no default case, so compilers can warn
    // when a new kind lacks a name.
    return "unknown";
}

const char* ToString(HarmSource source) {
    switch (source) {
        case HarmSource::Bullet:
            return "bullet";
        case HarmSource::OneShotBullet:
            return "one_shot_bullet";
        case HarmSource::Bomb:
            return "bomb";
        case HarmSource::Shield:
            return "shield";
        case HarmSource::Patroller:
            return "patroller";
    }
    return "unknown";
}

const char* ToString(Shooter shooter) {
    switch (shooter) {
        case Shooter::Character:
            return "character";
        case Shooter::ShooterEnemy:
            return "shooter";
        case Shooter::SniperEnemy:
            return "sniper";
    }
    return "unknown";
}

const char* ToString(PickupKind kind) {
    // Whatever is not Heal reads as "rifle", so a third pickup needs its own branch here.
    return kind == PickupKind::Heal ? "heal" : "rifle";
}

engine::Event<Shooter, const ShotTarget&, const glm::vec3&>& CombatEvents::OnShot() {
    return TheHooks().Shot;
}
engine::Event<EnemyKind, int>& CombatEvents::OnEnemyHit() {
    return TheHooks().EnemyHit;
}
engine::Event<EnemyKind, bool, bool>& CombatEvents::OnEnemyKilled() {
    return TheHooks().EnemyKilled;
}
engine::Event<HarmSource, int>& CombatEvents::OnPlayerHit() {
    return TheHooks().PlayerHit;
}
engine::Event<HarmSource>& CombatEvents::OnPlayerKilled() {
    return TheHooks().PlayerKilled;
}
engine::Event<PickupKind>& CombatEvents::OnPickup() {
    return TheHooks().Pickup;
}
engine::Event<EnemyKind>& CombatEvents::OnAlerted() {
    return TheHooks().Alerted;
}

void CombatEvents::Reset() {
    Hooks& hooks = TheHooks();
    // Assigns into the same object, so references handed out by the accessors stay valid.
    hooks = Hooks{};
}
