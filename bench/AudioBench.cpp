// Cost of one SoundMixer::PlayCue: the cue's lookup, the scan of every voice for ended sounds
// (one AL_SOURCE_STATE query each with OpenAL), the voice choice and the start on OpenAL Soft's
// "null" driver (a real device that mixes without a sound card); beside it the same plays with no
// output, as the headless runner makes them. Heap allocations per play are counted: there must be
// none once the output is attached.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CountingAllocator.h"
#include "platform/audio/SoundMixer.h"
#include "platform/openal/OpenAlOutput.h"

namespace {

/// Eight cues of 0.05 to 0.4 s with limits of 1 to 4, so a steady stream of plays meets every
/// branch: the cue's limit, a free voice, and a full pool.
constexpr std::array<std::string_view, 8> kCues = {"coin", "dash", "heal", "hit",
                                                   "jump", "shot", "step", "win"};

std::shared_ptr<const engine::SoundBank> Bank() {
    std::vector<engine::SoundClip> clips;
    for (std::size_t i = 0; i < kCues.size(); ++i) {
        engine::SoundClip clip;
        clip.Name = std::string(kCues[i]);
        clip.Samples.assign(static_cast<std::size_t>(44100 * (0.05 + 0.05 * i)),
                            static_cast<std::int16_t>(1000 + 100 * i));
        clip.MaxVoices = 1 + static_cast<int>(i % 4);
        clips.push_back(std::move(clip));
    }
    return std::make_shared<const engine::SoundBank>(std::move(clips));
}

void Plays(benchmark::State& state, engine::SoundMixer& mixer, const char* failure) {
    std::size_t next = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixer.PlayCue(kCues[next], 0.8f));
        next = (next + 1) % kCues.size();
    }
    const double allocations = static_cast<double>(bench::AllocationCount() - before);
    const double perPlay = allocations / static_cast<double>(state.iterations());
    state.counters["allocs_per_play"] = perPlay;
    state.counters["active_voices"] = mixer.ActiveVoices();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    if (allocations > 0)
        bench::ReportFailure(std::string(failure) + ": " + std::to_string(perPlay) +
                             " allocations per play");
}

void BM_PlayCueOpenAl(benchmark::State& state) {
    // Before the program's first OpenAL call: OpenAL Soft reads its driver list once.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string why;
    const auto output = engine::OpenAlOutput::TryOpen(static_cast<int>(state.range(0)), why);
    if (!output) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::SoundMixer mixer;
    mixer.SetBank(Bank());
    mixer.SetOutput(output.get());
    Plays(state, mixer, "PlayCue on OpenAL");
    mixer.SetOutput(nullptr);
}
BENCHMARK(BM_PlayCueOpenAl)->Arg(engine::OpenAlOutput::DefaultVoices)->Arg(64);

void BM_PlayCueNoOutput(benchmark::State& state) {
    engine::SoundMixer mixer;
    mixer.SetBank(Bank());
    Plays(state, mixer, "PlayCue without an output");
}
BENCHMARK(BM_PlayCueNoOutput);

}  // namespace
