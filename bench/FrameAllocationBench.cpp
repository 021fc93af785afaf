// A scripted run of what a frame of the game does, to show that a steady-state frame allocates
// nothing: a runner that moves, casts a forward and a sideways ray and passes trigger volumes,
// enemies whose routines wait and restart their tweens, an event raised every frame, and the
// pointer pressed and released by a script. Frames are sorted by what started in them, so the
// per-start cost of a routine (its coroutine frame) is reported apart from the frames that only
// resume routines and restart tweens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "CountingAllocator.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kTrackLength = 300.0f;
constexpr float kRunnerSpeed = 15.0f;  // units per second: one lap of the track is 1200 frames
constexpr int kEnemies = 20;
constexpr int kWarmUpFrames = 1500;     // more than a lap, so every stretch of the track was seen
constexpr int kMeasuredFrames = 36000;  // ten minutes of play at 60 frames per second
constexpr std::size_t kReservedTweens = 128;

/// What the scripted scene did, counted by its components.
struct Counters {
    long long RoutineStarts = 0;
    long long TweenStarts = 0;
    long long TriggerEnters = 0;
    long long WallHits = 0;
    long long SideHits = 0;
    long long EventCalls = 0;
    long long Completions = 0;
    long long HeldFrames = 0;

    Counters operator-(const Counters& o) const {
        return {RoutineStarts - o.RoutineStarts, TweenStarts - o.TweenStarts,
                TriggerEnters - o.TriggerEnters, WallHits - o.WallHits,
                SideHits - o.SideHits,           EventCalls - o.EventCalls,
                Completions - o.Completions,     HeldFrames - o.HeldFrames};
    }
};

Counters gCounters;

/// Moves along the track, steps into the open lane while the pointer is held, casts a forward
/// and a sideways ray each frame and raises its frame event.
class Runner : public engine::Component {
public:
    engine::Event<float> OnStepped;

    void Update() override {
        const float dt = GetTime().deltaTime();
        engine::Transform& t = GetTransform();
        glm::vec3 p = t.Position();
        const engine::Input& input = GetInput();
        bool held = input.PrimaryButtonHeld();
        for (int i = 0; i < input.TouchCount(); ++i) {
            const engine::TouchPhase phase = input.GetTouch(i).Phase;
            held = held ||
                   (phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled);
        }
        gCounters.HeldFrames += held ? 1 : 0;
        const float lane = held ? -2.0f : 0.0f;
        p.x += (lane - p.x) * std::min(1.0f, 8.0f * dt);
        p.z += kRunnerSpeed * dt;
        if (p.z > kTrackLength)
            p.z -= kTrackLength;  // next lap
        t.SetPosition(p);

        engine::Physics& physics = engine::Physics::Of(*this);
        const glm::vec3 eye = p + glm::vec3(0.0f, 1.0f, 0.0f);
        if (auto hit = physics.Raycast(eye, {0.0f, 0.0f, 1.0f}, 5.0f)) {
            if (hit->GetGameObject().CompareTag("Wall"))
                ++gCounters.WallHits;
        }
        if (physics.Raycast(eye, {1.0f, 0.0f, 0.0f}, 10.0f))
            ++gCounters.SideHits;
        OnStepped.Invoke(dt);
    }

    void OnTriggerEnter(engine::Collider&) override { ++gCounters.TriggerEnters; }
};

/// Bobs and glows: a routine waits, then kills and restarts a move tween and a float tween with
/// the same ids; every fourth cycle it also starts a short routine (a shot).
class Enemy : public engine::Component {
public:
    explicit Enemy(float period) : _period(period) {}

    void Start() override { StartRoutine(Patrol()); }

private:
    engine::Routine Patrol() {
        for (;;) {
            co_await engine::WaitForSeconds{_period};
            Restart();
            for (int i = 0; i < 3; ++i)
                co_await engine::NextFrame{};
            if (++_cycles % 4 == 0) {
                ++gCounters.RoutineStarts;
                StartRoutine(Shot());
            }
        }
    }

    engine::Routine Shot() {
        for (int i = 0; i < 5; ++i)
            co_await engine::NextFrame{};
        _glow = 0.0f;
    }

    void Restart() {
        engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
        engine::Transform& t = GetTransform();
        tweens.Kill(&_glow);
        tweens.To(*this, _glow, _glow > 0.5f ? 0.0f : 1.0f, 0.4f).SetEase(engine::Ease::OutBack);
        tweens.Kill(&t);
        tweens.MoveY(t, 0.5f, 0.3f).SetLoops(2, engine::LoopType::Yoyo).OnComplete([] {
            ++gCounters.Completions;
        });
        gCounters.TweenStarts += 2;
    }

    float _period;
    float _glow = 0.0f;
    int _cycles = 0;
};

/// The track (about 200 solid boxes, walls tagged "Wall"), 30 trigger gates across it, the
/// enemies and the runner, in a test world with physics and tweens.
struct ScriptedScene {
    engine::testing::World World;
    engine::Physics Physics{World};
    engine::Tweens Tweens{World};
    Runner* Player = nullptr;
    float HandlerTotal = 0.0f;
    int Boxes = 0;
    int Triggers = 0;

    ScriptedScene() {
        engine::Scene& scene = World.GetScene();
        auto box = [&](const char* name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
            engine::GameObject& o = scene.CreateGameObject(name);
            o.GetTransform().SetPosition(at);
            auto& collider = o.AddComponent<engine::BoxCollider>();
            collider.SetSize(size);
            collider.SetIsTrigger(trigger);
            (trigger ? Triggers : Boxes) += 1;
            return &o;
        };
        // Cover walls in both lanes, staggered, and props beside the track.
        for (int i = 0; i < 100; ++i) {
            const float z = 6.0f + 2.9f * static_cast<float>(i);
            box("Wall", {i % 2 == 0 ? 2.0f : -2.0f, 1.0f, z}, {1.5f, 2.0f, 0.5f})->SetTag("Wall");
        }
        for (int i = 0; i < 100; ++i) {
            const float z = 1.5f + 2.95f * static_cast<float>(i);
            box("Prop", {i % 2 == 0 ? 5.0f : -5.5f, 0.5f, z}, {1.0f, 1.0f + 0.01f * i, 1.0f});
        }
        for (int i = 0; i < 30; ++i)
            box("Gate", {0.0f, 1.0f, 5.0f + 10.0f * static_cast<float>(i)}, {6.0f, 2.0f, 0.5f},
                true);

        for (int i = 0; i < kEnemies; ++i) {
            engine::GameObject& enemy = scene.CreateGameObject("Enemy");
            enemy.SetTag("Enemy");
            enemy.GetTransform().SetPosition(
                {i % 2 == 0 ? 3.5f : -3.5f, 0.0f, 12.0f + 14.0f * static_cast<float>(i)});
            enemy.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
            enemy.AddComponent<engine::BoxCollider>().SetSize({1.0f, 2.0f, 1.0f});
            ++Boxes;
            enemy.AddComponent<Enemy>(0.5f + 0.05f * static_cast<float>(i));
        }

        engine::GameObject& runner = scene.CreateGameObject("Runner");
        runner.SetTag("Player");
        runner.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        runner.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        auto& body = runner.AddComponent<engine::BoxCollider>();
        body.SetSize({0.8f, 2.0f, 0.8f});
        body.SetCenter({0.0f, 1.0f, 0.0f});
        Player = &runner.AddComponent<Runner>();
        Player->OnStepped.Add([this](float dt) {
            HandlerTotal += dt;
            ++gCounters.EventCalls;
        });
    }

    /// One frame, with the pointer script: pressed (mouse and finger 0) for 40 frames out of 90.
    void Frame(int frame) {
        const int phase = frame % 90;
        const glm::vec2 pointer(200.0f + static_cast<float>(phase), 300.0f);
        if (phase == 0)
            World.Press(pointer, true);  // as a touch too: the game reads either
        else if (phase < 40)
            World.Hold(pointer);
        else if (phase == 40)
            World.Release();
        World.Step(kDt);
    }
};

/// Frames sorted by what started in them.
struct FrameClass {
    long long Frames = 0;
    long long Allocations = 0;
    long long Starts = 0;  // routine starts (for routine frames) or tween starts (tween frames)
    double PerFrame() const {
        return Frames > 0 ? static_cast<double>(Allocations) / static_cast<double>(Frames) : 0.0;
    }
};

void BM_ScriptedFrameSteadyState(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    gCounters = {};
    const bool reserved = state.range(0) != 0;
    auto scene = std::make_unique<ScriptedScene>();
    if (reserved)
        scene->Tweens.Reserve(kReservedTweens);
    const std::uint64_t setupDone = bench::AllocationCount();
    const bool report = std::getenv("QV_REPORT_FRAME_ALLOCATIONS") != nullptr;
    if (report)
        std::printf("warm-up allocations are numbers %llu on\n",
                    static_cast<unsigned long long>(setupDone + 1));
    int frame = 0;
    for (; frame < kWarmUpFrames; ++frame)
        scene->Frame(frame);
    const std::uint64_t warmUpAllocations = bench::AllocationCount() - setupDone;
    const Counters atWarmUp = gCounters;

    std::vector<double> frameUs;
    frameUs.reserve(static_cast<std::size_t>(state.max_iterations));
    FrameClass quiet;      // nothing started
    FrameClass tweenOnly;  // tweens restarted, no routine started
    FrameClass routine;    // a routine started (its coroutine frame is allocated)
    for (auto _ : state) {
        const long long routinesBefore = gCounters.RoutineStarts;
        const long long tweensBefore = gCounters.TweenStarts;
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        scene->Frame(frame);
        const auto t1 = Clock::now();
        const auto allocations = static_cast<long long>(bench::AllocationCount() - a0);
        frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        const long long routines = gCounters.RoutineStarts - routinesBefore;
        const long long tweens = gCounters.TweenStarts - tweensBefore;
        FrameClass& c = routines > 0 ? routine : tweens > 0 ? tweenOnly : quiet;
        ++c.Frames;
        c.Allocations += allocations;
        c.Starts += routines > 0 ? routines : tweens;
        if (report && allocations > (routines > 0 ? routines : 0)) {
            std::printf(
                "frame %d: %lld allocations (%lld routine starts, %lld tween starts), "
                "the first was allocation number %llu\n",
                frame, allocations, routines, tweens, static_cast<unsigned long long>(a0 + 1));
        }
        ++frame;
    }
    const long long frames = quiet.Frames + tweenOnly.Frames + routine.Frames;
    const long long allocations = quiet.Allocations + tweenOnly.Allocations + routine.Allocations;
    std::vector<double> sorted = frameUs;
    std::sort(sorted.begin(), sorted.end());
    double meanUs = 0.0;
    for (double us : frameUs)
        meanUs += us;
    meanUs /= static_cast<double>(frameUs.size());
    const double medianUs = sorted[sorted.size() / 2];
    const double p99Us = sorted[sorted.size() * 99 / 100];
    const double perRoutineStart = routine.Starts > 0 ? static_cast<double>(routine.Allocations) /
                                                            static_cast<double>(routine.Starts)
                                                      : 0.0;

    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_quiet"] = quiet.PerFrame();
    state.counters["allocs_tween_only"] = tweenOnly.PerFrame();
    state.counters["allocs_per_routine_start"] = perRoutineStart;
    state.counters["frame_us_mean"] = meanUs;
    state.counters["frame_us_median"] = medianUs;

    const Counters run = gCounters - atWarmUp;
    char line[900];
    std::snprintf(
        line, sizeof line,
        "scripted frame, %s (%d solid boxes, %d trigger gates, %d enemies, runner with 2 rays): "
        "%.1f us/frame mean, %.1f median, %.1f p99 over %lld frames after %d warm-up frames "
        "(%llu allocations in warm-up)\n"
        "  allocations/frame %.3f overall; %lld allocations in %lld quiet frames; %lld in %lld "
        "frames that only restarted tweens (%lld tween starts); %lld in %lld frames that started "
        "%lld routines, %.2f per routine start\n"
        "  the run: %lld trigger enters, %lld forward wall hits, %lld sideways hits, %lld event "
        "calls, %lld frames held, %lld move tweens completed (the others were killed)",
        reserved ? "tween table reserved (128)" : "tween table grown on demand", scene->Boxes,
        scene->Triggers, kEnemies, meanUs, medianUs, p99Us, frames, kWarmUpFrames,
        static_cast<unsigned long long>(warmUpAllocations),
        static_cast<double>(allocations) / static_cast<double>(frames), quiet.Allocations,
        quiet.Frames, tweenOnly.Allocations, tweenOnly.Frames, tweenOnly.Starts,
        routine.Allocations, routine.Frames, routine.Starts, perRoutineStart, run.TriggerEnters,
        run.WallHits, run.SideHits, run.EventCalls, run.HeldFrames, run.Completions);
    bench::AddSummaryLine(line);
    benchmark::DoNotOptimize(scene->HandlerTotal);
    scene.reset();
}
// A fixed count runs each variant once, so the summary gets exactly one line per variant. The
// second reserves the tween table up front, which leaves only the routine starts' frames.
BENCHMARK(BM_ScriptedFrameSteadyState)
    ->ArgName("reserve_tweens")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
