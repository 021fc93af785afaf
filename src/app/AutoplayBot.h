// The headless runner's player. It plays through the screen alone (hold: step out into the open
// lane; release: back into cover) and decides from what a player sees: the cover walls (ray
// casts), the enemies of the level and what they are doing, the bullets in flight, bombs and
// pickups. Each frame it weighs the two lanes: a lane costs what would hurt the character there
// soon (a bomb, a charging shield bearer, a shooter's burst, a sniper about to fire, a patroller's
// cone, a bullet on its way) and gains what helps (a pickup, an enemy to shoot or dash at, a way
// past the wall that stops the run). It goes for the cheaper lane, as late as a person would: a
// change of mind reaches the finger after a reaction time drawn from the run's seed, its
// reading of the dangers is a little off, by an amount drawn per level, and now and then it
// overlooks an enemy or a bomb until it is close. Like a person it grows bold on a winning streak
// (later reactions, a shorter look ahead, more lapses, greed for pickups) and careful again once
// the character has died.
#pragma once

#include <array>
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
class Transform;
}  // namespace engine

class EnemyBehavior;
class PlayerController;
class PlayerEquipment;
class UIManager;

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
        /// The chance, per enemy and bomb of a level, that the bot overlooks it until it is
        /// within LateNotice units: a lapse of attention, which now and then costs a life or
        /// the level.
        float LapseChance = 0.1f;
        float LateNotice = 2.0f;

        /// Confidence: with more than CautiousWins levels won in a row the bot grows bolder,
        /// level by level, until it is fully bold after BoldWins; a lost level brings caution
        /// back (it takes one win back). Only levels with enemies count.
        int CautiousWins = 2;
        int BoldWins = 3;
        /// At full boldness: the chance of a lapse per enemy and bomb, seconds added to every
        /// reaction, the share of its usual look ahead it keeps (for bombs, bullets and cones),
        /// and how many times more a pickup draws it (a heal even at full life).
        float BoldLapseChance = 0.7f;
        float BoldReactionDelay = 0.15f;
        float BoldLookAhead = 0.5f;
        float BoldGreed = 3.0f;
        /// At full boldness, the chance per shooter and sniper of a level that the bot dares
        /// it: runs at it down its lane to dash it, sure to get there before it fires, and
        /// blind to its shots until they are close.
        float BoldDareChance = 0.9f;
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
        /// Sniper: its bullets' speed, units per second.
        float ShotSpeed = 10.0f;
        bool Fired = false;
        /// Shield bearer: charging.
        bool Charging = false;
        /// Shooter, sniper: the bot has dared it (runs at it, blind to its shots).
        bool Dared = false;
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
        /// Its forward speed now, units per second (negative: unknown, the lane's speed).
        float Speed = -1.0f;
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
        /// The lose window is up: the character has died in this level, killed by this.
        bool Lost = false;
        HarmSource KilledBy = HarmSource::Bullet;
    };

    AutoplayBot() : AutoplayBot(Settings{}) {}
    explicit AutoplayBot(const Settings& settings, std::uint32_t seed = 1);

    /// A level has loaded: counts the level before it as won or lost (a lose window seen
    /// during it), forgets the hold, notes the level's enemies (from the registry), bombs and
    /// pickups, and draws this level's misjudgement and lapses at the boldness of the streak.
    void BeginLevel(engine::Scene& scene, PlayerController& character);
    /// A level ended, won or lost: the winning streak grows, or a loss takes one win back.
    void EndLevel(bool won);
    /// The character died of `cause`: from the next level on the bot never overlooks or
    /// dares what dealt it (bombs, or the enemy kind whose harm it is).
    void Died(HarmSource cause);
    /// Whether a death of `cause` has made the bot wary of it.
    bool Wary(HarmSource cause) const;
    /// The harm an enemy kind deals.
    static HarmSource HarmOf(EnemyKind kind);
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
    /// Levels won in a row, and the boldness they give: 0 careful, 1 fully bold.
    int WinStreak() const { return _streak; }
    float Boldness() const;
    const Settings& GetSettings() const { return _settings; }
    const Situation& GetSituation() const { return _situation; }
    /// What each lane costs in the last decision (tests, tuning).
    float LastCostLeft() const { return _costLeft; }
    float LastCostRight() const { return _costRight; }

    /// What a lane costs the character there in the coming moments; lower is better.
    float LaneCost(engine::Physics& physics, const Situation& s, float laneX) const;

private:
    bool WallAhead(engine::Physics& physics, const glm::vec3& p) const;
    /// Whether `spawner` is an enemy this level's lapses or dares hide the shots of.
    bool OverlookedSpawner(const engine::Transform* spawner) const;
    bool RightLaneFree(engine::Physics& physics, const glm::vec3& p) const;
    /// Whether a ray from `from` to `to` reaches it without a solid collider in between.
    bool InSight(engine::Physics& physics, const glm::vec3& from, const glm::vec3& to) const;
    float EnemyCost(engine::Physics& physics, const Situation& s, const SeenEnemy& e,
                    const glm::vec3& at, float speed, bool open) const;
    float BulletCost(const Situation& s, const SeenBullet& b, float laneX) const;
    /// Where the character will be `t` seconds from now when it heads for the lane at `laneX`,
    /// a lane change starting `start` seconds from now.
    glm::vec3 PathAt(const Situation& s, float laneX, float t, float start) const;
    /// Whether a bullet leaving `from` at time `t0` along `direction` at `speed` for `range`
    /// units passes the character on its way to `laneX`, however quick its reaction. With
    /// `aimed`, the bullet leaves towards the character's place at `t0` instead.
    bool PathHit(const Situation& s, float laneX, const glm::vec3& from, const glm::vec3& direction,
                 float speed, float range, float t0, bool aimed = false) const;
    /// The wall-driven wish of a plain run: step out at a wall, back into cover once past.
    bool WallWish(engine::Physics& physics, const glm::vec3& p);
    float Uniform(float low, float high);
    /// `careful` at boldness 0, `bold` at 1, in between along the streak.
    float Bolder(float careful, float bold) const;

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
    /// The winning streak; whether a level has begun and whether the current one was lost.
    int _streak = 0;
    bool _begun = false;
    bool _levelLost = false;
    /// The causes of death seen so far, by HarmSource.
    std::array<bool, 5> _wary{};
    float _costLeft = 0.0f;
    float _costRight = 0.0f;
    /// How far the right lane lets the character run before a wall stops it (z), as of the
    /// last decision; unbounded when no wall is near.
    float _rightStopZ = 1e9f;

    Situation _situation;
    std::vector<engine::Ref<EnemyBehavior>> _enemies;
    /// Seconds each enemy of the level has been alerted (patrollers), by index in _enemies.
    std::vector<float> _alertedFor;
    std::vector<engine::Ref<engine::GameObject>> _bombs;
    /// This level's lapses, by index in _enemies and in _bombs.
    std::vector<bool> _overlookedEnemies;
    std::vector<bool> _overlookedBombs;
    /// This level's dares, by index in _enemies.
    std::vector<bool> _daredEnemies;
    std::vector<engine::Ref<engine::GameObject>> _heals;
    std::vector<engine::Ref<engine::GameObject>> _rifles;
    engine::Ref<PlayerEquipment> _equipment;
    engine::Ref<UIManager> _interface;
};
