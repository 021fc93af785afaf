// The scene's reference to the ambiance preset used at run time. When the application quits it
// activates the active scene's default ambiance, so the shared materials are left as that scene
// expects them.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "template/AmbientPreset.h"

namespace KOZ::PrototypeTemplate {

class RuntimeAmbient : public engine::Component {
public:
    /// The preset used at run time (nullptr: none).
    std::shared_ptr<AmbientPreset> AmbientPresets;

    void OnApplicationQuit() override;
};

}  // namespace KOZ::PrototypeTemplate
