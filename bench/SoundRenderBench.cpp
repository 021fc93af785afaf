// Cost of rendering the game's sounds at load: the whole assets/sounds folder read and rendered
// into a bank, and the synthesizer alone over the same definitions already read. The bank's
// memory is a counter, so a sound made much longer shows in the figures.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/SoundBank.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"

#ifndef QV_ASSETS_DIR
#error "QV_ASSETS_DIR must name the repository's assets folder"
#endif

namespace {

const std::filesystem::path kSounds = std::filesystem::path(QV_ASSETS_DIR) / "sounds";

void BM_SoundBankLoadShippedFolder(benchmark::State& state) {
    std::size_t bytes = 0;
    std::size_t clips = 0;
    for (auto _ : state) {
        const engine::SoundBank bank = engine::SoundBank::LoadFolder(kSounds);
        bytes = bank.Bytes();
        clips = bank.Clips().size();
        benchmark::DoNotOptimize(bank.Clips().data());
    }
    state.counters["clips"] = static_cast<double>(clips);
    state.counters["bank_bytes"] = static_cast<double>(bytes);
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(bytes / sizeof(std::int16_t)),
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SoundBankLoadShippedFolder)->Unit(benchmark::kMillisecond);

void BM_SoundRenderShippedDefinitions(benchmark::State& state) {
    std::vector<engine::SoundDefinition> definitions;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds)) {
        if (entry.path().extension() == ".json")
            definitions.push_back(engine::SoundDefinition::LoadFile(entry.path()));
    }
    std::size_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (const auto& d : definitions) {
            const std::vector<std::int16_t> rendered = engine::RenderSound(d);
            samples += rendered.size();
            benchmark::DoNotOptimize(rendered.data());
        }
    }
    state.counters["samples_per_s"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SoundRenderShippedDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace
