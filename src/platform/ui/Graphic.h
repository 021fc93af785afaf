// Base of the interface elements that draw (pictures, texts): a colour and whether the pointer
// can hit it. Code that recolours "any interface graphic" works on this type.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace engine {

class Graphic : public Component {
public:
    const glm::vec4& Color() const { return _color; }
    void SetColor(const glm::vec4& colour) { _color = colour; }
    /// Alpha of the colour alone (the tweens fade it).
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    /// Hit by the pointer (and so blocks what lies below) while true.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

private:
    glm::vec4 _color{1.0f};
    bool _raycastTarget = true;
};

}  // namespace engine
