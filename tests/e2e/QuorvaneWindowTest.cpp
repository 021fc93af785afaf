// The built quorvane with its window (under Xvfb in CI): a scripted run plays a level, writes
// screenshots at chosen moments of game time and exits 0; what must be seen is checked with
// tolerances (the scene and the interface are drawn, not exact pixels). Without a display the
// tests skip, unless QV_REQUIRE_DISPLAY is set.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "QuorvaneProcess.h"
#include "support/TempDir.h"
#include "support/WaveDevice.h"

namespace {

bool DisplayRequired() {
    const char* value = std::getenv("QV_REQUIRE_DISPLAY");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

struct Outcome {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

Outcome RunQuorvane(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    const auto out = folder / "stdout.txt";
    const auto err = folder / "stderr.txt";
    e2e::QuorvaneProcess process(args, out, err);
    Outcome o;
    o.ExitCode = process.Wait();
    o.Out = e2e::ReadFile(out);
    o.Err = e2e::ReadFile(err);
    return o;
}

/// A decoded PNG, RGBA8, top row first.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Pixels;

    static Picture Load(const std::filesystem::path& file) {
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.Width, &p.Height, &channels, 4);
        if (data != nullptr) {
            p.Pixels.assign(data, data + static_cast<std::size_t>(p.Width) * p.Height * 4);
            stbi_image_free(data);
        }
        return p;
    }
    const unsigned char* At(int x, int y) const {
        return &Pixels[(static_cast<std::size_t>(y) * Width + x) * 4];
    }
    /// Share of the pixels in [x0,x1) x [y0,y1) (fractions of the picture) that `test` accepts.
    template <typename Test>
    double Share(double x0, double y0, double x1, double y1, Test test) const {
        int hits = 0;
        int all = 0;
        for (int y = static_cast<int>(y0 * Height); y < static_cast<int>(y1 * Height); ++y) {
            for (int x = static_cast<int>(x0 * Width); x < static_cast<int>(x1 * Width); ++x) {
                ++all;
                const unsigned char* p = At(x, y);
                hits += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return all > 0 ? static_cast<double>(hits) / all : 0.0;
    }
    /// Distinct colours, a few bits dropped.
    std::size_t ColourCount() const {
        std::set<int> colours;
        for (std::size_t i = 0; i + 3 < Pixels.size(); i += 4)
            colours.insert((Pixels[i] >> 3) << 10 | (Pixels[i + 1] >> 3) << 5 | Pixels[i + 2] >> 3);
        return colours.size();
    }
};

/// Within `tolerance` (0..255) of a colour given in 0..1.
auto Near(float r, float g, float b, int tolerance) {
    return [=](int pr, int pg, int pb) {
        return std::abs(pr - static_cast<int>(std::lround(r * 255))) <= tolerance &&
               std::abs(pg - static_cast<int>(std::lround(g * 255))) <= tolerance &&
               std::abs(pb - static_cast<int>(std::lround(b * 255))) <= tolerance;
    };
}

class QuorvaneWindowTest : public ::testing::Test {
protected:
    /// Runs quorvane with a window; skips (or fails, when a display is required) when none opens.
    Outcome RunWindowed(std::vector<std::string> args) {
        args.insert(args.end(), {"--offline", "--quiet", "--window", "360x640", "--data-dir",
                                 (tmp / "data").string()});
        Outcome o = RunQuorvane(args, tmp.Path());
        if (o.ExitCode != 0 && o.Err.find("needs a window") != std::string::npos) {
            noWindow = true;
            if (DisplayRequired())
                ADD_FAILURE() << "no window under a required display: " << o.Err;
        }
        return o;
    }

    testsupport::TempDir tmp;
    bool noWindow = false;
};

TEST_F(QuorvaneWindowTest, AScriptedRunDrawsTheLevelTheCharacterAndTheInterface) {
    const auto early = tmp / "early.png";
    const auto late = tmp / "late.png";
    const Outcome run =
        RunWindowed({"--input", "2.5-3.5", "--seconds", "5", "--screenshot", early.string(),
                     "--screenshot-at", "1.5", "--screenshot", late.string(), "--screenshot-at",
                     "4", "--report", (tmp / "report.jsonl").string()});
    if (noWindow)
        GTEST_SKIP() << run.Err;
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const Picture a = Picture::Load(early);
    const Picture b = Picture::Load(late);
    ASSERT_EQ(a.Width, 360) << "the screenshot is the letterboxed screen of a 360x640 window";
    ASSERT_EQ(a.Height, 640);
    ASSERT_EQ(b.Width, 360);

    // Not blank: a lit scene and an interface have many colours.
    EXPECT_GT(a.ColourCount(), 200u);
    // The first ambiance's sky fills the space above the track (without a camera it is black):
    // a gradient of light blues.
    EXPECT_GT(a.Share(0.0, 0.15, 1.0, 0.35,
                      [](int r, int g, int bl) { return bl > 150 && bl > r + 25 && g > r; }),
              0.2);
    // The interface's level badge at the top left: its square in the first ambiance's "Shade"
    // (a dark green), and white digits on it.
    EXPECT_GT(a.Share(0.05, 0.04, 0.2, 0.12, Near(0.2f, 0.35f, 0.2f, 12)), 0.4);
    EXPECT_GT(a.Share(0.05, 0.04, 0.2, 0.12, Near(1.0f, 1.0f, 1.0f, 30)), 0.005);
    EXPECT_LT(a.Share(0.05, 0.04, 0.2, 0.12, Near(1.0f, 1.0f, 1.0f, 30)), 0.4);
    // The ground is green below the horizon.
    EXPECT_GT(
        a.Share(0.0, 0.5, 1.0, 1.0, [](int r, int g, int bl) { return g > r + 20 && g > bl + 20; }),
        0.1);
    // Once the first hold has put the tutorial away, the character shows yellow in the lower
    // middle.
    EXPECT_GT(b.Share(0.3, 0.5, 0.9, 0.95,
                      [](int r, int g, int bl) { return r > 150 && g > 100 && bl < 90 && r > g; }),
              0.01);
    // Time passed between the two: the pictures differ.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.Pixels.size(); ++i)
        differing += a.Pixels[i] != b.Pixels[i] ? 1 : 0;
    EXPECT_GT(differing, a.Pixels.size() / 20);
}

TEST_F(QuorvaneWindowTest, AScreenshotThatCannotBeWrittenFailsTheRunButLosesNothingElse) {
    const auto recording = tmp / "session.json";
    const Outcome run =
        RunWindowed({"--input", "1-2", "--seconds", "3", "--record", recording.string(),
                     "--screenshot", (tmp / "missing" / "x.png").string(), "--screenshot-at", "1",
                     "--report", (tmp / "report.jsonl").string()});
    if (noWindow)
        GTEST_SKIP() << run.Err;
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find("screenshot: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Out.find("x.png"), std::string::npos) << run.Out;
    // The session went on to its end: all its frames, the summary and the recording.
    EXPECT_TRUE(std::filesystem::exists(recording));
    const std::string report = e2e::ReadFile(tmp / "report.jsonl");
    EXPECT_NE(report.find("\"frames\":180"), std::string::npos) << report;
}

/// The report's lines as JSON, without the one field that depends on the machine.
std::vector<nlohmann::json> ReportLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(e2e::ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json value = nlohmann::json::parse(line);
        value.erase("wall_seconds");
        lines.push_back(std::move(value));
    }
    return lines;
}

TEST_F(QuorvaneWindowTest, AWindowedSessionReplaysHeadlessToTheSameGame) {
    const auto recording = tmp / "session.json";
    const auto windowReport = tmp / "window.jsonl";
    const Outcome run =
        RunWindowed({"--input", "2-3.2,5-5.6,8-11", "--seconds", "14", "--seed", "21", "--record",
                     recording.string(), "--report", windowReport.string()});
    if (noWindow)
        GTEST_SKIP() << run.Err;
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const auto replayReport = tmp / "replay.jsonl";
    const Outcome replay =
        RunQuorvane({"--headless", "--offline", "--quiet", "--replay", recording.string(),
                     "--data-dir", (tmp / "fresh").string(), "--report", replayReport.string()},
                    tmp.Path());
    ASSERT_EQ(replay.ExitCode, 0) << replay.Err;

    const auto windowed = ReportLines(windowReport);
    const auto replayed = ReportLines(replayReport);
    ASSERT_GT(windowed.size(), 10u);
    ASSERT_EQ(windowed.size(), replayed.size());
    for (std::size_t i = 0; i < windowed.size(); ++i)
        EXPECT_EQ(windowed[i], replayed[i]) << "line " << i;
}

/// Seconds from the start of `samples` (44.1 kHz) to each place where sound begins after at
/// least 50 ms of near silence.
std::vector<double> Onsets(const std::vector<std::int16_t>& samples) {
    constexpr int kQuiet = 2205;
    constexpr int kLevel = 300;
    std::vector<double> onsets;
    int quietRun = kQuiet;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < kLevel) {
            ++quietRun;
            continue;
        }
        if (quietRun >= kQuiet)
            onsets.push_back(static_cast<double>(i) / 44100.0);
        quietRun = 0;
    }
    return onsets;
}

TEST_F(QuorvaneWindowTest, TheCuesOfARunAreHeardAtTheirMomentsAndMuteSilencesThem) {
    // The sound device is OpenAL Soft's wave writer: what would be heard goes to a file.
    testsupport::WaveDevice::Install();
    const auto run = [&](const std::string& name, bool mute) {
        std::vector<std::string> args{"--input",    "1.5-2.5",  "--seconds",
                                      "3.5",        "--seed",   "3",
                                      "--realtime", "--report", (tmp / (name + ".jsonl")).string()};
        if (mute)
            args.push_back("--mute");
        Outcome o = RunWindowed(args);
        std::vector<double> cues;
        for (const auto& line : ReportLines(tmp / (name + ".jsonl"))) {
            if (line["event"] == "sound")
                cues.push_back(line["t"].get<double>());
        }
        return std::make_tuple(o, cues,
                               testsupport::WaveFile::Read(testsupport::WaveDevice::File()));
    };

    // Paced by the wall clock, so the game's seconds and the file's run together.
    const auto [heard, cues, wave] = run("heard", false);
    if (noWindow)
        GTEST_SKIP() << heard.Err;
    ASSERT_EQ(heard.ExitCode, 0) << heard.Err;
    ASSERT_EQ(wave.SampleRate, 44100);
    ASSERT_EQ(wave.Channels, 1);
    // The step out at 1.5 s and the return to cover after 2.5 s at least.
    ASSERT_GE(cues.size(), 2u);
    const std::vector<double> onsets = Onsets(wave.Samples);
    ASSERT_GE(onsets.size(), 2u) << "the run's cues are in the file";
    // The file starts when the device opens, a little before the first frame: the distance
    // between the first two cues is what must match.
    const auto second =
        std::find_if(cues.begin(), cues.end(), [&](double t) { return t > cues.front() + 0.3; });
    ASSERT_NE(second, cues.end());
    // Within a few milliseconds on an idle machine; a drawn frame that stalls (llvmpipe under the
    // sanitizers) runs the frames it owes in a burst, moving a cue by up to the stall.
    const double expected = onsets.front() + (*second - cues.front());
    const bool found = std::any_of(onsets.begin(), onsets.end(),
                                   [&](double t) { return std::abs(t - expected) < 0.15; });
    EXPECT_TRUE(found) << "no sound at " << expected << " s of the file";

    const auto [muted, mutedCues, silence] = run("muted", true);
    ASSERT_EQ(muted.ExitCode, 0) << muted.Err;
    EXPECT_EQ(mutedCues.size(), cues.size()) << "muted, the same cues are played";
    EXPECT_GT(silence.Samples.size(), 44100u * 3) << "the device ran the whole time";
    // Silence, but for OpenAL Soft's dither of its 16-bit output (one step either way).
    EXPECT_TRUE(std::all_of(silence.Samples.begin(), silence.Samples.end(), [](std::int16_t v) {
        return std::abs(v) <= 1;
    })) << "--mute writes silence";
}

}  // namespace
