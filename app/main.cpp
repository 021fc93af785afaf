// quorvane: plays the game. Without a window for now: the headless runner steps the game loop,
// fed by an input script or the autoplay bot, reports what happened and prints a summary.
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/DataFolder.h"
#include "app/DeploymentSettings.h"
#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "platform/json/Content.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadInput = 2;

volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) {
    g_stopRequested = 1;
}

int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quorvane: %s\n", line.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    try {
        options = RunOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const RunOptionsError& e) {
        return Fail(ExitBadInput, e.what());
    }
    if (options.Help) {
        std::fputs(RunOptions::HelpText().c_str(), stdout);
        return ExitDone;
    }
    if (!options.Headless) {
        std::fprintf(stderr,
                     "quorvane: the desktop window is not built yet; running headless instead\n");
    }

    const bool reportToStdout = options.Report && *options.Report == "-";
    std::ofstream reportFile;
    if (options.Report && !reportToStdout) {
        reportFile.open(*options.Report, std::ios::out | std::ios::trunc);
        if (!reportFile)
            return Fail(ExitBadInput, "--report: cannot write '" + *options.Report + "'");
    }
    std::ostream* report = reportToStdout ? &std::cout : options.Report ? &reportFile : nullptr;

    HeadlessRunConfig config;
    config.Options = options;
    config.AssetsDir = options.Assets.value_or(QV_DEFAULT_ASSETS_DIR);
    config.Report = report;
    // Ctrl-C ends the run in order: the summary, then the shutdown that stores pending events.
    config.StopRequested = &g_stopRequested;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    try {
        HeadlessRunner runner(std::move(config));
        const HeadlessRunSummary summary = runner.Run();
        // The report owns standard output when it goes there.
        std::fputs(HeadlessRunner::Describe(summary).c_str(), reportToStdout ? stderr : stdout);
        if (reportFile.is_open()) {
            reportFile.close();
            if (!reportFile)
                return Fail(ExitFailed, "--report: writing '" + *options.Report + "' failed");
        }
        return ExitDone;
    } catch (const engine::content::ContentError& e) {
        return Fail(ExitBadInput, e.what());
    } catch (const engine::SettingsError& e) {
        return Fail(ExitBadInput, e.what());
    } catch (const engine::DataFolderError& e) {
        return Fail(ExitBadInput, e.what());
    } catch (const std::exception& e) {
        return Fail(ExitFailed, e.what());
    }
}
