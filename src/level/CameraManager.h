// Resets the game's virtual cameras at every level load: every view below the manager is
// switched off, the ones without targets get the character to follow and look at, and the
// default view (behind the character) becomes the live one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"

class CameraManager final : public engine::Component {
public:
    /// The default view, live after every load; a child object of the manager.
    void SetSneakCam(engine::VirtualCamera& sneakCam);
    /// The real camera (its object, a child of the manager, is left as it is at a load).
    void SetCam(engine::Camera& cam);

    /// Called by FlowManager::LoadLevel after the character was reset.
    void LoadLevel();
    /// Makes another virtual camera the live one; the live one again changes nothing. For
    /// scene-authored hooks (EventsManager); the game's own code does not call it.
    void ChangeCam(engine::VirtualCamera& virtualCamera);

    /// The live virtual camera, or nullptr before the first load.
    engine::VirtualCamera* CurrentVirtualCamera() const { return _currentVirtualCamera.Get(); }
    engine::VirtualCamera* SneakCam() const { return _sneakCam.Get(); }

private:
    engine::Ref<engine::VirtualCamera> _sneakCam;
    engine::Ref<engine::Camera> _cam;
    engine::Ref<engine::VirtualCamera> _currentVirtualCamera;
};
