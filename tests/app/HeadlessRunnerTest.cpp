// The runner stepped frame by frame as a window's loop steps it: a player's holds and taps, the
// recording of what the game saw and its replay, a stop, and the figures of the debug panel.
#include "app/HeadlessRunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Replay.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/RecordingDebugPanel.h"
#include "platform/ui/Button.h"
#include "support/TempDir.h"
#include "template/TemplateGraph.h"
#include "ui/ButtonUI.h"
#include "ui/DebugOptions.h"
#include "ui/IWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

namespace {

using KOZ::PrototypeTemplate::WindowVisibilityStatus;
using Json = nlohmann::json;

std::filesystem::path Assets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

std::vector<Json> Lines(const std::string& report, bool withoutWallClock = false) {
    std::vector<Json> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        out.push_back(Json::parse(line));
        if (withoutWallClock)
            out.back().erase("wall_seconds");
    }
    return out;
}

std::vector<Json> Events(const std::vector<Json>& lines, const std::string& event) {
    std::vector<Json> out;
    for (const auto& l : lines) {
        if (l["event"] == event)
            out.push_back(l);
    }
    return out;
}

class HeadlessRunnerTest : public ::testing::Test {
protected:
    HeadlessRunnerTest() { std::ofstream(tmp / "settings.json") << "{}"; }

    /// Options of an offline run in its own data folder (`data` under the test's folder).
    RunOptions Options(std::vector<std::string> args, const std::string& data = "data") {
        args.insert(args.end(), {"--headless", "--offline", "--data-dir", (tmp / data).string(),
                                 "--settings", (tmp / "settings.json").string()});
        return RunOptions::Parse(args);
    }

    HeadlessRunConfig Config(RunOptions options, std::ostream* report = nullptr) {
        HeadlessRunConfig config;
        config.Options = std::move(options);
        config.AssetsDir = Assets();
        config.Report = report;
        config.Log = &log;
        return config;
    }

    testsupport::TempDir tmp;
    engine::CapturingLog log;
};

TEST_F(HeadlessRunnerTest, StepRunsTheBudgetFrameByFrameAsRunDoes) {
    const std::vector<std::string> args{"--input", "1-2.5", "--seconds", "4", "--seed", "3"};
    std::ostringstream ran;
    {
        HeadlessRunner runner(Config(Options(args, "a"), &ran));
        runner.Run();
    }
    std::ostringstream stepped;
    HeadlessRunner runner(Config(Options(args, "b"), &stepped));
    EXPECT_EQ(runner.FrameSeconds(), 1.0 / 60.0);
    long steps = 0;
    while (runner.Step()) {
        ++steps;
        EXPECT_EQ(runner.Frames(), steps);
    }
    EXPECT_EQ(steps, 240);
    EXPECT_FALSE(runner.Step()) << "a spent budget runs no frame";
    EXPECT_EQ(runner.Frames(), 240);
    EXPECT_NEAR(runner.GameSeconds(), 4.0, 1e-4);
    const HeadlessRunSummary summary = runner.Finish();
    EXPECT_EQ(summary.Frames, 240);
    EXPECT_FALSE(summary.Interrupted);
    EXPECT_EQ(Lines(stepped.str(), true), Lines(ran.str(), true));
    // Once: a second Finish writes no second summary.
    EXPECT_EQ(runner.Finish().Frames, 240);
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(Events(Lines(stepped.str()), "summary").size(), 1u);
}

TEST_F(HeadlessRunnerTest, AStopEndsABudgetEarlyButIsTheNormalEndOfAnUnlimitedRun) {
    for (const bool unlimited : {false, true}) {
        SCOPED_TRACE(unlimited ? "unlimited" : "budget");
        volatile std::sig_atomic_t stop = 0;
        HeadlessRunConfig config = Config(Options({"--frames", "5"}, unlimited ? "u" : "b"));
        config.StopRequested = &stop;
        config.Unlimited = unlimited;
        HeadlessRunner runner(std::move(config));
        const long frames = unlimited ? 12 : 3;
        for (long i = 0; i < frames; ++i)
            ASSERT_TRUE(runner.Step()) << i;
        stop = 1;
        EXPECT_FALSE(runner.Step());
        const HeadlessRunSummary summary = runner.Finish();
        EXPECT_EQ(summary.Frames, frames);
        EXPECT_EQ(summary.Interrupted, !unlimited);
    }
}

// A player at a window: the runner neither holds by its script nor presses the win window's
// button; the player's holds and tap are what the recording keeps, and a replay of it in a
// fresh folder is the same game line for line.
TEST_F(HeadlessRunnerTest, APlayersHoldsAndTapsAreRecordedAndReplayToTheSameGame) {
    const RunOptions schedule = RunOptions::Parse({"--input", "0.5-1.25,3-4.5,6-6.02,9-30"});
    const auto record = tmp / "session.json";
    std::ostringstream played;
    std::vector<HoldInterval> sawHeld;
    double tappedAt = -1.0;
    glm::vec2 tapPoint{0.0f};
    {
        // The runner's own script would hold from the start: it must not.
        HeadlessRunConfig config =
            Config(Options({"--seed", "11", "--input", "0-100", "--continue-after", "0", "--record",
                            record.string(), "--frames", "3000"}),
                   &played);
        config.ExternalInput = true;
        HeadlessRunner runner(std::move(config));
        engine::ScriptedInputSource& input = runner.Services().Input();
        const engine::Input& seen = runner.Services().GetWorld().GetInput();
        bool held = false;
        long openedFor = 0;
        while (tappedAt < 0.0) {
            ASSERT_LT(runner.Frames(), 3000) << "the level was not won";
            const double t = runner.GameSeconds();
            const bool hold = schedule.HeldAt(t);
            if (hold && !held)
                input.PressPrimary({540.0f, 400.0f});
            if (!hold && held)
                input.ReleasePrimary();
            held = hold;
            if (held && (sawHeld.empty() || sawHeld.back().End != t))
                sawHeld.push_back({t, t});
            ASSERT_TRUE(runner.Step());
            if (seen.PrimaryButtonHeld())
                sawHeld.back().End = runner.GameSeconds();
            KOZ::PrototypeTemplate::WinWindow& win = GameManager::UIManager().GetWinWindow();
            if (win.VisibilityStatus() == WindowVisibilityStatus::Opened && ++openedFor == 90) {
                EXPECT_TRUE(Events(Lines(played.str()), "pressed").empty())
                    << "the runner pressed the button itself";
                tapPoint = win.NextButton().Rect().ScreenRect(runner.Services().Screen()).Center();
                tappedAt = runner.GameSeconds();
                EXPECT_FALSE(runner.Tap({1.0f, 1.0f})) << "no button there";
                EXPECT_TRUE(runner.Tap(tapPoint));
            }
        }
        // Let go, and play on into the next level.
        if (held)
            input.ReleasePrimary();
        for (int i = 0; i < 120; ++i)
            ASSERT_TRUE(runner.Step());
        runner.Finish();
    }
    const auto lines = Lines(played.str());
    const auto pressed = Events(lines, "pressed");
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0]["button"], "NextButton");
    EXPECT_EQ(pressed[0]["via"], "tap");
    EXPECT_EQ(Events(lines, "level_loaded").size(), 2u);

    const Replay session = Replay::Read(record);
    EXPECT_EQ(session.Seed, 11u);
    EXPECT_EQ(session.StartLevel, 0);
    ASSERT_EQ(session.Holds.size(), sawHeld.size());
    for (std::size_t i = 0; i < sawHeld.size(); ++i) {
        EXPECT_EQ(session.Holds[i].Start, sawHeld[i].Start) << i;
        EXPECT_EQ(session.Holds[i].End, sawHeld[i].End) << i;
        EXPECT_EQ(session.Points[i], glm::vec2(540.0f, 400.0f));
    }
    ASSERT_EQ(session.Taps.size(), 2u);
    EXPECT_EQ(session.Taps[1].Time, tappedAt);
    EXPECT_EQ(session.Taps[1].Point, tapPoint);

    std::ostringstream replayed;
    {
        HeadlessRunner runner(Config(Options({"--replay", record.string()}, "replay"), &replayed));
        runner.Run();
    }
    EXPECT_EQ(Lines(replayed.str(), true), Lines(played.str(), true));
}

TEST_F(HeadlessRunnerTest, AFingerTheSystemTakesBackEndsItsHoldInTheFrameTheGameSawItEnd) {
    // The window presses the button with a finger and, when the focus goes, cancels the touch
    // as it lets go: the game steps back at once, and so must the recording.
    const auto record = tmp / "finger.json";
    std::ostringstream played;
    double pressedAt = 0.0;
    double releasedAt = 0.0;
    {
        HeadlessRunConfig config = Config(
            Options({"--seed", "4", "--record", record.string(), "--frames", "200"}), &played);
        config.ExternalInput = true;
        HeadlessRunner runner(std::move(config));
        engine::ScriptedInputSource& input = runner.Services().Input();
        for (long frame = 0; frame < 200; ++frame) {
            if (frame == 30) {
                pressedAt = runner.GameSeconds();
                input.TouchDown(0, {540.0f, 400.0f});
                input.PressPrimary({540.0f, 400.0f});
            }
            if (frame == 90) {
                releasedAt = runner.GameSeconds();
                input.ReleasePrimary();
                input.TouchCancel(0);
            }
            ASSERT_TRUE(runner.Step());
        }
        runner.Finish();
    }
    const Replay session = Replay::Read(record);
    ASSERT_EQ(session.Holds.size(), 1u);
    EXPECT_EQ(session.Holds[0].Start, pressedAt);
    EXPECT_EQ(session.Holds[0].End, releasedAt);

    std::ostringstream replayed;
    {
        HeadlessRunner runner(Config(Options({"--replay", record.string()}, "replay"), &replayed));
        runner.Run();
    }
    EXPECT_EQ(Lines(replayed.str(), true), Lines(played.str(), true));
}

TEST_F(HeadlessRunnerTest, ARecordingThatCannotBeWrittenIsAFileFailure) {
    std::ostringstream report;
    HeadlessRunner runner(Config(
        Options({"--frames", "3", "--record", (tmp / "no-folder" / "r.json").string()}), &report));
    const HeadlessRunSummary summary = runner.Run();
    EXPECT_EQ(summary.FileFailures, 1);
    EXPECT_NE(summary.FirstFileFailure.find("r.json"), std::string::npos)
        << summary.FirstFileFailure;
    const auto lines = Lines(report.str());
    EXPECT_EQ(Events(lines, "file_failed").size(), 1u);
    EXPECT_EQ(lines.back()["file_failures"], 1);
}

TEST_F(HeadlessRunnerTest, AReplayCanBeCutShortByFrames) {
    const auto record = tmp / "r.json";
    {
        HeadlessRunner runner(
            Config(Options({"--input", "0.5-1", "--frames", "90", "--record", record.string()})));
        runner.Run();
    }
    HeadlessRunner runner(Config(Options({"--replay", record.string(), "--frames", "30"}, "b")));
    EXPECT_EQ(runner.Run().Frames, 30);
    HeadlessRunner whole(Config(Options({"--replay", record.string()}, "c")));
    EXPECT_EQ(whole.Run().Frames, 90);
}

TEST_F(HeadlessRunnerTest, FiguresShowTheGameAndItsPools) {
    HeadlessRunner runner(Config(Options({"--start-level", "2", "--frames", "30"})));
    for (int i = 0; i < 30; ++i)
        runner.Step();
    engine::DebugFigures figures;
    figures.Pools = {{"stale", "0/0"}};
    runner.FillFigures(figures);
    EXPECT_EQ(figures.Level, 3);
    EXPECT_EQ(figures.GameSeconds, runner.GameSeconds());
    EXPECT_GT(figures.Objects, 0);
    EXPECT_GT(figures.Routines, 0);
    ASSERT_EQ(figures.Pools.size(), 3u);
    for (const auto& [name, size] : figures.Pools) {
        EXPECT_FALSE(name.empty());
        const auto slash = size.find('/');
        ASSERT_NE(slash, std::string::npos) << size;
        EXPECT_LE(std::stoi(size.substr(0, slash)), std::stoi(size.substr(slash + 1))) << size;
        EXPECT_GT(std::stoi(size.substr(slash + 1)), 0) << size;
    }
    // Offline, the start's events wait on disk; none is in flight.
    EXPECT_GT(figures.StoredEvents, 0);
    EXPECT_EQ(figures.PendingEvents, figures.StoredEvents);
}

TEST_F(HeadlessRunnerTest, TheDebugOptionsAreInThePanelAndEnteringALevelReloadsThere) {
    std::ostringstream report;
    HeadlessRunner runner(Config(Options({"--frames", "10"}), &report));
    engine::RecordingDebugPanel& panel = runner.Services().DebugPanel();
    ASSERT_EQ(panel.Containers().size(), 1u);
    EXPECT_EQ(panel.Containers()[0].Name, DebugOptions::ContainerName);
    runner.Step();
    EXPECT_EQ(panel.Enter("Level", 4), 4);
    runner.Step();
    const auto loads = Events(Lines(report.str()), "level_loaded");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["level"], 3);
}

// Levels 0 to 12 loaded one after the other: the report follows each level_loaded with the
// ambiance it activated, three levels to a theme, four themes, then the first again.
TEST_F(HeadlessRunnerTest, EachLevelLoadReportsItsAmbianceAndTheChangesComeEveryThreeLevels) {
    std::vector<std::string> args = {"--frames", "80"};
    for (int shown = 2; shown <= 13; ++shown) {
        args.push_back("--debug");
        args.push_back("level=" + std::to_string(shown) + "@" + std::to_string(shown * 0.1));
    }
    std::ostringstream report;
    HeadlessRunner runner(Config(Options(args), &report));
    const HeadlessRunSummary summary = runner.Run();

    const std::vector<Json> lines = Lines(report.str());
    std::vector<int> levels;
    std::vector<int> indices;
    std::vector<int> changedAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]["event"] != "ambiance")
            continue;
        ASSERT_GT(i, 0u);
        ASSERT_EQ(lines[i - 1]["event"], "level_loaded") << "the ambiance follows its load";
        EXPECT_EQ(lines[i]["level"], lines[i - 1]["level"]);
        levels.push_back(lines[i]["level"].get<int>());
        indices.push_back(lines[i]["index"].get<int>());
        if (lines[i]["changed"].get<bool>())
            changedAt.push_back(levels.back());
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(indices, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}));
    EXPECT_EQ(changedAt, (std::vector<int>{0, 3, 6, 9, 12}));
    EXPECT_EQ(summary.AmbianceChanges, 5);
    const std::vector<Json> tags = Events(lines, "ambiance");
    std::set<std::string> distinct;
    for (const Json& line : tags)
        distinct.insert(line["tag"].get<std::string>());
    EXPECT_EQ(distinct.size(), 4u);
}

// The options reach the run's services (the data folder, the panel): they go with them, so a
// later run or a stray press cannot reset through services that no longer exist.
TEST_F(HeadlessRunnerTest, TheOptionsGoWithTheServicesTheyReach) {
    {
        HeadlessRunner runner(Config(Options({"--frames", "1"})));
        ASSERT_NE(DebugOptions::Current(), nullptr);
        runner.Run();
    }
    EXPECT_EQ(DebugOptions::Current(), nullptr);
    EXPECT_NO_THROW(DebugOptions::Container().Options.back().Invoke())
        << "a press without options does nothing";
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reset on real files: what a played game left in its data folder (the level, the identifier,
// the haptics switch, the stored events, a folder of the player's) goes, and the restarted game
// comes up as on a first launch, in the same run, with the same options object and panel.
TEST_F(HeadlessRunnerTest, AResetWipesTheDataFolderAndTheGameRestartsAsOnAFirstLaunch) {
    const std::filesystem::path data = tmp / "data";
    std::filesystem::create_directories(data / "shots" / "old");
    std::ofstream(data / "shots" / "old" / "a.png") << "png";
    std::ostringstream report;
    HeadlessRunner runner(Config(Options({"--frames", "400", "--start-level", "2"}), &report));
    engine::RecordingDebugPanel& panel = runner.Services().DebugPanel();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(runner.Step());
    const std::string identifier = FileText(data / "game_event_iid.dat");
    ASSERT_EQ(identifier.size(), 60u);
    for (const char* file :
         {"quorvane_game_data.data", "haptics_data.data", "event-storage-path-4.dat"}) {
        ASSERT_TRUE(std::filesystem::exists(data / file)) << file;
    }
    DebugOptions* options = DebugOptions::Current();
    ASSERT_NE(options, nullptr);
    const engine::Ref<KOZ::PrototypeTemplate::TemplateGraph> oldGraph(
        *runner.Services()
             .GetWorld()
             .GetScene()
             .FindObjectOfType<KOZ::PrototypeTemplate::TemplateGraph>());

    panel.Press("Reset");
    EXPECT_TRUE(std::filesystem::is_empty(data)) << "the reload waits for the frame boundary";
    ASSERT_TRUE(runner.Step());

    // The start-up wrote its files again: a new identifier, haptics on; the game's level file
    // waits for the game to save.
    const std::string restarted = FileText(data / "game_event_iid.dat");
    EXPECT_EQ(restarted.size(), 60u);
    EXPECT_NE(restarted, identifier);
    EXPECT_EQ(FileText(data / "haptics_data.data"), R"({"haptics_on":true})");
    EXPECT_FALSE(std::filesystem::exists(data / "quorvane_game_data.data"));
    EXPECT_FALSE(std::filesystem::exists(data / "shots"));
    const auto loads = Events(Lines(report.str()), "level_loaded");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["level"], 2);
    EXPECT_EQ(loads[1]["level"], 0);
    EXPECT_NE(KOZ::PrototypeTemplate::TemplateGraph::ReadyCoordinator(), nullptr);
    // The old graph went, with its coordinator and sender: one graph is left, the new one.
    EXPECT_FALSE(oldGraph);
    EXPECT_EQ(runner.Services()
                  .GetWorld()
                  .GetScene()
                  .FindObjectsOfType<KOZ::PrototypeTemplate::TemplateGraph>(true)
                  .size(),
              1u);
    EXPECT_TRUE(GameManager::IsGamePlaying());
    // Not started again: the same options, registered once, still listed.
    EXPECT_EQ(DebugOptions::Current(), options);
    EXPECT_EQ(panel.AddCount(), 1);
    ASSERT_EQ(panel.Containers().size(), 1u);

    // The restarted game plays on and answers the panel; its store saves to a new file.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(runner.Step());
    EXPECT_EQ(panel.Enter("Level", 2), 2);
    EXPECT_EQ(FileText(data / "quorvane_game_data.data"), R"({"Level_quorvane_level":1})");
    while (runner.Step()) {
    }
    const HeadlessRunSummary summary = runner.Finish();
    EXPECT_EQ(summary.Frames, 400);
    EXPECT_EQ(summary.Level, 1);
    EXPECT_EQ(summary.Saves, 1);
    EXPECT_EQ(summary.FileFailures, 0) << summary.FirstFileFailure;
    ASSERT_EQ(summary.Levels.size(), 3u);
    EXPECT_EQ(summary.Levels[0].Outcome, "left");
    EXPECT_EQ(summary.Levels[1].Outcome, "left");
    EXPECT_EQ(summary.Levels[2].Outcome, "playing");
    EXPECT_EQ(log.Messages(engine::LogType::Error), std::vector<std::string>{});
}

// --debug as a developer at the panel: the ones without a time once the first level has loaded,
// the timed ones before the first frame that starts at or after their second, in the order given.
TEST_F(HeadlessRunnerTest, DebugRequestsRunAtTheirMomentThroughThePanelAndAreReported) {
    std::ostringstream report;
    HeadlessRunner runner(Config(Options({"--frames", "120", "--debug", "currency=300@1", "--debug",
                                          "win@0.5", "--debug", "level=3", "--debug", "lose@0.5"}),
                                 &report));
    const HeadlessRunSummary summary = runner.Run();
    const std::vector<Json> lines = Lines(report.str());
    const auto debug = Events(lines, "debug");
    struct Expected {
        const char* Option;
        Json Value;
        double From;
    };
    const std::vector<Expected> expected = {{"Level", 3, 0.0},
                                            {"WinGame", nullptr, 0.5},
                                            {"LoseGame", nullptr, 0.5},
                                            {"CurrencyCoins", 300, 1.0}};
    ASSERT_EQ(debug.size(), expected.size()) << report.str();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Option);
        EXPECT_EQ(debug[i]["option"], expected[i].Option);
        EXPECT_EQ(debug[i]["value"], expected[i].Value);
        const double t = debug[i]["t"];
        EXPECT_GE(t + 1e-6, expected[i].From);
        EXPECT_LT(t - 1.0 / 60.0, expected[i].From) << "the first frame at or after it";
    }
    EXPECT_EQ(debug[0]["frame"], 0);
    // The level entered is saved and reloads at once, right after its line; win and lose
    // change nothing.
    std::vector<std::string> order;
    for (const Json& l : lines) {
        const std::string event = l["event"];
        if (event == "level_loaded")
            order.push_back(event + ":" + l["level"].dump());
        else if (event == "debug")
            order.push_back(event + ":" + l["option"].get<std::string>());
        else if (event == "saved")
            order.push_back(event + ":" + l["file"].get<std::string>());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"level_loaded:0", "debug:Level",
                                        "saved:quorvane_game_data.data", "level_loaded:2",
                                        "debug:WinGame", "debug:LoseGame", "debug:CurrencyCoins"}));
    EXPECT_TRUE(Events(lines, "win_window").empty());
    EXPECT_TRUE(Events(lines, "lose_window").empty());
    EXPECT_EQ(FileText(tmp / "data" / "quorvane_game_data.data"), R"({"Level_quorvane_level":2})");
    EXPECT_EQ(runner.Services().DebugPanel().Read("CurrencyCoins"), 300);
    EXPECT_EQ(summary.DebugOptionsRun, 4);
    EXPECT_EQ(Events(lines, "summary").at(0)["debug_options"], 4);
    EXPECT_EQ(summary.LevelsWon + summary.LevelsLost, 0);
}

// Requests due with a reset act on the game that comes up after it, in the order given.
TEST_F(HeadlessRunnerTest, RequestsAfterAResetWaitForTheRestartedGame) {
    for (const char* at : {"", "@0.5"}) {
        SCOPED_TRACE(std::string("reset") + at);
        std::ostringstream report;
        HeadlessRunner runner(
            Config(Options({"--frames", "60", "--debug", std::string("reset") + at, "--debug",
                            std::string("level=3") + at},
                           std::string("data") + at),
                   &report));
        const HeadlessRunSummary summary = runner.Run();
        const auto loads = Events(Lines(report.str()), "level_loaded");
        ASSERT_EQ(loads.size(), 3u);  // the first start, the restart, then the level entered
        EXPECT_EQ(loads[1]["level"], 0);
        EXPECT_EQ(loads[2]["level"], 2);
        EXPECT_EQ(summary.Level, 2);
        EXPECT_EQ(FileText(tmp / (std::string("data") + at) / "quorvane_game_data.data"),
                  R"({"Level_quorvane_level":2})");
    }
}

TEST_F(HeadlessRunnerTest, AResetThatCannotDeleteAFileIsAFileFailureAndTheGamePlaysOn) {
    const std::filesystem::path locked = tmp / "data" / "locked";
    std::filesystem::create_directories(locked);
    std::ofstream(locked / "stuck.txt") << "x";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    struct Unlock {
        std::filesystem::path Folder;
        ~Unlock() {
            std::filesystem::permissions(Folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
            DebugOptions::SetRemoveForTesting(nullptr);
        }
    } unlock{locked};
    std::ostringstream report;
    HeadlessRunner runner(
        Config(Options({"--frames", "60", "--start-level", "1", "--debug", "reset@0.2"}), &report));
    // After the services started (they reset static state, the seam included).
    if (::geteuid() == 0) {
        // Root deletes from a read-only folder: the file system's refusal is played instead.
        DebugOptions::SetRemoveForTesting(
            [locked](const std::filesystem::path& path, std::error_code& ec) {
                if (path.parent_path() == locked)
                    ec = std::make_error_code(std::errc::permission_denied);
                else
                    std::filesystem::remove(path, ec);
            });
    }
    const HeadlessRunSummary summary = runner.Run();
    EXPECT_EQ(summary.Frames, 60);
    EXPECT_EQ(summary.FileFailures, 1);
    EXPECT_EQ(summary.FirstFileFailure.rfind("stuck.txt: ", 0), 0u) << summary.FirstFileFailure;
    const std::vector<Json> lines = Lines(report.str());
    ASSERT_EQ(Events(lines, "file_failed").size(), 1u);
    EXPECT_EQ(Events(lines, "file_failed")[0]["file"], "stuck.txt");
    EXPECT_EQ(Events(lines, "file_failed")[0]["what"].get<std::string>().rfind("not deleted: ", 0),
              0u);
    EXPECT_EQ(Events(lines, "level_loaded").size(), 1u) << "no restart";
    EXPECT_EQ(summary.Level, 1);
    EXPECT_TRUE(std::filesystem::exists(locked / "stuck.txt"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "data" / "quorvane_game_data.data"));
    EXPECT_TRUE(log.Contains((locked / "stuck.txt").string(), engine::LogType::Error));
}

}  // namespace
