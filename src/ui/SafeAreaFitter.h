// Fits its object's rectangle to the screen's safe area once, when created: the anchors become
// the safe area's corners as fractions of the screen, the top raised by three quarters of the
// bottom inset (never past the top of the screen).
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/IScreen.h"

namespace KOZ::PrototypeTemplate {

class SafeAreaFitter : public engine::Component {
public:
    /// Lower-left and upper-right anchors for a screen.
    struct Anchors {
        glm::vec2 Min{0.0f};
        glm::vec2 Max{1.0f};
    };
    static Anchors AnchorsFor(const engine::IScreen& screen);

    /// Sets the anchors of the object's RectTransform; only the anchors change.
    void Awake() override;
};

}  // namespace KOZ::PrototypeTemplate
