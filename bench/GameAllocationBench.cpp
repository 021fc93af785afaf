// The real game over a long run, as `quorvane --headless --autoplay --offline` plays it (the
// composed game scene from assets/, the autoplay bot at the controls, the network unreachable),
// with the counting allocator: each frame's allocations, sorted by whether the frame created an
// HTTP request or loaded a level. The aim is that every other frame allocates nothing.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "BulletMirror.h"
#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "app/DesktopServices.h"
#include "app/HeadlessRunner.h"
#include "enemies/CombatEvents.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyPatroller.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

using bench::ScratchFolder;

// Runs the whole game headless under the counting allocator and sorts its frames by what happened
// in them, so that allocations in ordinary frames stand out. The frame benchmarks hook AfterFrame,
// which compares running totals with those saved at the end of the previous call; the baselines
// must be set after the runner is built and before Run. The JSON helpers find the fixed level with
// the most enemies and can write a copy of the assets with more of them. The last benchmark casts
// that level's vision cones in both physics engines. Each benchmark ends by adding its summary
// text.
constexpr long kFrames = 108000;     // 30 minutes of play at 60 frames per second
constexpr long kWarmUpFrames = 600;  // the first 10 s: pools and buffers reach their size
constexpr std::size_t kListed = 12;  // frames named in the summary

// Totals for one kind of frame. A frame is added to exactly one of these, so the Frames of all
// classes add up to the frames seen by the hook.
struct FrameClass {
    long long Frames = 0;
    long long Allocations = 0;
};

void BM_GameAutoplayFrameAllocations(benchmark::State& state) {
    // Being set is enough: the variable's value is not looked at.
    const bool report = std::getenv("QV_REPORT_FRAME_ALLOCATIONS") != nullptr;
    ScratchFolder data;
    engine::NullLog log;
    HeadlessRunConfig config;
    config.Options.Headless = true;
    config.Options.Autoplay = true;
    config.Options.Offline = true;
    config.Options.Quiet = true;
    config.Options.Seed = 1;
    config.Options.Frames = kFrames;
    config.Options.DataDir = data.Path.string();
    config.AssetsDir = QV_ASSETS_DIR;
    config.Log = &log;

    FrameClass warmUp, http, ended, level, quiet;
    std::vector<long> allocatingQuiet;  // frame numbers, reserved so that listing them is free
    allocatingQuiet.reserve(static_cast<std::size_t>(kFrames));
    std::uint64_t lastAllocations = 0;
    std::uint64_t lastRequests = 0;
    std::uint64_t lastCompleted = 0;
    std::size_t lastInFlight = 0;
    int lastLevelLoads = 0;
    // The hook uses this without a check, so it must point at the runner's client before Run
    // starts.
    engine::CurlHttpClient* client = nullptr;
    // Captures the locals around it by reference, so they have to outlive every runner that holds
    // this config.
    config.AfterFrame = [&](long frame, int levelLoads) {
        // Read first, so that nothing the hook does itself is charged to the frame.
        const std::uint64_t allocations = bench::AllocationCount();
        const std::uint64_t requests = client->RequestsCreated();
        const std::uint64_t completed = client->RequestsCompleted();
        const std::size_t inFlight = client->InFlightCount();
        const auto made = static_cast<long long>(allocations - lastAllocations);
        // A request that ends hands over its answer or its error text: that frame is counted
        // apart, beside those that start one.
        FrameClass& c = frame <= kWarmUpFrames                                  ? warmUp
                        : requests != lastRequests                              ? http
                        : completed != lastCompleted || inFlight < lastInFlight ? ended
                        : levelLoads != lastLevelLoads                          ? level
                                                                                : quiet;
        // The tests above run in order and the first match wins: a frame that both starts a
        // request and loads a level counts under http, and frame 600 is still warm-up whatever
        // happens in it.
        ++c.Frames;
        c.Allocations += made;
        // c refers to one of the five locals, so comparing addresses tells which class was picked.
        if (&c == &quiet && made > 0) {
            allocatingQuiet.push_back(frame);
            if (report) {
                // The total before the frame plus one is the number of its first allocation: with
                // 5000 before and 3 made, the frame holds numbers 5001 to 5003.
                std::printf("frame %ld: %lld allocations, the first was number %llu\n", frame, made,
                            static_cast<unsigned long long>(lastAllocations + 1));
            }
        }
        // Saved only after the frame was sorted, since the tests above compare against the
        // previous frame's values.
        lastRequests = requests;
        lastCompleted = completed;
        lastInFlight = inFlight;
        lastLevelLoads = levelLoads;
        lastAllocations = bench::AllocationCount();  // the lines above may have printed
    };

    HeadlessRunSummary summary;
    // The measured time covers building the runner, the whole run and tearing the runner down.
    for (auto _ : state) {
        HeadlessRunner runner(config);
        client = &runner.Services().Http();
        // Taken after the constructor, so that loading the scene is not charged to the first
        // frame.
        lastRequests = client->RequestsCreated();
        lastCompleted = client->RequestsCompleted();
        lastInFlight = client->InFlightCount();
        lastAllocations = bench::AllocationCount();
        // Kept outside the loop because the runner is gone by the time the summary line is
        // written.
        summary = runner.Run();
    }

    state.counters["quiet_frames"] = static_cast<double>(quiet.Frames);
    state.counters["quiet_allocs"] = static_cast<double>(quiet.Allocations);
    state.counters["quiet_frames_allocating"] = static_cast<double>(allocatingQuiet.size());
    std::string listed;
    // Names at most the first 12 frames; with 15 in the list, 12 numbers are followed by an
    // ellipsis.
    for (std::size_t i = 0; i < allocatingQuiet.size() && i < kListed; ++i)
        listed += (i > 0 ? ", " : "") + std::to_string(allocatingQuiet[i]);
    if (allocatingQuiet.size() > kListed)
        listed += ", ...";
    char line[900];
    // snprintf cuts the text to fit the buffer, so a longer message loses its end instead of
    // overrunning. When no quiet frame allocated, both %s of the frame list print nothing.
    std::snprintf(
        line, sizeof line,
        "real game, --autoplay --offline, %ld frames (%d levels won, %d lost): %lld allocations "
        "in %lld frames that start no HTTP request and load no level (aim 0; %zu such frames "
        "allocate%s%s); %lld in %lld frames that start a request, %lld in %lld frames in which "
        "one ends, %lld in %lld frames that load a level, %lld in the first %lld frames",
        summary.Frames, summary.LevelsWon, summary.LevelsLost, quiet.Allocations, quiet.Frames,
        allocatingQuiet.size(), listed.empty() ? "" : ": frames ", listed.c_str(), http.Allocations,
        http.Frames, ended.Allocations, ended.Frames, level.Allocations, level.Frames,
        warmUp.Allocations, warmUp.Frames);
    bench::AddSummaryLine(line);
}
// One run of the whole game: the summary gets one line.
BENCHMARK(BM_GameAutoplayFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the heaviest shipped level, and the same level with ten times its enemies ---

using Json = nlohmann::json;

/// The names of the enemy templates (assets/prefabs/enemies.json), which chunk objects place.
const std::vector<std::string>& EnemyPrefabs() {
    // The file is read on the first call and the list kept for the rest of the program. It comes
    // from the shipped assets even when the level is played from a modified copy, as the copy
    // changes no prefab.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::ifstream in(std::filesystem::path(QV_ASSETS_DIR) / "prefabs" / "enemies.json");
        const Json file = Json::parse(in);
        for (const Json& prefab : file["prefabs"])
            out.push_back(prefab["name"].get<std::string>());
        return out;
    }();
    return names;
}

// An object is an enemy if its "prefab" is exactly one of the template names. The contains test
// comes first, so an object without that key is simply no enemy.
bool IsEnemy(const Json& object) {
    const std::vector<std::string>& enemies = EnemyPrefabs();
    return object.contains("prefab") &&
           std::find(enemies.begin(), enemies.end(), object["prefab"].get<std::string>()) !=
               enemies.end();
}

// Counts the object itself and everything below it, including what hangs under an enemy: a group
// holding two enemies, one of them with an enemy child, gives 3.
int CountEnemies(const Json& object) {
    int count = IsEnemy(object) ? 1 : 0;
    if (object.contains("children")) {
        for (const Json& child : object["children"])
            count += CountEnemies(child);
    }
    return count;
}

/// Each enemy of the tree gets `factor` - 1 copies beside it, a step further along z each, so
/// that the copies stand apart along the track.
void MultiplyEnemies(Json& object, int factor) {
    // Only children are ever copied, so the object passed in, here a chunk, stays single.
    if (!object.contains("children"))
        return;
    // The new list is built apart, because adding to the array being walked would invalidate the
    // loop's iterators.
    Json children = Json::array();
    for (Json& child : object["children"]) {
        // Goes down before copying, so each copy made below carries its enemy's already processed
        // children.
        MultiplyEnemies(child, factor);
        // The original comes first and keeps its name and position; its copies follow it.
        children.push_back(child);
        if (!IsEnemy(child))
            continue;
        // With a factor of 10 this makes 9 copies, 1.5 to 13.5 further along z; with a factor of 1
        // it makes none.
        for (int k = 1; k < factor; ++k) {
            Json copy = child;
            copy["name"] = child.value("name", "Enemy") + " copy " + std::to_string(k);
            // An enemy without a position is taken to stand at the origin, so the copies still get
            // a full array of three numbers.
            Json position = child.value("position", Json::array({0, 0, 0}));
            // Index 2 is z. An enemy at z = 20 has its third copy at 20 + 4.5 = 24.5, with x and y
            // unchanged.
            position[2] = position[2].get<double>() + 1.5 * k;
            copy["position"] = position;
            children.push_back(std::move(copy));
        }
    }
    // Replaced only now, since the loop above was still reading the old list.
    object["children"] = std::move(children);
}

// A file that cannot be opened or parsed ends in an exception from parse, not in an empty value.
Json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

/// The fixed level with the most enemies: its level number, its chunk's name and its enemies.
struct HeaviestLevel {
    int Number = 0;
    std::string Chunk;
    // Below any real count, so that even a level with no enemies replaces the initial value.
    int Enemies = -1;
};

// Looks in the levels file first and then in the chunk set, so a name present in both resolves to
// the levels file. The result points into the caller's documents and is valid only as long as they
// live unchanged; null means no such chunk.
const Json* FindChunk(const Json& levels, const Json& chunkSet, const std::string& name) {
    for (const Json* file : {&levels, &chunkSet}) {
        if (!file->contains("chunks"))
            continue;
        for (const Json& chunk : (*file)["chunks"]) {
            if (chunk.value("name", "") == name)
                return &chunk;
        }
    }
    return nullptr;
}

// Gives an empty object when the levels file names no chunk set. Callers need no special case
// then, since their test for "chunks" fails on it.
Json ChunkSetOf(const std::filesystem::path& levelsDir, const Json& levels) {
    return levels.contains("chunkSet") ? ReadJson(levelsDir / levels["chunkSet"].get<std::string>())
                                       : Json::object();
}

// Walks the level list while keeping the number by which the game knows each level, and remembers
// the fixed one with the most enemies. If no fixed level has a chunk that can be found, the result
// is number 0, an empty name and -1 enemies.
HeaviestLevel FindHeaviestLevel(const std::filesystem::path& assets) {
    const std::filesystem::path dir = assets / "levels";
    const Json levels = ReadJson(dir / "levels.json");
    const Json chunkSet = ChunkSetOf(dir, levels);
    HeaviestLevel best;
    int number = 0;
    for (const Json& entry : levels["levels"]) {
        // An entry without a type counts as fixed. Any other type takes up levelCount numbers at
        // once: after a fixed level 0, an entry with a levelCount of 3 covers 1 to 3, and the next
        // fixed level is 4.
        if (entry.value("type", "Fixed") != "Fixed") {
            number += entry.value("levelCount", 1);
            continue;
        }
        // Only the first chunk of a fixed entry is looked at.
        const std::string name = entry["chunks"][0].get<std::string>();
        if (const Json* chunk = FindChunk(levels, chunkSet, name)) {
            const int enemies = CountEnemies(*chunk);
            // Strictly greater, so the first level wins a tie.
            if (enemies > best.Enemies)
                best = {number, name, enemies};
        }
        // Counted even when the chunk was not found, or the numbers of later levels would shift.
        ++number;
    }
    return best;
}

/// A copy of the shipped assets in `to`, with the enemies of one chunk multiplied.
void WriteAssetsWithMoreEnemies(const std::filesystem::path& from, const std::filesystem::path& to,
                                const std::string& chunkName, int factor) {
    // Creates the target folder itself but not its parents, and throws if a file to be copied is
    // already there.
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    const std::filesystem::path dir = to / "levels";
    Json levels = ReadJson(dir / "levels.json");
    // Without a chunk set this is just the folder. It is never written to, because the empty
    // object has no "chunks" and the loop below skips it.
    const std::filesystem::path chunkSetPath =
        levels.contains("chunkSet") ? dir / levels["chunkSet"].get<std::string>() : dir;
    Json chunkSet = ChunkSetOf(dir, levels);
    // Pairs each document with the path it came from, so that a change goes back to the right
    // file. Both are searched, whichever one holds the chunk.
    for (auto [file, path] :
         {std::pair{&levels, dir / "levels.json"}, std::pair{&chunkSet, chunkSetPath}}) {
        if (!file->contains("chunks"))
            continue;
        for (Json& chunk : (*file)["chunks"]) {
            if (chunk.value("name", "") == chunkName) {
                MultiplyEnemies(chunk, factor);
                // The temporary stream closes at the end of this statement, so the file is
                // complete before the game loads it. A document without the chunk is left as
                // copied.
                std::ofstream(path) << file->dump(1);
            }
        }
    }
}

/// Counts of the combat hooks over a run.
struct CombatCounts {
    // These cover the whole run, warm-up and other levels included, unlike the frame figures
    // printed beside them.
    long long Shots = 0;
    long long EnemyHits = 0;
    long long EnemyKills = 0;
    long long PlayerHits = 0;
    long long PlayerKills = 0;
};

/// The heaviest level played frame by frame as the game plays it (the composed scene from
/// assets/, the network unreachable), the character held in the open lane for a moment every few
/// seconds and otherwise in cover, so that it shoots and is shot at: per-frame time and
/// allocations of the frames that load no level and start or end no HTTP request, after a
/// warm-up. range(0) multiplies the level's enemies.
void BM_CombatLevelFrames(benchmark::State& state) {
    constexpr long kCombatFrames = 7200;  // two minutes at 60 frames per second
    constexpr long kCombatWarmUp = 600;
    const int factor = static_cast<int>(state.range(0));
    const bool report = std::getenv("QV_REPORT_FRAME_ALLOCATIONS") != nullptr;
    ScratchFolder data;
    ScratchFolder assets;
    // Chosen from the shipped assets before anything is multiplied, so every factor plays the same
    // level.
    const HeaviestLevel heaviest = FindHeaviestLevel(QV_ASSETS_DIR);
    std::filesystem::path assetsDir = QV_ASSETS_DIR;
    if (factor > 1) {
        // A subfolder that does not exist yet, so that the copy can create it. With a factor of 1
        // the shipped folder is used directly.
        assetsDir = assets.Path / "assets";
        WriteAssetsWithMoreEnemies(QV_ASSETS_DIR, assetsDir, heaviest.Chunk, factor);
    }

    engine::NullLog log;
    HeadlessRunConfig config;
    config.Options.Headless = true;
    config.Options.Offline = true;
    config.Options.Quiet = true;
    config.Options.Seed = 1;
    // 7200 frames at 60 per second are 120 s, so the loop below adds 40 input windows, from 1.0 to
    // 1.6 s up to 118.0 to 118.6 s. They take the place of the autoplay switch, which is not set
    // here.
    config.Options.Frames = kCombatFrames;
    config.Options.StartLevel = heaviest.Number;
    // Out of cover for 0.6 s in every 3 s: the character shoots there and the enemies at it.
    for (double t = 1.0; t < static_cast<double>(kCombatFrames) / 60.0; t += 3.0)
        config.Options.Input.push_back({t, t + 0.6});
    config.Options.DataDir = data.Path.string();
    config.AssetsDir = assetsDir;
    config.Log = &log;

    CombatCounts counts;
    using Clock = std::chrono::steady_clock;
    FrameClass warmUp, other, quiet, elsewhere;
    // Winning moves on to the next level: frames there are counted apart. A level load that
    // registers the level's enemy count is the heaviest level again (a retry).
    const std::size_t expectedEnemies = static_cast<std::size_t>(heaviest.Enemies * factor);
    // True from the start, because the run begins on that level. It changes only in a frame that
    // loads one.
    bool inHeaviest = true;
    std::vector<double> quietUs;
    quietUs.reserve(static_cast<std::size_t>(kCombatFrames));
    std::vector<long> allocatingQuiet;
    allocatingQuiet.reserve(static_cast<std::size_t>(kCombatFrames));
    // The largest value, so that the first steady frame always lowers it.
    std::size_t fewestEnemies = static_cast<std::size_t>(-1);
    std::size_t mostEnemies = 0;
    std::uint64_t lastAllocations = 0;
    std::uint64_t lastRequests = 0;
    std::uint64_t lastCompleted = 0;
    std::size_t lastInFlight = 0;
    int lastLevelLoads = 0;
    Clock::time_point lastFrame;
    engine::CurlHttpClient* client = nullptr;
    config.AfterFrame = [&](long frame, int levelLoads) {
        // Read before anything else, so the time from lastFrame to here leaves out the hook's own
        // work.
        const auto now = Clock::now();
        const std::uint64_t allocations = bench::AllocationCount();
        const std::uint64_t requests = client->RequestsCreated();
        const std::uint64_t completed = client->RequestsCompleted();
        const std::size_t inFlight = client->InFlightCount();
        const auto made = static_cast<long long>(allocations - lastAllocations);
        // Checked at a load only, since kills lower the count during play. With 12 enemies
        // authored and a factor of 10, a load that registers 120 is taken for this level.
        if (levelLoads != lastLevelLoads)
            inHeaviest = EnemiesManager::Count() == expectedEnemies;
        FrameClass& c = !inHeaviest              ? elsewhere
                        : frame <= kCombatWarmUp ? warmUp
                        : requests != lastRequests || completed != lastCompleted ||
                                inFlight < lastInFlight || levelLoads != lastLevelLoads
                            ? other
                            : quiet;
        // Being on another level is tested first, so such frames never count as warm-up or other,
        // not even the one that loads that level.
        ++c.Frames;
        c.Allocations += made;
        if (&c == &quiet) {
            // While a request is out the runner holds game time to the wall clock (it sleeps
            // after the frame), so only frames that follow none are timed.
            if (lastInFlight == 0)
                quietUs.push_back(
                    std::chrono::duration<double, std::micro>(now - lastFrame).count());
            // Taken in every steady frame, also in those left out of the timing above.
            fewestEnemies = std::min(fewestEnemies, EnemiesManager::Count());
            mostEnemies = std::max(mostEnemies, EnemiesManager::Count());
            if (made > 0) {
                allocatingQuiet.push_back(frame);
                if (report) {
                    // The number after "c" is the total of requests completed so far, which helps
                    // to place the frame among the network activity.
                    std::printf(
                        "combat x%d frame %ld: %lld allocations, the first was number %llu "
                        "(c%llu)\n",
                        factor, frame, made, static_cast<unsigned long long>(lastAllocations + 1),
                        static_cast<unsigned long long>(completed));
                }
            }
        }
        lastRequests = requests;
        lastCompleted = completed;
        lastInFlight = inFlight;
        lastLevelLoads = levelLoads;
        lastAllocations = bench::AllocationCount();
        // Set last, so that sorting and printing fall outside the next frame's time, as the line
        // before does for its allocations.
        lastFrame = Clock::now();
    };

    HeadlessRunSummary summary;
    for (auto _ : state) {
        HeadlessRunner runner(config);
        client = &runner.Services().Http();
        lastRequests = client->RequestsCreated();
        lastCompleted = client->RequestsCompleted();
        lastInFlight = client->InFlightCount();
        lastAllocations = bench::AllocationCount();
        // After the scene load, which empties the combat hooks.
        const engine::EventToken tokens[] = {
            CombatEvents::OnShot().Add(
                [&](Shooter, const ShotTarget&, const glm::vec3&) { ++counts.Shots; }),
            CombatEvents::OnEnemyHit().Add([&](EnemyKind, int) { ++counts.EnemyHits; }),
            CombatEvents::OnEnemyKilled().Add([&](EnemyKind, bool, bool) { ++counts.EnemyKills; }),
            CombatEvents::OnPlayerHit().Add([&](HarmSource, int) { ++counts.PlayerHits; }),
            CombatEvents::OnPlayerKilled().Add([&](HarmSource) { ++counts.PlayerKills; })};
        // Read again because adding the five handlers may itself allocate.
        lastAllocations = bench::AllocationCount();
        lastFrame = Clock::now();
        summary = runner.Run();
        // The events are reached through static functions while the handlers refer to the local
        // counts, so the handlers must go before this function returns. The tokens are in the
        // order in which the array added them.
        CombatEvents::OnShot().Remove(tokens[0]);
        CombatEvents::OnEnemyHit().Remove(tokens[1]);
        CombatEvents::OnEnemyKilled().Remove(tokens[2]);
        CombatEvents::OnPlayerHit().Remove(tokens[3]);
        CombatEvents::OnPlayerKilled().Remove(tokens[4]);
    }

    // Sorted in a copy for the median and the 99th percentile.
    std::vector<double> sorted = quietUs;
    std::sort(sorted.begin(), sorted.end());
    double meanUs = 0.0;
    for (double us : quietUs)
        meanUs += us;
    // With no timed frame the divisor is 1 and the mean stays 0.
    meanUs /= std::max<std::size_t>(1, quietUs.size());
    const double medianUs = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    // The index stays below the size for any non-empty list: 6000 samples give index 5940.
    const double p99Us = sorted.empty() ? 0.0 : sorted[sorted.size() * 99 / 100];
    state.counters["frame_us_mean"] = meanUs;
    state.counters["frame_us_median"] = medianUs;
    state.counters["quiet_allocs"] = static_cast<double>(quiet.Allocations);
    std::string listed;
    for (std::size_t i = 0; i < allocatingQuiet.size() && i < kListed; ++i)
        listed += (i > 0 ? ", " : "") + std::to_string(allocatingQuiet[i]);
    if (allocatingQuiet.size() > kListed)
        listed += ", ...";
    char line[1200];
    // The lowest enemy count is printed as 0 when no frame was timed, as it may still hold its
    // huge initial value.
    std::snprintf(
        line, sizeof line,
        "combat level %d (\"%s\", %d enemies authored, x%d: %d%s), %ld frames: %.1f us/frame "
        "mean, %.1f median, %.1f p99 over %zu of %lld steady frames (those after none with a "
        "request out; enemies alive %zu to %zu); "
        "%lld allocations in them (aim 0; %zu such frames allocate%s%s); %lld in %lld frames "
        "that "
        "load a level or start or end a request, %lld in the first %lld frames, %lld frames in "
        "other levels after a win; %lld shots, "
        "%lld "
        "enemy hits, %lld enemy kills, %lld character hits, %lld character deaths (%d levels "
        "lost, "
        "%d won)",
        heaviest.Number, heaviest.Chunk.c_str(), heaviest.Enemies, factor,
        heaviest.Enemies * factor, heaviest.Enemies <= 0 ? ", no level has enemies" : "",
        summary.Frames, meanUs, medianUs, p99Us, quietUs.size(), quiet.Frames,
        quietUs.empty() ? std::size_t{0} : fewestEnemies, mostEnemies, quiet.Allocations,
        allocatingQuiet.size(), listed.empty() ? "" : ": frames ", listed.c_str(),
        other.Allocations, other.Frames, warmUp.Allocations, warmUp.Frames, elsewhere.Frames,
        counts.Shots, counts.EnemyHits, counts.EnemyKills, counts.PlayerHits, counts.PlayerKills,
        summary.LevelsLost, summary.LevelsWon);
    bench::AddSummaryLine(line);
}
// Each variant is one run of the game: the summary gets one line per variant.
BENCHMARK(BM_CombatLevelFrames)
    ->ArgName("enemies_x")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// The patrollers' vision cones of the heaviest level as loaded by the game (its colliders: the
/// track, the walls, every enemy's and pickup's, the character's), ours against the same
/// colliders in Bullet (btCollisionWorld::rayTest), each cone swinging 40 degrees either side
/// over 64 frames. range(0) multiplies the level's enemies.
void BM_LevelVisionConesOursVsBullet(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // The swing advances 0.1 radians a frame, so 64 frames make 6.4 radians, just over one full
    // swing.
    constexpr int kFrames = 64;
    const int factor = static_cast<int>(state.range(0));
    ScratchFolder data;
    ScratchFolder assets;
    const HeaviestLevel heaviest = FindHeaviestLevel(QV_ASSETS_DIR);
    std::filesystem::path assetsDir = QV_ASSETS_DIR;
    if (factor > 1) {
        assetsDir = assets.Path / "assets";
        WriteAssetsWithMoreEnemies(QV_ASSETS_DIR, assetsDir, heaviest.Chunk, factor);
    }
    engine::NullLog log;
    HeadlessRunConfig config;
    config.Options.Headless = true;
    config.Options.Offline = true;
    config.Options.Quiet = true;
    config.Options.Seed = 1;
    config.Options.StartLevel = heaviest.Number;
    config.Options.DataDir = data.Path.string();
    config.AssetsDir = assetsDir;
    config.Log = &log;
    HeadlessRunner runner(config);  // the scene and the level are loaded; no frame runs
    engine::World& world = runner.Services().GetWorld();
    engine::Physics& physics = runner.Services().GetPhysics();
    // No frame runs here, so the physics is brought in line with the transforms by hand before
    // shapes are read and rays cast.
    physics.SyncTransforms();

    // The same volumes in Bullet; a trigger sits in a group the rays do not collide with.
    btDefaultCollisionConfiguration btConfig;
    btCollisionDispatcher btDispatcher(&btConfig);
    btDbvtBroadphase btBroadphase;
    // Keeps pointers to the three objects above and must be destroyed before them, which the order
    // of declaration ensures.
    btCollisionWorld btWorld(&btDispatcher, &btBroadphase, &btConfig);
    std::vector<std::unique_ptr<btCollisionShape>> btShapes;
    std::vector<std::unique_ptr<btCollisionObject>> btObjects;
    const std::vector<engine::Collider*> colliders =
        world.GetScene().FindObjectsOfType<engine::Collider>();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        // Left out on the Bullet side too, so that both engines hold the same set.
        if (!colliders[i]->IsInPhysics())
            continue;
        // A Bullet object only points at its shape, so btShapes has to live as long as the objects
        // do.
        auto object = MirrorInBullet(colliders[i]->WorldShape(), btShapes);
        // The way back from a Bullet hit to our collider, used both to skip a patroller's own
        // volumes and to compare results.
        object->setUserPointer(colliders[i]);
        const bool trigger = colliders[i]->IsTrigger();
        // Group 2 for triggers, 1 for the rest, and a mask of 3 that accepts either. The rays use
        // group 1 and mask 1: for a trigger 2 & 1 is 0, so it is passed over, while a solid volume
        // matches both ways.
        btWorld.addCollisionObject(object.get(), trigger ? 2 : 1, 3);
        btObjects.push_back(std::move(object));
    }
    btWorld.updateAabbs();

    // One ray of a cone, worked out in advance. Self is the patroller's object, needed only for
    // Bullet.
    struct ConeRay {
        glm::vec3 Origin;
        glm::vec3 Direction;
        float Length;
        const engine::GameObject* Self;
    };
    // Filled before the timed loop, so that the trigonometry is in neither engine's figure. The
    // order is frame, then patroller, then ray; the patrollers stand still, so each frame is a
    // block of equal size, which the timed loop relies on.
    std::vector<ConeRay> rays;
    const std::vector<EnemyPatroller*> patrollers =
        world.GetScene().FindObjectsOfType<EnemyPatroller>();
    for (int f = 0; f < kFrames; ++f) {
        for (std::size_t p = 0; p < patrollers.size(); ++p) {
            const EnemyPatroller& patroller = *patrollers[p];
            const EnemyPatroller::PatrolSettings& settings = patroller.GetPatrolSettings();
            const int count = patroller.NbRays();
            const glm::vec3 eye = patroller.GetTransform().Position() + glm::vec3(0, 1, 0);
            // The patroller's own heading plus up to 40 degrees either way. Adding p shifts the
            // phase, so the cones do not swing in step.
            const float facing =
                patroller.GetTransform().EulerAngles().y +
                40.0f * std::sin(0.1f * static_cast<float>(f) + static_cast<float>(p));
            for (int i = 0; i < count; ++i) {
                // Spreads the rays evenly with one on each edge: a field of 90 degrees and 4 rays
                // give -45, -15, 15 and 45. Dividing by count - 1 calls for at least two rays.
                const float angle = -settings.FieldOfView / 2 +
                                    settings.FieldOfView / static_cast<float>(count - 1) * i;
                // Measured from z towards x: a yaw of 0 looks along +z and 90 degrees along +x.
                // The direction is level and of unit length, so Length is a true distance.
                const float yaw = glm::radians(facing + angle);
                rays.push_back({eye,
                                {std::sin(yaw), 0, std::cos(yaw)},
                                settings.DetectionDistance,
                                &patroller.GetGameObject()});
            }
        }
    }
    // Bullet has no rule for a volume holding the origin: the patroller's own are skipped.
    struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
        NotSelf(const btVector3& from, const btVector3& to, const engine::GameObject* self)
            : ClosestRayResultCallback(from, to), Self(self) {}
        // Bullet asks this for each candidate before testing its shape. It climbs from the
        // collider's transform to the root, so a collider on a child of the patroller is skipped
        // as well; the rest goes through the usual group and mask test.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* collider = static_cast<const engine::Collider*>(object->getUserPointer());
            const engine::Transform* t = &collider->GetTransform();
            for (; t != nullptr; t = t->Parent()) {
                if (&t->GetGameObject() == Self)
                    return false;
            }
            return ClosestRayResultCallback::needsCollision(proxy);
        }
        const engine::GameObject* Self;
    };
    // Bullet takes two end points where our Raycast takes a direction and a length, so the end is
    // computed here. The callback is returned because it holds the result.
    auto castBullet = [&](const ConeRay& r) {
        const glm::vec3 end = r.Origin + r.Direction * r.Length;
        const btVector3 from(r.Origin.x, r.Origin.y, r.Origin.z);
        const btVector3 to(end.x, end.y, end.z);
        NotSelf callback(from, to, r.Self);
        callback.m_collisionFilterGroup = 1;
        callback.m_collisionFilterMask = 1;
        btWorld.rayTest(from, to, callback);
        return callback;
    };
    // The comparison is done once over all rays, outside the timed loop.
    int agree = 0;
    int hits = 0;
    for (const ConeRay& r : rays) {
        const auto ours = physics.Raycast(r.Origin, r.Direction, r.Length);
        const auto bullet = castBullet(r);
        hits += ours.has_value();
        const void* bulletHit =
            bullet.hasHit() ? bullet.m_collisionObject->getUserPointer() : nullptr;
        // Two misses are both null and count as agreement, so the total can reach the number of
        // rays even when some hit nothing.
        agree += (ours ? static_cast<const void*>(ours->Collider) : nullptr) == bulletHit;
    }

    // Three patrollers with 10 rays each make 1920 rays, or 30 per frame. Without patrollers it is
    // 0 and the timed loop casts nothing.
    const std::size_t perFrame = rays.size() / kFrames;
    Clock::duration oursTime{};
    Clock::duration bulletTime{};
    std::uint64_t oursAllocations = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        // Cycles through the 64 prepared frames: with 30 rays per frame, the 66th iteration has
        // frame 65, and 65 % 64 = 1 starts it at ray 30.
        const std::size_t first = (frame++ % kFrames) * perFrame;
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        // Both engines cast the same block in the same iteration, so they see equal work.
        // DoNotOptimize keeps the compiler from dropping casts whose results go unused.
        for (std::size_t i = first; i < first + perFrame; ++i)
            benchmark::DoNotOptimize(
                physics.Raycast(rays[i].Origin, rays[i].Direction, rays[i].Length));
        const auto t1 = Clock::now();
        // Read before Bullet casts, so its allocations do not enter our figure.
        oursAllocations += bench::AllocationCount() - a0;
        for (std::size_t i = first; i < first + perFrame; ++i)
            benchmark::DoNotOptimize(castBullet(rays[i]).m_closestHitFraction);
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bulletTime += t2 - t1;
    }
    // The benchmark's own time covers both engines together, so the figure for each comes from the
    // sums kept here.
    const double frames = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / frames;
    const double bulletUs = std::chrono::duration<double, std::micro>(bulletTime).count() / frames;
    state.counters["ours_us"] = oursUs;
    state.counters["bullet_us"] = bulletUs;
    char line[500];
    // The ratio is Bullet's time over ours, so 2.0x means that Bullet took twice as long. The
    // share of hits is given as 0 when there are no rays.
    std::snprintf(
        line, sizeof line,
        "vision cones of level %d (\"%s\", x%d: %zu patrollers, %zu rays per frame "
        "among %zu colliders): ours %.2f us/frame, Bullet %.2f us/frame, Bullet/ours "
        "%.1fx; allocations/frame ours %.3f; %d%% of rays hit; Bullet names the same "
        "collider on %d of %zu",
        heaviest.Number, heaviest.Chunk.c_str(), factor, patrollers.size(), perFrame,
        btObjects.size(), oursUs, bulletUs, bulletUs / oursUs,
        static_cast<double>(oursAllocations) / frames,
        rays.empty() ? 0 : static_cast<int>(100.0 * hits / static_cast<double>(rays.size())), agree,
        rays.size());
    bench::AddSummaryLine(line);
    // btObjects is destroyed before btWorld, being declared later, so the world must let go of the
    // objects first.
    for (auto& object : btObjects)
        btWorld.removeCollisionObject(object.get());
}
// The fixed count makes each variant run once, so it adds one summary line. 5000 iterations go
// through the 64 frames 78 times and then cast 8 more.
BENCHMARK(BM_LevelVisionConesOursVsBullet)
    ->ArgName("enemies_x")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
