/*
 * Owns a world's game objects and drives their components through their lifecycle hooks. A
 * registered component gets Awake and OnEnable, at once or when the outermost prefab build closes,
 * and then waits in a start queue that RunUpdate empties before it sends Update. Destruction has
 * three steps: marking queues an id, FlushDestroyed runs the farewell hooks and sets the removed
 * flags, and Compact frees the memory. Hooks may create, switch or destroy objects at nearly every
 * point, so walks go by index, flags are set before the hook they guard, and depth counters hold
 * Compact back while a walk, hook or routine step is under way.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/UserCode.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// The cast checks nothing, so the id must have been taken from a GameObject; a null from the table
// stays null and callers test for it.
GameObject* ResolveObject(ObjectId id) {
    return static_cast<GameObject*>(ObjectTable::Resolve(id));
}
Component* ResolveComponent(ObjectId id) {
    return static_cast<Component*>(ObjectTable::Resolve(id));
}

/// Marks a walk over the scene's lists, during which nothing is freed.
struct WalkScope {
    int& Depth;
    explicit WalkScope(int& depth) : Depth(depth) { ++Depth; }
    ~WalkScope() { --Depth; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

}  // namespace

Scene::Scene(World& world) : _world(&world) {}

Scene::~Scene() {
    // Survivors of scene loads go too. The world must still be alive here, since the clear uses
    // its clock, routines and log.
    Clear("", true);
}

// --- creation --------------------------------------------------------------------------------

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    return CreateGameObject(std::move(name), std::make_unique<Transform>(), parent);
}

GameObject& Scene::CreateGameObject(std::string name, std::unique_ptr<Transform> transform,
                                    Transform* parent) {
    if (!transform)
        throw std::invalid_argument("Object is null");
    std::unique_ptr<GameObject> object(
        new GameObject(*this, std::move(name), std::move(transform)));
    // Refers to the heap object, not to the list place, so it stays good when _objects grows.
    GameObject& ref = *object;
    _objects.push_back(std::move(object));
    // An object is queued at most once per flush: room for every object the scene holds means a
    // destruction in play never grows the queue.
    if (_destroyQueue.capacity() < _objects.capacity())
        _destroyQueue.reserve(_objects.capacity());
    if (parent != nullptr) {
        ref._transform->SetParent(parent, false);
        // A child made under an object already doomed goes with it.
        if (parent->GetGameObject()._destroyMarked)
            MarkDestroyed(ref);
    }
    return ref;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab.IsValid())
        throw std::invalid_argument("Prefab has no builder");
    // Set inside the build. A throw leaves through BuildDeferred, so the final dereference is
    // reached only once the object exists.
    GameObject* root = nullptr;
    BuildDeferred([&] {
        root = &CreateGameObject(prefab.Name(), parent);
        const Placement& p = prefab.GetPlacement();
        Transform& t = root->GetTransform();
        t.SetLocalPosition(p.Position);
        t.SetLocalRotation(p.Rotation);
        t.SetLocalScale(p.Scale);
        // The copy must be marked before the exception goes on: BuildDeferred flushes the held
        // Awakes on its way out, and that flush skips what is marked for destruction.
        try {
            prefab.Build(*root);
        } catch (...) {
            Destroy(*root);  // a half-built copy never awakes
            throw;
        }
    });
    return *root;
}

GameObject& Scene::Instantiate(const Prefab& prefab, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
    if (!prefab.IsValid())
        throw std::invalid_argument("Prefab has no builder");
    GameObject* root = nullptr;
    BuildDeferred([&] {
        root = &CreateGameObject(prefab.Name(), parent);
        Transform& t = root->GetTransform();
        // Only the scale comes from the prefab's placement; position and rotation are the
        // caller's.
        t.SetLocalScale(prefab.GetPlacement().Scale);
        t.SetPositionAndRotation(position, rotation);
        try {
            prefab.Build(*root);
        } catch (...) {
            Destroy(*root);
            throw;
        }
    });
    return *root;
}

// Holds back Awake while objects are assembled, so a component wakes with its whole prefab in
// place. Builds nest: a builder that instantiates a second prefab takes the depth 1, 2, 1 without
// a flush, and the outer return to 0 wakes both copies. The depth drops before the flush, so that
// components added by an Awake wake immediately instead of being queued again.
void Scene::BuildDeferred(const std::function<void()>& build) {
    ++_buildDepth;
    try {
        build();
    } catch (...) {
        if (--_buildDepth == 0)
            FlushDeferredAwake();
        throw;
    }
    if (--_buildDepth == 0)
        FlushDeferredAwake();
}

void Scene::FlushDeferredAwake() {
    // Taken out first: an Awake that instantiates runs its own copy's Awake inside that call.
    std::vector<ObjectId> pending;
    pending.swap(_deferredAwake);
    for (ObjectId id : pending) {
        // Held by id because an earlier Awake in this loop may have removed the component. It may
        // also have switched the object on, in which case RefreshActive has already woken it and
        // the _awoken test prevents a second Awake.
        Component* c = ResolveComponent(id);
        if (c == nullptr || c->_removed || c->_awoken || c->IsMarkedForDestroy())
            continue;
        if (!c->_gameObject->_activeInHierarchy)
            continue;  // wakes when switched on
        c->_awoken = true;
        CallHook(*c, "Awake", &Component::Awake);
        // Tested afresh, as Awake may have disabled or removed the component or switched its
        // object off.
        if (c->_enabled && !c->_removed && c->_gameObject->_activeInHierarchy)
            SendEnable(*c);
    }
}

void Scene::Register(Component& component, bool updates, bool lateUpdates) {
    // These lists hold plain pointers in registration order, which is also the order of the Update
    // and LateUpdate calls. Compact takes a pointer out before it frees the component.
    _components.push_back(&component);
    if (updates)
        _updaters.push_back(&component);
    if (lateUpdates)
        _lateUpdaters.push_back(&component);
}

void Scene::Wake(Component& c) {
    if (_buildDepth > 0) {
        _deferredAwake.push_back(c.Id());
        return;
    }
    // Nothing is queued for an inactive object: RefreshActive finds the component not yet awoken
    // when the object is switched on.
    if (!c._gameObject->_activeInHierarchy)
        return;
    c._awoken = true;
    CallHook(c, "Awake", &Component::Awake);
    if (c._enabled && !c._removed && c._gameObject->_activeInHierarchy)
        SendEnable(c);
}

// --- activation ------------------------------------------------------------------------------

void Scene::RefreshActive(GameObject& object) {
    // An object is active when its own switch and its parent's resulting state are both on. With
    // the parent off, a child whose switch is on still comes out false. An unchanged result ends
    // the descent, because children depend on this object only through that value.
    const Transform* parent = object._transform->Parent();
    const bool parentActive = parent == nullptr || parent->GetGameObject()._activeInHierarchy;
    const bool active = object._activeSelf && parentActive && !object._removed;
    if (active == object._activeInHierarchy)
        return;
    // Stored before the hooks run, so that they and the children below see the new state.
    object._activeInHierarchy = active;
    auto& components = object._components;
    // The size is read on each turn because a hook may add components. Place 0 is passed over, as
    // in RemoveNow, which deals with the Transform separately.
    for (std::size_t i = 1; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c._removed)
            continue;
        if (active) {
            if (!object._activeInHierarchy)
                break;  // switched off again by a hook
            if (!c._awoken) {
                if (_buildDepth > 0)
                    continue;  // its Awake is held back with the build
                c._awoken = true;
                CallHook(c, "Awake", &Component::Awake);
            }
            if (c._enabled && !c._removed && object._activeInHierarchy)
                SendEnable(c);
        } else {
            SendDisable(c);
            // Reached for disabled components as well: SendDisable does nothing for them, yet
            // their routines end. Switching the object on again does not bring those routines
            // back.
            _world->Routines().StopAll(c);
        }
    }
    auto& children = object._transform->_children;
    // Parents come before children. If a hook has reversed the switch meanwhile, each child still
    // works from the parent's current state.
    for (std::size_t i = 0; i < children.size(); ++i)
        RefreshActive(children[i]->GetGameObject());
}

void Scene::SendEnable(Component& c) {
    if (c._enableSent)
        return;
    // Set before the call, so a component that disables itself inside OnEnable still gets its
    // matching OnDisable.
    c._enableSent = true;
    CallHook(c, "OnEnable", &Component::OnEnable);
    // Start comes once in a component's life, and _startQueued keeps it from being queued twice
    // when it is switched off and on before the queue runs.
    if (!c._started && !c._startQueued && !c._removed) {
        c._startQueued = true;
        _startQueue.push_back(&c);
    }
}

void Scene::SendDisable(Component& c) {
    if (!c._enableSent)
        return;
    c._enableSent = false;
    CallHook(c, "OnDisable", &Component::OnDisable);
}

void Scene::CallHook(Component& component, const char* hook, void (Component::*fn)()) {
    // Hooks also run outside any walk, for instance from Wake. This counter keeps Compact from
    // freeing a component whose own hook is still executing.
    WalkScope inHook(_hookDepth);
    RunUserCode(
        _world->Log(), [&] { return DescribeCall(component, hook); }, {},
        [&] { (component.*fn)(); });
}

// --- frame walks -----------------------------------------------------------------------------

void Scene::RunUpdate() {
    WalkScope walk(_walkDepth);
    // Every Start of the frame runs before any Update; Starts added meanwhile run too.
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        // An empty place belongs to a component removed while queued; RemoveNow blanks it instead
        // of erasing it, so this index stays right.
        Component* c = _startQueue[i];
        if (c == nullptr)
            continue;
        // Cleared before the tests: a component passed over here can then be queued again by its
        // next SendEnable.
        c->_startQueued = false;
        if (c->_removed || c->_started || !c->IsActiveAndEnabled() || c->IsMarkedForDestroy()) {
            continue;  // queued again when it is next enabled
        }
        c->_started = true;
        CallHook(*c, "Start", &Component::Start);
    }
    _startQueue.clear();

    // Components added during the walk run from the next frame.
    const std::size_t count = _updaters.size();
    // The list cannot shrink during the walk, since _walkDepth holds Compact back, so the count
    // taken above stays within range.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updaters[i];
        if (!Updates(*c))
            continue;
        CallHook(*c, "Update", &Component::Update);
    }
}

// Marked objects fall silent at once, though they stay in the lists until the flush. Start must
// have run: a component first enabled during the Update walk of frame 5 gets no LateUpdate in that
// frame, and its Start comes with the RunUpdate of frame 6.
bool Scene::Updates(const Component& c) {
    return !c._removed && c._started && c._enabled && !c._destroyMarked &&
           c._gameObject->_activeInHierarchy && !c._gameObject->_destroyMarked;
}

void Scene::RunLateUpdate() {
    WalkScope walk(_walkDepth);
    const std::size_t count = _lateUpdaters.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _lateUpdaters[i];
        if (!Updates(*c))
            continue;
        CallHook(*c, "LateUpdate", &Component::LateUpdate);
    }
}

void Scene::SendApplicationQuit() {
    WalkScope walk(_walkDepth);
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        // Being enabled is not required: a disabled component that has awoken on an active object
        // is told as well.
        if (c->_removed || !c->_awoken || !c->_gameObject->_activeInHierarchy)
            continue;
        CallHook(*c, "OnApplicationQuit", &Component::OnApplicationQuit);
    }
}

// --- destruction -----------------------------------------------------------------------------

void Scene::Destroy(GameObject& object) {
    MarkDestroyed(object);
}

// Marks the whole subtree and runs no hook, so the child list cannot change under the loop. Ids
// are queued rather than pointers, so an entry whose object is removed earlier simply resolves to
// null.
void Scene::MarkDestroyed(GameObject& object) {
    if (object._destroyMarked || object._removed)
        return;
    object._destroyMarked = true;
    _destroyQueue.push_back(object.Id());
    for (Transform* child : object._transform->_children)
        MarkDestroyed(child->GetGameObject());
}

void Scene::Destroy(Component& component) {
    // The scene reads an object's Transform without a null test, so it has to last as long as the
    // object.
    if (dynamic_cast<Transform*>(&component) != nullptr) {
        throw std::invalid_argument("A Transform cannot be destroyed; destroy its GameObject");
    }
    if (component._destroyMarked || component._removed)
        return;
    component._destroyMarked = true;
    _destroyComponentQueue.push_back(component.Id());
}

void Scene::Destroy(GameObject& object, float delaySeconds) {
    // Written as a negation so that NaN, like zero and negative delays, means now.
    if (!(delaySeconds > 0.0f)) {
        Destroy(object);
        return;
    }
    // The object is not marked yet and goes on updating and being found until the time comes. A
    // delay of 2 asked for at 10.0 is stored as 12.0.
    _delayed.push_back({object.Id(), _world->GetTime().timeAsDouble() + delaySeconds});
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    // The flag goes on the root because Clear tests only roots; the whole tree survives with it.
    object._transform->Root().GetGameObject()._surviveSceneLoads = true;
}

void Scene::FlushDestroyed() {
    if (!_delayed.empty()) {
        const double now = _world->GetTime().timeAsDouble();
        for (std::size_t i = 0; i < _delayed.size(); ++i) {
            // The clock is a sum of frame times and may fall just short: a time of 12.0 counts as
            // reached at 11.9999995.
            if (_delayed[i].DueAt > now + 1e-6)
                continue;
            if (GameObject* object = ResolveObject(_delayed[i].Object))
                MarkDestroyed(*object);
        }
        // Uses the same limit as the loop above, so exactly the entries handled there are dropped,
        // along with those whose object is already gone.
        std::erase_if(_delayed, [&](const DelayedDestroy& d) {
            return d.DueAt <= now + 1e-6 || ObjectTable::Resolve(d.Object) == nullptr;
        });
    }
    {
        WalkScope walk(_walkDepth);
        // OnDestroy may destroy more: both queues are walked until they stop growing.
        std::size_t objects = 0;
        std::size_t components = 0;
        // The outer loop is needed because removing a component may queue objects after the first
        // inner loop has finished. Children queued behind their parent usually resolve to null by
        // then, having been removed with it.
        while (objects < _destroyQueue.size() || components < _destroyComponentQueue.size()) {
            for (; objects < _destroyQueue.size(); ++objects) {
                if (GameObject* object = ResolveObject(_destroyQueue[objects]))
                    RemoveNow(*object);
            }
            for (; components < _destroyComponentQueue.size(); ++components) {
                if (Component* c = ResolveComponent(_destroyComponentQueue[components]))
                    RemoveNow(*c);
            }
        }
        _destroyQueue.clear();
        _destroyComponentQueue.clear();
    }
    // Outside the scope above, because Compact refuses to work while _walkDepth is raised.
    Compact();
}

void Scene::RemoveNow(Component& c) {
    if (c._removed)
        return;
    // Marked first, so a hook that destroys this component again queues nothing. The removed flag
    // and the id release wait until the hooks are done, which lets OnDestroy still look the
    // component up by id.
    c._destroyMarked = true;
    _world->Routines().StopAll(c);
    SendDisable(c);
    if (c._awoken)
        CallHook(c, "OnDestroy", &Component::OnDestroy);
    _world->Routines().StopAll(c);  // a hook may have started one
    c._removed = true;
    if (c._startQueued) {
        std::replace(_startQueue.begin(), _startQueue.end(), &c, static_cast<Component*>(nullptr));
        c._startQueued = false;
    }
    c.ReleaseId();
    _needsCompact = true;
}

void Scene::RemoveNow(GameObject& object) {
    if (object._removed)
        return;
    object._destroyMarked = true;
    for (std::size_t i = 1; i < object._components.size(); ++i)
        RemoveNow(*object._components[i]);
    // Children go too; each detaches itself, so the list shrinks.
    auto& children = object._transform->_children;
    // The last child is read afresh on each turn, as hooks may alter the list. One already removed
    // but still attached is only detached: RemoveNow would return at once for it and the loop
    // would never end.
    while (!children.empty()) {
        GameObject& child = children.back()->GetGameObject();
        if (child._removed) {
            children.back()->Detach();
            continue;
        }
        RemoveNow(child);
    }
    object._removed = true;
    object._activeInHierarchy = false;
    object._transform->Detach();
    // The Transform gets no hooks; it is flagged here so that Compact drops it from the component
    // lists.
    object._transform->_removed = true;
    object._transform->ReleaseId();
    object.ReleaseId();
    _needsCompact = true;
}

void Scene::Compact() {
    if (!_needsCompact)
        return;
    // Memory goes only when no walk or routine step could still hold a pointer into it.
    if (_walkDepth > 0 || _hookDepth > 0 || _world->Routines().Busy())
        return;
    // Cleared only past the checks above, so a call that came too early leaves the work for a
    // later one.
    _needsCompact = false;
    const auto removed = [](const Component* c) { return c->_removed; };
    // The plain pointer lists must be purged before the owners below free anything, because the
    // test reads the component itself.
    std::erase_if(_components, removed);
    std::erase_if(_updaters, removed);
    std::erase_if(_lateUpdaters, removed);
    for (auto& object : _objects) {
        std::erase_if(object->_components, [](const std::unique_ptr<Component>& c) {
            // A removed Transform stays in its object's list and is freed together with the
            // object.
            return c->_removed && !dynamic_cast<Transform*>(c.get());
        });
    }
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_removed; });
}

void Scene::Clear(std::string newName, bool everything) {
    // What was destroyed before the load goes first, survivors of scene loads included: the
    // clear below keeps those and forgets the queue.
    FlushDestroyed();
    {
        WalkScope walk(_walkDepth);
        // Indexed: OnDestroy may create objects, which are cleared as well.
        for (std::size_t i = 0; i < _objects.size(); ++i) {
            GameObject& object = *_objects[i];
            // Only roots are taken, since RemoveNow brings their children along.
            if (object._removed || object._transform->Parent() != nullptr)
                continue;
            if (!everything && object._surviveSceneLoads)
                continue;
            RemoveNow(object);
        }
        _destroyQueue.clear();
        _destroyComponentQueue.clear();
        // Delayed requests for surviving objects stay in force across the load.
        std::erase_if(_delayed, [](const DelayedDestroy& d) {
            return ObjectTable::Resolve(d.Object) == nullptr;
        });
    }
    // Changed after the removals, so OnDestroy hooks still run under the old name.
    _name = std::move(newName);
    Compact();
}

// --- queries ---------------------------------------------------------------------------------

bool Scene::Findable(const Component& c, bool includeInactive) const {
    // Asking for inactive components lifts only the activity test; marked and removed ones stay
    // hidden.
    return !c._removed && !c.IsMarkedForDestroy() &&
           (includeInactive || c._gameObject->_activeInHierarchy);
}

GameObject* Scene::Find(std::string_view name) const {
    // Scans in creation order, so the oldest active match wins when names repeat. A marked object
    // is hidden at once, before the flush removes it.
    for (const auto& o : _objects) {
        if (!o->_removed && !o->_destroyMarked && o->_activeInHierarchy && o->_name == name) {
            return o.get();
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : _objects) {
        if (!o->_removed && !o->_destroyMarked && o->_activeInHierarchy && o->_tag == tag) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : _objects) {
        if (!o->_removed && !o->_destroyMarked && o->_activeInHierarchy && o->_tag == tag) {
            // The scene keeps ownership: a pointer is good only until Compact frees the removed
            // object.
            out.push_back(o.get());
        }
    }
    return out;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : _objects) {
        // Unlike the searches above, this includes inactive roots and those marked but not yet
        // removed.
        if (!o->_removed && o->_transform->Parent() == nullptr)
            out.push_back(o.get());
    }
    return out;
}

// Marked objects still count: with three childless objects and one destroyed, the result is 3
// until FlushDestroyed and 2 afterwards, even if Compact has to wait.
std::size_t Scene::ObjectCount() const {
    return static_cast<std::size_t>(std::count_if(_objects.begin(), _objects.end(),
                                                  [](const auto& o) { return !o->_removed; }));
}

}  // namespace engine
