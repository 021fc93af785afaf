// One headless game, run twice with one seed, must report the same moments in the same frames;
// the wall-clock figure is the only thing allowed to differ. The runs play levels of their own,
// so the check holds however many levels ship; the shipped levels have their own check below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "enemies/EnemiesManager.h"
#include "enemies/EnemyBehavior.h"
#include "level/LevelContentLoader.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::ordered_json;

std::filesystem::path ShippedAssets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

/// A chunk of track `length` long with cover walls in the right lane at the given z.
Json Chunk(const std::string& name, float length, const std::vector<float>& walls) {
    Json wallList = Json::array();
    for (std::size_t i = 0; i < walls.size(); ++i) {
        wallList.push_back({{"name", "Wall " + std::to_string(i + 1)},
                            {"tag", "Wall"},
                            {"position", {2, 1, walls[i]}},
                            {"scale", {1.5, 2, 0.5}},
                            {"components", Json::array({{{"type", "BoxCollider"}}})}});
    }
    return {
        {"name", name},
        {"difficulty", 0},
        {"children",
         Json::array({
             {{"name", "Start"},
              {"components", Json::array({{{"type", "LevelStartTile"}, {"point", "StartPoint"}}})},
              {"children", Json::array({{{"name", "StartPoint"}}})}},
             {{"name", "Ground"}, {"position", {0, 0, length / 2}}, {"scale", {8, 1, length}}},
             {{"name", "Walls"}, {"children", wallList}},
             {{"name", "End"},
              {"position", {0, 0, length}},
              {"components", Json::array({{{"type", "LevelEndTile"}, {"point", "EndPoint"}}})},
              {"children", Json::array({{{"name", "EndPoint"}}})}},
         })},
    };
}

/// A copy of the shipped assets (tuning, character) whose levels are one random block of chunks
/// of distinct lengths, so that the seed decides every level from the first on.
void WriteSeededContent(const std::filesystem::path& assets) {
    std::filesystem::copy(ShippedAssets(), assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets / "levels");
    std::filesystem::create_directories(assets / "levels");
    const Json chunks = {
        {"chunks", Json::array({Chunk("Short", 30, {15}), Chunk("Medium", 40, {12, 30}),
                                Chunk("Long", 55, {15, 40}), Chunk("Open", 35, {})})}};
    std::ofstream(assets / "levels/chunks.json") << chunks.dump();
    const Json levels = {
        {"chunkSet", "chunks.json"},
        {"levels",
         Json::array({{{"type", "Random"},
                       {"levelCount", 3},
                       {"chunkCount", {2, 4}},
                       {"difficulties", Json::array({{{"difficulty", 0}, {"weight", 1}}})}}})}};
    std::ofstream(assets / "levels/levels.json") << levels.dump();
}

/// The report of one autoplayed run in fresh folders, one JSON object per line, without its
/// wall-clock field. `storedLevel` is written to the game's store before the start.
std::vector<Json> ReportOfRun(const std::filesystem::path& assets, const std::string& seed,
                              int seconds, int storedLevel = 0) {
    testsupport::TempDir tmp;
    std::ofstream(tmp / "settings.json") << "{}";
    std::filesystem::create_directories(tmp / "data");
    std::ofstream(tmp / "data/quorvane_game_data.data")
        << Json{{"Level_quorvane_level", storedLevel}}.dump();
    engine::CapturingLog log;
    std::ostringstream report;
    HeadlessRunConfig config;
    config.Options = RunOptions::Parse({"--headless", "--autoplay", "--offline", "--seconds",
                                        std::to_string(seconds), "--dt", "0.03125", "--seed", seed,
                                        "--data-dir", (tmp / "data").string(), "--settings",
                                        (tmp / "settings.json").string()});
    config.AssetsDir = assets;
    config.Report = &report;
    config.Log = &log;
    {
        HeadlessRunner runner(std::move(config));
        runner.Run();
    }
    std::vector<Json> lines;
    std::istringstream in(report.str());
    for (std::string line; std::getline(in, line);) {
        Json json = Json::parse(line);
        json.erase("wall_seconds");
        lines.push_back(std::move(json));
    }
    return lines;
}

/// Empty when the reports agree; otherwise one line naming the first event and field where
/// they part.
std::string FirstDifference(const std::vector<Json>& a, const std::vector<Json>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        std::string field;
        for (const auto& [key, value] : a[i].items()) {
            if (!b[i].contains(key) || b[i][key] != value) {
                field = key;
                break;
            }
        }
        if (field.empty()) {
            for (const auto& [key, value] : b[i].items()) {
                if (!a[i].contains(key)) {
                    field = key;
                    break;
                }
            }
        }
        const auto shown = [&](const Json& line) {
            return line.contains(field) ? line[field].dump() : std::string("absent");
        };
        return "event " + std::to_string(i) + " (" + a[i].value("event", "?") + "), field \"" +
               field + "\": " + shown(a[i]) + " vs " + shown(b[i]);
    }
    if (a.size() != b.size()) {
        return "the reports agree up to event " + std::to_string(std::min(a.size(), b.size())) +
               ", then one has " + std::to_string(a.size()) + " events and the other " +
               std::to_string(b.size());
    }
    return "";
}

std::vector<Json> Events(const std::vector<Json>& lines, const std::string& kind) {
    std::vector<Json> found;
    for (const Json& line : lines) {
        if (line.value("event", "") == kind)
            found.push_back(line);
    }
    return found;
}

TEST(DeterminismTest, OneSeedGivesOneReport) {
    testsupport::TempDir assets;
    WriteSeededContent(assets / "assets");
    const auto first = ReportOfRun(assets / "assets", "11", 90);
    const auto second = ReportOfRun(assets / "assets", "11", 90);
    EXPECT_EQ(FirstDifference(first, second), "");
    // Several composed levels were played through, so the seed had something to decide.
    EXPECT_GE(Events(first, "win_window").size(), 2u);

    // And it does decide: another seed draws other chunks. The summary names the seed, so it is
    // left out of this comparison.
    auto withoutSummary = [](std::vector<Json> lines) {
        lines.pop_back();
        return lines;
    };
    EXPECT_NE(FirstDifference(withoutSummary(ReportOfRun(assets / "assets", "12", 90)),
                              withoutSummary(first)),
              "");
}

TEST(DeterminismTest, AReportDifferenceIsNamedInOneLine) {
    const std::vector<Json> a = {Json::parse(R"({"t":0.0,"event":"level_loaded","level":0})"),
                                 Json::parse(R"({"t":15.125,"event":"end_reached"})")};
    std::vector<Json> b = a;
    b[1]["t"] = 15.15625;
    EXPECT_EQ(FirstDifference(a, b), R"(event 1 (end_reached), field "t": 15.125 vs 15.15625)");
    b = a;
    b[0]["entry"] = 1;
    EXPECT_EQ(FirstDifference(a, b), R"(event 0 (level_loaded), field "entry": absent vs 1)");
    b = a;
    b.pop_back();
    EXPECT_EQ(FirstDifference(a, b),
              "the reports agree up to event 1, then one has 2 events and the other 1");
}

/// The first stored level number (counted from 0) whose level holds every enemy kind, or -1.
int FirstLevelWithEveryEnemyKind(int levels) {
    for (int number = 0; number < levels; ++number) {
        testsupport::TempDir tmp;
        std::ofstream(tmp / "settings.json") << "{}";
        engine::CapturingLog log;
        HeadlessRunConfig config;
        config.Options =
            RunOptions::Parse({"--headless", "--offline", "--frames", "1", "--start-level",
                               std::to_string(number), "--data-dir", (tmp / "data").string(),
                               "--settings", (tmp / "settings.json").string()});
        config.AssetsDir = ShippedAssets();
        config.Log = &log;
        HeadlessRunner runner(std::move(config));
        std::set<EnemyKind> kinds;
        for (const EnemyBehavior* enemy : EnemiesManager::Enemies())
            kinds.insert(enemy->Kind());
        if (kinds.size() == 4)
            return number;
    }
    return -1;
}

// A shipped level with every enemy kind (and their bullets, the bot's dodges and the rifle),
// played twice with one seed: one report.
TEST(DeterminismTest, ALevelWithEveryEnemyKindGivesOneReport) {
    const int level = FirstLevelWithEveryEnemyKind(40);
    ASSERT_GE(level, 0) << "no shipped level among the first 40 holds all four enemy kinds";
    SCOPED_TRACE("level number " + std::to_string(level));
    const auto first = ReportOfRun(ShippedAssets(), "5", 60, level);
    const auto second = ReportOfRun(ShippedAssets(), "5", 60, level);
    EXPECT_EQ(FirstDifference(first, second), "");
    // The enemies were at work, so the check covers their moments.
    EXPECT_FALSE(Events(first, "alerted").empty());
    EXPECT_FALSE(Events(first, "shot").empty());
}

// The shipped levels, however many there are: the autoplay bot wins every fixed one within 300 s
// of play. It may lose a try first, as a player would (a lapse of attention near a bomb, a shot
// misread), and the lose window's retry brings the same level back.
TEST(ShippedContent, EveryFixedLevelIsWonByTheAutoplayBot) {
    using KOZ::PrototypeTemplate::LevelType;
    LevelContentLoader loader;
    const auto set = loader.LoadLevelDataSet(ShippedAssets() / "levels/levels.json");
    int number = 0;
    int fixedLevels = 0;
    for (const auto& entry : set->LevelData()) {
        if (entry->LevelType() != LevelType::Fixed) {
            number += entry->LevelCount();
            continue;
        }
        ++fixedLevels;
        SCOPED_TRACE("level number " + std::to_string(number));
        const auto lines = ReportOfRun(ShippedAssets(), "1", 300, number);
        const Json* won = nullptr;
        int tries = 0;
        for (const Json& line : lines) {
            const std::string kind = line.value("event", "");
            if (kind == "lose_window") {
                ++tries;
                EXPECT_EQ(line["level"], number) << "a loss moves on to another level";
            } else if (kind == "win_window") {
                won = &line;
                break;
            }
        }
        ASSERT_NE(won, nullptr) << "not won within 300 s (" << tries << " tries lost)";
        EXPECT_EQ((*won)["level"], number);
        ++number;
    }
    EXPECT_GT(fixedLevels, 0);
}

}  // namespace
