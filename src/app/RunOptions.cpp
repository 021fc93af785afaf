/*
 * Turns the command line into a checked RunOptions, or throws a RunOptionsError whose text begins
 * with the option or argument at fault. Parse walks the arguments once, handing each value to a
 * small parser that accepts it whole or throws, and then tests the rules between options, so the
 * order of the arguments does not matter to those. FrameBudget and HeldAt answer from the finished
 * options how many frames to run and whether the screen is held at a given time.
 * ParseHoldIntervals also reads the spans of a replay file.
 */
#include "app/RunOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/json/Content.h"

namespace {

// What the command line gave, fit for the one error line.
std::string Shown(const std::string& text) {
    return engine::content::Excerpt(text);
}

// Reads the whole text as a finite number, above zero when `positive` is set and otherwise zero or
// more. The option's name is there for the message.
double ParseNumber(const std::string& option, const std::string& text, bool positive) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the start, which is also the
    // end. Requiring the end refuses "2s", and isfinite refuses "inf", "nan" and overflow such as
    // 1e999.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) ||
        (positive ? v <= 0.0 : v < 0.0)) {
        throw RunOptionsError(option + ": expected a " + (positive ? "positive" : "non-negative") +
                              " number, got '" + Shown(text) + "'");
    }
    return v;
}

// 64 bits on every target: the browser build's long has 32, and a seed takes all of 32 unsigned.
long long ParseCount(const std::string& option, const std::string& text, long long min) {
    long long v = 0;
    // from_chars skips no spaces and takes no plus sign, and it reports overflow through `ec`. For
    // "7.5" it stops at the point, so the end test refuses it.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < min) {
        throw RunOptionsError(option + ": expected a whole number of at least " +
                              std::to_string(min) + ", got '" + Shown(text) + "'");
    }
    return v;
}

// "540x960": each side a whole number within the window limits.
std::pair<int, int> ParseWindowSize(const std::string& text) {
    const std::size_t x = text.find('x');
    // Succeeds when the part is digits to its end and within the limits. For "540x960x2" the
    // second part is "960x2", which stops at the x and is refused.
    auto side = [&](std::string_view part, int& out) {
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return !part.empty() && ec == std::errc() && ptr == part.data() + part.size() &&
               out >= RunOptions::MinWindowSide && out <= RunOptions::MaxWindowSide;
    };
    int w = 0, h = 0;
    // The test for a missing x must come first: it keeps the two substr calls from running with
    // npos.
    if (x == std::string::npos || !side(std::string_view(text).substr(0, x), w) ||
        !side(std::string_view(text).substr(x + 1), h)) {
        throw RunOptionsError("--window: expected WIDTHxHEIGHT, each side " +
                              std::to_string(RunOptions::MinWindowSide) + " to " +
                              std::to_string(RunOptions::MaxWindowSide) + ", got '" + Shown(text) +
                              "'");
    }
    return {w, h};
}

/// The command line's names of the panel's options; `Int` options take "=N".
struct DebugName {
    const char* Name;
    const char* Option;
    bool Int;
    // Both limits are inclusive. They are not looked at for options without a value.
    long Min;
    long Max;
};
// A Max must fit an int, as ParseDebugRequest casts the value after testing it; 2147483647 is the
// largest that does. A new row also needs a mention in that function's usage text and in HelpText.
constexpr DebugName DebugNames[] = {
    {"win", "WinGame", false, 0, 0},
    {"lose", "LoseGame", false, 0, 0},
    {"currency", "CurrencyCoins", true, 0, 2147483647L},
    // The level is entered as shown (from 1) and stored one lower, within --start-level's range.
    {"level", "Level", true, 1, RunOptions::MaxStartLevel + 1L},
    {"reset", "Reset", false, 0, 0},
};

}  // namespace

DebugRequest ParseDebugRequest(const std::string& text) {
    const std::string usage =
        " (win, lose, currency=N, level=N or reset, each with an optional @SECONDS)";
    std::string body = text;
    DebugRequest request;
    if (const std::size_t at = body.find('@'); at != std::string::npos) {
        request.At = ParseNumber("--debug", body.substr(at + 1), false);
        body.resize(at);
    }
    // Without '=' this is npos, and the substr below then takes the whole body as the name.
    const std::size_t equals = body.find('=');
    const std::string name = body.substr(0, equals);
    const DebugName* known = nullptr;
    for (const DebugName& candidate : DebugNames) {
        if (name == candidate.Name)
            known = &candidate;
    }
    if (known == nullptr)
        throw RunOptionsError("--debug: unknown option '" + Shown(name) + "'" + usage);
    request.Option = known->Option;
    if (!known->Int) {
        // Tests for the sign itself, so "win=" is refused although nothing follows it.
        if (equals != std::string::npos)
            throw RunOptionsError("--debug: " + name + " takes no value, got '" + Shown(text) +
                                  "'");
        return request;
    }
    if (equals == std::string::npos)
        throw RunOptionsError("--debug: " + name + " needs a value, as in " + name + "=3");
    const long long value = ParseCount("--debug " + name, body.substr(equals + 1), known->Min);
    // Compared as long long, before the cast to int could change the number.
    if (value > known->Max)
        throw RunOptionsError("--debug " + name + ": at most " + std::to_string(known->Max));
    // Kept as typed: "level=3" gives 3 here, not the stored number 2.
    request.Value = static_cast<int>(value);
    return request;
}

// Cuts the text at commas and each part at its first dash. "1.0-2.5,4-6" gives 1.0 to 2.5, then 4
// to 6. The spans keep their order and may overlap; Replay::Parse adds the stricter check for
// files.
std::vector<HoldInterval> ParseHoldIntervals(const std::string& text) {
    std::vector<HoldInterval> spans;
    std::size_t pos = 0;
    // The equals sign matters: after a trailing comma, as in "1-2,", pos equals the size, and one
    // more pass finds an empty part and throws. Empty text fails the same way.
    while (pos <= text.size()) {
        const std::size_t comma = text.find(',', pos);
        const std::string part =
            text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const std::size_t dash = part.find('-');
        // A dash in first place would be the minus of a negative start, or a span with no start at
        // all.
        if (dash == std::string::npos || dash == 0) {
            throw RunOptionsError("--input: expected spans like 1.0-2.5,4-6, got '" + Shown(part) +
                                  "'");
        }
        HoldInterval span;
        span.Start = ParseNumber("--input", part.substr(0, dash), false);
        span.End = ParseNumber("--input", part.substr(dash + 1), false);
        // An empty span such as 2-2 is refused too, so every span returned has a length above
        // zero.
        if (span.End <= span.Start) {
            throw RunOptionsError("--input: span '" + Shown(part) + "' ends before it starts");
        }
        spans.push_back(span);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return spans;
}

// Stops at the first error. An option given twice keeps its last value, except --screenshot and
// --debug, which collect theirs in order.
RunOptions RunOptions::Parse(const std::vector<std::string>& args) {
    RunOptions o;
    // Dt holds a value even when --dt is absent, so the --replay check below needs this flag to
    // tell the two apart.
    bool dtGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on, so the value is not read as an option in the next pass. It takes whatever
        // follows: "--report --quiet" names a file "--quiet".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw RunOptionsError(Shown(a) + ": missing value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--headless") {
            o.Headless = true;
        } else if (a == "--data-dir") {
            o.DataDir = value();
        } else if (a == "--settings") {
            o.SettingsFile = value();
        } else if (a == "--offline") {
            o.Offline = true;
        } else if (a == "--seed") {
            const long long seed = ParseCount(a, value(), 0);
            // Tested while still a long long; the cast to unsigned would wrap 4294967296 to 0.
            if (seed > 4294967295LL)
                throw RunOptionsError("--seed: at most 4294967295");
            o.Seed = static_cast<unsigned>(seed);
        } else if (a == "--dt") {
            o.Dt = ParseNumber(a, value(), true);
            dtGiven = true;
            // ParseNumber has already refused zero, negative and non-finite values, so the two
            // limits here complete the range.
            if (o.Dt > 1.0)
                throw RunOptionsError("--dt: at most 1 second per frame");
            if (o.Dt < MinDt)
                throw RunOptionsError("--dt: at least 0.000001 seconds per frame");
        } else if (a == "--seconds") {
            o.Seconds = ParseNumber(a, value(), true);
        } else if (a == "--frames") {
            const long long frames = ParseCount(a, value(), 1);
            if (frames > MaxFrames)
                throw RunOptionsError("--frames: at most " + std::to_string(MaxFrames));
            o.Frames = static_cast<long>(frames);
        } else if (a == "--input") {
            o.Input = ParseHoldIntervals(value());
        } else if (a == "--autoplay") {
            o.Autoplay = true;
        } else if (a == "--continue-after") {
            o.ContinueAfter = ParseNumber(a, value(), false);
        } else if (a == "--report") {
            o.Report = value();
        } else if (a == "--realtime") {
            o.Realtime = true;
        } else if (a == "--target") {
            const std::string& t = value();
            if (t != "android" && t != "ios") {
                throw RunOptionsError("--target: expected android or ios, got '" + Shown(t) + "'");
            }
            o.Target = t;
        } else if (a == "--assets") {
            o.Assets = value();
        } else if (a == "--quiet") {
            o.Quiet = true;
        } else if (a == "--mute") {
            o.Mute = true;
        } else if (a == "--start-level") {
            const long long level = ParseCount(a, value(), 0);
            if (level > MaxStartLevel)
                throw RunOptionsError("--start-level: at most " + std::to_string(MaxStartLevel));
            o.StartLevel = static_cast<int>(level);
        } else if (a == "--record") {
            o.Record = value();
        } else if (a == "--replay") {
            o.Replay = value();
        } else if (a == "--screenshot") {
            o.Screenshots.push_back({value(), std::nullopt});
        } else if (a == "--screenshot-at") {
            // Read before the checks on its place, so a missing value is the first thing reported.
            const std::string& text = value();
            if (o.Screenshots.empty())
                throw RunOptionsError("--screenshot-at: give it after the --screenshot it times");
            if (o.Screenshots.back().At)
                throw RunOptionsError("--screenshot-at: one for each --screenshot");
            // Belongs to the latest --screenshot, which is why the order of these two options
            // counts.
            o.Screenshots.back().At = ParseNumber(a, text, false);
        } else if (a == "--debug") {
            o.Debug.push_back(ParseDebugRequest(value()));
        } else if (a == "--window") {
            std::tie(o.WindowWidth, o.WindowHeight) = ParseWindowSize(value());
        } else {
            // An empty argument is shown as one, or the line would name nothing.
            throw RunOptionsError((a.empty() ? std::string("''") : Shown(a)) +
                                  ": unknown option (see --help)");
        }
    }
    // These checks wait for the end of the loop because either option of a pair may come first.
    if (o.Seconds && o.Frames)
        throw RunOptionsError("--frames: give either --seconds or --frames");
    // Checked once --dt is known, whichever came first.
    if (o.Seconds && *o.Seconds / o.Dt > static_cast<double>(MaxFrames)) {
        throw RunOptionsError("--seconds: more than " + std::to_string(MaxFrames) +
                              " frames of --dt; give fewer seconds or a longer --dt");
    }
    // Input is empty only when --input was not given, since ParseHoldIntervals never returns an
    // empty list.
    if (o.Autoplay && !o.Input.empty()) {
        throw RunOptionsError("--input: give either --input or --autoplay");
    }
    if (o.Replay) {
        // The file says what was played and how; a second source would make it another game.
        const std::pair<bool, const char*> excluded[] = {
            {!o.Input.empty(), "--input"},
            {o.Autoplay, "--autoplay"},
            {o.Seed.has_value(), "--seed"},
            {dtGiven, "--dt"},
            {o.StartLevel.has_value(), "--start-level"}};
        // The first conflict in the order of the table is the one named. --frames and --seconds
        // are absent from it, as they may change how long a replay runs.
        for (const auto& [given, name] : excluded) {
            if (given) {
                throw RunOptionsError(std::string(name) +
                                      ": not with --replay (the replay file gives it)");
            }
        }
    }
    if (o.Headless && !o.Screenshots.empty())
        throw RunOptionsError("--screenshot: needs the window (drop --headless)");
    if (o.Headless && o.WindowWidth > 0)
        throw RunOptionsError("--window: needs the window (drop --headless)");
    return o;
}

// An explicit --frames wins; otherwise the count comes from the seconds, or from 60 of them when
// neither was given.
long RunOptions::FrameBudget() const {
    if (Frames)
        return *Frames;
    const double seconds = Seconds.value_or(60.0);
    // Rounds up so that the time is covered: 1 second at 0.3 gives 3.33, so 4 frames. The small
    // subtraction keeps a rounding error in the division from adding a frame: 3600.0000000000005
    // still gives 3600.
    const double frames = std::ceil(seconds / Dt - 1e-6);
    // The cap is applied before the cast, since a double too large for a long has no defined
    // result. The lower limit gives a time far shorter than a frame, whose count rounds to 0, one
    // frame.
    return std::clamp(static_cast<long>(std::min(frames, static_cast<double>(MaxFrames))), 1L,
                      MaxFrames);
}

// The end is left out, so with the spans 1-2 and 2-3 the time 2.0 belongs to the second alone.
// Looking through all spans makes their order and overlaps harmless.
bool RunOptions::HeldAt(double t) const {
    for (const auto& s : Input) {
        if (t >= s.Start && t < s.End)
            return true;
    }
    return false;
}

// The defaults and limits are typed into the text, so a change to MinDt, to the 60 seconds of
// FrameBudget or to the options Parse accepts has to be repeated here by hand.
std::string RunOptions::HelpText() {
    return R"(Usage: quorvane [options]

Plays Quorvane. It opens a window unless --headless is given (or no display can be opened);
headless it runs the same game loop without one and prints what happened.

In the window: hold the left mouse button, a finger, the space bar or a controller's south
button to step out into the open lane; the arrow keys, WASD and the left stick drive the
joystick. F1 shows or hides the developer panel; F12 writes a screenshot PNG into the data
folder.

Options:
  --headless             run without a window
  --data-dir DIR         folder for saved files (default: $QUORVANE_DATA_DIR, else
                         $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane)
  --settings FILE        deployment settings JSON (default: $QUORVANE_SETTINGS, else the built-in
                         development settings that send analytics to 127.0.0.1:8787)
  --offline              behave as if the network were unreachable
  --target android|ios   device target of the emulated phone (default android)
  --seed N               seed of the shared random generator
  --dt S                 frame time in seconds, 0.000001 to 1 (default 1/60)
  --seconds S            run for S seconds of game time (default 60)
  --frames N             run for N frames instead
  --input SPANS          hold the screen during these spans of game time, e.g. 1.0-2.5,4-6
  --autoplay             a bot plays as a player would: out of cover past the walls and the
                         dangers, back in while they would hit (seeded by --seed)
  --continue-after S     press the win/lose window's button S seconds after it opened (default 1)
  --report FILE          write JSON Lines of what happened to FILE (- for standard output; the
                         closing summary then goes to standard error)
  --realtime             pace frames to the wall clock (default: as fast as possible)
  --assets DIR           folder of the authored content (default: the source tree's assets/)
  --quiet                show only warnings and errors of the log
  --mute                 window only: play no sound (the report still lists the cues)
  --start-level N        store level N (counted from 0; shown to the player as N+1) in the
                         game's saved data before the start, so the run begins there
  --record FILE          write what was played (seed, frame step, start level, holds, taps)
                         to FILE at the end, for --replay
  --replay FILE          play a --record file back exactly (not with --input, --autoplay,
                         --seed, --dt or --start-level); its frame count unless --frames or
                         --seconds say otherwise
  --screenshot FILE      window only: write a PNG of the window to FILE when the run ends, or
                         at the --screenshot-at that follows it (repeatable)
  --screenshot-at S      the game second of the --screenshot before it
  --window WxH           window only: its size in points, each side 100 to 8192 (e.g. 540x960)
  --debug OPTION[@S]     trigger an option of the developer panel as the panel would: win,
                         lose, currency=N, level=N (as shown, from 1) or reset (wipes the data
                         folder and restarts the game); right after the first level has loaded,
                         or at the first frame at or after game second S (repeatable)
  --help                 show this text

Exit codes: 0 done, 1 the game failed to run or a saved file could not be read or written,
2 bad options, settings or content (nothing is written then).
)";
}
