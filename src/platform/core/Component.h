// Base of every behaviour attached to a game object. The scene calls the hooks; a component is
// created only through GameObject::AddComponent and does its set-up in Awake, not in its
// constructor (the owner is not known there yet).
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {

class Collider;  // defined by the physics library
class GameObject;
class Transform;
class Scene;
class World;
class Time;
class Input;
struct Platform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // --- hooks (called by the scene; public so the physics and the tests can send them) ---
    /// Once, when the component exists and its object is active (inside Instantiate: once the
    /// whole copied tree exists).
    virtual void Awake() {}
    /// Once, before the first Update, at stage 4 of the first frame the component runs in.
    virtual void Start() {}
    /// Stage 4 of every frame while the component is enabled and its object active.
    virtual void Update() {}
    /// Stage 7 of every frame while the component is enabled and its object active.
    virtual void LateUpdate() {}
    /// Stage 3, when a trigger contact with `other` begins.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// When the component becomes enabled and active (after Awake).
    virtual void OnEnable() {}
    /// When the component stops being enabled and active (before OnDestroy when destroyed).
    virtual void OnDisable() {}
    /// When the component is removed (end of the frame of Destroy), if it had awoken.
    virtual void OnDestroy() {}
    /// When the application quits.
    virtual void OnApplicationQuit() {}

    // --- state ---
    bool Enabled() const { return _enabled; }
    /// Enables or disables Update/LateUpdate, sending OnEnable/OnDisable. Routines keep running.
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    /// Destroy was called on it or its object; it is removed at the end of the frame.
    bool IsMarkedForDestroy() const;

    // --- owners and services ---
    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    World& GetWorld() const;
    Time& GetTime() const;
    Input& GetInput() const;
    Platform& GetPlatform() const;
    /// Name of the object it is on.
    const std::string& Name() const;

    // --- routines ---
    /// Runs the routine's first step now and keeps it running on this component. Callable from
    /// outside (services get a component as their routine host). On an inactive object the
    /// routine is not started: an error is logged and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    /// Ends one routine of this world (ignored when unknown or already ended).
    void StopRoutine(RoutineHandle handle);
    /// Ends every routine started on this component.
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend std::string DescribeCall(const Component& component, std::string_view call);

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableSent = false;  ///< OnEnable delivered and OnDisable not yet
    bool _destroyMarked = false;
    bool _removed = false;  ///< hooks of removal ran; memory goes at the next compaction
    bool _startQueued = false;
    std::size_t _routineCount = 0;  ///< routines alive on this host (skips scans when zero)
};

namespace detail {
/// True when T or a base between it and Component declares the hook (a private or otherwise
/// unreachable declaration counts too): only such components join that hook's walk.
template <typename T>
constexpr bool DefinesUpdate = !requires {
    { &T::Update } -> std::same_as<void (Component::*)()>;
};
template <typename T>
constexpr bool DefinesLateUpdate = !requires {
    { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
};
}  // namespace detail

/// How log lines name a call into a component: "<Type>.<call> on '<object>'".
std::string DescribeCall(const Component& component, std::string_view call);

}  // namespace engine
