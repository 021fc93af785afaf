// The built quorvane binary run headless in a child process: the autoplayed game against a
// loopback event server, a loss forced through the tuning, and the one-line refusals of bad
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "QuorvaneProcess.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using e2e::ReadFile;

using namespace std::chrono_literals;

struct Outcome {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Runs quorvane with `args`, its output in files of `folder`. A run that has not ended after
/// `limit` is killed (a safety net against a hung child, not a measurement).
Outcome RunQuorvane(const std::vector<std::string>& args, const std::filesystem::path& folder,
                    std::chrono::seconds limit = 240s,
                    const std::vector<std::string>& unsetEnv = {}) {
    const auto outPath = folder / "stdout.txt";
    const auto errPath = folder / "stderr.txt";
    Outcome outcome;
    e2e::QuorvaneProcess run(args, outPath, errPath, unsetEnv);
    if (!run.Started()) {
        ADD_FAILURE() << "cannot start " << QUORVANE_BINARY;
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!run.Exited()) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.Kill();
            ADD_FAILURE() << "quorvane did not end within " << limit.count() << " s";
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    outcome.ExitCode = run.Wait();
    outcome.Out = ReadFile(outPath);
    outcome.Err = ReadFile(errPath);
    return outcome;
}

std::vector<nlohmann::json> Report(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    for (const std::string& line : LinesOf(ReadFile(file)))
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(QuorvaneE2ETest, AutoplayWinsLevelsSavesAndTalksToTheEventBackend) {
    testsupport::TempDir tmp;
    testsupport::LoopbackServer server;
    server.Respond("/ev", {200, "{}"});
    server.Respond("/ping", {200, "{}"});
    nlohmann::json settings = {
        {"eventsUrlProd", server.Url("/ev")},
        {"eventsUrlDev", server.Url("/ev")},
        {"sessionUrlProd", server.Url("/ping")},
        {"sessionUrlDev", server.Url("/ping")},
    };
    std::ofstream(tmp / "settings.json") << settings.dump();

    const Outcome run =
        RunQuorvane({"--headless", "--autoplay", "--seconds", "120", "--data-dir",
                     (tmp / "data").string(), "--settings", (tmp / "settings.json").string(),
                     "--report", (tmp / "report.jsonl").string(), "--seed", "3", "--quiet"},
                    tmp.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("Levels won: "), std::string::npos) << run.Out;

    const auto report = Report(tmp / "report.jsonl");
    ASSERT_FALSE(report.empty());
    int winsInARow = 0;
    int longestRun = 0;
    std::vector<int> loaded;
    // What each load after the first should be: the next level after a win, the same after a
    // loss (the bot loses now and then, as a player would).
    std::vector<int> expected;
    std::set<std::string> laneStates;
    for (const auto& line : report) {
        const std::string event = line["event"];
        if (event == "lane") {
            laneStates.insert(line["state"].get<std::string>());
        } else if (event == "win_window") {
            longestRun = std::max(longestRun, ++winsInARow);
            expected.push_back(line["level"].get<int>() + 1);
        } else if (event == "lose_window") {
            winsInARow = 0;
            expected.push_back(line["level"].get<int>());
        } else if (event == "level_loaded") {
            loaded.push_back(line["level"]);
        }
    }
    EXPECT_GE(longestRun, 3);
    // The bot steps out and back: every lane state is reported.
    EXPECT_EQ(laneStates, (std::set<std::string>{"Left", "Right", "TransitioningToLeft",
                                                 "TransitioningToRight"}));
    ASSERT_GE(loaded.size(), 4u);
    for (std::size_t i = 1; i < loaded.size() && i - 1 < expected.size(); ++i)
        EXPECT_EQ(loaded[i], expected[i - 1]) << "level loads out of order at " << i;
    EXPECT_GE(expected.size() + 1, loaded.size()) << "a level load without an end window";
    const auto& summary = report.back();
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["frames"], 7200);
    EXPECT_GE(summary["levels_won"], 3);

    // The store holds the level the last win moved the game to.
    EXPECT_EQ(ReadFile(tmp / "data" / "quorvane_game_data.data"),
              R"({"Level_quorvane_level":)" + std::to_string(loaded.back()) + "}");

    bool sawStart = false;
    for (const auto& request : server.RequestsTo("/ev")) {
        if (request.Method == "POST" &&
            request.Body.find("\"application_start\"") != std::string::npos)
            sawStart = true;
    }
    EXPECT_TRUE(sawStart) << server.RequestsTo("/ev").size() << " event posts";
    const auto pings = server.RequestsTo("/ping");
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(pings[0].Method, "POST");
    EXPECT_NE(pings[0].Header("X-Sdk-Version"), nullptr);
}

// The bot plays the shipped levels with their enemies for 300 s of game time, as `quorvane
// --headless --autoplay --seconds 300` does, on a seed whose run shows it all: the rifle and the
// dash at work, three levels with enemies won in a row, levels lost as a player loses them (by
// three causes of death at least), and a summary whose per-level tallies agree with the report's
// lines.
TEST(QuorvaneE2ETest, AutoplayShootsAndKillsEnemiesAndWinsALevelWithThem) {
    testsupport::TempDir tmp;
    const Outcome run = RunQuorvane(
        {"--headless", "--autoplay", "--offline", "--seconds", "300", "--seed", "8", "--data-dir",
         (tmp / "data").string(), "--report", (tmp / "report.jsonl").string(), "--quiet"},
        tmp.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto report = Report(tmp / "report.jsonl");
    ASSERT_FALSE(report.empty());
    int characterShots = 0, enemyShots = 0, kills = 0, deaths = 0;
    std::set<std::string> killedBy;
    for (const auto& line : report) {
        const std::string event = line["event"];
        if (event == "shot") {
            (line["by"] == "character" ? characterShots : enemyShots) += 1;
            EXPECT_EQ(line["position"].size(), 3u) << line.dump();
        } else if (event == "enemy_killed") {
            ++kills;
            killedBy.insert(line["by"].get<std::string>());
            EXPECT_TRUE(line["by"] == "bullet" || line["by"] == "melee") << line.dump();
        } else if (event == "player_killed") {
            ++deaths;
            EXPECT_TRUE(line["cause"].is_string()) << line.dump();
        }
    }
    EXPECT_GT(characterShots, 0);
    EXPECT_GT(kills, 0);

    const auto& summary = report.back();
    ASSERT_EQ(summary["event"], "summary");
    const auto& levels = summary["levels"];
    ASSERT_TRUE(levels.is_array());
    int wonWithEnemies = 0, won = 0, lost = 0;
    // Levels with enemies won one after the other, with no loss and no level without enemies
    // between them.
    int inARow = 0, mostInARow = 0;
    std::set<std::string> causes;
    int tallyCharacterShots = 0, tallyEnemyShots = 0, tallyKills = 0, tallyDeaths = 0;
    for (const auto& level : levels) {
        const bool enemies = level["enemies"].get<int>() > 0;
        if (level["outcome"] == "won") {
            ++won;
            wonWithEnemies += enemies;
            inARow = enemies ? inARow + 1 : 0;
            mostInARow = std::max(mostInARow, inARow);
        } else if (level["outcome"] == "lost") {
            ++lost;
            inARow = 0;
        }
        tallyCharacterShots += level["shots_fired"]["character"].get<int>();
        tallyEnemyShots +=
            level["shots_fired"]["shooter"].get<int>() + level["shots_fired"]["sniper"].get<int>();
        tallyKills += level["enemies_killed"]["bullet"].get<int>() +
                      level["enemies_killed"]["melee"].get<int>();
        for (const auto& [cause, count] : level["deaths"].items()) {
            tallyDeaths += count.get<int>();
            if (count.get<int>() > 0)
                causes.insert(cause);
        }
    }
    EXPECT_GE(wonWithEnemies, 1) << levels.dump();
    EXPECT_GE(mostInARow, 3) << levels.dump();
    EXPECT_GE(lost, 1) << levels.dump();
    EXPECT_GE(causes.size(), 3u) << levels.dump();
    EXPECT_EQ(killedBy, (std::set<std::string>{"bullet", "melee"}));
    EXPECT_EQ(won, summary["levels_won"]);
    EXPECT_EQ(lost, summary["levels_lost"]);
    EXPECT_EQ(tallyCharacterShots, characterShots);
    EXPECT_EQ(tallyEnemyShots, enemyShots);
    EXPECT_EQ(tallyKills, kills);
    EXPECT_EQ(tallyDeaths, deaths);
    EXPECT_NE(run.Out.find("Enemies killed: "), std::string::npos) << run.Out;
}

// No enemy can be ordered from the command line, but the tuning can give the character no life:
// it dies at every level start, and the retry button loads the same level again.
TEST(QuorvaneE2ETest, ALossIsRetriedAtTheSameLevel) {
    testsupport::TempDir tmp;
    std::filesystem::copy(QV_ASSETS_DIR, tmp / "assets", std::filesystem::copy_options::recursive);
    auto tuning = nlohmann::ordered_json::parse(ReadFile(tmp / "assets" / "tuning.json"));
    tuning["playerLife"] = 0;
    std::ofstream(tmp / "assets" / "tuning.json", std::ios::trunc) << tuning.dump();

    const Outcome run =
        RunQuorvane({"--headless", "--autoplay", "--offline", "--seconds", "5", "--assets",
                     (tmp / "assets").string(), "--data-dir", (tmp / "data").string(), "--report",
                     (tmp / "report.jsonl").string(), "--quiet"},
                    tmp.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto report = Report(tmp / "report.jsonl");
    int losses = 0, retries = 0, saves = 0;
    for (const auto& line : report) {
        const std::string event = line["event"];
        losses += event == "lose_window";
        retries += event == "pressed" && line["button"] == "RetryButton";
        saves += event == "saved";
        EXPECT_NE(event, "win_window");
        if (event == "level_loaded") {
            EXPECT_EQ(line["level"], 0);
        }
    }
    EXPECT_GE(losses, 2);
    EXPECT_GE(retries, 2);
    EXPECT_EQ(saves, retries);
    // Written after every retry, and never with a raised level.
    const auto store = nlohmann::json::parse(ReadFile(tmp / "data" / "quorvane_game_data.data"));
    EXPECT_EQ(store.value("Level_quorvane_level", 0), 0) << store.dump();
}

// Each refusal: exit code 2, one line on standard error that names the option or the file and
// the field, quotes no key and nothing long, is valid UTF-8, and nothing written: neither the
// data folder nor the report file that was there before.
TEST(QuorvaneE2ETest, BadInputGetsOneShortLineNamingItExitCodeTwoAndWritesNothing) {
    testsupport::TempDir tmp;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((tmp / name).parent_path());
        std::ofstream(tmp / name, std::ios::binary | std::ios::trunc) << bytes;
        return (tmp / name).string();
    };
    write("a-file", "x");
    std::filesystem::create_directories(tmp / "settings-folder.json");
    const auto assetsWith = [&](const std::string& name, const std::string& file,
                                const std::string& bytes) {
        std::filesystem::copy(QV_ASSETS_DIR, tmp / name, std::filesystem::copy_options::recursive);
        if (bytes.empty()) {
            std::filesystem::remove(tmp / name / file);
            std::filesystem::create_directories(tmp / name / file);
        } else {
            write(name + "/" + file, bytes);
        }
        return (tmp / name).string();
    };

    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Named;  ///< each must be in the line
    };
    const std::string junk = "\xff\xfe" + std::string(100000, '9');
    const std::vector<Case> cases = {
        {{"--bogus"}, {"--bogus"}},
        {{"--dt", "0"}, {"--dt"}},
        {{"--input", "2-1"}, {"--input"}},
        {{"--seconds", "1e18"}, {"--seconds"}},
        {{"--seconds", "1e300"}, {"--seconds"}},
        {{"--dt", "1e-300"}, {"--dt"}},
        {{"--start-level", "-1"}, {"--start-level"}},
        {{"--seed", junk}, {"--seed"}},
        {{junk}, {"unknown option"}},
        {{"--settings", write("bad-settings.json", R"({"eventsUrlProd": 7})")},
         {"bad-settings.json:1:19", "eventsUrlProd"}},
        {{"--settings", (tmp / "missing.json").string()}, {"missing.json"}},
        {{"--settings", write("cut-key.json", R"({"appKeyAndroid": "SECRET-0123)")},
         {"cut-key.json:1:31", "appKeyAndroid"}},
        {{"--settings", write("raw-key.json", "{\"appKeyIos\": \"SECRET\xff\xfe\"}")},
         {"raw-key.json:1:22", "appKeyIos"}},
        {{"--settings", write("overflow.json", R"({"sdkInt":1e400})")},
         {"overflow.json:1:11", "sdkInt"}},
        {{"--settings", write("long-url.json",
                              "{\"sessionUrlDev\": \"http://" + std::string(1 << 20, 'h') + "\"}")},
         {"long-url.json:1:19", "sessionUrlDev"}},
        {{"--settings", (tmp / "settings-folder.json").string()}, {"settings-folder.json"}},
        {{"--assets", (tmp / "no-assets").string()}, {"no-assets/tuning.json"}},
        {{"--assets", assetsWith("cut-levels", "levels/levels.json", "{")}, {"levels.json:1:2"}},
        {{"--assets", assetsWith("folder-levels", "levels/levels.json", "")},
         {"levels.json", "folder"}},
        {{"--assets", assetsWith("big-tuning", "tuning.json", R"({"playerSpeedLeft": 1e39})")},
         {"tuning.json:1:21", "playerSpeedLeft"}},
        {{"--data-dir", (tmp / "a-file").string()}, {"--data-dir"}},
        {{"--data-dir", (tmp / "a-file" / ("\xff" + std::string(5000, 'd'))).string()},
         {"--data-dir"}},
        {{"--report", (tmp / "no-folder" / "r.jsonl").string()}, {"--report"}},
        {{"--replay", (tmp / "no-replay.json").string()}, {"no-replay.json"}},
        {{"--replay", write("cut-replay.json", R"({"version":1,)")}, {"cut-replay.json:1:14"}},
        {{"--replay", write("no-dt.json", R"({"version":1,"seed":3,"start_level":0,"frames":9,)"
                                          R"("input":"","points":[],"taps":[]})")},
         {"no-dt.json", "dt"}},
        {{"--replay", write("bad-seed.json", R"({"version":1,"seed":-1,"dt":0.02,)"
                                             R"("start_level":0,"frames":9,"input":"",)"
                                             R"("points":[],"taps":[]})")},
         {"bad-seed.json", "seed"}},
        {{"--replay", write("few-points.json", R"({"version":1,"seed":1,"dt":0.02,)"
                                               R"("start_level":0,"frames":9,"input":"1-2",)"
                                               R"("points":[],"taps":[]})")},
         {"few-points.json", "points"}},
        {{"--replay", (tmp / "a-file").string(), "--seed", "3"}, {"--seed", "--replay"}},
        {{"--replay", (tmp / "a-file").string(), "--autoplay"}, {"--autoplay", "--replay"}},
        {{"--screenshot", (tmp / "shot.png").string()}, {"--screenshot", "--headless"}},
        {{"--window", "99x960"}, {"--window"}},
        {{"--debug", "jump"}, {"--debug", "jump"}},
        {{"--debug", "level=x"}, {"--debug level"}},
        {{"--debug", "win=2"}, {"--debug", "win"}},
        {{"--debug", "reset@-1"}, {"--debug"}},
        {{"--debug", "level=3", "--debug", "currency"}, {"--debug", "currency"}},
    };
    const std::string before = "a report kept from an earlier run\n";
    for (const Case& c : cases) {
        const std::string what = c.Named[0];
        write("report.jsonl", before);
        std::vector<std::string> args{"--headless", "--offline", "--frames", "5"};
        if (c.Args[0] != "--data-dir")
            args.insert(args.end(), {"--data-dir", (tmp / "data").string()});
        if (c.Args[0] != "--report")
            args.insert(args.end(), {"--report", (tmp / "report.jsonl").string()});
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const Outcome run = RunQuorvane(args, tmp.Path());
        EXPECT_EQ(run.ExitCode, 2) << what << ": " << run.Err.substr(0, 300);
        const auto lines = LinesOf(run.Err);
        ASSERT_EQ(lines.size(), 1u) << what << ": " << run.Err.substr(0, 300);
        for (const std::string& named : c.Named)
            EXPECT_NE(lines[0].find(named), std::string::npos) << named << " in " << lines[0];
        EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
        // Characters, not bytes: a line may hold a cut name in any script.
        const auto characters = std::count_if(lines[0].begin(), lines[0].end(), [](char ch) {
            return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        });
        EXPECT_LE(characters, 240) << what;
        EXPECT_NO_THROW((void)nlohmann::json(lines[0]).dump()) << what << ": not UTF-8";
        EXPECT_EQ(ReadFile(tmp / "report.jsonl"), before) << what << ": the report was touched";
        EXPECT_FALSE(std::filesystem::exists(tmp / "data")) << what << ": a refused start wrote";
    }
}

// A data file with a folder in its place: the game starts and plays without it, the summary
// names it, and the exit code says that something was lost.
// Any of the three stores (the game's level, the haptics switch, the play-time totals) may be
// unreadable: the game still starts and plays, the file is left as it was, and the run ends with
// exit code 1 naming it.
TEST(QuorvaneE2ETest, ADataFileThatCannotBeReadEndsTheRunWithExitCodeOne) {
    struct Case {
        const char* File;
        int MinFailures;  ///< the start, plus each save that would replace it
    };
    for (const Case c : {Case{"quorvane_game_data.data", 2}, Case{"haptics_data.data", 1},
                         Case{"protoTimeManager_data.data", 1}}) {
        SCOPED_TRACE(c.File);
        testsupport::TempDir tmp;
        std::filesystem::create_directories(tmp / "data" / c.File / "mine");
        const Outcome run = RunQuorvane(
            {"--headless", "--autoplay", "--offline", "--quiet", "--seconds", "40", "--data-dir",
             (tmp / "data").string(), "--report", (tmp / "report.jsonl").string()},
            tmp.Path());
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_EQ(run.Err.find("Exception in"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out.find("Levels won: 0"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("Levels won: "), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("failed to be read or written: "), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find(std::string(c.File) + ": not read"), std::string::npos) << run.Out;
        const auto report = Report(tmp / "report.jsonl");
        ASSERT_FALSE(report.empty());
        const auto& summary = report.back();
        EXPECT_EQ(summary["event"], "summary");
        EXPECT_GE(summary["file_failures"], c.MinFailures);
        EXPECT_EQ(summary["first_file_failure"],
                  std::string(c.File) + ": not read: a folder stands in its place");
        EXPECT_TRUE(std::filesystem::is_directory(tmp / "data" / c.File / "mine"));
    }
}

std::string IdentifierIn(const std::filesystem::path& data) {
    const std::string file = ReadFile(data / "game_event_iid.dat");
    // The 36-character text sits between the serializer's header and its end byte.
    return file.size() == 60 ? file.substr(23, 36) : "";
}

// The level field and the reset, as --debug gives them to the panel: the level entered is the one
// shown, saved at once; a reset mid-run wipes the data folder and the run plays the restarted game,
// a first launch with a new identifier, at level 1, to its end.
TEST(QuorvaneE2ETest, DebugLevelAndResetActAsThePanelWouldAndAreReported) {
    testsupport::TempDir tmp;
    const auto data = tmp / "data";
    const Outcome levelRun = RunQuorvane(
        {"--headless", "--offline", "--quiet", "--autoplay", "--seconds", "3", "--debug", "level=3",
         "--data-dir", data.string(), "--report", (tmp / "level.jsonl").string()},
        tmp.Path());
    ASSERT_EQ(levelRun.ExitCode, 0) << levelRun.Err;
    EXPECT_EQ(ReadFile(data / "quorvane_game_data.data"), R"({"Level_quorvane_level":2})");
    std::vector<std::string> seen;
    for (const auto& line : Report(tmp / "level.jsonl")) {
        if (line["event"] == "debug")
            seen.push_back("debug " + line["option"].get<std::string>() + "=" +
                           line["value"].dump() + " at " + line["t"].dump());
        if (line["event"] == "level_loaded")
            seen.push_back("level " + line["level"].dump());
        if (line["event"] == "summary")
            seen.push_back("summary " + line["debug_options"].dump() + " " + line["level"].dump());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"level 0", "debug Level=3 at 0.0", "level 2",
                                              "summary 1 2"}));
    EXPECT_NE(levelRun.Out.find("(shown as 3)"), std::string::npos) << levelRun.Out;
    const std::string before = IdentifierIn(data);
    ASSERT_EQ(before.size(), 36u);

    const Outcome resetRun = RunQuorvane(
        {"--headless", "--offline", "--quiet", "--autoplay", "--seconds", "8", "--debug", "reset@5",
         "--data-dir", data.string(), "--report", (tmp / "reset.jsonl").string()},
        tmp.Path());
    ASSERT_EQ(resetRun.ExitCode, 0) << resetRun.Err;
    EXPECT_EQ(resetRun.Err, "");
    const std::string after = IdentifierIn(data);
    EXPECT_EQ(after.size(), 36u);
    EXPECT_NE(after, before);
    EXPECT_EQ(ReadFile(data / "haptics_data.data"), R"({"haptics_on":true})");
    EXPECT_FALSE(std::filesystem::exists(data / "quorvane_game_data.data"));
    std::vector<std::string> events;
    double resetAt = -1.0;
    nlohmann::json summary;
    for (const auto& line : Report(tmp / "reset.jsonl")) {
        const std::string event = line["event"];
        if (event == "debug") {
            events.push_back("debug " + line["option"].get<std::string>());
            EXPECT_TRUE(line["value"].is_null());
            resetAt = line["t"];
        } else if (event == "level_loaded") {
            events.push_back("level " + line["level"].dump());
        } else if (event == "summary") {
            summary = line;
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"level 2", "debug Reset", "level 0"}));
    EXPECT_GE(resetAt, 5.0 - 1e-6);
    EXPECT_LT(resetAt, 5.0 + 1.0 / 60.0);
    EXPECT_EQ(summary["debug_options"], 1);
    EXPECT_EQ(summary["level"], 0);
    EXPECT_EQ(summary["file_failures"], 0);
    EXPECT_GE(summary["game_seconds"].get<double>(), 8.0 - 1e-3) << "played on to the end";
    EXPECT_NE(resetRun.Out.find("(shown as 1)"), std::string::npos) << resetRun.Out;
}

TEST(QuorvaneE2ETest, StartLevelStartsTheRunThere) {
    testsupport::TempDir tmp;
    const Outcome run = RunQuorvane(
        {"--headless", "--offline", "--quiet", "--frames", "2", "--start-level", "4", "--data-dir",
         (tmp / "data").string(), "--report", (tmp / "report.jsonl").string()},
        tmp.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadFile(tmp / "data" / "quorvane_game_data.data"), R"({"Level_quorvane_level":4})");
    bool loaded = false;
    for (const auto& line : Report(tmp / "report.jsonl")) {
        if (line["event"] == "level_loaded") {
            EXPECT_EQ(line["level"], 4);
            loaded = true;
        }
    }
    EXPECT_TRUE(loaded);
}

// A recorded run played back in a fresh data folder reports the same lines, but for the wall
// clock: the game saw the same holds at the same frames and the same taps on its buttons.
TEST(QuorvaneE2ETest, AReplayOfARecordedRunReportsTheSameGame) {
    struct Case {
        const char* Name;
        std::vector<std::string> Play;
        bool Wins;          ///< the run wins a level (its buttons are tapped)
        std::size_t Spans;  ///< held spans the game saw (0: not known beforehand)
    };
    const std::vector<Case> cases = {
        {"input",
         {"--input", "0.5-1.25,3-4.5,6-6.02,9-30", "--seed", "11", "--seconds", "40"},
         true,
         4},
        {"autoplay", {"--autoplay", "--seed", "8", "--seconds", "90", "--dt", "0.02"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir tmp;
        const auto record = tmp / "session.json";
        std::vector<std::string> args{"--headless",
                                      "--offline",
                                      "--quiet",
                                      "--data-dir",
                                      (tmp / "a").string(),
                                      "--report",
                                      (tmp / "recorded.jsonl").string(),
                                      "--record",
                                      record.string()};
        args.insert(args.end(), c.Play.begin(), c.Play.end());
        const Outcome recorded = RunQuorvane(args, tmp.Path());
        ASSERT_EQ(recorded.ExitCode, 0) << recorded.Err;
        const Outcome replayed =
            RunQuorvane({"--headless", "--offline", "--quiet", "--data-dir", (tmp / "b").string(),
                         "--replay", record.string(), "--report", "-"},
                        tmp.Path());
        ASSERT_EQ(replayed.ExitCode, 0) << replayed.Err;

        const auto file = nlohmann::json::parse(ReadFile(record));
        EXPECT_EQ(file["version"], 1);
        const std::string input = file["input"];
        const auto spans =
            static_cast<std::size_t>(std::count(input.begin(), input.end(), ',')) + 1;
        EXPECT_EQ(file["points"].size(), spans) << input;
        if (c.Spans > 0) {
            EXPECT_EQ(spans, c.Spans) << input;
            for (const auto& point : file["points"])
                EXPECT_EQ(point, nlohmann::json::parse("[540,400]"));
        }
        if (c.Wins) {
            EXPECT_FALSE(file["taps"].empty());
        }

        auto recordedLines = Report(tmp / "recorded.jsonl");
        std::vector<nlohmann::json> replayedLines;
        for (const std::string& line : LinesOf(replayed.Out))
            replayedLines.push_back(nlohmann::json::parse(line));
        ASSERT_FALSE(recordedLines.empty());
        ASSERT_EQ(recordedLines.size(), replayedLines.size());
        const auto& summary = recordedLines.back();
        EXPECT_EQ(summary["frames"], file["frames"]);
        EXPECT_EQ(summary["seed"], file["seed"]);
        EXPECT_EQ(summary["levels_won"].get<int>() > 0, c.Wins) << summary.dump();
        for (std::size_t i = 0; i < recordedLines.size(); ++i) {
            recordedLines[i].erase("wall_seconds");
            replayedLines[i].erase("wall_seconds");
            ASSERT_EQ(recordedLines[i], replayedLines[i]) << "line " << i + 1;
        }
    }
}

TEST(QuorvaneE2ETest, HelpAndTheMissingWindow) {
    testsupport::TempDir tmp;
    const Outcome help = RunQuorvane({"--help"}, tmp.Path());
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.rfind("Usage: quorvane", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("--autoplay"), std::string::npos);

    // Without a display the window cannot open: one line says so and the bot plays headless.
    const std::vector<std::string> noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const Outcome windowed = RunQuorvane(
        {"--offline", "--frames", "30", "--quiet", "--data-dir", (tmp / "data").string()},
        tmp.Path(), 240s, noDisplay);
    EXPECT_EQ(windowed.ExitCode, 0) << windowed.Err;
    // (Video drivers below SDL may print their own lines as they look for a display.)
    std::string said;
    for (const std::string& line : LinesOf(windowed.Err)) {
        if (line.rfind("quorvane: ", 0) == 0 && said.empty())
            said = line;
    }
    EXPECT_EQ(said.rfind("quorvane: no window (", 0), 0u) << windowed.Err;
    EXPECT_NE(said.find("); running headless with the autoplay bot instead"), std::string::npos)
        << said;
    EXPECT_NE(windowed.Out.find("in 30 frames"), std::string::npos) << windowed.Out;

    // A screenshot cannot be taken without one: the run is refused rather than shot blind.
    const Outcome shot =
        RunQuorvane({"--offline", "--frames", "30", "--quiet", "--data-dir",
                     (tmp / "data").string(), "--screenshot", (tmp / "x.png").string()},
                    tmp.Path(), 240s, noDisplay);
    EXPECT_EQ(shot.ExitCode, 1);
    EXPECT_NE(shot.Err.find("--screenshot needs a window"), std::string::npos) << shot.Err;
    EXPECT_FALSE(std::filesystem::exists(tmp / "x.png"));
}

}  // namespace
