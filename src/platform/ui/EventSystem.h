// Marks a scene as having an interface event system: without an active, enabled one, the pointer
// is never over the interface and no press reaches a button.
#pragma once

#include "platform/core/Component.h"

namespace engine {

class EventSystem : public Component {
public:
    /// True when the scene has an active, enabled EventSystem.
    static bool ExistsIn(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
