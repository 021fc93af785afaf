// Command line of `quorvane`: where data and settings live, how long and how fast the game loop
// runs, what plays it (a held-screen script, the autoplay bot or a replay), and the window.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/// One span of game time during which the screen is held, in seconds.
struct HoldInterval {
    double Start = 0.0;
    double End = 0.0;
};

/// A bad command line; what() is the one line to print, naming the option.
class RunOptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A PNG to write from the window: at a moment of game time, or at the end of the run.
struct ScreenshotRequest {
    std::string File;
    std::optional<double> At;  ///< --screenshot-at seconds; absent: when the run ends
};

/// --debug NAME[=N][@SECONDS]: a debug option of the developer panel to trigger.
struct DebugRequest {
    /// The option's name in the panel ("WinGame", "LoseGame", "CurrencyCoins", "Level",
    /// "Reset").
    std::string Option;
    /// The value entered into an int field; absent for an action.
    std::optional<int> Value;
    /// Game second from which it runs (at the first frame at or after it); absent: once the
    /// first level has loaded, before the first frame.
    std::optional<double> At;
};

struct RunOptions {
    bool Help = false;
    bool Headless = false;
    std::optional<std::string> DataDir;
    std::optional<std::string> SettingsFile;
    bool Offline = false;
    std::optional<unsigned> Seed;
    double Dt = 1.0 / 60.0;
    std::optional<double> Seconds;
    std::optional<long> Frames;
    std::vector<HoldInterval> Input;
    bool Autoplay = false;
    double ContinueAfter = 1.0;
    std::optional<std::string> Report;  ///< "-" is standard output
    bool Realtime = false;
    std::optional<std::string> Target;  ///< "android" or "ios"
    std::optional<std::string> Assets;  ///< folder of the authored content
    bool Quiet = false;                 ///< plain log lines are not shown
    bool Mute = false;                  ///< the window plays no sound
    /// The stored level (counted from 0) to write into the game's store before the start.
    std::optional<int> StartLevel;
    /// --record FILE: what was played (seed, frame step, holds, taps) is written there at the end.
    std::optional<std::string> Record;
    /// --replay FILE: plays a --record file back (its seed, frame step, start level, holds and
    /// taps); excludes --input, --autoplay, --seed, --dt and --start-level.
    std::optional<std::string> Replay;
    /// --screenshot FILE, each with the --screenshot-at that follows it (window only).
    std::vector<ScreenshotRequest> Screenshots;
    /// --window WxH: the window's size in points (0: a size that fits the display).
    int WindowWidth = 0;
    int WindowHeight = 0;
    /// --debug requests, in the order given.
    std::vector<DebugRequest> Debug;

    /// The shortest frame step: a shorter one does not advance the game's float clock.
    static constexpr double MinDt = 1e-6;
    /// The most frames one run may take (the frame counter is an int).
    static constexpr long MaxFrames = 2147483647L;
    /// The highest --start-level; the level still counts up from there without overflowing.
    static constexpr int MaxStartLevel = 999999999;
    /// The limits of each side of --window, in points.
    static constexpr int MinWindowSide = 100;
    static constexpr int MaxWindowSide = 8192;

    /// Parses argv (without the program name). Throws RunOptionsError.
    static RunOptions Parse(const std::vector<std::string>& args);
    /// The text of --help.
    static std::string HelpText();
    /// Whether game time `t` lies inside a scripted hold.
    bool HeldAt(double t) const;
    /// Frames the run takes: --frames, else --seconds (default 60) in steps of --dt.
    long FrameBudget() const;
};

/// Parses "1.0-2.5,4-6" into spans; throws RunOptionsError naming --input.
std::vector<HoldInterval> ParseHoldIntervals(const std::string& text);
/// Parses one --debug value ("win", "lose", "currency=N", "level=N", "reset", each with an
/// optional "@SECONDS"); throws RunOptionsError naming --debug.
DebugRequest ParseDebugRequest(const std::string& text);
