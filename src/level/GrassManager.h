// Owns the pool of grass blades that the level's patches fill themselves from, and publishes
// the positions of the objects that bend the grass (the character first) as the shader globals
// "_PositionArray" (how many) and "_Positions" (where) once per frame.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "level/GrassBlade.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "template/PoolImpl.h"

namespace engine {
class GameObject;
}

class GrassManager final : public engine::Component {
public:
    /// Shader global: the number of effectors, as a float.
    static constexpr const char* PositionCountGlobal = "_PositionArray";
    /// Shader global: the effectors' world positions (w = 0), in effector order.
    static constexpr const char* PositionsGlobal = "_Positions";

    GrassManager();
    ~GrassManager() override;

    /// Used without the game's flow: the additional effectors are taken at start.
    void SetStandalone(bool isStandalone) { _isStandalone = isStandalone; }
    /// Grass-bending objects besides the character.
    void SetAdditionalEffectors(std::span<engine::GameObject* const> effectors);
    /// The blade object; its root must carry a GrassBlade.
    void SetGrassTemplate(engine::Prefab grassTemplate) {
        _grassTemplate = std::move(grassTemplate);
    }

    /// Once, from FlowManager::Init: the blade pool, then the effectors (the character first).
    void Init(engine::GameObject& player);
    /// Every blade goes back to the pool; the new level's patches take theirs when they start.
    void LoadLevel();

    void Start() override;
    void Update() override;

    /// The blade pool; nullptr until Init.
    KOZ::PrototypeTemplate::PoolImpl<GrassBlade>* GrassPool() const { return _grassPool.get(); }
    /// The effectors' positions of the latest frame.
    std::span<const glm::vec4> Positions() const { return _positions; }
    int EffectorCount() const { return static_cast<int>(_effectors.size()); }

private:
    void AddEffector(engine::GameObject& effector);

    bool _isStandalone = false;
    std::vector<engine::Ref<engine::GameObject>> _additionalEffectors;
    std::vector<engine::Ref<engine::GameObject>> _effectors;
    std::vector<glm::vec4> _positions;
    engine::Prefab _grassTemplate;
    std::unique_ptr<KOZ::PrototypeTemplate::PoolImpl<GrassBlade>> _grassPool;
};
