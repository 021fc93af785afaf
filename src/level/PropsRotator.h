// Spins its object about its own axes at a steady rate (a windmill's sails, a sign).
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class PropsRotator final : public engine::Component {
public:
    /// Degrees per second about the object's own x, y and z axes.
    void SetSpeed(const glm::vec3& speed) { _speed = speed; }
    const glm::vec3& Speed() const { return _speed; }

    void Update() override;

private:
    glm::vec3 _speed{0.0f};
};
