/*
 * Turns the touch steps driven by the base routine into sideways movement per frame, as a share of
 * the screen width.
 */
#include "template/SwerveControllerImpl.h"

#include "platform/core/Platform.h"
#include "platform/render/IScreen.h"
#include "template/InputWrapper.h"

namespace KOZ::PrototypeTemplate {

SwerveControllerImpl::SwerveControllerImpl(engine::Component& mono)
    : _screen(&engine::Platform::Require(mono.GetPlatform().Screen, "Screen")) {
    StartUpdateRoutine(mono);
}

void SwerveControllerImpl::DoOnTouchStart() {
    // Without this, the first delta would be measured from where the previous touch ended.
    _previousPositionX = InputWrapper::Position().x;
    CallOnTouchStart();
}

void SwerveControllerImpl::DoOnTouching() {
    _positionX = InputWrapper::Position().x;
    // On a 1000-pixel screen, moving from 300 to 350 gives 0.05; leftward movement is negative.
    _deltaPercentage = (_positionX - _previousPositionX) / static_cast<float>(_screen->Width());
    CallOnTouching();
    _onSwerveInputReceived.Invoke(_deltaPercentage);
    _previousPositionX = _positionX;
}

void SwerveControllerImpl::DoOnTouchEnd() {
    CallOnTouchEnd();
}

}  // namespace KOZ::PrototypeTemplate
