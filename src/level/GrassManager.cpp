/*
 * Keeps the list of objects that bend the grass and copies their world positions into shader
 * globals on each update. Init creates the blade pool and takes the player first, then the
 * additional effectors; Start takes the additional ones when the manager is standalone. Set them
 * before either call, because each reads the list just once.
 */
#include "level/GrassManager.h"

#include "level/GrassBlade.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Shader.h"

GrassManager::GrassManager() = default;
GrassManager::~GrassManager() = default;

void GrassManager::SetAdditionalEffectors(std::span<engine::GameObject* const> effectors) {
    _additionalEffectors.assign(effectors.begin(), effectors.end());
}

// Both vectors grow together, so an index means the same object in each, which Update relies on.
void GrassManager::AddEffector(engine::GameObject& effector) {
    _effectors.emplace_back(effector);
    _positions.emplace_back(effector.GetTransform().Position(), 0.0f);
}

void GrassManager::Init(engine::GameObject& player) {
    _grassPool =
        std::make_unique<KOZ::PrototypeTemplate::PoolImpl<GrassBlade>>(_grassTemplate, 0, *this);
    AddEffector(player);
    for (const auto& effector : _additionalEffectors) {
        if (engine::GameObject* object = effector.Get())
            AddEffector(*object);
    }
}

void GrassManager::Start() {
    if (!_isStandalone)
        return;
    for (const auto& effector : _additionalEffectors) {
        if (engine::GameObject* object = effector.Get())
            AddEffector(*object);
    }
}

void GrassManager::LoadLevel() {
    // The pool exists from Init on; before that there is nothing to return.
    if (_grassPool != nullptr)
        _grassPool->ReturnAll();
}

void GrassManager::Update() {
    // An effector destroyed since keeps bending where it was last seen, so the array keeps its
    // length and order.
    for (std::size_t i = 0; i < _effectors.size(); ++i) {
        if (const engine::GameObject* object = _effectors[i].Get())
            _positions[i] = glm::vec4(object->GetTransform().Position(), 0.0f);
    }
    engine::Shader::SetGlobalFloat(PositionCountGlobal, static_cast<float>(_effectors.size()));
    engine::Shader::SetGlobalVectorArray(PositionsGlobal, _positions);
}
