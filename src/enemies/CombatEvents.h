// Moments of combat that the game raises for whoever watches it (the headless report, tools): a
// shot fired, an enemy hit or killed, the character hurt or killed and by what, a pickup taken,
// an enemy alerted. The game never reads them back; a hook without listeners does nothing.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Event.h"

/// The four enemy kinds.
enum class EnemyKind { Patroller, Shield, Shooter, Sniper };

/// What hurt or killed the character.
enum class HarmSource { Bullet, OneShotBullet, Bomb, Shield, Patroller };

/// Who fired a shot.
enum class Shooter { Character, ShooterEnemy, SniperEnemy };

/// The two pickups.
enum class PickupKind { Heal, Rifle };

/// Lower-case names used by reports: "patroller", "shield", "shooter", "sniper".
const char* ToString(EnemyKind kind);
/// "bullet", "one_shot_bullet", "bomb", "shield", "patroller".
const char* ToString(HarmSource source);
/// "character", "shooter", "sniper".
const char* ToString(Shooter shooter);
/// "heal", "rifle".
const char* ToString(PickupKind kind);

/// What a shot was aimed at.
struct ShotTarget {
    bool HasTarget = false;
    /// When the character shot: the kind of the enemy aimed at.
    EnemyKind Enemy = EnemyKind::Patroller;
    /// When an enemy shot: true when it aimed at the character.
    bool AtCharacter = false;
};

class CombatEvents {
public:
    /// A bullet left (who fired, at what, from where).
    static engine::Event<Shooter, const ShotTarget&, const glm::vec3&>& OnShot();
    /// An enemy took a character bullet and lives on (kind, life left).
    static engine::Event<EnemyKind, int>& OnEnemyHit();
    /// An enemy died (kind, by the melee dash rather than bullets, loot dropped).
    static engine::Event<EnemyKind, bool, bool>& OnEnemyKilled();
    /// The character lost a life point and lives on (by what, life left).
    static engine::Event<HarmSource, int>& OnPlayerHit();
    /// The character was killed (by what).
    static engine::Event<HarmSource>& OnPlayerKilled();
    /// The character took a pickup that acted (heal, or the rifle while unarmed).
    static engine::Event<PickupKind>& OnPickup();
    /// An enemy noticed the character.
    static engine::Event<EnemyKind>& OnAlerted();

    /// Drops every subscription (tests; engine::StaticState runs it too).
    static void Reset();

    CombatEvents() = delete;
};
