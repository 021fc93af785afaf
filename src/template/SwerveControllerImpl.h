// A horizontal swerve: each frame of a touch it reports how far the finger moved sideways, as a
// fraction of the screen width (a full left-to-right swipe sums to 1).
#pragma once

#include "platform/core/Component.h"
#include "template/ISwerveController.h"
#include "template/TouchControllerImpl.h"

namespace engine {
class IScreen;
}

namespace KOZ::PrototypeTemplate {

class SwerveControllerImpl : public TouchControllerImpl, public ISwerveController {
public:
    /// `mono` hosts the per-frame routine; its platform must provide the screen.
    explicit SwerveControllerImpl(engine::Component& mono);

    SwerveEvent& OnSwerveInputReceived() override { return _onSwerveInputReceived; }
    /// The last reported value.
    float DeltaPercentage() const { return _deltaPercentage; }

protected:
    void DoOnTouchStart() override;
    void DoOnTouching() override;
    void DoOnTouchEnd() override;

private:
    SwerveEvent _onSwerveInputReceived;
    float _previousPositionX = 0.0f;  ///< screen pixels
    float _positionX = 0.0f;          ///< screen pixels
    float _deltaPercentage = 0.0f;
    const engine::IScreen* _screen;  ///< read each frame: the window may be resized
};

}  // namespace KOZ::PrototypeTemplate
