/*
 * Looks up the main camera once, in Start, so a later change of main camera is not followed.
 */
#include "level/LookAtCam.h"

#include "platform/render/Camera.h"

void LookAtCam::Start() {
    if (engine::Camera* main = engine::Camera::Main(GetScene()))
        _cam = main->GetTransform();
}

void LookAtCam::Update() {
    if (const engine::Transform* cam = _cam.Get())
        GetTransform().LookAt(*cam);
}
