// The grass bend on the heaviest shipped level (the one with the most grass blades once its
// patches have filled): every blade of the grass batches bent around the character and three
// more effectors, as the draw list does once per frame, beside a plain loop over a flat array of
// blade positions doing the same arithmetic; and the heap allocations of that per-frame work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "CountingAllocator.h"
#include "FixedLevels.h"
#include "ScratchFolder.h"
#include "app/HeadlessRunner.h"
#include "level/GrassManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/draw/GrassBend.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

using bench::ScratchFolder;
using Clock = std::chrono::steady_clock;

// A level without a GrassManager, or whose manager has no pool yet, counts as zero blades rather
// than failing, so it can still be ranked against the others.
std::size_t BladesOf(HeadlessRunner& runner) {
    const auto* grass = runner.Services().GetWorld().GetScene().FindObjectOfType<GrassManager>();
    return grass != nullptr && grass->GrassPool() != nullptr ? grass->GrassPool()->Picked().size()
                                                             : 0;
}

/// The fixed level with the most blades once its patches have started.
int GrassiestLevel(engine::ILog& log) {
    return bench::HighestFixedLevel(log, BladesOf);
}

/// The peer: the same arithmetic as GrassBend::TipOffset over (x, y, z, height) records.
void PlainBend(std::span<const glm::vec4> blades, std::span<const glm::vec4> effectors,
               float radius, float strength, std::span<glm::vec4> out) {
    // The radius must not be zero, since its inverse scales the distances, and out needs room for
    // at least as many entries as there are blades.
    const float radius2 = radius * radius;
    const float inverseRadius = 1.0f / radius;
    for (std::size_t i = 0; i < blades.size(); ++i) {
        const glm::vec4 b = blades[i];
        float pushX = 0.0f;
        float pushZ = 0.0f;
        for (const glm::vec4& e : effectors) {
            const float dx = b.x - e.x;
            const float dy = b.y - e.y;
            const float dz = b.z - e.z;
            const float distance2 = dx * dx + dy * dy + dz * dz;
            const float across2 = dx * dx + dz * dz;
            // Reach is measured in three dimensions but the push is only horizontal. An effector
            // straight above or below the blade gives no direction to push in, and skipping it
            // also keeps the division by the horizontal distance from dividing by zero.
            if (distance2 >= radius2 || across2 < 1e-8f)
                continue;
            // Linear falloff times the unit horizontal direction, folded into one factor. With
            // radius 2 and an effector 1 unit away along x at the same height, scale is (1 - 0.5)
            // / 1 = 0.5, so the blade gets a push of 0.5 along x before strength is applied.
            const float scale = (1.0f - std::sqrt(distance2) * inverseRadius) / std::sqrt(across2);
            pushX += dx * scale;
            pushZ += dz * scale;
        }
        pushX *= strength;
        pushZ *= strength;
        float lean2 = pushX * pushX + pushZ * pushZ;
        // Nothing in reach, or pushes that cancel out. The zero has to be written because out is
        // reused from frame to frame.
        if (lean2 == 0.0f) {
            out[i] = glm::vec4(0.0f);
            continue;
        }
        // Several effectors can add up to more than one full push, so the lean is capped at
        // strength with its direction kept. At strength 0.6, a summed lean of 0.9 is shrunk by
        // 0.667 to 0.6.
        if (lean2 > strength * strength) {
            const float shrink = strength / std::sqrt(lean2);
            pushX *= shrink;
            pushZ *= shrink;
            lean2 = strength * strength;
        }
        // Leaning a blade of fixed length lowers its tip by about lean² / (2 · height): a lean of
        // 0.4 on a blade 1 unit tall drops it 0.08. The floor of 1e-3 avoids dividing by zero, and
        // the outer min keeps the tip from sinking below the root.
        const float drop = std::min(0.5f * lean2 / std::max(b.w, 1e-3f), b.w);
        out[i] = {pushX, 0.0f, pushZ, drop};
    }
}

void BM_GrassBendHeaviestLevel(benchmark::State& state) {
    engine::NullLog log;
    // Static, so the search through the levels runs once per process even if the benchmark
    // function is entered again.
    static const int level = GrassiestLevel(log);
    // Declared before the runner that is configured with it, so it is destroyed after the runner.
    ScratchFolder data;
    HeadlessRunner runner(bench::FixedLevelConfig(level, data, log));
    runner.Step();
    engine::Scene& scene = runner.Services().GetWorld().GetScene();
    const engine::Camera* camera = engine::Camera::Main(scene);
    if (camera == nullptr) {
        state.SkipWithError("the game scene has no main camera");
        return;
    }
    const engine::ViewInfo view = engine::ViewInfo::Of(*camera, 540.0f / 960.0f);

    // The character, and three more effectors walking the grass margins near it.
    const glm::vec3 character = runner.Services()
                                    .GetWorld()
                                    .GetScene()
                                    .FindObjectOfType<GrassManager>()
                                    ->Positions()
                                    .front();
    const std::vector<glm::vec4> effectors{glm::vec4(character, 0.0f),
                                           {-3.0f, 0.0f, character.z + 8.0f, 0.0f},
                                           {3.5f, 0.0f, character.z + 20.0f, 0.0f},
                                           {-3.5f, 4.0f, character.z + 40.0f, 0.0f}};
    // These globals outlive this function, so they are reset once the last build is done. The
    // plain loop gets the same vector directly, which keeps both sides bending around the same
    // points.
    engine::Shader::SetGlobalVectorArray(engine::GrassBend::PositionsGlobal, effectors);
    engine::Shader::SetGlobalFloat(engine::GrassBend::CountGlobal,
                                   static_cast<float>(effectors.size()));

    engine::SceneDrawList list;
    // After these two builds the list stays untouched until the results are compared, because the
    // batch ranges and the flat copy both refer to this state.
    list.Build(scene, view);
    list.Build(scene, view);  // the buffers have grown

    // The grass batches' instances, and the plain peer's flat copy of the same blades.
    std::vector<glm::vec4> flat;
    engine::GrassBendSettings settings;
    for (const engine::DrawBatch& batch : list.Opaque()) {
        if (batch.Kind != engine::ProgramKind::Grass)
            continue;
        // The last grass batch's settings remain here and serve the plain loop for all blades, so
        // the comparison relies on the grass batches sharing one radius and strength.
        settings = engine::GrassBend::SettingsOf(*batch.Mat);
        for (int i = batch.First; i < batch.First + batch.Count; ++i) {
            const glm::mat4& m = list.Matrices()[static_cast<std::size_t>(i)];
            // Column 3 holds the blade's root position. The length of column 1 is the vertical
            // scale, taken as the height, and rotation does not change it.
            flat.emplace_back(m[3].x, m[3].y, m[3].z, glm::length(glm::vec3(m[1])));
        }
    }
    if (flat.empty()) {
        state.SkipWithError("the level has no grass");
        return;
    }
    // Sized for every matrix, not just grass, so a batch's First indexes it directly; the plain
    // results are packed blade after blade.
    std::vector<glm::vec4> ours(list.Matrices().size());
    std::vector<glm::vec4> plain(flat.size());

    double oursSeconds = 0.0;
    double plainSeconds = 0.0;
    std::uint64_t allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // As the draw list does per frame: the effectors, each grass batch's settings, the bend.
        const std::uint64_t before = bench::AllocationCount();
        const auto t0 = Clock::now();
        const std::span<const glm::vec4> now = engine::GrassBend::Effectors();
        for (const engine::DrawBatch& batch : list.Opaque()) {
            if (batch.Kind != engine::ProgramKind::Grass)
                continue;
            const auto first = static_cast<std::size_t>(batch.First);
            const auto count = static_cast<std::size_t>(batch.Count);
            engine::GrassBend::Apply(list.Matrices().subspan(first, count), now,
                                     engine::GrassBend::SettingsOf(*batch.Mat),
                                     std::span<glm::vec4>(ours).subspan(first, count));
        }
        const auto t1 = Clock::now();
        allocations += bench::AllocationCount() - before;
        PlainBend(flat, effectors, settings.Radius, settings.Strength, plain);
        const auto t2 = Clock::now();
        // Keeps the compiler from dropping either bend as unused work; it sits after the last
        // clock reading, so it costs neither side time.
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
    }
    // Both must have bent the same blades the same way.
    std::size_t k = 0;
    // Walks the batches in the order that filled the flat copy, so k stays in step. With grass
    // batches at 10 (2 blades) and 50 (3 blades), instance 50 pairs with k = 2.
    for (const engine::DrawBatch& batch : list.Opaque()) {
        if (batch.Kind != engine::ProgramKind::Grass)
            continue;
        for (int i = batch.First; i < batch.First + batch.Count; ++i, ++k) {
            if (glm::length(ours[static_cast<std::size_t>(i)] - plain[k]) > 1e-4f) {
                bench::ReportFailure("BM_GrassBendHeaviestLevel: the bends differ at blade " +
                                     std::to_string(k));
                return;
            }
        }
    }
    // A steady frame's whole draw list (walk, sort, bend) allocates nothing either.
    constexpr int kBuilds = 50;
    // This count is reported as a total over all the builds, while the time is divided down to one
    // build.
    const std::uint64_t beforeBuild = bench::AllocationCount();
    const auto b0 = Clock::now();
    for (int i = 0; i < kBuilds; ++i)
        list.Build(scene, view);
    const double buildMs =
        std::chrono::duration<double>(Clock::now() - b0).count() * 1000.0 / kBuilds;
    const std::uint64_t buildAllocations = bench::AllocationCount() - beforeBuild;
    engine::Shader::ResetGlobals();

    const double n = static_cast<double>(frames);
    const double oursMs = oursSeconds * 1000.0 / n;
    const double plainMs = plainSeconds * 1000.0 / n;
    state.counters["level"] = level + 1;
    state.counters["blades"] = static_cast<double>(flat.size());
    state.counters["bend_ms"] = oursMs;
    state.counters["plain_ms"] = plainMs;
    // Above 1 means the engine's bend is slower than the plain loop.
    state.counters["ratio"] = oursMs / plainMs;
    state.counters["bend_allocs"] = static_cast<double>(allocations) / n;
    state.counters["list_allocs"] = static_cast<double>(buildAllocations);
    state.counters["list_ms"] = buildMs;
    char line[320];
    std::snprintf(line, sizeof line,
                  "grass bend, level %d, %zu blades, %zu effectors: %.3f ms per frame, plain loop "
                  "%.3f ms (%.2fx); %.2f allocations per frame; a whole draw-list build %.3f ms, "
                  "%llu allocations in %d",
                  level + 1, flat.size(), effectors.size(), oursMs, plainMs, oursMs / plainMs,
                  static_cast<double>(allocations) / n, buildMs,
                  static_cast<unsigned long long>(buildAllocations), kBuilds);
    bench::AddSummaryLine(line);
}
// The fixed count gives one run and so one summary line. The library's own time column covers both
// bends together; the separate figures are in the counters.
BENCHMARK(BM_GrassBendHeaviestLevel)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
