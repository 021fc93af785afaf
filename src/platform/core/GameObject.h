// A thing in the scene: a name, a tag, an active flag, a Transform and a list of components.
// Created and owned by the Scene (Scene::CreateGameObject, Scene::Instantiate).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// Tag the physics and the game match on; "Untagged" by default.
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    /// Own active flag.
    bool ActiveSelf() const { return _activeSelf; }
    /// Active itself and every ancestor active: only then do its components run.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Switches the object on or off: Awake (first time) and OnEnable, or OnDisable, go to the
    /// components of every object whose ActiveInHierarchy changes; switching off ends their
    /// routines.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }
    /// Destroy was called on it or an ancestor; it is removed at the end of the frame.
    bool IsMarkedForDestroy() const { return _destroyMarked; }
    /// Removed from the scene (its hooks ran); only seen inside OnDestroy of others.
    bool IsRemoved() const { return _removed; }
    /// Marked to be kept when another scene loads (Scene::DontDestroyOnLoad marks the root).
    bool SurvivesSceneLoads() const { return _surviveSceneLoads; }

    /// Creates a component of type T (constructor arguments forwarded) and attaches it. Awake
    /// (then OnEnable) runs at once when the object is active, except inside Instantiate or a
    /// scene build, where it runs once the whole tree exists.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        static_assert(!std::is_base_of_v<Transform, T>, "every object has exactly one Transform");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), detail::DefinesUpdate<T>, detail::DefinesLateUpdate<T>);
        return ref;
    }

    /// First component of type T (including derived types), or nullptr. Components marked for
    /// destroy still count until they are removed.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (c->_removed)
                continue;
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        }
        return nullptr;
    }
    /// Every component of type T, in order.
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    /// Appends every component of type T to `out` (reuse `out` to avoid allocating).
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (c->_removed)
                continue;
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        }
    }
    /// Calls fn(T&) for every component of type T, in order, without gathering them anywhere.
    template <typename T, typename Fn>
    void ForEachComponent(Fn&& fn) const {
        for (const auto& c : _components) {
            if (c->_removed)
                continue;
            if (auto* t = dynamic_cast<T*>(c.get()))
                fn(*t);
        }
    }
    /// First T on this object or a descendant, depth first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy)
            return nullptr;
        if (T* own = GetComponent<T>())
            return own;
        for (Transform* child : _transform->Children()) {
            if (T* found =
                    child->GetGameObject().template GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first.
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// First T on this object or an ancestor.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t != nullptr; t = t->Parent()) {
            if (T* found = t->GetGameObject().template GetComponent<T>())
                return found;
        }
        return nullptr;
    }

    /// All components in order, the Transform first.
    std::vector<Component*> Components() const;

    /// Sends OnTriggerEnter(other) to the components of this object (active objects only; a
    /// throwing hook is logged and the others still run).
    void SendTriggerEnter(Collider& other);

private:
    friend class Scene;
    friend class Component;
    friend class Transform;

    GameObject(Scene& scene, std::string name, std::unique_ptr<Transform> transform);
    void Attach(std::unique_ptr<Component> component, bool updates, bool lateUpdates);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy)
            return;
        GetComponents(out);
        for (Transform* child : _transform->Children())
            child->GetGameObject().CollectInChildren(out, includeInactive);
    }

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    Transform* _transform;
    std::vector<std::unique_ptr<Component>> _components;  ///< the Transform first
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyMarked = false;
    bool _removed = false;
    bool _surviveSceneLoads = false;
};

}  // namespace engine
