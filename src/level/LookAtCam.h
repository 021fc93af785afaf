// Keeps its object turned towards the main camera (billboards, signs that face the player).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

class LookAtCam final : public engine::Component {
public:
    /// Takes the main camera's transform (none: the object is left as it is).
    void Start() override;
    void Update() override;

    engine::Transform* Cam() const { return _cam.Get(); }

private:
    engine::Ref<engine::Transform> _cam;
};
