// Cost of advancing 64,000 running float tweens against a plain loop that applies the same ease
// to flat arrays, the heap allocations a frame of tweens makes (there should be none), and the
// cost of stopping and starting again one tween among them every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace {

constexpr int kCount = 64000;
constexpr float kDt = 1.0f / 60.0f;
constexpr engine::Ease kEase = engine::Ease::OutQuad;

/// Durations long enough that no tween ends while a benchmark runs (and varied, as in a game).
float DurationOf(int i) {
    return 1000.0f + static_cast<float>(i % 7);
}

/// 64k float fields, each driven by one running tween.
struct TweenSet {
    engine::Object owner;  ///< owns the fields
    std::vector<float> fields = std::vector<float>(kCount, 0.0f);
    engine::Tweens tweens;

    TweenSet() {
        tweens.Reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            tweens.To(owner, fields[i], static_cast<float>(i % 100), DurationOf(i))
                .SetEase(kEase)
                .SetLoops(-1);
        }
        tweens.Update(kDt);  // every tween has started
    }
    void Frame() {
        tweens.Update(kDt);
        benchmark::DoNotOptimize(fields.data());
        benchmark::ClobberMemory();
    }
};

/// The same animation written as the simplest loop over flat arrays.
struct PlainSet {
    std::vector<float> from = std::vector<float>(kCount, 0.0f);
    std::vector<float> to = std::vector<float>(kCount);
    std::vector<float> elapsed = std::vector<float>(kCount, 0.0f);
    std::vector<float> duration = std::vector<float>(kCount);
    std::vector<float> out = std::vector<float>(kCount, 0.0f);

    PlainSet() {
        for (int i = 0; i < kCount; ++i) {
            to[i] = static_cast<float>(i % 100);
            duration[i] = DurationOf(i);
        }
    }
    void Frame() {
        for (int i = 0; i < kCount; ++i) {
            const float e = elapsed[i] + kDt;
            elapsed[i] = e;
            const float t = e < duration[i] ? e / duration[i] : 1.0f;
            // The ease is a compile-time constant here, so the curve is inlined: the strictest
            // peer for tweens, whose ease is chosen at run time.
            out[i] = from[i] + (to[i] - from[i]) * engine::EvaluateEase(kEase, t);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
};

void BM_Tweens64kUpdate(benchmark::State& state) {
    TweenSet set;
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state)
        set.Frame();
    const auto allocations = bench::AllocationCount() - allocationsBefore;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Tweens64kUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainEaseLoop64k(benchmark::State& state) {
    PlainSet set;
    for (auto _ : state)
        set.Frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainEaseLoop64k)->Unit(benchmark::kMicrosecond);

/// Both in one run, frame by frame in turn, so that the ratio compares like with like.
void BM_Tweens64kVsPlainLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TweenSet tweens;
    PlainSet plain;
    Clock::duration tweenTime{};
    Clock::duration plainTime{};
    std::uint64_t tweenAllocations = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        const std::uint64_t before = bench::AllocationCount();
        tweens.Frame();
        tweenAllocations += bench::AllocationCount() - before;
        const auto b = Clock::now();
        plain.Frame();
        const auto c = Clock::now();
        tweenTime += b - a;
        plainTime += c - b;
    }
    const double frames = static_cast<double>(state.iterations());
    const double tweenUs = std::chrono::duration<double, std::micro>(tweenTime).count() / frames;
    const double plainUs = std::chrono::duration<double, std::micro>(plainTime).count() / frames;
    const double ratio = tweenUs / plainUs;
    state.counters["tween_us"] = tweenUs;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = ratio;
    char line[200];
    std::snprintf(line, sizeof line,
                  "tweens: 64k running float tweens %.1f us/frame, plain %s loop %.1f us/frame, "
                  "ratio %.2f (limit 1.50), %.2f allocations/frame",
                  tweenUs, engine::EaseName(kEase), plainUs, ratio,
                  static_cast<double>(tweenAllocations) / frames);
    bench::AddSummaryLine(line);
}
// A fixed count runs the function once, so the summary gets exactly one line.
BENCHMARK(BM_Tweens64kVsPlainLoop)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

/// One tween stopped and started again every frame among 64k running ones: the pattern of the
/// character's speed ramp. Beside it, frame by frame in turn, the same set without the restart,
/// so that the cost of the restart reads as a difference within one run.
template <typename Again>
void RestartBeside(benchmark::State& state, const char* how, Again again) {
    using Clock = std::chrono::steady_clock;
    TweenSet still;
    TweenSet restarted;
    float speed = 0.0f;
    engine::Tween ramp = restarted.tweens.To(restarted.owner, speed, 10.0f, 0.4f);
    restarted.tweens.Update(kDt);
    Clock::duration stillTime{};
    Clock::duration restartedTime{};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        still.Frame();
        const auto b = Clock::now();
        const std::uint64_t before = bench::AllocationCount();
        again(restarted, speed, ramp);
        restarted.Frame();
        allocations += bench::AllocationCount() - before;
        const auto c = Clock::now();
        stillTime += b - a;
        restartedTime += c - b;
    }
    const double frames = static_cast<double>(state.iterations());
    const double stillUs = std::chrono::duration<double, std::micro>(stillTime).count() / frames;
    const double restartedUs =
        std::chrono::duration<double, std::micro>(restartedTime).count() / frames;
    state.counters["still_us"] = stillUs;
    state.counters["restarted_us"] = restartedUs;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    char line[240];
    std::snprintf(line, sizeof line,
                  "tween restart by %s among 64k running tweens: %.1f us/frame against %.1f "
                  "without it (x%.2f), %.4f allocations/frame",
                  how, restartedUs, stillUs, restartedUs / stillUs,
                  static_cast<double>(allocations) / frames);
    bench::AddSummaryLine(line);
}

/// Kill by id, then a new tween of the same field.
void BM_TweenKillAndStartAgain(benchmark::State& state) {
    RestartBeside(state, "kill and new tween", [](TweenSet& set, float& speed, engine::Tween&) {
        set.tweens.Kill(&speed);
        set.tweens.To(set.owner, speed, 10.0f, 0.4f);
    });
}
BENCHMARK(BM_TweenKillAndStartAgain)->Iterations(2000)->Unit(benchmark::kMicrosecond);

/// The same tween restarted in place through its handle.
void BM_TweenRestart(benchmark::State& state) {
    RestartBeside(state, "Tween::Restart", [&state](TweenSet&, float&, engine::Tween& ramp) {
        if (!ramp.Restart())
            state.SkipWithError("the ramp ended");
    });
}
BENCHMARK(BM_TweenRestart)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
