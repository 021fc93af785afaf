/*
 * Carries a component's enabled state and its routines, and finds services through the owner: game
 * object, scene, world. Those getters dereference the owner without a check, so they need an
 * attached component. Hooks go out through the scene and routines through the world's scheduler.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    // Stored before the hooks go out, so a hook that reads Enabled() sees the new value, and a
    // repeated call with that value returns early.
    _enabled = enabled;
    // Before Awake the enable hooks follow Awake; a removed component gets none.
    if (_gameObject == nullptr || !_awoken || _removed)
        return;
    // On an inactive object only the flag changes; no hook is sent from here.
    if (!_gameObject->ActiveInHierarchy())
        return;
    Scene& scene = GetScene();
    if (enabled) {
        scene.SendEnable(*this);
    } else {
        scene.SendDisable(*this);
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_removed && _gameObject != nullptr && _gameObject->ActiveInHierarchy();
}

// Destroying the object marks its components too, without touching each one's own flag.
bool Component::IsMarkedForDestroy() const {
    return _destroyMarked || (_gameObject != nullptr && _gameObject->IsMarkedForDestroy());
}

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}
Scene& Component::GetScene() const {
    return _gameObject->GetScene();
}
World& Component::GetWorld() const {
    return GetScene().GetWorld();
}
Time& Component::GetTime() const {
    return GetWorld().GetTime();
}
Input& Component::GetInput() const {
    return GetWorld().GetInput();
}
Platform& Component::GetPlatform() const {
    return GetWorld().GetPlatform();
}
const std::string& Component::Name() const {
    return _gameObject->Name();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid())
        return {};
    // Only removal and the object's activity count: a disabled component can still start routines.
    if (_removed || !_gameObject->ActiveInHierarchy()) {
        GetWorld().Log().LogError("Routine couldn't be started because the game object '" + Name() +
                                  "' is inactive (" + TypeNameOf(*this) + ")");
        return {};
    }
    return GetWorld().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(*this);
}

std::string DescribeCall(const Component& component, std::string_view call) {
    std::string out = TypeNameOf(component);
    out += '.';
    out += call;
    // Without an owner the text ends after the call: "Door.Awake" instead of "Door.Awake on
    // 'Gate'".
    if (component._gameObject != nullptr) {
        out += " on '";
        out += component._gameObject->Name();
        out += '\'';
    }
    return out;
}

}  // namespace engine
