// quorvane in a web page: the command line comes from the page's address (?args=...), the content
// and the font from the files packed with the page, the saved files from IndexedDB (mounted at
// /data before main runs), the deployment settings from a settings.json beside the page. The game
// then runs on the browser's animation frames until its frame budget (if any) is spent. The report
// lines go to the console, one JSON object per line, as `quorvane --report -` prints them.
#include <emscripten/console.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/DataFolder.h"
#include "app/DeploymentSettings.h"
#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "app/WebRunner.h"
#include "platform/json/Content.h"
#include "platform/web/PersistentFolder.h"

namespace {

constexpr const char* AssetsFolder = "/assets";
constexpr const char* DataFolderPath = "/data";
constexpr const char* SettingsFile = "/settings.json";

/// Whole lines to the console, one message each.
class ConsoleLineBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (ch == '\n') {
            emscripten_console_log(_line.c_str());
            _line.clear();
        } else {
            _line.push_back(ch);
        }
        return c;
    }

private:
    std::string _line;
};

ConsoleLineBuffer g_reportBuffer;
std::ostream g_report(&g_reportBuffer);
std::unique_ptr<WebRunner> g_runner;
std::string g_optionsJson;

// clang-format off
EM_JS(void, PageFailed, (const char* why), {
    const q = window.quorvane;
    if (q) {
        q.status = "failed";
        q.error = UTF8ToString(why);
        if (q.onFailed)
            q.onFailed(q.error);
    }
});
// clang-format on

// clang-format off
EM_JS(void, PageFinished, (const char* note), {
    const q = window.quorvane;
    if (q) {
        q.status = "finished";
        if (q.onFinished)
            q.onFinished(UTF8ToString(note));
    }
});
// clang-format on

/// The page shows why the game stopped (or did not start).
void Failed(const std::string& why) {
    const std::string line = engine::content::Excerpt(why, 227);
    std::fprintf(stderr, "quorvane: %s\n", line.c_str());
    PageFailed(line.c_str());
}

/// Options that name files of the machine or a window have no meaning in a page.
std::string BrowserRefusal(const RunOptions& o) {
    const char* option = o.Headless                     ? "--headless"
                         : o.DataDir                    ? "--data-dir"
                         : o.SettingsFile               ? "--settings"
                         : o.Report && *o.Report != "-" ? "--report"
                         : o.Assets                     ? "--assets"
                         : o.Record                     ? "--record"
                         : o.Replay                     ? "--replay"
                         : !o.Screenshots.empty()       ? "--screenshot"
                         : o.WindowWidth != 0           ? "--window"
                                                        : nullptr;
    if (option == nullptr)
        return {};
    return std::string(option) +
           ": not available in the browser (the page keeps its files in IndexedDB and reads "
           "settings.json beside it)";
}

void Tick() {
    try {
        if (g_runner->Frame())
            return;
        emscripten_cancel_main_loop();
        const HeadlessRunSummary summary = g_runner->Finish();
        std::fputs(HeadlessRunner::Describe(summary).c_str(), stdout);
        std::fflush(stdout);
        PageFinished("the run is over; its summary is in the console");
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        Failed(e.what());
    }
}

}  // namespace

extern "C" {

/// The overlay's list of debug options (JSON; valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* qv_debug_options() {
    g_optionsJson = g_runner ? g_runner->DebugOptionsJson() : std::string("{}");
    return g_optionsJson.c_str();
}

/// Presses an action (set = 0) or enters a value (set = 1); 1 when the option was found.
EMSCRIPTEN_KEEPALIVE int qv_debug_run(const char* container, const char* option, int set,
                                      int value) {
    if (!g_runner)
        return 0;
    try {
        return g_runner->RunDebugOption(container, option, set != 0, value) ? 1 : 0;
    } catch (const std::exception& e) {
        // The option broke the game (its own failures, a reset refused, are counted and go on).
        emscripten_cancel_main_loop();
        Failed(e.what());
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE void qv_sound(float volume, int muted) {
    if (g_runner)
        g_runner->SetSound(volume, muted != 0);
}

EMSCRIPTEN_KEEPALIVE void qv_release_input() {
    if (g_runner)
        g_runner->ReleaseInput();
}

EMSCRIPTEN_KEEPALIVE int qv_development() {
    return g_runner && g_runner->IsDevelopmentBuild() ? 1 : 0;
}
}

int main(int argc, char** argv) {
    RunOptions options;
    try {
        options = RunOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const RunOptionsError& e) {
        Failed(e.what());
        return 2;
    }
    if (options.Help) {
        std::fputs(RunOptions::HelpText().c_str(), stdout);
        std::fflush(stdout);
        PageFinished("the options are listed in the console");
        return 0;
    }
    if (const std::string refusal = BrowserRefusal(options); !refusal.empty()) {
        Failed(refusal);
        return 2;
    }
    options.DataDir = DataFolderPath;
    std::error_code ec;
    if (std::filesystem::exists(SettingsFile, ec))
        options.SettingsFile = SettingsFile;

    // From the first file the game writes on, the stored folder follows every change.
    engine::web::PersistFolder(DataFolderPath);

    HeadlessRunConfig config;
    config.Options = options;
    config.AssetsDir = AssetsFolder;
    config.Report = &g_report;
    try {
        g_runner = std::make_unique<WebRunner>(std::move(config));
    } catch (const std::exception& e) {
        Failed(e.what());
        return 1;
    }
    // The browser's animation frames drive the game; main returns and the page lives on.
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
}
