/*
 * Keeps a list of open SDL game controllers in step with plug and unplug events, and sends rumble
 * to one of them. The constructor opens what is already connected; Handle then opens, closes and
 * notes use through the shared _open and _current. Rumble reads both to pick its target, so
 * _current must stay -1 or a valid index into _open.
 */
#include "platform/desktop/SdlControllers.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Uint16 MotorLevel(float level) {
    if (!(level > 0.0f))  // NaN too
        return 0;
    // The cap keeps the cast within 16 bits: 0.5 gives 32768, and 2.0 gives 65535 instead of
    // wrapping.
    return static_cast<Uint16>(std::lround(std::min(level, 1.0f) * 65535.0f));
}

SDL_JoystickID InstanceOf(SDL_GameController* controller) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

}  // namespace

SdlControllers::SdlControllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        Open(i);
}

SdlControllers::~SdlControllers() {
    for (SDL_GameController* c : _open)
        SDL_GameControllerClose(c);
}

int SdlControllers::IndexOf(std::int32_t instance) const {
    for (std::size_t i = 0; i < _open.size(); ++i) {
        if (InstanceOf(_open[i]) == instance)
            return static_cast<int>(i);
    }
    return -1;
}

void SdlControllers::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    // SDL also announces the controllers present at start as added: open each once.
    if (IndexOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0)
        return;
    // A failed open adds nothing, so _open never holds a null pointer.
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex))
        _open.push_back(c);
}

bool SdlControllers::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // An added event carries a device index, while removal, button and axis events carry
            // an instance id, the value IndexOf compares.
            Open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int i = IndexOf(event.cdevice.which);
            if (i >= 0) {
                SDL_GameControllerClose(_open[static_cast<std::size_t>(i)]);
                _open.erase(_open.begin() + i);
                // Erasing moves later entries down by one: with _current 2 and entry 0 removed, it
                // becomes 1. If the current one itself goes, -1 makes Rumble fall back to the
                // newest.
                if (_current == i)
                    _current = -1;
                else if (_current > i)
                    --_current;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const int i = IndexOf(event.cbutton.which); i >= 0)
                _current = i;
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (const int i = IndexOf(event.caxis.which); i >= 0)
                _current = i;
            return true;
        default:
            return false;
    }
}

bool SdlControllers::Rumble(float lowFrequency, float highFrequency, std::uint32_t milliseconds) {
    if (_open.empty())
        return false;
    // SDL keeps a rumble of no length running until the next call: that is not a pulse.
    if (milliseconds == 0)
        return false;
    const Uint16 low = MotorLevel(lowFrequency);
    const Uint16 high = MotorLevel(highFrequency);
    if (low == 0 && high == 0)
        return false;
    // Before any input the newest controller is the one in the player's hands.
    SDL_GameController* c =
        _current >= 0 ? _open[static_cast<std::size_t>(_current)] : _open.back();
    // SDL returns 0 on success, so a controller that cannot rumble gives false.
    return SDL_GameControllerRumble(c, low, high, milliseconds) == 0;
}

}  // namespace engine
