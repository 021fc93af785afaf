// Common base of the input controllers: a per-frame routine, hosted by a scene component, that
// follows a touch begun outside the interface through its start, touching and end steps.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"
#include "template/ITouchController.h"

namespace KOZ::PrototypeTemplate {

class TouchControllerImpl : public ITouchController {
public:
    /// Stops the routine: it refers to this controller and must not outlive it.
    ~TouchControllerImpl() override;
    TouchControllerImpl(const TouchControllerImpl&) = delete;
    TouchControllerImpl& operator=(const TouchControllerImpl&) = delete;

    TouchEvent& OnTouchStart() override { return _onTouchStart; }
    TouchEvent& OnTouching() override { return _onTouching; }
    TouchEvent& OnTouchEnd() override { return _onTouchEnd; }

    /// A touch is being followed.
    bool IsTouching() const { return _touching; }

protected:
    TouchControllerImpl() = default;

    virtual void DoOnTouchStart() = 0;
    virtual void DoOnTouching() = 0;
    virtual void DoOnTouchEnd() = 0;
    /// Runs once per frame while the host lives: start, touching, end, then the next frame.
    virtual engine::Routine UpdateRoutine();

    /// Starts UpdateRoutine (the most derived one) on `host`; called by the concrete
    /// constructors. When InputWrapper has no world yet, it reads the host's world.
    void StartUpdateRoutine(engine::Component& host);
    /// The routine's host, or nullptr once it is destroyed.
    engine::Component* Host() const { return _host.Get(); }

    void CallOnTouchStart() { _onTouchStart.Invoke(); }
    void CallOnTouching() { _onTouching.Invoke(); }
    void CallOnTouchEnd() { _onTouchEnd.Invoke(); }

private:
    TouchEvent _onTouchStart;
    TouchEvent _onTouching;
    TouchEvent _onTouchEnd;
    bool _touching = false;
    engine::Ref<engine::Component> _host;
    engine::RoutineHandle _routine;
};

}  // namespace KOZ::PrototypeTemplate
