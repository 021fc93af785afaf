// quorvane: plays the game in a desktop window, or without one (--headless, or when no display can
// be opened): the headless runner steps the same game loop, fed by an input script, a replay or
// the autoplay bot, reports what happened and prints a summary.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "app/DataFolder.h"
#include "app/DeploymentSettings.h"
#include "app/DesktopRunner.h"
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

// One line, valid UTF-8 and at most 240 characters ("quorvane: ", the message, "..." when cut),
// whatever a message picked up from the command line or a file.
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quorvane: %s\n", engine::content::Excerpt(line, 227).c_str());
    return code;
}

// Keeps the report's lines in memory until the start has been accepted, then writes them and
// everything after to the file: a refused start leaves an existing report as it was.
class DeferredFileBuffer final : public std::streambuf {
public:
    bool Open(const std::string& path) {
        _file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!_file)
            return false;
        _open = true;
        _file.write(_pending.data(), static_cast<std::streamsize>(_pending.size()));
        _pending.clear();
        return static_cast<bool>(_file);
    }
    bool Close() {
        if (!_open)
            return true;
        _file.close();
        return static_cast<bool>(_file);
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (!_open) {
            _pending.append(s, static_cast<std::size_t>(n));
            return n;
        }
        _file.write(s, n);
        return _file ? n : 0;
    }
    int sync() override {
        if (_open)
            _file.flush();
        return !_open || _file ? 0 : -1;
    }

private:
    std::ofstream _file;
    std::string _pending;
    bool _open = false;
};

// The report file could not be opened once the start was accepted.
class ReportOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the report cannot go to `path`, checked without creating or emptying it; empty if it can.
std::string ReportProblem(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "'" + path.string() + "' is a folder";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, ec))
        return "no folder '" + folder.string() + "'";
    const bool exists = std::filesystem::exists(path, ec);
    if (::access((exists ? path : folder).c_str(), W_OK) != 0)
        return "cannot write '" + path.string() + "'";
    return {};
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
    std::unique_ptr<DesktopRunner> desktop;
    if (!options.Headless) {
        std::string whyNot;
        desktop = DesktopRunner::TryOpen(options, whyNot);
        if (!desktop) {
            if (!options.Screenshots.empty())
                return Fail(ExitFailed, "--screenshot needs a window: " + whyNot);
            // The run the README's command gave before there was a window: the bot plays.
            const bool driven = options.Autoplay || !options.Input.empty() || options.Replay;
            std::fprintf(stderr, "quorvane: no window (%s); running headless%s instead\n",
                         engine::content::Excerpt(whyNot, 120).c_str(),
                         driven ? "" : " with the autoplay bot");
            options.Headless = true;
            if (!driven) {
                options.Autoplay = true;
                if (!options.Seconds && !options.Frames)
                    options.Seconds = 120.0;
            }
        }
    }

    const bool reportToStdout = options.Report && *options.Report == "-";
    const bool reportToFile = options.Report && !reportToStdout;
    if (reportToFile) {
        const std::string problem = ReportProblem(*options.Report);
        if (!problem.empty())
            return Fail(ExitBadInput, "--report: " + problem);
    }
    DeferredFileBuffer reportBuffer;
    std::ostream reportFile(&reportBuffer);
    std::ostream* report = reportToStdout ? &std::cout : reportToFile ? &reportFile : nullptr;

    HeadlessRunConfig config;
    config.Options = options;
    config.AssetsDir = options.Assets.value_or(QV_DEFAULT_ASSETS_DIR);
    config.Report = report;
    // Ctrl-C ends the run in order: the summary, then the shutdown that lets requests finish.
    config.StopRequested = &g_stopRequested;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    try {
        // The start is accepted once the game is built: from there on the report file is written.
        const auto openReport = [&] {
            if (reportToFile && !reportBuffer.Open(*options.Report))
                throw ReportOpenError("--report: cannot write '" + *options.Report + "'");
        };
        HeadlessRunSummary summary;
        if (desktop) {
            summary = desktop->Run(std::move(config), openReport);
        } else {
            HeadlessRunner runner(std::move(config));
            openReport();
            summary = runner.Run();
        }
        // The report owns standard output when it goes there.
        std::fputs(HeadlessRunner::Describe(summary).c_str(), reportToStdout ? stderr : stdout);
        if (!reportBuffer.Close())
            return Fail(ExitFailed, "--report: writing '" + *options.Report + "' failed");
        // The run went on, but what a failed file held or should have held is lost.
        return summary.FileFailures > 0 ? ExitFailed : ExitDone;
    } catch (const ReportOpenError& e) {
        return Fail(ExitFailed, e.what());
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
