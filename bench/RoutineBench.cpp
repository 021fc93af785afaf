// Cost of resuming a routine that waits one frame, beside a plain std::function call and a bare
// coroutine resume, and the heap allocations each makes (counted by the program's operator new,
// CountingAllocator.cpp); the allocations of a routine start once the frame pool has grown. Also a
// whole steady-state frame of a small scene, whose allocation count should stay at zero.
#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "CountingAllocator.h"

#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace {

class Host : public engine::Component {};

engine::Routine EveryFrame(long long& counter) {
    for (;;) {
        ++counter;
        co_await engine::NextFrame{};
    }
}

void ReportAllocations(benchmark::State& state, long long allocations, double perIteration) {
    state.counters["allocs_per_op"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * perIteration);
}

// One routine resume per item: advance the clock a frame and walk the scheduler.
void BM_RoutineResumeNextFrame(benchmark::State& state) {
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    Host& host = world.GetScene().CreateGameObject("host").AddComponent<Host>();
    const auto routines = static_cast<int>(state.range(0));
    long long counter = 0;
    for (int i = 0; i < routines; ++i)
        host.StartRoutine(EveryFrame(counter));
    engine::Time& time = world.GetTime();
    engine::RoutineScheduler& scheduler = world.Routines();
    for (int i = 0; i < 3; ++i) {  // warm-up
        time.Advance(1.0f / 60.0f);
        scheduler.ResumeDue();
    }
    const long long before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state) {
        time.Advance(1.0f / 60.0f);
        scheduler.ResumeDue();
    }
    const long long allocations = static_cast<long long>(bench::AllocationCount()) - before;
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * routines);
    ReportAllocations(state, allocations, routines);
}
BENCHMARK(BM_RoutineResumeNextFrame)->Arg(1)->Arg(100)->Arg(1000);

// The peer: one call through a std::function per item.
void BM_StdFunctionCall(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    long long counter = 0;
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < count; ++i)
        calls.emplace_back([&counter] { ++counter; });
    const long long before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state) {
        for (auto& call : calls)
            call();
        benchmark::ClobberMemory();
    }
    const long long allocations = static_cast<long long>(bench::AllocationCount()) - before;
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * count);
    ReportAllocations(state, allocations, count);
}
BENCHMARK(BM_StdFunctionCall)->Arg(1)->Arg(100)->Arg(1000);

// The floor under any coroutine-based routine: the same loop body as a bare coroutine, resumed
// straight from a vector of handles, with no wait to record or check.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() noexcept {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_always final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept {}
    };
    std::coroutine_handle<promise_type> Handle;
};

BareCoroutine BareEveryFrame(long long& counter) {
    for (;;) {
        ++counter;
        co_await std::suspend_always{};
    }
}

void BM_BareCoroutineResume(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    long long counter = 0;
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(BareEveryFrame(counter).Handle);
    const long long before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state) {
        for (std::coroutine_handle<> handle : handles)
            handle.resume();
        benchmark::ClobberMemory();
    }
    const long long allocations = static_cast<long long>(bench::AllocationCount()) - before;
    for (std::coroutine_handle<> handle : handles)
        handle.destroy();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * count);
    ReportAllocations(state, allocations, count);
}
BENCHMARK(BM_BareCoroutineResume)->Arg(1)->Arg(100)->Arg(1000);

// Routine resumes and std::function calls, 100 of each per frame, timed in turn in blocks of
// frames within one run, so that the ratio compares like with like.
void BM_RoutineResumeVsStdFunction100(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kItems = 100;
    constexpr int kFramesPerBlock = 200;
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    Host& host = world.GetScene().CreateGameObject("host").AddComponent<Host>();
    long long resumed = 0;
    for (int i = 0; i < kItems; ++i)
        host.StartRoutine(EveryFrame(resumed));
    long long called = 0;
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < kItems; ++i)
        calls.emplace_back([&called] { ++called; });
    engine::Time& time = world.GetTime();
    engine::RoutineScheduler& scheduler = world.Routines();
    for (int i = 0; i < 3; ++i) {  // warm-up
        time.Advance(1.0f / 60.0f);
        scheduler.ResumeDue();
    }
    Clock::duration routineTime{};
    Clock::duration functionTime{};
    std::uint64_t routineAllocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        const auto a = Clock::now();
        for (int f = 0; f < kFramesPerBlock; ++f) {
            time.Advance(1.0f / 60.0f);
            scheduler.ResumeDue();
        }
        const auto b = Clock::now();
        routineAllocations += bench::AllocationCount() - before;
        for (int f = 0; f < kFramesPerBlock; ++f) {
            for (auto& call : calls)
                call();
            benchmark::ClobberMemory();
        }
        const auto c = Clock::now();
        routineTime += b - a;
        functionTime += c - b;
    }
    benchmark::DoNotOptimize(resumed);
    benchmark::DoNotOptimize(called);
    const double items = static_cast<double>(state.iterations()) * kFramesPerBlock * kItems;
    const double routineNs = std::chrono::duration<double, std::nano>(routineTime).count() / items;
    const double functionNs =
        std::chrono::duration<double, std::nano>(functionTime).count() / items;
    const double ratio = routineNs / functionNs;
    state.counters["resume_ns"] = routineNs;
    state.counters["function_ns"] = functionNs;
    state.counters["ratio"] = ratio;
    char line[200];
    std::snprintf(line, sizeof line,
                  "routines: resume %.2f ns (with its share of the walk), std::function call "
                  "%.2f ns, ratio %.2f (aim 1.50) at %d routines, %.2f allocations/resume",
                  routineNs, functionNs, ratio, kItems,
                  static_cast<double>(routineAllocations) / items);
    bench::AddSummaryLine(line);
}
// A fixed count runs the function once, so the summary gets exactly one line.
BENCHMARK(BM_RoutineResumeVsStdFunction100)->Iterations(2000)->Unit(benchmark::kMicrosecond);

engine::Routine ShortLived(long long& counter) {
    ++counter;
    co_await engine::NextFrame{};
    ++counter;
    co_await engine::WaitForSeconds{0.01f};
}

// Starts of short routines (two waits, then they end) once the frame pool and the scheduler's
// lists have grown: every start should come without an allocation.
void BM_RoutineStartAfterWarmUp(benchmark::State& state) {
    constexpr int kStartsPerFrame = 100;
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    Host& host = world.GetScene().CreateGameObject("host").AddComponent<Host>();
    engine::Time& time = world.GetTime();
    engine::RoutineScheduler& scheduler = world.Routines();
    long long counter = 0;
    const auto frame = [&] {
        for (int i = 0; i < kStartsPerFrame; ++i)
            host.StartRoutine(ShortLived(counter));
        time.Advance(1.0f / 60.0f);
        scheduler.ResumeDue();
    };
    for (int i = 0; i < 10; ++i)  // warm-up: the pool and the lists reach their size
        frame();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        frame();
        allocations += bench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(counter);
    const double starts = static_cast<double>(state.iterations()) * kStartsPerFrame;
    state.SetItemsProcessed(state.iterations() * kStartsPerFrame);
    state.counters["allocs_per_start"] = static_cast<double>(allocations) / starts;
    char line[160];
    std::snprintf(line, sizeof line,
                  "routines: %.3f allocations per routine start after warm-up (%d starts per "
                  "frame, aim 0)",
                  static_cast<double>(allocations) / starts, kStartsPerFrame);
    bench::AddSummaryLine(line);
}
BENCHMARK(BM_RoutineStartAfterWarmUp)->Iterations(5000);

class Spinner : public engine::Component {
public:
    engine::Event<float>* Ticked = nullptr;
    void Update() override {
        GetTransform().Rotate({0.0f, 90.0f * GetTime().deltaTime(), 0.0f});
        Ticked->Invoke(GetTime().deltaTime());
    }
};

// A whole frame (Tick) of 200 updating objects, each with a routine and an event raise.
void BM_WorldTickSteadyState(benchmark::State& state) {
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    engine::Event<float> ticked;
    float total = 0.0f;
    ticked.Add([&total](float dt) { total += dt; });
    long long counter = 0;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject& object = world.GetScene().CreateGameObject("spinner");
        Spinner& spinner = object.AddComponent<Spinner>();
        spinner.Ticked = &ticked;
        spinner.StartRoutine(EveryFrame(counter));
    }
    for (int i = 0; i < 3; ++i)
        world.Tick(1.0f / 60.0f);
    const long long before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state)
        world.Tick(1.0f / 60.0f);
    const long long allocations = static_cast<long long>(bench::AllocationCount()) - before;
    benchmark::DoNotOptimize(total);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldTickSteadyState);

}  // namespace

namespace {

class Counter : public engine::Component {
public:
    long long* Count = nullptr;
    void Update() override { ++*Count; }
};

// A frame of 2000 components of which 20 define Update (the rest are data and event holders, as
// most of a game's components are): the walks should cost what the 20 cost.
void BM_WorldTickFewUpdaters(benchmark::State& state) {
    engine::NullLog log;
    engine::Platform platform;
    platform.Log = &log;
    engine::World world(platform);
    long long count = 0;
    for (int i = 0; i < 2000; ++i) {
        engine::GameObject& object = world.GetScene().CreateGameObject("thing");
        if (i % 100 == 0) {
            object.AddComponent<Counter>().Count = &count;
        } else {
            object.AddComponent<Host>();
        }
    }
    for (int i = 0; i < 3; ++i)
        world.Tick(1.0f / 60.0f);
    for (auto _ : state)
        world.Tick(1.0f / 60.0f);
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_WorldTickFewUpdaters)->Unit(benchmark::kMicrosecond);

}  // namespace
