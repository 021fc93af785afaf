/*
 * Each late update poses the live virtual camera first, then copies the result to this object;
 * with none live, the camera keeps its last pose.
 */
#include "platform/render/CameraBrain.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace engine {

void CameraBrain::LateUpdate() {
    VirtualCamera* live = VirtualCamera::Live(GetScene());
    if (live == nullptr)
        return;
    // The first live camera also counts as a cut, since _active starts empty.
    const bool cut = live != _active.Get();
    if (cut) {
        _active = Ref<VirtualCamera>(live);
        ++_cutCount;
    }
    live->UpdatePose(GetTime().deltaTime(), cut);
    const Transform& view = live->GetTransform();
    GetTransform().SetPositionAndRotation(view.Position(), view.Rotation());
    if (Camera* camera = GetGameObject().GetComponent<Camera>()) {
        camera->SetFieldOfView(live->FieldOfView());
    }
}

}  // namespace engine
