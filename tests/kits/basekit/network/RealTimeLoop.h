// Test helpers for kit code that talks to real loopback servers: a routine host component and a
// frame loop that runs at the pace of the wall clock, each frame's dt being the real time since
// the previous frame, so game-time limits meet real servers as they do in the game.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace testsupport {

/// A bare component that routines run on.
class RoutineHost final : public engine::Component {};

/// Steps `world` in real time until `done()` holds (checked after every frame) or `limit` of
/// real time has passed; true when `done()` held.
inline bool StepRealTimeUntil(engine::World& world, const std::function<bool()>& done,
                              std::chrono::duration<double> limit) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
        if (Clock::now() - start > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = Clock::now();
        world.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

/// Steps `world` in real time for `duration`.
inline void StepRealTimeFor(engine::World& world, std::chrono::duration<double> duration) {
    StepRealTimeUntil(
        world, [] { return false; }, duration);
}

}  // namespace testsupport
