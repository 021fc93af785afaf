// Base of every interface window: guards the visibility state machine, shows and hides the
// window's canvas and sets its canvas group's input flags; subclasses animate the two steps and
// report their ends through WindowOpened and WindowClosed.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/IWindow.h"

namespace engine {
class Tweens;
}

namespace KOZ::PrototypeTemplate {

class WindowImpl : public engine::Component, public IWindow {
public:
    WindowEvents& OnVisibilityStatusChanged() final { return _onVisibilityStatusChanged; }
    WindowVisibilityStatus VisibilityStatus() const final { return _visibilityStatus; }
    void Open() final;
    void Close() final;
    /// Remembers the group's authored interactable flag, then ends Closed and hidden. Subclasses
    /// call it first and then set up their own parts.
    void Init() override;

    // Authored references.
    void SetCanvas(engine::Canvas& canvas) { _canvas = canvas; }
    void SetCanvasGroup(engine::CanvasGroup& canvasGroup) { _canvasGroup = canvasGroup; }
    engine::Canvas* GetCanvas() const { return _canvas.Get(); }
    engine::CanvasGroup* GetCanvasGroup() const { return _canvasGroup.Get(); }

protected:
    /// Starts the opening; the base opens at once.
    virtual void OpenInternal();
    /// Starts the closing; the base closes at once.
    virtual void CloseInternal();
    /// End of the opening: input as authored, state Opened.
    void WindowOpened();
    /// End of the closing: canvas hidden, group off, state Closed.
    void WindowClosed();

    /// The tween scheduler of the window's world.
    engine::Tweens& GetTweens() const;

private:
    void SetStatus(WindowVisibilityStatus status);

    WindowEvents _onVisibilityStatusChanged;
    WindowVisibilityStatus _visibilityStatus = WindowVisibilityStatus::Closed;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    bool _interactable = true;
};

}  // namespace KOZ::PrototypeTemplate
