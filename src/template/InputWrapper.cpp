/*
 * Merges the mouse and the first touch into one set of per-frame questions, answered from the
 * world given to SetWorld. The primary button is asked first and the touch at index 0 second;
 * further fingers are ignored. All state is static, so callers share one world and one remembered
 * sighting of the event system.
 */
#include "template/InputWrapper.h"

#include "platform/core/PointerOverUi.h"
#include "platform/core/StaticState.h"
#include "platform/core/World.h"

namespace KOZ::PrototypeTemplate {

bool InputWrapper::_eventSystemActivated = false;
engine::World* InputWrapper::_world = nullptr;

namespace {

const engine::Input* CurrentInput(engine::World* world) {
    return world != nullptr ? &world->GetInput() : nullptr;
}

}  // namespace

void InputWrapper::SetWorld(engine::World* world) {
    // A function-local static is initialized once, so repeated SetWorld calls register the reset a
    // single time.
    static const bool registered = engine::StaticState::Register("InputWrapper", [] {
        _world = nullptr;
        _eventSystemActivated = false;
    });
    (void)registered;
    _world = world;
}

glm::vec2 InputWrapper::Position() {
    const engine::Input* input = CurrentInput(_world);
    return input != nullptr ? input->PointerPosition() : glm::vec2(0.0f);
}

bool InputWrapper::TouchStart() {
    const engine::Input* input = CurrentInput(_world);
    if (input == nullptr)
        return false;
    if (input->PrimaryButtonDown())
        return true;
    return input->TouchCount() > 0 && input->GetTouch(0).Phase == engine::TouchPhase::Began;
}

bool InputWrapper::Touching() {
    const engine::Input* input = CurrentInput(_world);
    if (input == nullptr)
        return false;
    if (input->PrimaryButtonHeld())
        return true;
    // In the frame where the first touch ends, this part is false and TouchEnd is true.
    return input->TouchCount() > 0 && input->GetTouch(0).Phase != engine::TouchPhase::Ended;
}

bool InputWrapper::TouchEnd() {
    const engine::Input* input = CurrentInput(_world);
    if (input == nullptr)
        return false;
    if (input->PrimaryButtonUp())
        return true;
    return input->TouchCount() > 0 && input->GetTouch(0).Phase == engine::TouchPhase::Ended;
}

bool InputWrapper::OverUiElements() {
    if (_world == nullptr)
        return false;
    const engine::IPointerOverUi* ui = _world->GetPlatform().PointerOverUi;
    // Until an event system is seen, it is looked for on each call, so one that appears later is
    // still picked up.
    if (!_eventSystemActivated) {
        if (ui == nullptr || !ui->HasEventSystem())
            return false;
        _eventSystemActivated = true;
    }
    // Once seen, the event system is not looked for again; a missing service answers no.
    if (ui == nullptr)
        return false;
    const engine::Input& input = _world->GetInput();
    // The service is asked by finger id, not by touch index; -1 stands for the mouse pointer.
    if (input.TouchCount() > 0)
        return ui->IsPointerOverUi(input.GetTouch(0).FingerId);
    return ui->IsPointerOverUi(-1);
}

}  // namespace KOZ::PrototypeTemplate
