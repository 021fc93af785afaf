// The game in a real window played by hand: SDL events for a mouse hold and a finger hold reach
// the character through the window's loop, the session is recorded, and its headless replay
// reports the same game. Skipped without a display, unless QV_REQUIRE_DISPLAY is set.
#include "app/DesktopRunner.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Replay.h"
#include "platform/core/Log.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

std::filesystem::path Assets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

std::vector<Json> Lines(const std::string& report) {
    std::vector<Json> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        out.push_back(Json::parse(line));
        out.back().erase("wall_seconds");
    }
    return out;
}

int Count(const std::vector<Json>& lines, const std::string& event, const std::string& state) {
    int n = 0;
    for (const Json& l : lines)
        n += l["event"] == event && l.value("state", "") == state ? 1 : 0;
    return n;
}

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushFinger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

TEST(DesktopRunnerTest, AMouseHoldAndAFingerHoldPlayedByHandAreRecordedAndReplayExactly) {
    testsupport::TempDir tmp;
    const auto recording = tmp / "session.json";
    RunOptions options = RunOptions::Parse(
        {"--offline", "--quiet", "--seed", "5", "--frames", "240", "--window", "360x640",
         "--record", recording.string(), "--data-dir", (tmp / "played").string()});
    std::string whyNot;
    auto desktop = DesktopRunner::TryOpen(options, whyNot);
    if (!desktop) {
        if (engine::testing::GlTestContext::DisplayRequired())
            FAIL() << "no window: " << whyNot;
        GTEST_SKIP() << "no window: " << whyNot;
    }

    engine::NullLog log;
    std::ostringstream played;
    HeadlessRunConfig config;
    config.Options = options;
    config.AssetsDir = Assets();
    config.Report = &played;
    config.Log = &log;
    // The player's hands, at chosen frames: the mouse in the lower middle of the 360 x 640
    // window (below the interface), then a finger at the same place.
    config.AfterFrame = [](long frame, int) {
        if (frame == 30)
            PushMouse(SDL_MOUSEBUTTONDOWN, 180, 507);
        if (frame == 90)
            PushMouse(SDL_MOUSEBUTTONUP, 180, 507);
        if (frame == 140)
            PushFinger(SDL_FINGERDOWN, 0.5f, 0.79f);
        if (frame == 200)
            PushFinger(SDL_FINGERUP, 0.5f, 0.79f);
    };
    const HeadlessRunSummary summary = desktop->Run(config);
    ASSERT_EQ(summary.Frames, 240);
    desktop.reset();

    const std::vector<Json> byHand = Lines(played.str());
    // Both holds stepped the character out into the open lane and back.
    EXPECT_EQ(Count(byHand, "lane", "TransitioningToLeft"), 2) << played.str();
    EXPECT_EQ(Count(byHand, "lane", "TransitioningToRight"), 2);
    const Replay file = Replay::Read(recording);
    EXPECT_EQ(file.Holds.size(), 2u);

    std::ostringstream replayed;
    HeadlessRunConfig again;
    again.Options = RunOptions::Parse({"--headless", "--offline", "--quiet", "--replay",
                                       recording.string(), "--data-dir", (tmp / "fresh").string()});
    again.AssetsDir = Assets();
    again.Report = &replayed;
    again.Log = &log;
    HeadlessRunner(again).Run();
    EXPECT_EQ(Lines(replayed.str()), byHand);
}

// --debug in the window: the same options at the same moments as headless, so a scripted run
// reports the same game either way, the reset's restart included.
TEST(DesktopRunnerTest, DebugOptionsRunInTheWindowAsTheyDoHeadless) {
    testsupport::TempDir tmp;
    const std::vector<std::string> args{"--offline",  "--quiet",  "--seed",   "5",
                                        "--autoplay", "--frames", "150",      "--debug",
                                        "level=3",    "--debug",  "reset@1.5"};
    std::vector<std::string> windowArgs = args;
    windowArgs.insert(windowArgs.end(),
                      {"--window", "360x640", "--data-dir", (tmp / "window").string()});
    const RunOptions options = RunOptions::Parse(windowArgs);
    std::string whyNot;
    auto desktop = DesktopRunner::TryOpen(options, whyNot);
    if (!desktop) {
        if (engine::testing::GlTestContext::DisplayRequired())
            FAIL() << "no window: " << whyNot;
        GTEST_SKIP() << "no window: " << whyNot;
    }
    engine::NullLog log;
    const auto config = [&](RunOptions o, std::ostream& report) {
        HeadlessRunConfig c;
        c.Options = std::move(o);
        c.AssetsDir = Assets();
        c.Report = &report;
        c.Log = &log;
        return c;
    };
    std::ostringstream windowed;
    const HeadlessRunSummary summary = desktop->Run(config(options, windowed));
    desktop.reset();
    EXPECT_EQ(summary.DebugOptionsRun, 2);
    EXPECT_EQ(summary.Level, 0);

    std::vector<std::string> headlessArgs = args;
    headlessArgs.insert(headlessArgs.end(),
                        {"--headless", "--data-dir", (tmp / "headless").string()});
    std::ostringstream headless;
    HeadlessRunner(config(RunOptions::Parse(headlessArgs), headless)).Run();

    const std::vector<Json> lines = Lines(windowed.str());
    std::vector<std::string> moments;
    for (const Json& l : lines) {
        if (l["event"] == "debug")
            moments.push_back(l["option"].get<std::string>() + "@" + l["frame"].dump());
        if (l["event"] == "level_loaded")
            moments.push_back("level " + l["level"].dump());
    }
    EXPECT_EQ(moments,
              (std::vector<std::string>{"level 0", "Level@0", "level 2", "Reset@90", "level 0"}));
    EXPECT_EQ(lines, Lines(headless.str()));
}

/// A windowed run of two seconds without an audio device; what it saw goes to standard error,
/// and it succeeds when the game ran to its end with one warning about the sound.
bool RunsInSilenceWithoutAnAudioDevice() {
    // With no driver that OpenAL Soft knows there is no device, as on a machine without a sound
    // card.
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    testsupport::TempDir tmp;
    const RunOptions options =
        RunOptions::Parse({"--offline", "--seed", "5", "--input", "0.5-1.5", "--seconds", "2",
                           "--window", "360x640", "--data-dir", (tmp / "data").string()});
    std::string whyNot;
    auto desktop = DesktopRunner::TryOpen(options, whyNot);
    if (!desktop) {
        std::fprintf(stderr, "no window: %s\n", whyNot.c_str());
        return false;
    }
    engine::CapturingLog log;
    HeadlessRunConfig config;
    config.Options = options;
    config.AssetsDir = Assets();
    config.Log = &log;
    const HeadlessRunSummary summary = desktop->Run(std::move(config));
    desktop.reset();
    std::vector<std::string> soundLines;
    for (const auto& e : log.Entries()) {
        if (e.Message.rfind("sound:", 0) == 0)
            soundLines.push_back(e.Message);
    }
    const bool warned = log.Contains("no audio device", engine::LogType::Warning);
    std::fprintf(stderr, "frames %ld, cues %ld, sound lines %zu: %s\n", summary.Frames,
                 summary.Sounds, soundLines.size(),
                 soundLines.empty() ? "" : soundLines.front().c_str());
    // The cues are still played, into silence.
    return summary.Frames == 120 && summary.Sounds > 0 && soundLines.size() == 1 && warned;
}

TEST(DesktopRunnerTest, WithoutAnAudioDeviceTheWindowPlaysOnInSilenceAfterOneWarning) {
    {
        RunOptions probe = RunOptions::Parse({"--window", "360x640"});
        std::string whyNot;
        if (!DesktopRunner::TryOpen(probe, whyNot)) {
            if (engine::testing::GlTestContext::DisplayRequired())
                FAIL() << "no window: " << whyNot;
            GTEST_SKIP() << "no window: " << whyNot;
        }
    }
    // In a process of its own: OpenAL Soft reads its drivers once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool silent = RunsInSilenceWithoutAnAudioDevice();
            std::exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "sound lines 1: sound: no audio device");
}

}  // namespace
