// The running game: scene, time, input, routines and platform services, and the one place that
// fixes the order of a frame (Tick). Other libraries plug their systems into stage slots.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/FrameStage.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

/// A scene to load: its name and the builder that creates its objects (Awake runs once all
/// exist).
struct SceneDefinition {
    std::string Name;
    std::function<void(Scene&)> Build;
};

class World {
public:
    /// `platform` is copied (its pointers stay non-owning); a missing log becomes standard error.
    explicit World(const Platform& platform);
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Runs one frame of `dt` real seconds:
    ///  1 time advances, 2 input is sampled (then poll stages run), 3 physics,
    ///  4 Start/Update, 5 routines resume, 6 tweens, 7 LateUpdate, 8 destroyed objects are
    ///  removed (and a requested scene load happens), 9 render. A load requested between frames
    ///  happens first, before stage 1.
    void Tick(float dt);
    /// True while Tick runs.
    bool InFrame() const { return _inFrame; }

    Scene& GetScene() { return *_scene; }
    Time& GetTime() { return _time; }
    Input& GetInput() { return _input; }
    Platform& GetPlatform() { return _platform; }
    ILog& Log() { return *_platform.Log; }
    RoutineScheduler& Routines() { return *_routines; }

    /// Fills a stage slot (nullptr empties it). Non-owning: the stage must outlive its use.
    void SetStage(FrameStageSlot slot, IFrameStage* stage);
    IFrameStage* GetStage(FrameStageSlot slot) const;
    /// The stage in a slot as its concrete type, or nullptr.
    template <typename T>
    T* StageAs(FrameStageSlot slot) const {
        return dynamic_cast<T*>(GetStage(slot));
    }
    /// Adds a stage run right after input sampling each frame (HTTP polling and the like), in
    /// the order added. Non-owning.
    void AddPollStage(IFrameStage& stage);
    void RemovePollStage(IFrameStage& stage);

    /// Where stage 2 reads input from (nullptr: input stays unchanged). Non-owning.
    void SetInputSource(IInputSource* source) { _inputSource = source; }

    /// Loads a scene: every object not marked to survive is destroyed, then the builder runs.
    /// Called with nothing of the world under way (the application loading its first scene) it
    /// loads now. Asked for from a frame, a hook, a routine step, an event handler (a button's
    /// click) or another load, it is queued for the next frame boundary: stage 8 of the running
    /// frame, or before stage 1 of the next frame when asked for between frames. The last request
    /// wins. The first scene loaded is remembered for ReloadFirstScene.
    void LoadScene(const SceneDefinition& scene);
    /// Loads the first scene again (the debug panel's reset), always at the next frame boundary:
    /// the request may come from code the world cannot see running (a debug action). Throws
    /// std::logic_error when no scene has been loaded.
    void ReloadFirstScene();
    /// True while a scene load waits for the next frame boundary.
    bool LoadPending() const { return _pendingLoad.has_value(); }
    /// Raised after a scene has been built.
    Event<Scene&> OnSceneLoaded;

    /// Sends OnApplicationQuit to the components, then runs the application's quit hooks. Once.
    void Quit();
    bool HasQuit() const { return _quit; }

protected:
    /// Removes every object (with hooks) and ends every routine; the destructor does it too.
    void Teardown();

private:
    /// Something of the world is under way, so objects must not be freed now.
    bool Running() const;
    void PerformPendingLoad();
    void PerformLoad(const SceneDefinition& scene);

    Platform _platform;
    StdErrLog _fallbackLog;
    Time _time;
    Input _input;
    IInputSource* _inputSource = nullptr;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<Scene> _scene;
    std::array<IFrameStage*, 3> _stages{};
    std::vector<IFrameStage*> _pollStages;
    std::optional<SceneDefinition> _firstScene;
    std::optional<SceneDefinition> _pendingLoad;
    bool _inFrame = false;
    bool _loading = false;
    bool _quit = false;
};

}  // namespace engine
