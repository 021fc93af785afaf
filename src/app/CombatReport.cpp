/*
 * Turns the game's combat hooks into report lines and per-level counts. Events arrive through the
 * listeners the constructor adds; those that count add to the tally Current() returns whether or
 * not a report is enabled, and a line is written only when it is. BeginLevel opens a tally,
 * EndLevel settles its outcome, and LevelsJson lists the tallies. DeathAnnounced only counts, so
 * EndFrame has to run after a frame's events to match announced deaths with those that came with a
 * cause.
 */
#include "app/CombatReport.h"

#include <utility>

namespace {

using engine::json::Value;

Value Vector(const glm::vec3& v) {
    return Value(Value::Array{Value(v.x), Value(v.y), Value(v.z)});
}

/// The shot's target as the report names it: an enemy kind, "character", or null.
Value TargetName(Shooter by, const ShotTarget& target) {
    // The order matters: HasTarget is tested first, then the shooter decides which field counts.
    // Enemy is read for the character's own shots alone, AtCharacter for everyone else's.
    if (!target.HasTarget)
        return Value(nullptr);
    if (by == Shooter::Character)
        return Value(ToString(target.Enemy));
    return target.AtCharacter ? Value("character") : Value(nullptr);
}

// Builds an object with one key per array slot, zero counts included. The enum's values must run
// from 0 to N - 1 in the order the array is indexed, and ToString must know each of them.
template <typename Enum, std::size_t N>
Value Counts(const std::array<int, N>& counts) {
    Value object = Value::MakeObject();
    for (std::size_t i = 0; i < N; ++i)
        object.Set(ToString(static_cast<Enum>(i)), counts[i]);
    return object;
}

}  // namespace

// The listeners capture `this`, so they must be gone before the object is; the destructor sees to
// that.
CombatReport::CombatReport(RunReport& report, Clock now, FrameCounter frame)
    : _report(report), _now(std::move(now)), _frame(std::move(frame)) {
    // Each hook keeps its own token; the destructor removes them all, so a report taken apart
    // before the game's static hooks are reset leaves no dangling listener.
    auto keep = [this](auto& event, engine::EventToken token) {
        // The hook is held by reference and the token by value, so the hook itself must still
        // exist when the destructor calls this.
        _unsubscribe.emplace_back([&event, token] { event.Remove(token); });
    };
    auto& shot = CombatEvents::OnShot();
    keep(shot, shot.Add([this](Shooter by, const ShotTarget& target, const glm::vec3& from) {
        ++Current().Shots[static_cast<std::size_t>(by)];
        if (_report.Enabled())
            Write("shot", {{"by", ToString(by)},
                           {"target", TargetName(by, target)},
                           {"position", Vector(from)}});
    }));
    auto& hit = CombatEvents::OnEnemyHit();
    keep(hit, hit.Add([this](EnemyKind kind, int life) {
        if (_report.Enabled())
            Write("enemy_hit", {{"kind", ToString(kind)}, {"life", life}});
    }));
    auto& killed = CombatEvents::OnEnemyKilled();
    keep(killed, killed.Add([this](EnemyKind kind, bool melee, bool loot) {
        LevelTally& tally = Current();
        ++(melee ? tally.KilledByMelee : tally.KilledByBullet);
        tally.LootDropped += loot ? 1 : 0;
        if (_report.Enabled())
            Write("enemy_killed",
                  {{"kind", ToString(kind)}, {"by", melee ? "melee" : "bullet"}, {"loot", loot}});
    }));
    auto& playerHit = CombatEvents::OnPlayerHit();
    keep(playerHit, playerHit.Add([this](HarmSource by, int life) {
        ++Current().PlayerHits;
        if (_report.Enabled())
            Write("player_hit", {{"by", ToString(by)}, {"life", life}});
    }));
    auto& playerKilled = CombatEvents::OnPlayerKilled();
    keep(playerKilled, playerKilled.Add([this](HarmSource cause) {
        // Weighed against _deathsAnnounced in EndFrame. The two counts may rise in either order
        // within a frame, since they are compared only at its end.
        ++_deathsWithCause;
        ++Current().Deaths[static_cast<std::size_t>(cause)];
        KillLine(ToString(cause));
    }));
    auto& pickup = CombatEvents::OnPickup();
    keep(pickup, pickup.Add([this](PickupKind kind) {
        ++Current().Pickups[static_cast<std::size_t>(kind)];
        if (_report.Enabled())
            Write("pickup", {{"kind", ToString(kind)}});
    }));
    auto& alerted = CombatEvents::OnAlerted();
    keep(alerted, alerted.Add([this](EnemyKind kind) {
        if (_report.Enabled())
            Write("alerted", {{"kind", ToString(kind)}});
    }));
}

CombatReport::~CombatReport() {
    for (auto& unsubscribe : _unsubscribe)
        unsubscribe();
}

// Callers check Enabled() first: the fields of a line allocate, and a run without a report must
// not pay for them in its frames.
void CombatReport::Write(std::string_view event, std::initializer_list<RunReport::Field> fields) {
    _report.Write(_now(), _frame(), event, fields);
}

// The reference points into _levels, and BeginLevel's push_back may move the elements, so don't
// keep it across a level load. Events after a level has ended still go to its tally until the next
// BeginLevel.
CombatReport::LevelTally& CombatReport::Current() {
    return _levels.empty() ? _beforeFirstLevel : _levels.back();
}

// A null cause becomes a JSON null. The Enabled() check sits here, so callers need not make it.
void CombatReport::KillLine(const char* cause) {
    if (_report.Enabled())
        Write("player_killed", {{"cause", cause != nullptr ? Value(cause) : Value(nullptr)}});
}

void CombatReport::BeginLevel(int level, int entry, int enemies) {
    // A load that replaces a level under way (a debug level, a reset) ends it: it is no longer
    // played, and its time stops counting.
    if (!_levels.empty() && _levels.back().Outcome == "playing") {
        _levels.back().Outcome = "left";
        _levels.back().EndedAt = RunReport::Seconds(_now());
    }
    LevelTally tally;
    tally.Level = level;
    tally.Entry = entry;
    tally.Enemies = enemies;
    tally.StartedAt = RunReport::Seconds(_now());
    _levels.push_back(std::move(tally));
}

void CombatReport::EndLevel(bool won) {
    // Before the first level this settles the scratch tally, which LevelsJson doesn't list.
    LevelTally& tally = Current();
    // The first outcome stands: a second call, or one after "left", changes neither the result nor
    // the end time.
    if (tally.Outcome != "playing")
        return;
    tally.Outcome = won ? "won" : "lost";
    tally.EndedAt = RunReport::Seconds(_now());
}

void CombatReport::DeathAnnounced() {
    ++_deathsAnnounced;
}

void CombatReport::EndFrame() {
    // One null line per death that lacks a cause: with two announced and one explained, the loop
    // runs once. With more explained than announced it doesn't run at all.
    for (; _deathsAnnounced > _deathsWithCause; --_deathsAnnounced) {
        ++Current().DeathsWithoutCause;
        KillLine(nullptr);
    }
    // Both counts start each frame at zero; a surplus carried over would hide or invent an
    // unexplained death in the next frame.
    _deathsAnnounced = 0;
    _deathsWithCause = 0;
}

engine::json::Value CombatReport::LevelsJson() const {
    Value levels = Value::MakeArray();
    for (const LevelTally& t : _levels) {
        Value level = Value::MakeObject();
        level.Set("level", t.Level);
        level.Set("entry", t.Entry);
        level.Set("enemies", t.Enemies);
        level.Set("outcome", t.Outcome);
        // A level still being played has no EndedAt yet, so its time is measured up to now.
        level.Set("seconds", RunReport::Seconds(
                                 (t.Outcome == "playing" ? RunReport::Seconds(_now()) : t.EndedAt) -
                                 t.StartedAt));
        level.Set("shots_fired", Counts<Shooter>(t.Shots));
        Value killed = Value::MakeObject();
        killed.Set("bullet", t.KilledByBullet);
        killed.Set("melee", t.KilledByMelee);
        level.Set("enemies_killed", std::move(killed));
        level.Set("loot_dropped", t.LootDropped);
        level.Set("player_hits", t.PlayerHits);
        level.Set("pickups", Counts<PickupKind>(t.Pickups));
        Value deaths = Counts<HarmSource>(t.Deaths);
        // Unlike the named causes, which are listed even at zero, "unknown" appears only when
        // there was such a death.
        if (t.DeathsWithoutCause > 0)
            deaths.Set("unknown", t.DeathsWithoutCause);
        level.Set("deaths", std::move(deaths));
        levels.Push(std::move(level));
    }
    return levels;
}
