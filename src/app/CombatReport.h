// The combat part of the headless report: listens to the game's combat hooks, writes one line per
// moment (shots, hits, kills, pickups, alerts, the character's death and its cause) and keeps a
// tally per level played, which the run's summary lists.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/RunReport.h"
#include "enemies/CombatEvents.h"
#include "platform/core/Event.h"

class CombatReport {
public:
    /// What happened in one level played (a retry is another one).
    struct LevelTally {
        int Level = 0;
        int Entry = -1;
        /// Enemies registered when the level had loaded.
        int Enemies = 0;
        /// "playing" until the win or lose window opens: "won", "lost"; "left" when another
        /// load replaced it first (a debug level, a reset).
        std::string Outcome = "playing";
        double StartedAt = 0.0;
        double EndedAt = 0.0;
        /// Indexed by Shooter.
        std::array<int, 3> Shots{};
        int KilledByBullet = 0;
        int KilledByMelee = 0;
        int LootDropped = 0;
        int PlayerHits = 0;
        /// Indexed by PickupKind.
        std::array<int, 2> Pickups{};
        /// Indexed by HarmSource.
        std::array<int, 5> Deaths{};
        /// Deaths the game announced without a cause.
        int DeathsWithoutCause = 0;
    };

    /// Game seconds and frame number of the moment a line is written.
    using Clock = std::function<double()>;
    using FrameCounter = std::function<long()>;

    /// Subscribes to every CombatEvents hook; the destructor unsubscribes.
    CombatReport(RunReport& report, Clock now, FrameCounter frame);
    ~CombatReport();
    CombatReport(const CombatReport&) = delete;
    CombatReport& operator=(const CombatReport&) = delete;

    /// A level finished loading: a new tally starts.
    void BeginLevel(int level, int entry, int enemies);
    /// The level's end window opened.
    void EndLevel(bool won);
    /// The game announced the character's death (its own death hook, whatever the cause).
    void DeathAnnounced();
    /// After every frame: a death announced in it without a cause from the combat hooks gets
    /// its `player_killed` line with a null cause, so no death goes unreported.
    void EndFrame();

    const std::vector<LevelTally>& Levels() const { return _levels; }
    /// The summary's "levels" member: one object per level played, in order.
    engine::json::Value LevelsJson() const;

private:
    void Write(std::string_view event, std::initializer_list<RunReport::Field> fields);
    /// The current level's tally (a scratch one before the first level loads).
    LevelTally& Current();
    void KillLine(const char* cause);

    RunReport& _report;
    Clock _now;
    FrameCounter _frame;
    std::vector<LevelTally> _levels;
    LevelTally _beforeFirstLevel;
    /// Deaths in the current frame: announced by the game, and reported with a cause.
    int _deathsAnnounced = 0;
    int _deathsWithCause = 0;
    std::vector<std::function<void()>> _unsubscribe;
};
