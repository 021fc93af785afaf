/*
 * On quit, passes the component's scene and its name to the preset, if any.
 */
#include "template/RuntimeAmbient.h"

#include "platform/core/Scene.h"

namespace KOZ::PrototypeTemplate {

void RuntimeAmbient::OnApplicationQuit() {
    if (AmbientPresets != nullptr)
        AmbientPresets->ActiveAmbientScene(GetScene().Name(), true, GetScene());
}

}  // namespace KOZ::PrototypeTemplate
