// The game without a window: the desktop services, the game scene, frames of a fixed step for a
// set time, the screen held by an input script or the autoplay bot, the end-of-level buttons
// pressed as a player would tap them, and a JSON Lines report of what happened. The game itself
// is not changed: the report listens to the game's own events.
#pragma once

#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/CombatReport.h"
#include "app/DesktopServices.h"
#include "app/RunOptions.h"
#include "platform/render/DebugFigures.h"

struct HeadlessRunConfig {
    RunOptions Options;
    /// Folder of the authored content (tuning.json, levels/, player/).
    std::filesystem::path AssetsDir;
    /// Where the report lines go (not owned; nullptr: no report).
    std::ostream* Report = nullptr;
    /// A log of the caller's instead of the console (tests; not owned).
    engine::ILog* Log = nullptr;
    /// Environment reader for the data folder (tests); std::getenv when empty.
    engine::EnvironmentLookup GetEnv;
    /// Set (by a signal handler) to end the run early, still in order: the summary is written
    /// and the services shut down. Checked before every frame; nullptr: never.
    const volatile std::sig_atomic_t* StopRequested = nullptr;
    /// Called after every frame with its number (from 1) and the level loads so far
    /// (benchmarks); empty: nothing.
    std::function<void(long frame, int levelLoads)> AfterFrame;
    /// A player at a window feeds the services' input source and taps through Tap(): the runner
    /// neither decides the hold nor presses the end-of-level buttons. Off: the --input script
    /// or the autoplay bot plays. A --replay file plays either way.
    bool ExternalInput = false;
    /// No frame budget: Step() goes on until a stop is requested (a window played by hand
    /// without --frames or --seconds).
    bool Unlimited = false;
};

struct HeadlessRunSummary {
    int LevelsWon = 0;
    int LevelsLost = 0;
    long Frames = 0;
    /// Seconds of game time simulated.
    double GameSeconds = 0.0;
    /// Seconds of wall-clock time the frames took.
    double WallSeconds = 0.0;
    /// The stored level number at the end (counted from 0).
    int Level = 0;
    int Saves = 0;
    std::uint32_t Seed = 0;
    /// The run ended before its frames were done (StopRequested).
    bool Interrupted = false;
    /// --debug options triggered.
    int DebugOptionsRun = 0;
    /// Level loads whose ambiance differed from the one before (the first load counts).
    int AmbianceChanges = 0;
    /// Sound cues played (heard or not).
    long Sounds = 0;
    /// Saved files that could not be read at the start or written during the run; the run
    /// went on, but what they held or should have held is lost (the exit code says so).
    int FileFailures = 0;
    /// The first of them: the file's name and what failed.
    std::string FirstFileFailure;
    engine::ShutdownReport Shutdown;
    /// Each level played, in order: its outcome and combat tally.
    std::vector<CombatReport::LevelTally> Levels;
};

/// The game did not reach its first level (a start-up step failed; the log says which).
class GameStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessRunner {
public:
    /// Where the screen is held, in pixels (the lower middle of the emulated phone).
    static constexpr float HoldX = 540.0f;
    static constexpr float HoldY = 400.0f;

    /// Reads the content, builds the services, stores the --start-level, and loads the game
    /// scene, whose start-up loads the first level. Throws engine::content::ContentError,
    /// engine::SettingsError or engine::DataFolderError (each naming the file or option; nothing is
    /// written for a bad content or settings file), std::runtime_error when the --start-level
    /// cannot be saved, and GameStartError when no level loaded. The --debug requests without a
    /// time run at its end, once the first level has loaded.
    explicit HeadlessRunner(HeadlessRunConfig config);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    /// Runs the frames, writes the closing summary line, then shuts the services down (requests
    /// under way get their few seconds; accepted events are on disk already). Once.
    /// The same as `while (Step()) {}` then Finish().
    HeadlessRunSummary Run();

    /// One frame: the due --debug options, the due button presses and the hold (script, bot or
    /// replay; with ExternalInput what the player did), World::Tick, the report and the
    /// recording. False, without running a frame, once the frame budget is spent or a stop was
    /// requested.
    bool Step();
    /// A press on the screen at `screenPoint` (pixels from the bottom-left) between frames: the
    /// interface button under it is clicked, as a finger on a phone would; recorded for
    /// --record. Returns true when a button took the click.
    bool Tap(glm::vec2 screenPoint);
    /// Ends the run once: the --record file (one that cannot be written counts as a file
    /// failure), the summary line, then the services' shutdown. Later calls return the same
    /// summary.
    HeadlessRunSummary Finish();

    /// Seconds of game time so far.
    double GameSeconds() const;
    /// Frames run so far.
    long Frames() const;
    /// Frame step in seconds (--dt, or the replay's).
    double FrameSeconds() const;
    /// The engine's and the game's figures for the debug panel (routines, tweens, pools, events,
    /// objects, level); the caller fills in the frame and draw figures.
    void FillFigures(engine::DebugFigures& figures);

    engine::DesktopServices& Services();

    /// Counts a failure of a debug option run from elsewhere (the window's panel): a reset that
    /// could not delete a file is a file failure of the run.
    void DebugOptionFailed(const std::exception& error);

    /// A few lines for a person: what was played and how it went.
    static std::string Describe(const HeadlessRunSummary& summary);

private:
    struct State;
    std::unique_ptr<State> _state;
};
