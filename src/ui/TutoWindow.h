// The tutorial animation window: shows the first tutorial animation among its children through
// its own camera, placed over the screen, while it is open.
#pragma once

#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "ui/ITutoUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

class TutoWindow : public WindowImpl {
public:
    /// Base Init, then finds the first tutorial animation among the window's children.
    void Init() override;

    /// The animation found by Init, or nullptr.
    ITutoUI* Tuto() const;
    engine::Camera& GetCamera() const { return *_camera; }

    // Authored reference.
    void SetCamera(engine::Camera& camera) { _camera = camera; }

protected:
    /// Camera placed and enabled, the animation shown; Opened at once.
    void OpenInternal() override;
    /// Camera disabled, the animation hidden; Closed at once.
    void CloseInternal() override;

private:
    engine::Ref<engine::Camera> _camera;
    /// The component that implements the animation (checked, as it may be destroyed).
    engine::Ref<engine::Component> _tuto;
};

}  // namespace KOZ::PrototypeTemplate
