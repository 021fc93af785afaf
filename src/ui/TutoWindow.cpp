#include "ui/TutoWindow.h"

#include <glm/vec3.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Transform.h"
#include "platform/render/IScreen.h"

namespace KOZ::PrototypeTemplate {

void TutoWindow::Init() {
    // The opening places the camera over the screen: a world without one fails here, not
    // halfway through a state change.
    engine::Platform::Require(GetPlatform().Screen, "Screen");
    WindowImpl::Init();
    ITutoUI* tuto = GetGameObject().GetComponentInChildren<ITutoUI>();
    _tuto = dynamic_cast<engine::Component*>(tuto);
}

ITutoUI* TutoWindow::Tuto() const {
    return dynamic_cast<ITutoUI*>(_tuto.Get());
}

void TutoWindow::OpenInternal() {
    const engine::IScreen& screen = engine::Platform::Require(GetPlatform().Screen, "Screen");
    // Integer halves: the camera sits on a whole pixel and sees the screen one pixel a unit.
    const int halfWidth = screen.Width() / 2;
    const int halfHeight = screen.Height() / 2;
    engine::Transform& transform = _camera->GetTransform();
    const glm::vec3 position = transform.Position();
    transform.SetPosition(
        {static_cast<float>(halfWidth), static_cast<float>(halfHeight), position.z});
    _camera->SetOrthographicSize(static_cast<float>(halfHeight));
    _camera->SetEnabled(true);
    if (ITutoUI* tuto = Tuto())
        tuto->Show();
    WindowOpened();
}

void TutoWindow::CloseInternal() {
    _camera->SetEnabled(false);
    if (ITutoUI* tuto = Tuto())
        tuto->Hide();
    WindowClosed();
}

}  // namespace KOZ::PrototypeTemplate
