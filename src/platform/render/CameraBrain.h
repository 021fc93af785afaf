// Sits on the main camera and, at stage 7 of every frame, puts the camera where the live virtual
// camera says (position, rotation, field of view). Changing the live one is a cut.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/VirtualCamera.h"

namespace engine {

class CameraBrain : public Component {
public:
    /// The virtual camera that drove the camera in the latest frame, or nullptr.
    VirtualCamera* ActiveVirtualCamera() const { return _active.Get(); }
    /// Number of times the live virtual camera changed.
    int CutCount() const { return _cutCount; }

    void LateUpdate() override;

private:
    Ref<VirtualCamera> _active;
    int _cutCount = 0;
};

}  // namespace engine
