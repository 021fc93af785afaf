#include "template/TouchControllerImpl.h"

#include "platform/core/World.h"
#include "template/InputWrapper.h"

namespace KOZ::PrototypeTemplate {

TouchControllerImpl::~TouchControllerImpl() {
    if (engine::Component* host = _host.Get())
        host->StopRoutine(_routine);
}

void TouchControllerImpl::StartUpdateRoutine(engine::Component& host) {
    if (InputWrapper::GetWorld() == nullptr)
        InputWrapper::SetWorld(&host.GetWorld());
    _host = host;
    _routine = host.StartRoutine(UpdateRoutine());
}

engine::Routine TouchControllerImpl::UpdateRoutine() {
    for (;;) {
        if (InputWrapper::NonUiTouchStart()) {
            _touching = true;
            DoOnTouchStart();
        }
        // A touch the system cancelled disappears without an ended phase; end it here rather
        // than follow a finger that is gone.
        if (_touching && !InputWrapper::Touching() && !InputWrapper::TouchEnd()) {
            _touching = false;
            DoOnTouchEnd();
        }
        if (_touching)
            DoOnTouching();
        if (InputWrapper::TouchEnd() && _touching) {
            _touching = false;
            DoOnTouchEnd();
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace KOZ::PrototypeTemplate
