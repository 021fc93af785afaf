// The renderer on the heaviest shipped level (the one with the most objects at its start), as the
// window draws it at its default size of 540 x 960 under whatever GL the machine has (Mesa's
// llvmpipe software renderer on a machine without a GPU, under Xvfb): draw calls per frame with
// the batching and without it, the renderer's CPU time per frame beside the game update's, the
// frames per second including the GL's own work (glFinish), and the renderer's heap allocations
// per frame once its buffers have grown. Skipped without a display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "CountingAllocator.h"
#include "FixedLevels.h"
#include "ScratchFolder.h"
#include "app/DesktopRunner.h"
#include "app/HeadlessRunner.h"
#include "enemies/EnemiesManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/draw/Letterbox.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlFrameRenderer.h"
#include "platform/render/FixedScreen.h"
#include "support/GlTestContext.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

using bench::ScratchFolder;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kWarmUpFrames = 240;  // four seconds into the level: enemies awake, bullets out

using Clock = std::chrono::steady_clock;

/// The fixed level whose scene holds the most objects once it has loaded.
int HeaviestLevel(engine::ILog& log) {
    return bench::HighestFixedLevel(log, [](HeadlessRunner& runner) {
        return runner.Services().GetWorld().GetScene().ObjectCount();
    });
}

void BM_RenderHeaviestLevel(benchmark::State& state) {
    std::string why;
    auto gl = engine::testing::GlTestContext::TryCreate(kWidth, kHeight, why);
    if (!gl) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return;
    }
    engine::NullLog log;
    static const int level = HeaviestLevel(log);
    ScratchFolder data;
    HeadlessRunner runner(bench::FixedLevelConfig(level, data, log));
    engine::World& world = runner.Services().GetWorld();
    const engine::FixedScreen& screen = runner.Services().Screen();
    engine::GlFrameRenderer renderer(DesktopRunner::DefaultFontFile());
    renderer.SceneRenderer().SetBatching(state.range(0) != 0);
    const engine::Viewport viewport =
        engine::FitLetterbox(gl->Width(), gl->Height(), screen.Width(), screen.Height());
    const float dt = static_cast<float>(runner.FrameSeconds());
    for (int i = 0; i < kWarmUpFrames; ++i) {
        runner.Step();
        renderer.StepWorld(world.GetScene(), dt);
        renderer.Render(world.GetScene(), screen, gl->Width(), gl->Height(), viewport);
    }
    glFinish();

    double updateSeconds = 0.0;
    double renderSeconds = 0.0;
    double finishSeconds = 0.0;
    long long drawCalls = 0;
    long long objects = 0;
    std::uint64_t renderAllocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        runner.Step();
        const auto t1 = Clock::now();
        const std::uint64_t before = bench::AllocationCount();
        renderer.StepWorld(world.GetScene(), dt);
        renderer.Render(world.GetScene(), screen, gl->Width(), gl->Height(), viewport);
        renderAllocations += bench::AllocationCount() - before;
        const auto t2 = Clock::now();
        glFinish();
        const auto t3 = Clock::now();
        updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
        finishSeconds += std::chrono::duration<double>(t3 - t2).count();
        drawCalls += renderer.LastStats().DrawCalls;
        objects += renderer.LastStats().MeshObjects;
        ++frames;
    }
    const std::string errors = engine::gl::TakeErrors();
    if (!errors.empty())
        bench::ReportFailure("BM_RenderHeaviestLevel: GL errors: " + errors);
    const double n = static_cast<double>(frames);
    state.counters["level"] = level + 1;
    state.counters["draw_calls"] = static_cast<double>(drawCalls) / n;
    state.counters["mesh_objects"] = static_cast<double>(objects) / n;
    state.counters["update_ms"] = updateSeconds * 1000.0 / n;
    state.counters["render_cpu_ms"] = renderSeconds * 1000.0 / n;
    state.counters["fps_render_gl"] = n / (renderSeconds + finishSeconds);
    state.counters["render_allocs"] = static_cast<double>(renderAllocations) / n;
    char line[200];
    std::snprintf(line, sizeof line,
                  "render, level %d, batching %s: %.1f draw calls, %.2f ms renderer CPU, %.2f ms "
                  "update, %.1f frames/s with the GL's work, %.2f allocations per frame",
                  level + 1, state.range(0) != 0 ? "on" : "off", static_cast<double>(drawCalls) / n,
                  renderSeconds * 1000.0 / n, updateSeconds * 1000.0 / n,
                  n / (renderSeconds + finishSeconds), static_cast<double>(renderAllocations) / n);
    bench::AddSummaryLine(line);
}
BENCHMARK(BM_RenderHeaviestLevel)->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
