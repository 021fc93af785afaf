/*
 * Checks that a replay survives the trip to JSON and back, and that text which is not a proper
 * replay is refused. Objects are filled by hand, written with ToJson or Write, then rebuilt by
 * Parse or Read and compared value by value with exact equality, even for floating-point numbers.
 * The failing half feeds Parse broken texts and inspects the ContentError it throws. The disk half
 * works in a temporary folder, where the number of files left after a write matters too.
 */
#include "app/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/json/Content.h"
#include "support/TempDir.h"

namespace {

using engine::content::ContentError;

// The two raw strings join into one line without a break. Key order and number spelling count,
// because ToJson is compared with the whole text. Each span in "input" has its position at the
// same index in "points": 3-4.5 goes with [300.5,800].
const char* const Example =
    R"({"version":1,"seed":123,"dt":0.016666666666666666,"start_level":0,"frames":900,)"
    R"("input":"0.5-1.25,3-4.5","points":[[540,400],[300.5,800]],"taps":[[12.5,540,700]]})";

// Writer and reader are each held against the same fixed text, so a mistake made alike in both
// would still show, which a plain round trip would miss. StartLevel is left unset and must be
// written as 0.
TEST(ReplayTest, WritesTheCompactFormAndReadsItBack) {
    Replay r;
    r.Seed = 123;
    r.Dt = 1.0 / 60.0;
    r.Frames = 900;
    r.Holds = {{0.5, 1.25}, {3.0, 4.5}};
    r.Points = {{540.0f, 400.0f}, {300.5f, 800.0f}};
    r.Taps = {{12.5, {540.0f, 700.0f}}};
    EXPECT_EQ(r.ToJson(), Example);

    const Replay back = Replay::Parse(Example, "r.json");
    EXPECT_EQ(back.Seed, 123u);
    EXPECT_EQ(back.Dt, 1.0 / 60.0);
    EXPECT_EQ(back.StartLevel, 0);
    EXPECT_EQ(back.Frames, 900);
    ASSERT_EQ(back.Holds.size(), 2u);
    EXPECT_EQ(back.Holds[1].End, 4.5);
    ASSERT_EQ(back.Points.size(), 2u);
    EXPECT_EQ(back.Points[1], glm::vec2(300.5f, 800.0f));
    ASSERT_EQ(back.Taps.size(), 1u);
    EXPECT_EQ(back.Taps[0].Time, 12.5);
    EXPECT_EQ(back.Taps[0].Point, glm::vec2(540.0f, 700.0f));
}

// Game times are sums of float frame steps: every bit must come back, or a replayed hold
// starts a frame late.
TEST(ReplayTest, TimesAndPointsComeBackBitForBit) {
    Replay r;
    // The largest 32-bit unsigned value; one more is refused as a bad seed in the test of bad
    // files.
    r.Seed = 4294967295u;
    // In doubles this sum is 0.30000000000000004, not 0.3, so a writer that rounds to fewer than
    // 17 digits fails here.
    r.Dt = 0.1 + 0.2;
    r.StartLevel = RunOptions::MaxStartLevel;
    r.Frames = RunOptions::MaxFrames;
    // The first span's times have exponents in their shortest form ("5.2e-08"), whose minus
    // must not read as the span's dash.
    r.Holds = {{5.21540642e-8, 1e-5},
               {1.0 / 3.0, 2.0 / 3.0},
               {0.7 + 0.1, 0.9000000000000001},
               {123456.78901234567, 1e15 + 0.5}};
    r.Points = {{2.0f, 3.0f}, {0.1f, 1e-7f}, {1.0f / 3.0f, 1079.99994f}, {-0.0f, 3.4e38f}};
    // The time is the float 0.3 widened to double. Both taps share it: equal times are accepted,
    // while a tap earlier than the one before it is refused.
    r.Taps = {{0.30000001192092896, {0.1f, 0.2f}}, {0.30000001192092896, {7.0f, 8.0f}}};
    const Replay back = Replay::Parse(r.ToJson(), "r.json");
    EXPECT_EQ(back.Seed, r.Seed);
    EXPECT_EQ(back.Dt, r.Dt);
    EXPECT_EQ(back.StartLevel, r.StartLevel);
    EXPECT_EQ(back.Frames, r.Frames);
    ASSERT_EQ(back.Holds.size(), r.Holds.size());
    // One index serves both lists because every hold here has its own point.
    for (std::size_t i = 0; i < r.Holds.size(); ++i) {
        EXPECT_EQ(back.Holds[i].Start, r.Holds[i].Start) << i;
        EXPECT_EQ(back.Holds[i].End, r.Holds[i].End) << i;
        EXPECT_EQ(back.Points[i], r.Points[i]) << i;
    }
    ASSERT_EQ(back.Taps.size(), 2u);
    EXPECT_EQ(back.Taps[1].Time, r.Taps[1].Time);
    EXPECT_EQ(back.Taps[0].Point, r.Taps[0].Point);
}

TEST(ReplayTest, ARunWithoutHoldsOrTapsHasAnEmptyInput) {
    // The step keeps its default, which must be positive for this to pass, since Parse refuses a
    // dt of 0.
    Replay r;
    r.Frames = 0;  // stopped before its first frame
    const Replay back = Replay::Parse(r.ToJson(), "r.json");
    EXPECT_TRUE(back.Holds.empty());
    EXPECT_TRUE(back.Points.empty());
    EXPECT_TRUE(back.Taps.empty());
    EXPECT_EQ(back.Frames, 0);
}

TEST(ReplayTest, BadFilesNameTheFileAndTheField) {
    struct Case {
        std::string Text;
        std::string Field;  ///< in the message after the file name
    };
    // Closes the object with no points or taps, so a case that adds it after a hold fails on
    // "points".
    const std::string tail = R"("points":[],"taps":[]})";
    const std::string head = R"({"version":1,"seed":3,"dt":0.02,"start_level":0,"frames":9,)";
    // Each text is wrong in one respect. The frame count 18446744073709551615 is 2^64 - 1, which
    // would turn into -1 if forced into a signed number. The coordinate 1e39 is beyond the float
    // range, and "1-3,2-4" starts its second hold before the first has ended. An index path points
    // at the exact element: "taps[1][0]" is the time of the second tap, which goes back from 2 to
    // 1.
    const std::vector<Case> cases = {
        {"[1]", "expected an object"},
        {"{", "r.json:1:2"},
        {R"({"seed":3,"dt":0.02,"start_level":0,"frames":9,"input":"",)" + tail, "version"},
        {R"({"version":2,"seed":3,"dt":0.02,"start_level":0,"frames":9,"input":"",)" + tail,
         "version"},
        {R"({"version":1,"seed":-1,"dt":0.02,"start_level":0,"frames":9,"input":"",)" + tail,
         "seed"},
        {R"({"version":1,"seed":4294967296,"dt":0.02,"start_level":0,"frames":9,"input":"",)" +
             tail,
         "seed"},
        {R"({"version":1,"seed":1.5,"dt":0.02,"start_level":0,"frames":9,"input":"",)" + tail,
         "seed"},
        {R"({"version":1,"seed":3,"dt":0,"start_level":0,"frames":9,"input":"",)" + tail, "dt"},
        {R"({"version":1,"seed":3,"dt":"0.02","start_level":0,"frames":9,"input":"",)" + tail,
         "dt"},
        {R"({"version":1,"seed":3,"dt":0.02,"start_level":-1,"frames":9,"input":"",)" + tail,
         "start_level"},
        {R"({"version":1,"seed":3,"dt":0.02,"start_level":0,"frames":-9,"input":"",)" + tail,
         "frames"},
        {R"({"version":1,"seed":3,"dt":0.02,"start_level":0,"frames":18446744073709551615,)"
         R"("input":"",)" +
             tail,
         "frames"},
        {head + R"("points":[],"taps":[]})", "input"},
        {head + R"("input":"2-1","points":[[1,2]],"taps":[]})", "input"},
        {head + R"("input":"1-3,2-4","points":[[1,2],[1,2]],"taps":[]})", "input"},
        {head + R"("input":7,)" + tail, "input"},
        {head + R"("input":"1-2",)" + tail, "points"},
        {head + R"("input":"1-2","points":[[1]],"taps":[]})", "points[0]"},
        {head + R"("input":"1-2","points":[[1,1e39]],"taps":[]})", "points[0][1]"},
        {head + R"("input":"","points":[],"taps":[[1,2]]})", "taps[0]"},
        {head + R"("input":"","points":[],"taps":[[-1,2,3]]})", "taps[0][0]"},
        {head + R"("input":"","points":[],"taps":[[2,2,3],[1,2,3]]})", "taps[1][0]"},
        {head + R"("input":"","points":[]})", "taps"},
    };
    for (const Case& c : cases) {
        try {
            Replay::Parse(c.Text, "r.json");
            // Reached only when Parse did not throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.Text;
        } catch (const ContentError& e) {
            const std::string line = e.what();
            // With a start position of 0, rfind can match only at the beginning, so this tests for
            // a prefix.
            EXPECT_EQ(line.rfind("r.json", 0), 0u) << line;
            EXPECT_NE(line.find(c.Field), std::string::npos) << c.Field << " in " << line;
        }
    }
}

TEST(ReplayTest, WriteReplacesTheFileWholeAndReadNamesAMissingOne) {
    testsupport::TempDir tmp;
    Replay r;
    r.Frames = 9;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // Write replaces it.
    std::ofstream(tmp / "r.json") << "an older recording that is longer than the new one";
    r.Write(tmp / "r.json");
    EXPECT_EQ(Replay::Read(tmp / "r.json").Frames, 9);
    // A default-built iterator marks the end, so the distance is the number of entries in the
    // folder; only r.json may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left";

    // Write does not create a missing parent folder; it throws.
    EXPECT_THROW(r.Write(tmp / "no-folder" / "r.json"), std::runtime_error);
    try {
        Replay::Read(tmp / "missing.json");
        ADD_FAILURE() << "read a missing file";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos) << e.what();
    }
}

}  // namespace
