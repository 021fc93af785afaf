#include "app/DesktopRunner.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/audio/SoundMixer.h"
#include "platform/core/World.h"
#include "platform/desktop/ImGuiDebugPanel.h"
#include "platform/desktop/SdlControllers.h"
#include "platform/desktop/SdlInputMapper.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/draw/Letterbox.h"
#include "platform/draw/PngWriter.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlFrameRenderer.h"
#include "platform/openal/OpenAlOutput.h"
#include "platform/render/FixedScreen.h"
#include "ui/DebugOptions.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Game-time comparisons tolerate the rounding of summed frame steps.
constexpr double TimeEpsilon = 1e-9;
/// The most real time one displayed frame may catch up on: a stall (a window drag, a debugger)
/// slows the game down instead of running a burst of frames.
constexpr double MaxCatchUpSeconds = 0.25;

/// A screenshot still to take.
struct PendingShot {
    std::string File;
    std::optional<double> At;
    bool Taken = false;
};

/// Runs its action once: at Run(), or when it goes out of scope.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> action) : _action(std::move(action)) {}
    ~ScopeExit() { Run(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void Run() {
        if (_action)
            std::exchange(_action, nullptr)();
    }

private:
    std::function<void()> _action;
};

std::string StampedScreenshotName() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", &utc);
    return name;
}

}  // namespace

struct DesktopRunner::State {
    std::unique_ptr<engine::SdlWindow> Window;
};

const char* DesktopRunner::DefaultFontFile() {
    return QV_FONT_FILE;
}

DesktopRunner::DesktopRunner() : _state(std::make_unique<State>()) {}

DesktopRunner::~DesktopRunner() = default;

std::unique_ptr<DesktopRunner> DesktopRunner::TryOpen(const RunOptions& options,
                                                      std::string& whyNot) {
    engine::WindowOptions window;
    window.Width = options.WindowWidth;
    window.Height = options.WindowHeight;
    auto opened = engine::SdlWindow::TryOpen(window, whyNot);
    if (!opened)
        return nullptr;
    std::unique_ptr<DesktopRunner> runner(new DesktopRunner());
    runner->_state->Window = std::move(opened);
    return runner;
}

HeadlessRunSummary DesktopRunner::Run(HeadlessRunConfig config,
                                      const std::function<void()>& onStarted) {
    engine::SdlWindow& window = *_state->Window;
    const RunOptions options = config.Options;
    const bool scripted = options.Autoplay || !options.Input.empty() || options.Replay.has_value();
    const bool external = !scripted;
    config.ExternalInput = external;
    config.Unlimited = !options.Seconds && !options.Frames && !options.Replay;
    // Scripted runs advance one world frame per drawn frame: a screenshot at a moment of game
    // time shows the same picture on a fast machine and a slow one.
    const bool lockstep = scripted && !options.Realtime;

    HeadlessRunner runner(std::move(config));
    if (onStarted)
        onStarted();
    const bool recording = options.Record.has_value();
    engine::DesktopServices& services = runner.Services();
    engine::FixedScreen& screen = services.Screen();
    if (window.Dpi() > 0.0f)
        screen.SetDpi(window.Dpi());
    const glm::vec2 screenSize(static_cast<float>(screen.Width()),
                               static_cast<float>(screen.Height()));

    engine::GlFrameRenderer renderer(DefaultFontFile());
    engine::GlRenderStage renderStage(renderer);
    engine::World& world = services.GetWorld();
    world.SetStage(engine::FrameStageSlot::Render, &renderStage);
    engine::SdlInputMapper mapper(services.Input(), screenSize);
    engine::SdlControllers controllers;
    services.Haptics().SetRumble(&controllers);
    // The sound device: a machine without one plays on in silence.
    std::string noSound;
    std::unique_ptr<engine::OpenAlOutput> audio =
        engine::OpenAlOutput::TryOpen(engine::OpenAlOutput::DefaultVoices, noSound);
    engine::SoundMixer& sound = services.Sound();
    if (audio != nullptr) {
        try {
            sound.SetOutput(audio.get());
            services.Log().Log("sound: " + audio->DeviceName());
        } catch (const std::runtime_error& e) {
            // The device would not take the sounds (the mixer let go of it again).
            services.Log().LogWarning(std::string("sound: ") + e.what() +
                                      "; the game plays on in silence");
            audio.reset();
        }
    } else {
        services.Log().LogWarning("sound: " + noSound + "; the game plays on in silence");
    }
    sound.SetMuted(options.Mute);
    engine::ImGuiDebugPanel panel(services.DebugPanel());
    panel.Attach(window.Handle(), window.Context());
    panel.SetSound(&sound);
    // The haptics, the mixer and the world let go of the controllers, the sound device and the
    // renderer before these go, whichever way the loop ends.
    ScopeExit detach([&] {
        services.Haptics().SetRumble(nullptr);
        sound.SetOutput(nullptr);
        world.SetStage(engine::FrameStageSlot::Render, nullptr);
    });

    engine::Viewport pointViewport;
    const auto relayout = [&] {
        pointViewport =
            engine::FitLetterbox(window.Width(), window.Height(), screen.Width(), screen.Height());
        mapper.SetWindowLayout(window.Width(), window.Height(), pointViewport);
    };
    relayout();
    const auto toScreen = [&](float x, float y) {
        return engine::WindowToScreen({x, y}, window.Height(), pointViewport, screenSize);
    };

    std::vector<PendingShot> shots;
    for (const ScreenshotRequest& request : options.Screenshots)
        shots.push_back({request.File, request.At, false});
    bool screenshotKey = false;
    // A screenshot that cannot be written is reported and counted, and the session goes on: what
    // was played is still recorded and saved.
    int shotFailures = 0;
    std::string firstShotFailure;
    const auto writeShot = [&](const std::string& file, const engine::Viewport& viewport) {
        try {
            engine::WritePng(file, viewport.Width, viewport.Height,
                             engine::GlFrameRenderer::ReadPixels(viewport));
            return true;
        } catch (const std::exception& e) {
            services.Log().LogError(std::string("screenshot: ") + e.what());
            if (shotFailures++ == 0)
                firstShotFailure =
                    std::filesystem::path(file).filename().string() + ": " + e.what();
            return false;
        }
    };

    const double step = runner.FrameSeconds();
    double accumulator = 0.0;
    auto last = Clock::now();
    double updateMs = 0.0;
    double renderMs = 0.0;
    double frameMs = 0.0;
    bool running = true;
    bool budgetSpent = false;

    const auto shotDue = [&] {
        const double now = runner.GameSeconds();
        return std::any_of(shots.begin(), shots.end(), [&](const PendingShot& s) {
            return !s.Taken && s.At && now + TimeEpsilon >= *s.At;
        });
    };
    const auto draw = [&](bool finalFrame) {
        const auto renderStart = Clock::now();
        const engine::Viewport viewport = window.ScreenViewport(screen.Width(), screen.Height());
        renderer.Render(world.GetScene(), screen, window.DrawableWidth(), window.DrawableHeight(),
                        viewport);
#ifndef NDEBUG
        engine::gl::ThrowOnErrors("the frame");
#endif
        // Screenshots show the game, not the developer panel drawn over it.
        const double now = runner.GameSeconds();
        for (PendingShot& shot : shots) {
            const bool due = finalFrame || (shot.At && now + TimeEpsilon >= *shot.At);
            if (shot.Taken || !due)
                continue;
            if (shot.At && now + TimeEpsilon < *shot.At) {
                services.Log().LogWarning("screenshot " + shot.File +
                                          ": the run ended before its moment; taken at the end");
            }
            writeShot(shot.File, viewport);
            shot.Taken = true;
        }
        if (screenshotKey) {
            screenshotKey = false;
            const auto file = services.DataPath() / StampedScreenshotName();
            if (writeShot(file.string(), viewport))
                services.Log().Log("screenshot written: " + file.string());
        }
        renderMs = std::chrono::duration<double, std::milli>(Clock::now() - renderStart).count();
        if (panel.Visible()) {
            engine::DebugFigures figures;
            runner.FillFigures(figures);
            figures.FrameMilliseconds = frameMs;
            figures.UpdateMilliseconds = updateMs;
            figures.RenderMilliseconds = renderMs;
            figures.DrawCalls = renderer.LastStats().DrawCalls;
            // An option that fails (a reset that cannot delete a file) stops there; the session
            // goes on and the run's exit code says so.
            try {
                panel.Draw(figures);
            } catch (const std::filesystem::filesystem_error& e) {
                runner.DebugOptionFailed(e);
            } catch (const ResetRefused& e) {
                runner.DebugOptionFailed(e);
            }
        }
        window.Swap();
    };

    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                running = false;
                continue;
            }
            if (event.type == SDL_WINDOWEVENT &&
                (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 event.window.event == SDL_WINDOWEVENT_RESIZED)) {
                relayout();
            }
            controllers.Handle(event);
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                if (event.key.keysym.sym == SDLK_F1) {
                    panel.Toggle();
                    // The panel takes the mouse: a hold under way must not stay pressed.
                    mapper.ReleaseAll();
                    continue;
                }
                if (event.key.keysym.sym == SDLK_F12) {
                    screenshotKey = true;
                    continue;
                }
            }
            // The panel may take the keyboard or the mouse, but a release always reaches the
            // game: a key held before the panel took it must not stay down.
            const bool release = event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP ||
                                 event.type == SDL_FINGERUP;
            if (panel.Handle(event) && !release)
                continue;
            if (!external)
                continue;
            // A press taps the interface button under it (between frames, as the headless
            // runner's presses), then holds the screen.
            if (release) {
                mapper.Handle(event);
                continue;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
                runner.Tap(toScreen(static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y)));
            } else if (event.type == SDL_FINGERDOWN) {
                runner.Tap(toScreen(event.tfinger.x * static_cast<float>(window.Width()),
                                    event.tfinger.y * static_cast<float>(window.Height())));
            }
            mapper.Handle(event);
        }
        if (!running)
            break;

        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        frameMs = elapsed * 1000.0;
        last = now;
        const auto updateStart = Clock::now();
        if (lockstep) {
            if (!runner.Step()) {
                budgetSpent = true;
                break;
            }
        } else {
            accumulator += std::min(elapsed, MaxCatchUpSeconds);
            while (accumulator + TimeEpsilon >= step) {
                if (!runner.Step()) {
                    budgetSpent = true;
                    break;
                }
                accumulator -= step;
                // Draw the moment a screenshot is due, not the frames after it.
                if (shotDue())
                    break;
            }
        }
        updateMs = std::chrono::duration<double, std::milli>(Clock::now() - updateStart).count();
        if (budgetSpent)
            break;
        draw(false);
        if (!lockstep && elapsed < 0.001)
            SDL_Delay(1);
    }
    // The last picture: shots asked for at the end of the run, and the ones whose moment the
    // run did not reach.
    draw(true);
    detach.Run();
    if (recording && panel.OptionsRun() > 0) {
        services.Log().LogWarning(
            "--record: the developer panel's options changed the game during the session; the "
            "recording does not hold them, so its replay will differ from it");
    }
    HeadlessRunSummary summary = runner.Finish();
    if (shotFailures > 0) {
        if (summary.FileFailures++ == 0)
            summary.FirstFileFailure = firstShotFailure;
        summary.FileFailures += shotFailures - 1;
    }
    return summary;
}
