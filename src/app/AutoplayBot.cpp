#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "enemies/Bomb.h"
#include "enemies/Bullet.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyBehavior.h"
#include "enemies/EnemyPatroller.h"
#include "enemies/EnemyShield.h"
#include "enemies/EnemyShooter.h"
#include "enemies/EnemySniper.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "player/PlayerEquipment.h"
#include "ui/IWindow.h"
#include "ui/LoseWindow.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* WallTag = "Wall";
constexpr const char* PlayerTag = "Player";
constexpr const char* EnemyBulletTag = "Bullet";
/// Rays start at chest height, as the character's own checks do.
constexpr float EyeHeight = 1.0f;
/// Lateral length of the sideways probe (the game's own is 10 units).
constexpr float SideProbeLength = 10.0f;
/// Half the character's width plus a bullet's radius and a little room: a bullet that passes
/// closer than this hits.
constexpr float BulletHitRadius = 1.2f;
/// How far ahead in time the bot follows a bullet, seconds.
constexpr float BulletHorizon = 1.5f;
/// Half the character's width: its box touches a kill sphere this much sooner.
constexpr float HalfWidth = 0.45f;
/// The rifle's shots bounce off a shield bearer; a shooter's straight shots reach this far.
constexpr float ShooterReach = 15.0f;

/// What things cost in a lane (a life is worth about 3; death 10).
constexpr float Lethal = 10.0f;
constexpr float Harmful = 3.0f;
/// What an enemy the bot dares draws it, and how far beyond that enemy's reach it starts the run.
constexpr float DareGain = 4.0f;
constexpr float DareMargin = 4.0f;
/// A cost difference smaller than this does not change the bot's mind.
constexpr float Hysteresis = 0.25f;

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(Flat(a - b));
}

bool HitsWall(engine::Physics& physics, const glm::vec3& origin, const glm::vec3& direction,
              float length) {
    const auto hit = physics.Raycast(origin, direction, length);
    return hit && hit->GetGameObject().CompareTag(WallTag);
}

/// The angle in degrees between a horizontal facing and the way from `from` to `to`.
float AngleOff(const glm::vec3& forward, const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 way = Flat(to - from);
    const float length = glm::length(way);
    if (length < 1e-4f)
        return 0.0f;
    const float c = std::clamp(glm::dot(glm::normalize(Flat(forward)), way / length), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

}  // namespace

AutoplayBot::AutoplayBot(const Settings& settings, std::uint32_t seed)
    : _settings(settings), _random(seed) {
    // Room for a crowded level, so observing a frame allocates nothing.
    _situation.Enemies.reserve(64);
    _situation.Bullets.reserve(128);
    _situation.Bombs.reserve(32);
    _situation.Heals.reserve(32);
    _situation.Rifles.reserve(32);
}

float AutoplayBot::Uniform(float low, float high) {
    // From the raw 32-bit draws, so one seed gives one game with any standard library.
    const float unit = static_cast<float>(_random() >> 8) * (1.0f / 16777216.0f);
    return low + (high - low) * unit;
}

float AutoplayBot::Boldness() const {
    const int span = std::max(1, _settings.BoldWins - _settings.CautiousWins);
    return std::clamp(static_cast<float>(_streak - _settings.CautiousWins) / span, 0.0f, 1.0f);
}

float AutoplayBot::Bolder(float careful, float bold) const {
    return careful + (bold - careful) * Boldness();
}

void AutoplayBot::EndLevel(bool won) {
    // A loss takes one win's confidence back; what killed it, the bot learns (Died).
    _streak = won ? _streak + 1 : std::max(0, _streak - 1);
}

void AutoplayBot::Died(HarmSource cause) {
    _wary[static_cast<std::size_t>(cause)] = true;
}

bool AutoplayBot::Wary(HarmSource cause) const {
    return _wary[static_cast<std::size_t>(cause)];
}

HarmSource AutoplayBot::HarmOf(EnemyKind kind) {
    switch (kind) {
        case EnemyKind::Patroller:
            return HarmSource::Patroller;
        case EnemyKind::Shield:
            return HarmSource::Shield;
        case EnemyKind::Shooter:
            return HarmSource::Bullet;
        case EnemyKind::Sniper:
            return HarmSource::OneShotBullet;
    }
    return HarmSource::Bullet;
}

void AutoplayBot::Reset() {
    _holding = false;
    _wallWish = false;
    _pending = false;
    _pendingFor = 0.0f;
}

void AutoplayBot::BeginLevel(engine::Scene& scene, PlayerController& character) {
    // Confidence comes from beating enemies: a level without any won adds nothing.
    if (_begun && (_levelLost || !_enemies.empty()))
        EndLevel(!_levelLost);
    _begun = true;
    _levelLost = false;
    Reset();
    _judgement = Uniform(1.0f - _settings.Misjudgement, 1.0f + _settings.Misjudgement);
    _enemies.clear();
    for (EnemyBehavior* enemy : EnemiesManager::Enemies())
        _enemies.emplace_back(enemy);
    _alertedFor.assign(_enemies.size(), 0.0f);
    _bombs.clear();
    for (Bomb* bomb : scene.FindObjectsOfType<Bomb>())
        _bombs.emplace_back(&bomb->GetGameObject());
    _heals.clear();
    for (engine::GameObject* heal : scene.FindGameObjectsWithTag("Heal"))
        _heals.emplace_back(heal);
    _rifles.clear();
    for (engine::GameObject* rifle : scene.FindGameObjectsWithTag("Pickup"))
        _rifles.emplace_back(rifle);
    const auto draw = [this](std::size_t count, float chance, std::vector<bool>& out) {
        out.assign(count, false);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = Uniform(0.0f, 1.0f) < chance;
    };
    const float lapseChance = Bolder(_settings.LapseChance, _settings.BoldLapseChance);
    draw(_enemies.size(), lapseChance, _overlookedEnemies);
    draw(_bombs.size(), Wary(HarmSource::Bomb) ? 0.0f : lapseChance, _overlookedBombs);
    draw(_enemies.size(), Bolder(0.0f, _settings.BoldDareChance), _daredEnemies);
    for (std::size_t i = 0; i < _enemies.size(); ++i) {
        const EnemyKind kind = _enemies[i]->Kind();
        // What has killed the character once is never overlooked or dared again.
        if (Wary(HarmOf(kind)))
            _overlookedEnemies[i] = _daredEnemies[i] = false;
        if (_overlookedEnemies[i] || (kind != EnemyKind::Shooter && kind != EnemyKind::Sniper))
            _daredEnemies[i] = false;
    }
    _equipment = engine::Ref<PlayerEquipment>(
        character.GetGameObject().GetComponentInChildren<PlayerEquipment>(true));
    _interface = engine::Ref<UIManager>(scene.FindObjectOfType<UIManager>(true));
}

void AutoplayBot::Observe(engine::Scene& scene, PlayerController& character, float dt) {
    Situation& s = _situation;
    s.Character = character.GetTransform().Position();
    s.Speed = character.CurrentForwardSpeed();
    s.Playing = GameManager::IsGamePlaying();
    s.Attacking = character.IsAttacking();
    const PlayerEquipment* equipment = _equipment.Get();
    s.Armed = equipment != nullptr && equipment->CurrentEquipment() != Equipment::None;
    s.Life = character.LifeCurrent();
    s.TotalLife = character.TotalLife();
    s.Lost = false;
    if (const UIManager* ui = _interface.Get(); ui != nullptr && !s.Playing) {
        const auto status = ui->GetLoseWindow().VisibilityStatus();
        s.Lost = status == KOZ::PrototypeTemplate::WindowVisibilityStatus::Opening ||
                 status == KOZ::PrototypeTemplate::WindowVisibilityStatus::Opened;
    }
    s.KilledBy = character.LastHarm();

    s.Enemies.clear();
    for (std::size_t i = 0; i < _enemies.size(); ++i) {
        EnemyBehavior* enemy = _enemies[i].Get();
        if (enemy == nullptr || !enemy->IsAlive())
            continue;
        if (_overlookedEnemies[i] &&
            FlatDistance(enemy->GetTransform().Position(), s.Character) > _settings.LateNotice)
            continue;
        SeenEnemy e;
        e.Kind = enemy->Kind();
        e.Dared = _daredEnemies[i];
        const engine::Transform& t = enemy->GetTransform();
        e.Position = t.Position();
        const glm::vec3 forward = Flat(t.Forward());
        e.Forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
        e.Detection = enemy->GetSettings().PlayerDetectionDistance;
        switch (e.Kind) {
            case EnemyKind::Patroller: {
                const auto& patroller = static_cast<const EnemyPatroller&>(*enemy);
                const auto& p = patroller.GetPatrolSettings();
                e.Detection = p.DetectionDistance;
                e.ViewAngle = p.FieldOfView;
                e.Alerted = patroller.IsAlerted();
                e.Seeing = patroller.SeeingPlayer();
                e.Attacking = patroller.AttackingPlayer();
                _alertedFor[i] = e.Alerted ? _alertedFor[i] + dt : 0.0f;
                e.AlertLeft = p.AlertTime - _alertedFor[i];
                break;
            }
            case EnemyKind::Shooter:
                e.Bursting = static_cast<const EnemyShooter&>(*enemy).IsShooting();
                break;
            case EnemyKind::Sniper: {
                const auto& sniper = static_cast<const EnemySniper&>(*enemy);
                const auto& p = sniper.GetSnipeSettings();
                e.ViewAngle = p.FieldOfView;
                e.ShotSpeed = p.BulletSpeed;
                e.Aiming = sniper.DetectingPlayer() && !sniper.IsShootingNow();
                e.Fired = sniper.IsShootingNow();
                // The aim fan narrows from the full field of view to the centre fan's width over
                // the aiming time: its width tells how long the aim has left.
                const float span = p.FieldOfView - p.MinShootAngle;
                e.AimLeft = span > 0.0f
                                ? std::max(0.0f, (sniper.ProgressiveAngle() - p.MinShootAngle) /
                                                     span * p.TimeBeforeShooting)
                                : 0.0f;
                break;
            }
            case EnemyKind::Shield:
                e.Charging = static_cast<const EnemyShield&>(*enemy).IsCharging();
                // It notices by distance alone, and once it has it charges: remember it.
                if (FlatDistance(e.Position, s.Character) <= e.Detection)
                    _alertedFor[i] += dt;
                e.Alerted = _alertedFor[i] > 0.0f;
                break;
        }
        s.Enemies.push_back(e);
    }

    s.Bullets.clear();
    scene.ForEachObject([&](engine::GameObject& object) {
        if (!object.ActiveInHierarchy() || !object.CompareTag(EnemyBulletTag))
            return;
        const Bullet* bullet = object.GetComponent<Bullet>();
        if (bullet == nullptr || bullet->Speed() <= 0.0f)
            return;
        SeenBullet b;
        b.Position = object.GetTransform().Position();
        // An enemy the bot has overlooked fires unnoticed too.
        if (FlatDistance(b.Position, s.Character) > _settings.LateNotice &&
            OverlookedSpawner(bullet->Spawner()))
            return;
        const glm::vec3 direction = Flat(object.GetTransform().Forward());
        if (glm::length(direction) < 1e-4f)
            return;
        b.Direction = glm::normalize(direction);
        b.Speed = bullet->Speed();
        b.RangeLeft = std::max(0.0f, bullet->StopDistance() - bullet->CurrentDistance());
        b.OneShot = bullet->IsOneShotBullet();
        s.Bullets.push_back(b);
    });

    const auto positions = [&](const std::vector<engine::Ref<engine::GameObject>>& refs,
                               const std::vector<bool>* overlooked, std::vector<glm::vec3>& out) {
        out.clear();
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const engine::GameObject* object = refs[i].Get();
            if (object == nullptr || !object->ActiveInHierarchy())
                continue;
            const glm::vec3 p = object->GetTransform().Position();
            if (overlooked != nullptr && (*overlooked)[i] &&
                FlatDistance(p, s.Character) > _settings.LateNotice)
                continue;
            out.push_back(p);
        }
    };
    positions(_bombs, &_overlookedBombs, s.Bombs);
    positions(_heals, nullptr, s.Heals);
    positions(_rifles, nullptr, s.Rifles);
}

bool AutoplayBot::OverlookedSpawner(const engine::Transform* spawner) const {
    if (spawner == nullptr)
        return false;
    for (std::size_t i = 0; i < _enemies.size(); ++i) {
        const EnemyBehavior* enemy = _enemies[i].Get();
        if ((_overlookedEnemies[i] || _daredEnemies[i]) && enemy != nullptr &&
            &enemy->GetTransform() == spawner)
            return true;
    }
    return false;
}

bool AutoplayBot::WallAhead(engine::Physics& physics, const glm::vec3& p) const {
    return HitsWall(physics, {p.x + 0.5f, p.y + EyeHeight, p.z}, {0.0f, 0.0f, 1.0f},
                    _settings.WallStopDistance + _settings.LookAhead);
}

bool AutoplayBot::RightLaneFree(engine::Physics& physics, const glm::vec3& p) const {
    const glm::vec3 side{1.0f, 0.0f, 0.0f};
    const float y = p.y + EyeHeight;
    // Beside the character now, and beside the path where the game's own check looks.
    if (HitsWall(physics, {p.x, y, p.z}, side, SideProbeLength))
        return false;
    if (HitsWall(physics, {p.x, y, p.z + _settings.WallStopDistance}, side, SideProbeLength))
        return false;
    // And no wall just ahead in the right lane that would stop it again at once.
    return !HitsWall(physics, {_settings.RightLaneX + 0.5f, y, p.z}, {0.0f, 0.0f, 1.0f},
                     _settings.WallStopDistance + _settings.LookAhead);
}

bool AutoplayBot::InSight(engine::Physics& physics, const glm::vec3& from,
                          const glm::vec3& to) const {
    const glm::vec3 way = to - from;
    const float length = glm::length(way);
    if (length < 1e-3f)
        return true;
    // Stop short of the spot: the character's own box (or nothing) stands there.
    const auto hit = physics.Raycast(from, way / length, std::max(0.0f, length - HalfWidth));
    return !hit || hit->GetGameObject().CompareTag(PlayerTag);
}

bool AutoplayBot::WallWish(engine::Physics& physics, const glm::vec3& p) {
    if (!_wallWish) {
        _wallWish = WallAhead(physics, p);
    } else if (RightLaneFree(physics, p)) {
        _wallWish = false;
    }
    return _wallWish;
}

glm::vec3 AutoplayBot::PathAt(const Situation& s, float laneX, float t, float start) const {
    const glm::vec3& p = s.Character;
    const bool open = laneX < 0.0f;
    const float laneSpeed = open ? _settings.SpeedLeft : _settings.SpeedRight;
    const float now = s.Speed >= 0.0f ? s.Speed : laneSpeed;
    // The game ramps the speed toward the lane's over SpeedRampTime once a change starts.
    const float rampFrom = std::abs(laneX - p.x) > 0.05f ? start : 0.0f;
    const float ramp = std::clamp((t - rampFrom) / PlayerController::SpeedRampTime, 0.0f, 1.0f);
    const float moving = std::max(0.0f, std::min(t, rampFrom));
    const float ramping = std::max(0.0f, t - rampFrom);
    const float distance =
        now * moving + ramping * (now + (laneSpeed - now) * 0.5f * ramp) +
        std::max(0.0f, ramping - PlayerController::SpeedRampTime) * (laneSpeed - now) * 0.5f;
    glm::vec3 at{p.x, p.y, p.z + distance};
    // In cover a wall ahead holds the character where the game's forward ray stops it.
    if (laneX > 0.0f)
        at.z = std::min(at.z, std::max(p.z, _rightStopZ));
    if (std::abs(laneX - p.x) > 0.05f) {
        // The game's lane move eases out (fast first).
        const float u =
            std::clamp((t - start) / std::max(_settings.ChangeLaneTime, 1e-3f), 0.0f, 1.0f);
        at.x = p.x + (laneX - p.x) * (1.0f - (1.0f - u) * (1.0f - u));
    }
    return at;
}

bool AutoplayBot::PathHit(const Situation& s, float laneX, const glm::vec3& from,
                          const glm::vec3& direction, float speed, float range, float t0,
                          bool aimed) const {
    if (speed <= 0.0f)
        return false;
    const float flight =
        std::min(BulletHorizon * Bolder(1.0f, _settings.BoldLookAhead), range / speed);
    constexpr float Step = 0.02f;
    // A lane change starts after a reaction the bot cannot foresee: the way is safe only when
    // it is safe at the quickest, the usual and the slowest reaction.
    const bool changing = std::abs(laneX - s.Character.x) > 0.05f;
    const float starts[] = {_settings.ReactionMin,
                            0.5f * (_settings.ReactionMin + _settings.ReactionMax),
                            _settings.ReactionMax};
    for (float start : starts) {
        glm::vec3 way = direction;
        if (aimed) {
            way = Flat(PathAt(s, laneX, t0, start)) - from;
            if (glm::length(way) < 1e-3f)
                return true;
            way = glm::normalize(way);
        }
        for (float t = 0.0f; t <= flight; t += Step) {
            const glm::vec3 bullet = from + way * (speed * t);
            if (FlatDistance(bullet, PathAt(s, laneX, t0 + t, start)) <= BulletHitRadius)
                return true;
        }
        if (!changing)
            break;
    }
    return false;
}

float AutoplayBot::BulletCost(const Situation& s, const SeenBullet& b, float laneX) const {
    if (!PathHit(s, laneX, Flat(b.Position), b.Direction, b.Speed, b.RangeLeft, 0.0f))
        return 0.0f;
    return b.OneShot ? Lethal : Harmful;
}

float AutoplayBot::EnemyCost(engine::Physics& physics, const Situation& s, const SeenEnemy& e,
                             const glm::vec3& at, float speed, bool open) const {
    const float j = _judgement;
    const float dz = e.Position.z - at.z;
    const float distance = FlatDistance(e.Position, at);
    const glm::vec3 eye = e.Position + glm::vec3(0.0f, EyeHeight, 0.0f);
    const glm::vec3 chest = at + glm::vec3(0.0f, EyeHeight, 0.0f);
    const bool inLane = std::abs(e.Position.x - at.x) < 1.6f;
    if (e.Dared && (e.Kind == EnemyKind::Shooter || e.Kind == EnemyKind::Sniper)) {
        // Sure to get there first, the bot runs at it down its lane to dash it.
        return inLane && dz > 0.0f && distance <= e.Detection + DareMargin ? -DareGain : 0.0f;
    }
    switch (e.Kind) {
        case EnemyKind::Shield: {
            // Its charge runs along its facing; one coming down this lane is to be let pass.
            if (e.Forward.z > -0.5f || dz < -1.5f || !inLane)
                return 0.0f;
            if (e.Charging || e.Alerted)
                return Lethal;
            // Waiting: it goes once the character comes within its reach, whatever the lane.
            // Coming near in its lane is a risk, but one to take when cover holds the run up:
            // there is time to get back into cover once it starts.
            return distance <= e.Detection + 2.0f * j ? 1.5f : 0.0f;
        }
        case EnemyKind::Shooter: {
            if (dz <= 0.0f || distance > ShooterReach * j)
                return 0.0f;
            if (open) {
                // Aimed at: a burst under way costs a life or more; between bursts less. Armed,
                // the character shoots back and the trade is worth it while it has lives (to a
                // bold bot, down to its last).
                if (s.Armed && s.Life >= (Boldness() >= 0.5f ? 1 : 2))
                    return 1.0f;
                return e.Bursting ? Harmful : 0.4f * Harmful;
            }
            // Otherwise its shots fly straight back along its own lane.
            return std::abs(e.Position.x - at.x) < 1.2f ? Harmful : 0.0f;
        }
        case EnemyKind::Sniper: {
            if (e.Fired)
                return 0.0f;  // the bullet itself is followed
            const bool seen =
                distance <= e.Detection * j + 1.0f &&
                (e.Aiming || AngleOff(e.Forward, e.Position, at) <= e.ViewAngle / 2.0f + 5.0f) &&
                InSight(physics, eye, chest);
            if (!seen)
                return 0.0f;
            if (e.Aiming) {
                // It follows the character until the aim runs out, then fires at where it stands
                // then: follow that shot against the way the character would take. Running on
                // across a slanted line of fire carries it out of the way; a line down its own
                // lane needs the other lane. Better still is to be out of its sight.
                const glm::vec3 muzzle = Flat(e.Position) + e.Forward;
                if (PathHit(s, at.x, muzzle, e.Forward, e.ShotSpeed, e.Detection, e.AimLeft * j,
                            true))
                    return Lethal;
                return 2.0f;
            }
            return 1.5f;
        }
        case EnemyKind::Patroller: {
            if (e.Attacking)
                return 0.0f;
            const float touch = _settings.KillRange + HalfWidth;
            const float toContact = std::max(0.0f, distance - touch) / std::max(speed, 1.0f);
            // Near the end of the dash the character covers the patroller's eye, which then sees
            // nothing: the dash need not be over when the alert runs out, only most of the way.
            const float finish = toContact + 0.6f * _settings.DashTime;
            // Its cone, read from where it stands: the nearest point of the character's box
            // within its reach and angle, and no wall in between. Soon is worse than later.
            float seen = 0.0f;
            const float foresight = Bolder(1.0f, _settings.BoldLookAhead);
            const float aheads[] = {0.0f, 0.15f, 0.3f, 0.45f};
            for (float ahead : aheads) {
                ahead *= foresight;
                const glm::vec3 p = at + glm::vec3(0.0f, 0.0f, speed * ahead);
                const glm::vec3 q{std::clamp(e.Position.x, p.x - HalfWidth, p.x + HalfWidth), p.y,
                                  std::clamp(e.Position.z, p.z - HalfWidth, p.z + HalfWidth)};
                if (FlatDistance(e.Position, q) <= e.Detection + 0.2f &&
                    AngleOff(e.Forward, e.Position, q) <= e.ViewAngle / 2.0f + 3.0f &&
                    InSight(physics, eye, q + glm::vec3(0.0f, EyeHeight, 0.0f))) {
                    seen = ahead <= 0.15f ? 8.0f : 5.0f;
                    break;
                }
            }
            const bool seenSoon = seen > 0.0f;
            const bool reachable = dz > -touch && toContact < 0.5f;
            if (!seenSoon)
                return reachable ? -1.0f : 0.0f;
            // Seen: the leap comes when the alert runs out; the dash must end before.
            if (reachable && finish < e.AlertLeft * j - 0.05f)
                return -2.0f;
            return seen;
        }
    }
    return 0.0f;
}

float AutoplayBot::LaneCost(engine::Physics& physics, const Situation& s, float laneX) const {
    const bool open = laneX < 0.0f;
    const float speed = open ? _settings.SpeedLeft : _settings.SpeedRight;
    const glm::vec3 at{laneX, s.Character.y, s.Character.z};
    const float foresight = Bolder(1.0f, _settings.BoldLookAhead);
    float cost = 0.0f;
    for (const glm::vec3& bomb : s.Bombs) {
        const float dz = bomb.z - at.z;
        if (std::abs(bomb.x - laneX) < 1.5f && dz > -1.0f &&
            dz < (2.0f + speed * 0.8f * foresight) * _judgement)
            cost += Lethal;
    }
    bool target = false;
    for (const SeenEnemy& e : s.Enemies) {
        cost += EnemyCost(physics, s, e, at, speed, open);
        if (e.Kind != EnemyKind::Shield && e.Position.z - at.z > 1.0f &&
            e.Position.z - at.z < _settings.RifleRange * 0.8f)
            target = true;
    }
    for (const SeenBullet& b : s.Bullets)
        cost += BulletCost(s, b, laneX);
    const auto near = [&](const glm::vec3& p) {
        const float dz = p.z - at.z;
        return std::abs(p.x - laneX) < 1.5f && dz > 0.0f && dz < 8.0f;
    };
    // Greed: a bold bot goes for pickups harder, a heal even when it needs none.
    const float greed = Bolder(1.0f, _settings.BoldGreed);
    if (s.Life < s.TotalLife || greed > 1.5f) {
        for (const glm::vec3& heal : s.Heals)
            cost -= near(heal) ? 1.5f * greed : 0.0f;
    }
    if (!s.Armed) {
        for (const glm::vec3& rifle : s.Rifles)
            cost -= near(rifle) ? 3.0f * greed : 0.0f;
    }
    // Armed, the open lane is where the rifle fires.
    if (open && s.Armed && target)
        cost -= 0.8f;
    return cost;
}

bool AutoplayBot::Decide(engine::Physics& physics, const Situation& s, float dt) {
    if (!s.Playing) {
        if (s.Lost && !_levelLost)
            Died(s.KilledBy);
        _levelLost = _levelLost || s.Lost;
        Reset();
        return false;
    }
    const glm::vec3& p = s.Character;
    const bool wallWish = WallWish(physics, p);
    _rightStopZ = 1e9f;
    constexpr float StopProbe = 15.0f;
    if (const auto hit = physics.Raycast({_settings.RightLaneX + 0.5f, p.y + EyeHeight, p.z},
                                         {0.0f, 0.0f, 1.0f}, StopProbe);
        hit && hit->GetGameObject().CompareTag(WallTag))
        _rightStopZ = p.z + hit->Distance - _settings.WallStopDistance;
    _costLeft = LaneCost(physics, s, _settings.LeftLaneX);
    _costRight = LaneCost(physics, s, _settings.RightLaneX);
    // The plain run: out at a wall ahead (cover that stops it is no place to stay), back into
    // cover once past.
    if (wallWish) {
        _costRight += 2.0f;
    } else {
        _costLeft += 0.5f;
    }

    bool want = _holding;
    if (_holding && _costRight < _costLeft - Hysteresis)
        want = false;
    else if (!_holding && _costLeft < _costRight - Hysteresis)
        want = true;

    if (want == _holding) {
        _pending = false;
        return _holding;
    }
    if (!_pending) {
        _pending = true;
        _pendingFor = 0.0f;
        _reaction = Uniform(_settings.ReactionMin, _settings.ReactionMax) +
                    Bolder(0.0f, _settings.BoldReactionDelay);
    }
    _pendingFor += dt;
    if (_pendingFor + 1e-6f >= _reaction) {
        _holding = want;
        _pending = false;
    }
    return _holding;
}
