/*
 * Wires fake services into an engine world and drives it frame by frame. TestServices fills the
 * Services table with pointers to its own members, and World hands that table to the engine base.
 * Press, Hold and Release only script the input source; a Step call has to follow before the world
 * reacts.
 */
#include "support/TestWorld.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/core/StaticState.h"

namespace engine::testing {

namespace {

std::filesystem::path MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary data folder");
    }
    return pattern;
}

}  // namespace

TestServices::TestServices() : DataFolder(MakeTempFolder()) {
    ApplicationInfo info;
    info.Identifier = "com.koz.quorvane.tests";
    info.Version = "0.0.0";
    info.IsEditor = true;
    info.IsDevelopmentBuild = true;
    info.Platform = RuntimePlatform::LinuxEditor;
    info.PersistentDataPath = DataFolder.string();
    TestApplication = std::make_unique<engine::Application>(std::move(info));
    Services.Log = &TestLog;
    Services.Application = TestApplication.get();
    Services.Preferences = &TestPreferences;
    Services.Rng = &TestRandom;
}

TestServices::~TestServices() {
    std::error_code ec;
    std::filesystem::remove_all(DataFolder, ec);
}

World::World() : engine::World(Services) {
    StaticState::ResetAll();
    SetInputSource(&TestInput);
    TestApplication->SetReloadHandler([this] { ReloadFirstScene(); });
}

World::~World() {
    // Teardown runs while the services still exist, and before the log is read, so errors logged
    // by teardown hooks are printed too.
    Teardown();
    StaticState::ResetAll();
    // Errors a test did not look at are shown, so a swallowed hook failure is not silent.
    for (const auto& e : TestLog.Entries()) {
        if (e.Type == LogType::Error)
            std::fprintf(stderr, "[captured error] %s\n", e.Message.c_str());
    }
}

void World::Step(float dt) {
    Tick(dt);
}

int World::StepFor(float seconds, float dt) {
    // Written as a negation so that NaN is refused as well; a zero dt would loop forever below.
    if (!(dt > 0.0f))
        throw std::out_of_range("dt must be > 0");
    int frames = 0;
    double elapsed = 0.0;
    // The tolerance absorbs float rounding: 100 frames of 0.01f add up to slightly less than 1,
    // and without it one second would take 101 frames.
    while (elapsed + 1e-6 < static_cast<double>(seconds)) {
        Tick(dt);
        elapsed += static_cast<double>(dt);
        ++frames;
    }
    return frames;
}

void World::StepFrames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        Tick(dt);
}

void World::Press(glm::vec2 position, bool asTouch) {
    TestInput.PressPrimary(position);
    _held = true;
    // A repeated press while finger 0 is down sends no second TouchDown.
    if (asTouch && !_fingerDown) {
        TestInput.TouchDown(0, position);
        _fingerDown = true;
    }
}

void World::Hold(glm::vec2 position) {
    // Without a press before it, Hold starts one with the mouse button only, so no finger goes
    // down.
    if (!_held) {
        Press(position);
        return;
    }
    TestInput.MovePointer(position);
    if (_fingerDown)
        TestInput.TouchMove(0, position);
}

void World::Release() {
    TestInput.ReleasePrimary();
    _held = false;
    if (_fingerDown) {
        TestInput.TouchUp(0);
        _fingerDown = false;
    }
}

}  // namespace engine::testing
