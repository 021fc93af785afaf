/*
 * Checks how a list of command-line strings becomes a RunOptions object, and which lists are
 * refused. Accepted lists are judged by the parsed fields and by HeldAt and FrameBudget, which
 * work on those fields. Refused lists must raise a RunOptionsError whose text opens with the
 * option at fault, including options that are fine alone but clash with another. Parsing an empty
 * list gives the defaults, and each test parses its own lists, so none depends on another.
 */
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Flags and options that take the next string as their value are mixed in one list, so a value
// read wrongly would shift everything behind it. A lone "-" is a valid value for --report,
// although it begins with a dash.
TEST(RunOptionsTest, ParsesEveryOption) {
    const auto o = RunOptions::Parse(
        {"--headless", "--data-dir", "/tmp/d",      "--settings",  "s.json",
         "--offline",  "--seed",     "7",           "--dt",        "0.02",
         "--seconds",  "12.5",       "--input",     "1.0-2.5,4-6", "--continue-after",
         "0",          "--report",   "-",           "--realtime",  "--target",
         "ios",        "--assets",   "/srv/assets", "--quiet",     "--mute"});
    EXPECT_TRUE(o.Headless);
    EXPECT_EQ(*o.DataDir, "/tmp/d");
    EXPECT_EQ(*o.SettingsFile, "s.json");
    EXPECT_TRUE(o.Offline);
    EXPECT_EQ(*o.Seed, 7u);
    EXPECT_DOUBLE_EQ(o.Dt, 0.02);
    EXPECT_DOUBLE_EQ(*o.Seconds, 12.5);
    // Stops the test on a wrong count, before the second span is indexed.
    ASSERT_EQ(o.Input.size(), 2u);
    EXPECT_DOUBLE_EQ(o.Input[1].Start, 4.0);
    EXPECT_DOUBLE_EQ(o.Input[1].End, 6.0);
    EXPECT_DOUBLE_EQ(o.ContinueAfter, 0.0);
    EXPECT_EQ(*o.Report, "-");
    EXPECT_TRUE(o.Realtime);
    EXPECT_EQ(*o.Target, "ios");
    EXPECT_EQ(*o.Assets, "/srv/assets");
    EXPECT_TRUE(o.Quiet);
    EXPECT_TRUE(o.Mute);
    EXPECT_FALSE(RunOptions::Parse({}).Mute);
}

// A span includes its start and excludes its end: with 1-2 the input is held at 1.0 and released
// at 2.0.
TEST(RunOptionsTest, HoldSpansCoverStartButNotEnd) {
    const auto o = RunOptions::Parse({"--input", "1-2,3.5-4"});
    EXPECT_FALSE(o.HeldAt(0.99));
    EXPECT_TRUE(o.HeldAt(1.0));
    EXPECT_FALSE(o.HeldAt(2.0));
    EXPECT_TRUE(o.HeldAt(3.75));
}

TEST(RunOptionsTest, BadOptionsNameTheOption) {
    // Each entry pairs a list with the text its error must begin with. Many values sit just past a
    // limit: 4294967296 is 2^32, 2147483648 is one more than the largest int, and 99 and 8193 lie
    // on either side of the permitted window sides. 40000 seconds at a step of 0.00001 would need
    // 4000000000 frames, more than an int holds. In a clash with --replay the other option is
    // named, whichever came first.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},
        {{""}, "'': unknown option"},
        {{"--headless", ""}, "'': unknown option"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "abc"}, "--dt"},
        {{"--seconds"}, "--seconds"},
        {{"--frames", "-3"}, "--frames"},
        {{"--seed", "x"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--assets"}, "--assets"},
        {{"--input", "3-1"}, "--input"},
        {{"--input", "1-"}, "--input"},
        {{"--input", "1-2,"}, "--input"},
        {{"--target", "web"}, "--target"},
        {{"--seconds", "1", "--frames", "2"}, "--frames"},
        // Runs that cannot be run: the frame count overflows, or the step is lost in a float.
        {{"--seconds", "1e18"}, "--seconds"},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--seconds", "40000", "--dt", "0.00001"}, "--seconds"},
        {{"--dt", "1e-300"}, "--dt"},
        {{"--dt", "1e-7"}, "--dt"},
        {{"--frames", "3000000000"}, "--frames"},
        {{"--start-level"}, "--start-level"},
        {{"--start-level", "-1"}, "--start-level"},
        {{"--start-level", "2.5"}, "--start-level"},
        {{"--start-level", "1000000000"}, "--start-level"},
        // A replay brings its own game; a second source is refused, in either order.
        {{"--replay", "r.json", "--input", "1-2"}, "--input"},
        {{"--autoplay", "--replay", "r.json"}, "--autoplay"},
        {{"--replay", "r.json", "--seed", "3"}, "--seed"},
        {{"--replay", "r.json", "--dt", "0.0166"}, "--dt"},
        {{"--start-level", "2", "--replay", "r.json"}, "--start-level"},
        {{"--replay"}, "--replay"},
        {{"--record"}, "--record"},
        // The window's options without a window.
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {{"--screenshot", "a.png", "--headless"}, "--screenshot"},
        {{"--headless", "--window", "540x960"}, "--window"},
        {{"--screenshot-at", "2"}, "--screenshot-at"},
        {{"--screenshot", "a.png", "--screenshot-at", "-1"}, "--screenshot-at"},
        {{"--screenshot", "a.png", "--screenshot-at", "nan"}, "--screenshot-at"},
        {{"--screenshot", "a.png", "--screenshot-at", "1", "--screenshot-at", "2"},
         "--screenshot-at"},
        {{"--screenshot"}, "--screenshot"},
        {{"--window", "540"}, "--window"},
        {{"--window", "99x960"}, "--window"},
        {{"--window", "540x8193"}, "--window"},
        {{"--window", "540x"}, "--window"},
        {{"--window", "x960"}, "--window"},
        {{"--window", "540x960x2"}, "--window"},
        {{"--window", "-540x960"}, "--window"},
        {{"--window", "99999999999x960"}, "--window"},
        // Debug options: a name the panel does not have, a value missing, extra or out of range,
        // a moment that is not a game second.
        {{"--debug"}, "--debug"},
        {{"--debug", "jump"}, "--debug"},
        {{"--debug", "Level=3"}, "--debug"},
        {{"--debug", "level"}, "--debug"},
        {{"--debug", "level="}, "--debug"},
        {{"--debug", "level=x"}, "--debug"},
        {{"--debug", "level=-1"}, "--debug"},
        {{"--debug", "level=2.5"}, "--debug"},
        {{"--debug", "level=1000000001"}, "--debug"},
        {{"--debug", "currency=2147483648"}, "--debug"},
        {{"--debug", "win=1"}, "--debug"},
        {{"--debug", "reset@"}, "--debug"},
        {{"--debug", "reset@-1"}, "--debug"},
        {{"--debug", "reset@nan"}, "--debug"},
        {{"--debug", "lose@2@3"}, "--debug"},
    };
    for (const auto& [args, option] : cases) {
        try {
            RunOptions::Parse(args);
            ADD_FAILURE() << "accepted " << args[0];
        } catch (const RunOptionsError& e) {
            // A match at position 0 means the message opens with the expected text; the option
            // appearing further along is not enough.
            EXPECT_EQ(std::string(e.what()).rfind(option, 0), 0u) << e.what();
        }
    }
}

TEST(RunOptionsTest, TheFrameBudgetCoversTheSecondsAndStaysAnInt) {
    struct Case {
        std::vector<std::string> Args;
        long Frames;
    };
    // Two seconds at a step of 0.5 make 4 frames in either argument order, so the count cannot be
    // fixed while --seconds is being read. A time of 0.001 still yields one frame rather than
    // none. The last two rows reach the largest int, once directly and once as seconds divided by
    // step.
    const std::vector<Case> cases = {
        {{}, 3600},
        {{"--seconds", "2", "--dt", "0.5"}, 4},
        {{"--dt", "0.5", "--seconds", "2"}, 4},
        {{"--seconds", "0.001"}, 1},
        {{"--frames", "2147483647"}, 2147483647L},
        {{"--seconds", "2147483647", "--dt", "1"}, 2147483647L},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunOptions::Parse(c.Args).FrameBudget(), c.Frames)
            << ::testing::PrintToString(c.Args);
}

// The field is optional, so a missing option and an explicit level 0 stay distinct. 999999999 is
// the highest level accepted; 1000000000 is among the refused cases.
TEST(RunOptionsTest, StartLevelTakesALevelCountedFromZero) {
    EXPECT_FALSE(RunOptions::Parse({}).StartLevel);
    EXPECT_EQ(RunOptions::Parse({"--start-level", "0"}).StartLevel, 0);
    EXPECT_EQ(RunOptions::Parse({"--start-level", "999999999"}).StartLevel, 999999999);
}

TEST(RunOptionsTest, ReplayAndRecordTakeTheirFiles) {
    // --frames, --record and --offline may accompany a replay, unlike --seed, --dt or --input,
    // which would compete with what the file brings.
    const auto replay = RunOptions::Parse(
        {"--replay", "a.json", "--frames", "10", "--record", "b.json", "--offline"});
    EXPECT_EQ(replay.Replay, "a.json");
    EXPECT_EQ(replay.Record, "b.json");
    EXPECT_EQ(replay.Frames, 10);
    EXPECT_FALSE(RunOptions::Parse({}).Replay);
    EXPECT_EQ(RunOptions::Parse({"--autoplay", "--record", "r"}).Record, "r");
}

// A moment belongs to the nearest --screenshot before it. Here end.png is followed directly by
// another --screenshot and so keeps no moment, early.png takes 0 and late.png takes 12.5. The
// --window in between does not disturb the pairing.
TEST(RunOptionsTest, EachScreenshotTakesTheMomentThatFollowsIt) {
    const auto o = RunOptions::Parse({"--screenshot", "end.png", "--screenshot", "early.png",
                                      "--screenshot-at", "0", "--window", "540x960", "--screenshot",
                                      "late.png", "--screenshot-at", "12.5"});
    ASSERT_EQ(o.Screenshots.size(), 3u);
    EXPECT_EQ(o.Screenshots[0].File, "end.png");
    EXPECT_FALSE(o.Screenshots[0].At);
    EXPECT_EQ(o.Screenshots[1].File, "early.png");
    // Moment 0 is a real request and must not be confused with an empty At.
    EXPECT_EQ(o.Screenshots[1].At, 0.0);
    EXPECT_EQ(o.Screenshots[2].At, 12.5);
    EXPECT_EQ(o.WindowWidth, 540);
    EXPECT_EQ(o.WindowHeight, 960);
    EXPECT_FALSE(o.Headless);
}

TEST(RunOptionsTest, WindowSidesRunFromOneHundredTo8192) {
    const auto smallest = RunOptions::Parse({"--window", "100x100"});
    EXPECT_EQ(smallest.WindowWidth, 100);
    EXPECT_EQ(smallest.WindowHeight, 100);
    const auto largest = RunOptions::Parse({"--window", "8192x8192"});
    EXPECT_EQ(largest.WindowWidth, 8192);
    // Without --window the width stays 0, a value the option itself cannot produce, so it can
    // stand for no size given.
    EXPECT_EQ(RunOptions::Parse({}).WindowWidth, 0);
}

TEST(RunOptionsTest, ErrorLinesQuoteOnlyAShortValidExcerpt) {
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and the long tail would flood the
    // message if the argument were quoted whole.
    const std::string junk = "\xff\xfe" + std::string(100000, 'x');
    // The last list passes the junk as the option name itself, the others as the value of a known
    // option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--seed", junk}, {"--target", junk}, {"--input", junk}, {"--window", junk}, {junk}}) {
        try {
            RunOptions::Parse(args);
            ADD_FAILURE() << "accepted " << args[0].substr(0, 10);
        } catch (const RunOptionsError& e) {
            const std::string line = e.what();
            EXPECT_LT(line.size(), 200u) << line.substr(0, 100);
            EXPECT_EQ(line.find('\xff'), std::string::npos);
            // By default the JSON library throws when it dumps a string that is not valid UTF-8,
            // which makes it a ready check of the encoding, for instance of an excerpt cut in the
            // middle of a character.
            EXPECT_NO_THROW((void)nlohmann::json(line).dump()) << "not UTF-8";
        }
    }
}

TEST(RunOptionsTest, DebugRequestsNameThePanelsOptionsInTheOrderGiven) {
    const RunOptions o =
        RunOptions::Parse({"--debug", "level=3", "--debug", "reset@5", "--debug", "win", "--debug",
                           "lose@0", "--debug", "currency=250@1.5", "--debug", "level=1000000000"});
    struct Expected {
        const char* Option;
        std::optional<int> Value;
        std::optional<double> At;
    };
    // Level appears twice with different values: repeated requests are kept as separate entries,
    // neither merged nor overwritten. The value 1000000000 is the highest accepted here, as
    // 1000000001 is refused above.
    const std::vector<Expected> expected = {
        {"Level", 3, std::nullopt},
        {"Reset", std::nullopt, 5.0},
        {"WinGame", std::nullopt, std::nullopt},
        {"LoseGame", std::nullopt, 0.0},
        {"CurrencyCoins", 250, 1.5},
        {"Level", 1000000000, std::nullopt},
    };
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(o.Debug.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(o.Debug[i].Option, expected[i].Option) << i;
        EXPECT_EQ(o.Debug[i].Value, expected[i].Value) << i;
        EXPECT_EQ(o.Debug[i].At, expected[i].At) << i;
    }
    EXPECT_TRUE(RunOptions::Parse({}).Debug.empty());
}

}  // namespace
