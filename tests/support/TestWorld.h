// A World for tests of every library: fake platform services (captured log, an application with a
// fresh temporary data folder, a fixed-seed random generator, in-memory preferences), frame
// stepping with a chosen dt, and a scripted pointer, keys and touches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/ScriptedInputSource.h"
#include "platform/core/World.h"

namespace engine::testing {

/// Services built before the World base so it can take their addresses.
struct TestServices {
    TestServices();
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    std::filesystem::path DataFolder;  ///< fresh, removed with the world
    CapturingLog TestLog;
    std::unique_ptr<engine::Application> TestApplication;
    MemoryPreferences TestPreferences;
    Random TestRandom{12345};
    ScriptedInputSource TestInput;
    Platform Services;
};

class World : private TestServices, public engine::World {
public:
    /// Default frame length of Step: 60 frames per second.
    static constexpr float DefaultDt = 1.0f / 60.0f;

    /// Resets all registered static state, before and after the test.
    World();
    ~World() override;

    /// One frame.
    void Step(float dt = DefaultDt);
    /// Frames of `dt` until at least `seconds` of real time have passed; returns the count.
    int StepFor(float seconds, float dt = DefaultDt);
    /// `count` frames.
    void StepFrames(int count, float dt = DefaultDt);

    // --- scripted input: takes effect at the next frame's sampling ---
    /// Primary button (mouse) down at a position; with `asTouch` finger 0 touches down too.
    void Press(glm::vec2 position, bool asTouch = false);
    /// Keeps the button held, moving the pointer (and finger 0 if it is down).
    void Hold(glm::vec2 position);
    /// Releases the button (and lifts finger 0 if it is down).
    void Release();
    ScriptedInputSource& InputScript() { return TestInput; }

    CapturingLog& CapturedLog() { return TestLog; }
    engine::Application& App() { return *TestApplication; }
    MemoryPreferences& Preferences() { return TestPreferences; }
    Random& Rng() { return TestRandom; }
    const std::filesystem::path& DataPath() const { return DataFolder; }

private:
    bool _held = false;
    bool _fingerDown = false;
};

}  // namespace engine::testing
