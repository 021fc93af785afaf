// Cost of resuming a routine that waits one frame, beside a plain std::function call and a bare
// coroutine resume, and the heap allocations each makes (counted by the program's operator new,
// CountingAllocator.cpp). Also a whole steady-state frame of a small scene, whose allocation count
// should stay at zero.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdint>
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
