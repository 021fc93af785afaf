// The objects of the running scene, in creation order, and the per-frame walks over their
// components (Start/Update at stage 4, LateUpdate at stage 7, removal of destroyed objects at
// stage 8). Owned by the World.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"

namespace engine {

class World;

class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& GetWorld() const { return *_world; }
    /// Name of the loaded scene ("" before any load).
    const std::string& Name() const { return _name; }

    /// A new, active object at the origin (under `parent` when given, local placement zero).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Same with a transform of a derived kind (for example an interface rect).
    GameObject& CreateGameObject(std::string name, std::unique_ptr<Transform> transform,
                                 Transform* parent = nullptr);

    /// A copy of the prefab: its root takes the prefab's name and placement (local to `parent`,
    /// or world when none), the builder fills it, then Awake (and OnEnable) run for every
    /// component of the copy in creation order. Throws std::invalid_argument for an empty prefab.
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    /// Same, with the root placed at a world position and rotation.
    GameObject& Instantiate(const Prefab& prefab, const glm::vec3& position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    /// Runs `build` with Awake held back until it returns, as for a copy (scene builders use it
    /// so that objects exist before any Awake looks for them).
    void BuildDeferred(const std::function<void()>& build);

    /// Marks the object and its children at once; they are removed at the end of the frame
    /// (OnDisable, OnDestroy, routines end). Repeated calls do nothing more.
    void Destroy(GameObject& object);
    /// Removes one component at the end of the frame. Throws std::invalid_argument for a Transform.
    void Destroy(Component& component);
    /// Destroys the object once `delaySeconds` of game time have passed.
    void Destroy(GameObject& object, float delaySeconds);
    /// Keeps the object's root when another scene loads.
    void DontDestroyOnLoad(GameObject& object);

    /// First active object of that name, or nullptr. Objects marked for destroy are skipped.
    GameObject* Find(std::string_view name) const;
    /// First active object with that tag, or nullptr.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    /// First component of type T on an active object, in creation order, or nullptr.
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : _components) {
            if (!Findable(*c, includeInactive))
                continue;
            if (auto* t = dynamic_cast<T*>(c))
                return t;
        }
        return nullptr;
    }
    /// Every component of type T on active objects, in creation order.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _components) {
            if (!Findable(*c, includeInactive))
                continue;
            if (auto* t = dynamic_cast<T*>(c))
                out.push_back(t);
        }
        return out;
    }
    /// Calls `fn(GameObject&)` for every object not yet removed, in creation order (renderers
    /// walk the scene with it without allocating). `fn` must not create objects.
    template <typename F>
    void ForEachObject(F&& fn) const {
        for (const auto& object : _objects) {
            if (!object->_removed)
                fn(*object);
        }
    }
    /// Objects without a parent, in creation order.
    std::vector<GameObject*> RootObjects() const;
    /// Number of objects not yet removed.
    std::size_t ObjectCount() const;

    // --- frame stages (called by World::Tick) ---
    /// Stage 4: Start of components that have not started, then Update of every running one.
    void RunUpdate();
    /// Stage 7.
    void RunLateUpdate();
    /// Stage 8: removes objects and components destroyed during the frame, and delayed ones
    /// that are due.
    void FlushDestroyed();
    /// True while a component hook called by the scene runs.
    bool InHook() const { return _hookDepth > 0; }
    /// True while a hook, a walk or a build is under way (objects must not be freed then).
    bool Busy() const { return _hookDepth > 0 || _walkDepth > 0 || _buildDepth > 0; }
    /// Sends OnApplicationQuit to the components of active objects.
    void SendApplicationQuit();
    /// Removes every object not marked to survive (immediately, with hooks) and names the
    /// scene; World::LoadScene uses it. With `everything` the survivors go too (teardown).
    void Clear(std::string newName, bool everything = false);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    bool Findable(const Component& c, bool includeInactive) const;
    /// Started, enabled, active and not being destroyed: it gets Update and LateUpdate.
    static bool Updates(const Component& c);
    /// A component was attached; it joins the walks of the hooks its type defines.
    void Register(Component& component, bool updates, bool lateUpdates);
    void Wake(Component& component);  ///< Awake unless held back, then enable
    void RefreshActive(GameObject& object);
    void SendEnable(Component& component);
    void SendDisable(Component& component);
    void MarkDestroyed(GameObject& object);
    void RemoveNow(GameObject& object);
    void RemoveNow(Component& component);
    void Compact();
    void FlushDeferredAwake();
    void CallHook(Component& component, const char* hook, void (Component::*fn)());

    struct DelayedDestroy {
        ObjectId Object;
        double DueAt;
    };

    World* _world;
    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _objects;  ///< creation order
    std::vector<Component*> _components;                ///< creation order, Transforms excluded
    std::vector<Component*> _updaters;      ///< those that define Update, creation order
    std::vector<Component*> _lateUpdaters;  ///< those that define LateUpdate, creation order
    std::vector<Component*> _startQueue;
    std::vector<ObjectId> _destroyQueue;  ///< objects marked this frame
    std::vector<ObjectId> _destroyComponentQueue;
    std::vector<DelayedDestroy> _delayed;
    std::vector<ObjectId> _deferredAwake;  ///< components held back while building
    int _buildDepth = 0;
    int _walkDepth = 0;  ///< compaction waits until no walk is under way
    int _hookDepth = 0;  ///< nor while a hook runs (its component must stay in memory)
    bool _needsCompact = false;
};

}  // namespace engine
