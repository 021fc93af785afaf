// The real game over a long run, as `quorvane --headless --autoplay --offline` plays it (the
// composed game scene from assets/, the autoplay bot at the controls, the network unreachable),
// with the counting allocator: each frame's allocations, sorted by whether the frame created an
// HTTP request or loaded a level. The aim is that every other frame allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "CountingAllocator.h"
#include "app/HeadlessRunner.h"
#include "platform/core/Log.h"
#include "platform/http/CurlHttpClient.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

constexpr long kFrames = 108000;     // 30 minutes of play at 60 frames per second
constexpr long kWarmUpFrames = 600;  // the first 10 s: pools and buffers reach their size
constexpr std::size_t kListed = 12;  // frames named in the summary

/// A fresh data folder, removed afterwards, so every run starts from level 0.
struct ScratchFolder {
    std::filesystem::path Path;
    ScratchFolder() {
        std::random_device seed;
        Path = std::filesystem::temp_directory_path() / ("qv-bench-game-" + std::to_string(seed()));
        std::filesystem::create_directories(Path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

struct FrameClass {
    long long Frames = 0;
    long long Allocations = 0;
};

void BM_GameAutoplayFrameAllocations(benchmark::State& state) {
    const bool report = std::getenv("QV_REPORT_FRAME_ALLOCATIONS") != nullptr;
    ScratchFolder data;
    engine::NullLog log;
    HeadlessRunConfig config;
    config.Options.Headless = true;
    config.Options.Autoplay = true;
    config.Options.Offline = true;
    config.Options.Quiet = true;
    config.Options.Seed = 1;
    config.Options.Frames = kFrames;
    config.Options.DataDir = data.Path.string();
    config.AssetsDir = QV_ASSETS_DIR;
    config.Log = &log;

    FrameClass warmUp, http, ended, level, quiet;
    std::vector<long> allocatingQuiet;  // frame numbers, reserved so that listing them is free
    allocatingQuiet.reserve(static_cast<std::size_t>(kFrames));
    std::uint64_t lastAllocations = 0;
    std::uint64_t lastRequests = 0;
    std::size_t lastInFlight = 0;
    int lastLevelLoads = 0;
    engine::CurlHttpClient* client = nullptr;
    config.AfterFrame = [&](long frame, int levelLoads) {
        const std::uint64_t allocations = bench::AllocationCount();
        const std::uint64_t requests = client->RequestsCreated();
        const std::size_t inFlight = client->InFlightCount();
        const auto made = static_cast<long long>(allocations - lastAllocations);
        // A request that ends hands over its answer or its error text: that frame is counted
        // apart, beside those that start one.
        FrameClass& c = frame <= kWarmUpFrames         ? warmUp
                        : requests != lastRequests     ? http
                        : inFlight < lastInFlight      ? ended
                        : levelLoads != lastLevelLoads ? level
                                                       : quiet;
        ++c.Frames;
        c.Allocations += made;
        if (&c == &quiet && made > 0) {
            allocatingQuiet.push_back(frame);
            if (report) {
                std::printf("frame %ld: %lld allocations, the first was number %llu\n", frame, made,
                            static_cast<unsigned long long>(lastAllocations + 1));
            }
        }
        lastRequests = requests;
        lastInFlight = inFlight;
        lastLevelLoads = levelLoads;
        lastAllocations = bench::AllocationCount();  // the lines above may have printed
    };

    HeadlessRunSummary summary;
    for (auto _ : state) {
        HeadlessRunner runner(config);
        client = &runner.Services().Http();
        lastRequests = client->RequestsCreated();
        lastInFlight = client->InFlightCount();
        lastAllocations = bench::AllocationCount();
        summary = runner.Run();
    }

    state.counters["quiet_frames"] = static_cast<double>(quiet.Frames);
    state.counters["quiet_allocs"] = static_cast<double>(quiet.Allocations);
    state.counters["quiet_frames_allocating"] = static_cast<double>(allocatingQuiet.size());
    std::string listed;
    for (std::size_t i = 0; i < allocatingQuiet.size() && i < kListed; ++i)
        listed += (i > 0 ? ", " : "") + std::to_string(allocatingQuiet[i]);
    if (allocatingQuiet.size() > kListed)
        listed += ", ...";
    char line[900];
    std::snprintf(
        line, sizeof line,
        "real game, --autoplay --offline, %ld frames (%d levels won, %d lost): %lld allocations "
        "in %lld frames that start no HTTP request and load no level (aim 0; %zu such frames "
        "allocate%s%s); %lld in %lld frames that start a request, %lld in %lld frames in which "
        "one ends, %lld in %lld frames that load a level, %lld in the first %lld frames",
        summary.Frames, summary.LevelsWon, summary.LevelsLost, quiet.Allocations, quiet.Frames,
        allocatingQuiet.size(), listed.empty() ? "" : ": frames ", listed.c_str(), http.Allocations,
        http.Frames, ended.Allocations, ended.Frames, level.Allocations, level.Frames,
        warmUp.Allocations, warmUp.Frames);
    bench::AddSummaryLine(line);
}
// One run of the whole game: the summary gets one line.
BENCHMARK(BM_GameAutoplayFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
