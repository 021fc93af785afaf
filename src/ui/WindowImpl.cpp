/*
 * Moves a window through its visibility states, switching canvas and input flags along the way and
 * telling listeners of each change. The virtual steps may finish at once or later; a window leaves
 * Closing only when WindowClosed is called.
 */
#include "ui/WindowImpl.h"

#include "platform/tween/Tweens.h"

namespace KOZ::PrototypeTemplate {

void WindowImpl::Init() {
    // Read before Close sets the flag to false, since WindowOpened puts this value back.
    _interactable = _canvasGroup->Interactable();
    WindowClosed();
}

void WindowImpl::Open() {
    if (_visibilityStatus != WindowVisibilityStatus::Closed)
        return;
    _canvas->SetEnabled(true);
    // Set before OpenInternal, which may report Opened before it returns; set afterwards, the
    // status would fall back to Opening.
    SetStatus(WindowVisibilityStatus::Opening);
    OpenInternal();
}

void WindowImpl::Close() {
    if (_visibilityStatus == WindowVisibilityStatus::Closing ||
        _visibilityStatus == WindowVisibilityStatus::Closed)
        return;
    _canvasGroup->SetInteractable(false);
    _canvasGroup->SetBlocksRaycasts(false);
    SetStatus(WindowVisibilityStatus::Closing);
    CloseInternal();
}

void WindowImpl::OpenInternal() {
    WindowOpened();
}

void WindowImpl::CloseInternal() {
    WindowClosed();
}

void WindowImpl::WindowOpened() {
    _canvasGroup->SetInteractable(_interactable);
    _canvasGroup->SetBlocksRaycasts(true);
    SetStatus(WindowVisibilityStatus::Opened);
}

void WindowImpl::WindowClosed() {
    _canvas->SetEnabled(false);
    _canvasGroup->SetEnabled(false);
    SetStatus(WindowVisibilityStatus::Closed);
}

engine::Tweens& WindowImpl::GetTweens() const {
    return engine::Tweens::Of(GetWorld());
}

void WindowImpl::SetStatus(WindowVisibilityStatus status) {
    // The state is stored first: handlers read it, and may open or close windows themselves.
    _visibilityStatus = status;
    _onVisibilityStatusChanged.Invoke(*this);
}

}  // namespace KOZ::PrototypeTemplate
