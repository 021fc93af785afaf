#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"
#include "platform/core/UserCode.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name, std::unique_ptr<Transform> transform)
    : _scene(&scene), _name(std::move(name)), _transform(transform.get()) {
    _transform->_gameObject = this;
    // The transform has no hooks to run.
    _transform->_awoken = true;
    _transform->_started = true;
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Last added first, the Transform last: a component may still look at its owner's placement.
    while (!_components.empty())
        _components.pop_back();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    if (!_removed)
        _scene->RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, bool updates, bool lateUpdates) {
    Component& c = *component;
    c._gameObject = this;
    _components.push_back(std::move(component));
    _scene->Register(c, updates, lateUpdates);
    _scene->Wake(c);
}

std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> out;
    out.reserve(_components.size());
    for (const auto& c : _components) {
        if (!c->_removed)
            out.push_back(c.get());
    }
    return out;
}

void GameObject::SendTriggerEnter(Collider& other) {
    if (!_activeInHierarchy || _removed)
        return;
    // Contacts reach disabled components too, as they do in the usual engines; the list may grow.
    for (std::size_t i = 1; i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (c._removed || !c._awoken)
            continue;
        RunUserCode(
            _scene->GetWorld().Log(), [&] { return DescribeCall(c, "OnTriggerEnter"); }, {},
            [&] { c.OnTriggerEnter(other); });
    }
}

}  // namespace engine
