// The headless runner's player. It plays through the screen alone (hold: step out into the open
// lane; release: back into cover) and decides from what a player sees: the cover walls (ray
// casts), the enemies of the level and what they are doing, the bullets in flight, bombs and
// pickups. Each frame it weighs the two lanes: a lane costs what would hurt the character there
// soon (a bomb, a charging shield bearer, a shooter's burst, a sniper about to fire, a patroller's
// cone, a bullet on its way) and gains what helps (a pickup, an enemy to shoot or dash at, a way
// past the wall that stops the run). It goes for the cheaper lane, as late as a person would: a
// change of mind reaches the finger after a reaction time drawn from the run's seed, and its
// reading of the dangers is a little off, by an amount drawn per level.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "enemies/CombatEvents.h"
#include "platform/core/Ref.h"

namespace engine {
class GameObject;
class Physics;
class Scene;
}  // namespace engine

class EnemyBehavior;
class PlayerController;
class PlayerEquipment;

class AutoplayBot {
public:
    struct Settings {
        /// The lanes' x (tuning).
        float LeftLaneX = -2.0f;
        float RightLaneX = 2.0f;
        /// The character's forward wall ray length (tuning); the sideways probe looks this far
        /// ahead, as the game's own check does.
        float WallStopDistance = 2.0f;
        /// How much farther than the stop distance a wall ahead makes the bot step out.
        float LookAhead = 3.0f;
        /// Forward speeds in the right and the left lane, units per second (tuning).
        float SpeedRight = 7.0f;
        float SpeedLeft = 5.0f;
        /// Seconds of one lane change (tuning).
        float ChangeLaneTime = 0.3f;
        /// Radius of an enemy's kill sphere (tuning): touching it starts the melee dash.
        float KillRange = 1.5f;
        /// Seconds of the melee dash (the character's kill sequence).
        float DashTime = 0.35f;
        /// Range of the character's rifle, units (tuning's bullet distance).
        float RifleRange = 30.0f;
        /// Shortest and longest reaction time, seconds; a change of mind waits this long.
        float ReactionMin = 0.12f;
        float ReactionMax = 0.3f;
        /// How far off the bot's reading of dangers is, as a fraction, either way.
        float Misjudgement = 0.25f;
    };

    /// One enemy as a player sees it.
    struct SeenEnemy {
        EnemyKind Kind = EnemyKind::Patroller;
        glm::vec3 Position{0.0f};
        /// Horizontal facing (unit length).
        glm::vec3 Forward{0.0f, 0.0f, 1.0f};
        /// Distance within which it notices the character (its cone's length for a patroller).
        float Detection = 10.0f;
        /// Patroller: its cone's full angle, degrees; it has noticed the character, sees it now,
        /// and is leaping.
        float ViewAngle = 80.0f;
        bool Alerted = false;
        /// Patroller: seconds until its alert runs out and it leaps (while it is alerted).
        float AlertLeft = 0.5f;
        bool Seeing = false;
        bool Attacking = false;
        /// Shooter: a burst is under way.
        bool Bursting = false;
        /// Sniper: aiming (its fans are up), seconds of aim left, and the shot has left.
        bool Aiming = false;
        float AimLeft = 0.0f;
        bool Fired = false;
        /// Shield bearer: charging.
        bool Charging = false;
    };

    /// An enemy bullet in flight.
    struct SeenBullet {
        glm::vec3 Position{0.0f};
        glm::vec3 Direction{0.0f, 0.0f, -1.0f};  ///< unit length
        float Speed = 0.0f;
        float RangeLeft = 0.0f;
        bool OneShot = false;
    };

    /// Everything the bot decides from, gathered by Observe (or built by tests).
    struct Situation {
        glm::vec3 Character{0.0f};
        bool Playing = true;
        /// A melee dash runs: the game takes no input.
        bool Attacking = false;
        bool Armed = false;
        int Life = 3;
        int TotalLife = 3;
        std::vector<SeenEnemy> Enemies;
        std::vector<SeenBullet> Bullets;
        std::vector<glm::vec3> Bombs;
        std::vector<glm::vec3> Heals;
        std::vector<glm::vec3> Rifles;
    };

    AutoplayBot() : AutoplayBot(Settings{}) {}
    explicit AutoplayBot(const Settings& settings, std::uint32_t seed = 1);

    /// A level has loaded: forgets the hold, notes the level's enemies (from the registry),
    /// bombs and pickups, and draws this level's misjudgement.
    void BeginLevel(engine::Scene& scene, PlayerController& character);
    /// Reads the game's state into GetSituation(), `dt` seconds after the last look; moves or
    /// changes nothing, and allocates nothing once its buffers have grown.
    void Observe(engine::Scene& scene, PlayerController& character, float dt);
    /// Whether the screen is held during the next frame of `dt` seconds, from `situation`.
    bool Decide(engine::Physics& physics, const Situation& situation, float dt);
    /// Decide on what Observe gathered.
    bool Decide(engine::Physics& physics, float dt) { return Decide(physics, _situation, dt); }
    /// Forgets the current hold and any pending change of mind.
    void Reset();

    bool Holding() const { return _holding; }
    const Settings& GetSettings() const { return _settings; }
    const Situation& GetSituation() const { return _situation; }
    /// What each lane costs in the last decision (tests, tuning).
    float LastCostLeft() const { return _costLeft; }
    float LastCostRight() const { return _costRight; }

    /// What a lane costs the character there in the coming moments; lower is better.
    float LaneCost(engine::Physics& physics, const Situation& s, float laneX) const;

private:
    bool WallAhead(engine::Physics& physics, const glm::vec3& p) const;
    bool RightLaneFree(engine::Physics& physics, const glm::vec3& p) const;
    /// Whether a ray from `from` to `to` reaches it without a solid collider in between.
    bool InSight(engine::Physics& physics, const glm::vec3& from, const glm::vec3& to) const;
    float EnemyCost(engine::Physics& physics, const Situation& s, const SeenEnemy& e,
                    const glm::vec3& at, float speed, bool open) const;
    float BulletCost(const SeenBullet& b, const glm::vec3& at, float speed) const;
    /// The wall-driven wish of a plain run: step out at a wall, back into cover once past.
    bool WallWish(engine::Physics& physics, const glm::vec3& p);
    float Uniform(float low, float high);

    Settings _settings;
    std::mt19937 _random;
    bool _holding = false;
    /// The wall-driven wish, kept between frames.
    bool _wallWish = false;
    /// A change of mind on its way to the finger: what, and how long it has waited.
    bool _pending = false;
    float _pendingFor = 0.0f;
    float _reaction = 0.0f;
    /// This level's reading of dangers: distances and times look this much larger (or smaller).
    float _judgement = 1.0f;
    float _costLeft = 0.0f;
    float _costRight = 0.0f;

    Situation _situation;
    std::vector<engine::Ref<EnemyBehavior>> _enemies;
    /// Seconds each enemy of the level has been alerted (patrollers), by index in _enemies.
    std::vector<float> _alertedFor;
    std::vector<engine::Ref<engine::GameObject>> _bombs;
    std::vector<engine::Ref<engine::GameObject>> _heals;
    std::vector<engine::Ref<engine::GameObject>> _rifles;
    engine::Ref<PlayerEquipment> _equipment;
};
