/*
 * Drives the game frame by frame: Tick advances time, samples input, then runs stages, scene and
 * routines in a fixed order. Scene loads pass through one pending slot that LoadScene and
 * ReloadFirstScene fill. PerformPendingLoad empties it at the start of a frame, after destroyed
 * objects are flushed, or at once when nothing is running. The in-frame and loading flags, with
 * the busy checks in Running, keep objects from being replaced while their own code is still on
 * the stack.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/StaticState.h"

namespace engine {

World::World(const Platform& platform) : _platform(platform) {
    if (_platform.Log == nullptr)
        _platform.Log = &_fallbackLog;
    _routines = std::make_unique<RoutineScheduler>(_time, *_platform.Log);
    _scene = std::make_unique<Scene>(*this);
}

World::~World() {
    Teardown();
}

// Objects go first, so their hooks still find a live scheduler, and routines those hooks start are
// stopped as well.
void World::Teardown() {
    if (_scene)
        _scene->Clear("", true);
    if (_routines)
        _routines->StopEverything();
}

void World::Tick(float dt) {
    // Thrown before the scope below exists, so a nested call leaves the outer frame's flag set.
    if (_inFrame)
        throw std::logic_error("World::Tick called inside a frame");
    struct FrameScope {
        bool& InFrame;
        explicit FrameScope(bool& f) : InFrame(f) { InFrame = true; }
        ~FrameScope() { InFrame = false; }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
    } frame(_inFrame);

    // A load asked for between frames (a click pressed by the host) opens this frame.
    PerformPendingLoad();
    // 1. Time.
    _time.Advance(dt);
    // 2. Input, then services that poll once per frame (they get real seconds).
    _input.Sample(_inputSource);
    // Indexed, with the size read each time, since a Step may add a stage and reallocate the
    // vector.
    for (std::size_t i = 0; i < _pollStages.size(); ++i) {
        _pollStages[i]->Step(*this, _time.unscaledDeltaTime());
    }
    // 3. Physics.
    if (IFrameStage* physics = _stages[static_cast<std::size_t>(FrameStageSlot::Physics)]) {
        physics->Step(*this, _time.deltaTime());
    }
    // 4. Start, then Update.
    _scene->RunUpdate();
    // 5. Routines.
    _routines->ResumeDue();
    // 6. Tweens.
    if (IFrameStage* tweens = _stages[static_cast<std::size_t>(FrameStageSlot::Tweens)]) {
        tweens->Step(*this, _time.deltaTime());
    }
    // 7. LateUpdate.
    _scene->RunLateUpdate();
    // 8. Destroyed objects go; a requested scene load happens now.
    _scene->FlushDestroyed();
    PerformPendingLoad();
    // 9. Render (real seconds).
    if (IFrameStage* render = _stages[static_cast<std::size_t>(FrameStageSlot::Render)]) {
        render->Step(*this, _time.unscaledDeltaTime());
    }
}

void World::SetStage(FrameStageSlot slot, IFrameStage* stage) {
    _stages.at(static_cast<std::size_t>(slot)) = stage;
}

IFrameStage* World::GetStage(FrameStageSlot slot) const {
    return _stages.at(static_cast<std::size_t>(slot));
}

void World::AddPollStage(IFrameStage& stage) {
    if (std::find(_pollStages.begin(), _pollStages.end(), &stage) == _pollStages.end()) {
        _pollStages.push_back(&stage);
    }
}

void World::RemovePollStage(IFrameStage& stage) {
    std::erase(_pollStages, &stage);
}

void World::LoadScene(const SceneDefinition& scene) {
    if (!_firstScene)
        _firstScene = scene;
    _pendingLoad = scene;
    if (!Running())
        PerformPendingLoad();
}

void World::ReloadFirstScene() {
    if (!_firstScene)
        throw std::logic_error("No scene has been loaded");
    // A copy, because the pending slot is moved from when the load runs and the remembered scene
    // must survive for further reloads.
    _pendingLoad = *_firstScene;
}

bool World::Running() const {
    return _inFrame || _loading || _routines->Busy() || _scene->Busy() || EventRaising();
}

void World::PerformPendingLoad() {
    // A load's own hooks may ask for another: that one waits for the next boundary.
    if (!_pendingLoad || _loading)
        return;
    // Taken out of the slot before it runs, so a request made by the load's own hooks neither
    // overwrites the running definition nor gets erased afterwards.
    SceneDefinition next = std::move(*_pendingLoad);
    _pendingLoad.reset();
    PerformLoad(next);
}

void World::PerformLoad(const SceneDefinition& scene) {
    struct LoadScope {
        bool& Loading;
        explicit LoadScope(bool& l) : Loading(l) { Loading = true; }
        ~LoadScope() { Loading = false; }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
    } loading(_loading);
    // Static state is reset after the old objects are cleared and before the builder makes new
    // ones.
    _scene->Clear(scene.Name);
    StaticState::ResetSceneState();
    if (scene.Build) {
        _scene->BuildDeferred([&] { scene.Build(*_scene); });
    }
    OnSceneLoaded(*_scene);
}

void World::Quit() {
    if (_quit)
        return;
    // Set before the hooks run, so a hook that calls Quit again returns at once.
    _quit = true;
    _scene->SendApplicationQuit();
    if (_platform.Application != nullptr)
        _platform.Application->RunQuitHooks();
}

}  // namespace engine
