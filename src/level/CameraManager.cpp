/*
 * Keeps one virtual camera live by switching the game objects of the views on and off. LoadLevel
 * puts all views back to the default one, and ChangeCam swaps the live view afterwards; both
 * record it in _currentVirtualCamera, which tells ChangeCam what to switch off.
 */
#include "level/CameraManager.h"

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"
#include "player/PlayerController.h"

void CameraManager::SetSneakCam(engine::VirtualCamera& sneakCam) {
    _sneakCam = sneakCam;
}

void CameraManager::SetCam(engine::Camera& cam) {
    _cam = cam;
}

void CameraManager::LoadLevel() {
    engine::Transform& character = GameManager::PlayerController().GetTransform();
    const engine::Camera* cam = _cam.Get();
    const engine::Transform* camTransform = cam != nullptr ? &cam->GetTransform() : nullptr;
    for (engine::Transform* child : GetTransform().Children()) {
        // The real camera must stay active; without one set, camTransform is null and no child is
        // skipped.
        if (child == camTransform)
            continue;
        engine::GameObject& object = child->GetGameObject();
        object.SetActive(false);
        if (auto* view = object.GetComponent<engine::VirtualCamera>()) {
            // Targets already set are kept; only empty ones get the character.
            if (!view->Follow())
                view->SetFollow(engine::Ref<engine::Transform>(character));
            if (!view->LookAt())
                view->SetLookAt(engine::Ref<engine::Transform>(character));
        }
    }
    // Comes after the loop, which has just switched this view off too.
    engine::VirtualCamera& sneak = *_sneakCam;
    _currentVirtualCamera = sneak;
    sneak.GetGameObject().SetActive(true);
}

void CameraManager::ChangeCam(engine::VirtualCamera& virtualCamera) {
    if (_currentVirtualCamera.Get() == &virtualCamera)
        return;
    if (engine::VirtualCamera* current = _currentVirtualCamera.Get())
        current->GetGameObject().SetActive(false);
    virtualCamera.GetGameObject().SetActive(true);
    _currentVirtualCamera = virtualCamera;
}
