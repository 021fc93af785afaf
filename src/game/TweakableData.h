// The game's single set of tuning values (lanes, speeds, lane-change time, wall-stop distance,
// the character's shooting and life, two enemy values), authored in assets/tuning.json and read
// by every part through GameManager::TweakableData(). Nothing in the game writes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::content {
class Node;
}

class TweakableData {
public:
    /// The authored file, relative to the game's root folder.
    static constexpr const char* DefaultPath = "assets/tuning.json";

    /// Every field at its default (fields without one are 0).
    TweakableData() = default;

    /// Reads a tuning file. Members are optional (absent ones keep their default); unknown
    /// members, wrong types and out-of-range values raise engine::content::ContentError
    /// naming the file and the member.
    static TweakableData LoadFile(const std::filesystem::path& path);
    /// The same from JSON text; `file` names the source in errors.
    static TweakableData Parse(std::string_view json, const std::string& file);
    /// The same from a JSON object already read.
    static TweakableData FromNode(const engine::content::Node& node);

    /// x of the left lane (world units).
    float PlayerLeftPos() const { return _playerLeftPos; }
    /// x of the right lane, where every level starts.
    float PlayerRightPos() const { return _playerRightPos; }
    /// Forward speed at level start and after a move right, units per second.
    float PlayerSpeedRight() const { return _playerSpeedRight; }
    /// Forward speed after a move left, units per second.
    float PlayerSpeedLeft() const { return _playerSpeedLeft; }
    /// Seconds one lateral move between the lanes takes.
    float ChangeLaneTime() const { return _changeLaneTime; }
    /// Length of the forward wall ray and how far ahead the sideways ray is cast, world units.
    float WallStopDistance() const { return _wallStopDistance; }
    /// The character's shots per second.
    float PlayerShootFrequency() const { return _playerShootFrequency; }
    /// Speed of the character's bullets, units per second.
    float PlayerBulletSpeed() const { return _playerBulletSpeed; }
    /// Life points an enemy loses per bullet of the character.
    int PlayerBulletDamage() const { return _playerBulletDamage; }
    /// Distance a character's bullet travels before it returns to its pool, world units.
    float BulletStopDistance() const { return _bulletStopDistance; }
    /// Largest x at which the armed character shoots.
    float PlayerMaxPositionToShoot() const { return _playerMaxPositionToShoot; }
    /// Life points at level start, and the maximum.
    int PlayerLife() const { return _playerLife; }
    /// Radius of every enemy's kill-range sphere, world units.
    float EnemyKillRange() const { return _enemyKillRange; }
    /// A shooter enemy holds fire while the character is closer than this, world units.
    float MinEnemyShooterDistanceToBeShot() const { return _minEnemyShooterDistanceToBeShot; }

private:
    float _playerLeftPos = -2.0f;
    float _playerRightPos = 2.0f;
    float _playerSpeedRight = 0.0f;
    float _playerSpeedLeft = 0.0f;
    float _changeLaneTime = 0.0f;
    float _wallStopDistance = 0.0f;
    float _playerShootFrequency = 0.0f;
    float _playerBulletSpeed = 0.0f;
    int _playerBulletDamage = 0;
    float _bulletStopDistance = 30.0f;
    float _playerMaxPositionToShoot = -1.0f;
    int _playerLife = 0;
    float _enemyKillRange = 0.0f;
    float _minEnemyShooterDistanceToBeShot = 1.0f;
};
