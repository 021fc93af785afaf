// The registry of the living enemies of the current level, in the order they registered: filled
// by the enemies' resets, shrunk by their deaths, emptied at each level load, and asked by the
// character's shooting for the closest enemy ahead.
#pragma once

#include <vector>

#include "platform/core/Ref.h"

class EnemyBehavior;

class EnemiesManager {
public:
    /// Empties the registry (a level load, before the new level's enemies arrive).
    static void LoadLevel();
    /// Appends the enemy.
    static void AddEnemy(EnemyBehavior& enemy);
    /// Removes the enemy's first occurrence; nothing when it is not registered.
    static void RemoveEnemy(EnemyBehavior& enemy);
    /// Of the enemies at or beyond `z` along the track, the one with the smallest z (the first
    /// registered on a tie); nullptr when there is none. Only z counts.
    static EnemyBehavior* GetClosestEnemy(float z);
    /// The registered enemies still alive as objects, in registration order (reports, tests).
    static std::vector<EnemyBehavior*> Enemies();
    static std::size_t Count();

    EnemiesManager() = delete;
};
