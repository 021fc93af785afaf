// An authored template of an object tree: a name, a builder that fills a fresh root object (adds
// components, children, tags) and the template's own placement. Copies come from
// Scene::Instantiate.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

/// Local placement a copy's root starts with.
struct Placement {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f};
};

class Prefab {
public:
    /// Fills the fresh root (already named and placed) of one copy.
    using Builder = std::function<void(GameObject& root)>;

    Prefab() = default;
    Prefab(std::string name, Builder build, Placement placement = {})
        : _name(std::move(name)), _build(std::move(build)), _placement(placement) {}

    const std::string& Name() const { return _name; }
    const Placement& GetPlacement() const { return _placement; }
    void SetPlacement(const Placement& placement) { _placement = placement; }
    /// False for a default-constructed prefab (no builder).
    bool IsValid() const { return static_cast<bool>(_build); }
    /// Runs the builder on a root (Scene::Instantiate does this).
    void Build(GameObject& root) const {
        if (_build)
            _build(root);
    }

private:
    std::string _name;
    Builder _build;
    Placement _placement;
};

}  // namespace engine
