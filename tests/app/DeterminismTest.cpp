// One headless game, run twice with one seed, must report the same moments in the same frames;
// the wall-clock figure is the only thing allowed to differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

std::filesystem::path Assets() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return (root != nullptr ? std::filesystem::path(root) : std::filesystem::path(".")) / "assets";
}

/// The report of one autoplayed run in fresh folders, without its wall-clock field.
std::string ReportOfRun(const std::string& seed) {
    testsupport::TempDir tmp;
    std::ofstream(tmp / "settings.json") << "{}";
    engine::CapturingLog log;
    std::ostringstream report;
    HeadlessRunConfig config;
    // Long enough to reach the random levels, whose chunks are drawn from the seeded generator.
    config.Options =
        RunOptions::Parse({"--headless", "--autoplay", "--offline", "--seconds", "180", "--dt",
                           "0.03125", "--seed", seed, "--data-dir", (tmp / "data").string(),
                           "--settings", (tmp / "settings.json").string()});
    config.AssetsDir = Assets();
    config.Report = &report;
    config.Log = &log;
    {
        HeadlessRunner runner(std::move(config));
        runner.Run();
    }
    std::string out;
    std::istringstream in(report.str());
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::ordered_json::parse(line);
        json.erase("wall_seconds");
        out += json.dump() + "\n";
    }
    return out;
}

TEST(DeterminismTest, OneSeedGivesOneReport) {
    const std::string first = ReportOfRun("11");
    const std::string second = ReportOfRun("11");
    EXPECT_EQ(first, second);
    // The run reached the random levels (entry 5), so the seed had something to decide.
    EXPECT_NE(first.find(R"("entry":5)"), std::string::npos) << first;

    // And it does decide: another seed draws other chunks. The summary names the seed, so it is
    // left out of this comparison.
    auto withoutSummary = [](const std::string& text) {
        return text.substr(0, text.rfind("{\"t\""));
    };
    EXPECT_NE(withoutSummary(ReportOfRun("12")), withoutSummary(first));
}

}  // namespace
