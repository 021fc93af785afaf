// The game controllers plugged in: opened when they are added, closed when removed; the most
// recently used one rumbles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device/IRumble.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class SdlControllers final : public IRumble {
public:
    /// Opens the controllers already connected (needs SDL's game-controller subsystem).
    SdlControllers();
    ~SdlControllers() override;
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;

    /// Device added / removed, button and axis events; true when it was one of those.
    bool Handle(const SDL_Event& event);
    /// Controllers open.
    int Count() const { return static_cast<int>(_open.size()); }

    bool Rumble(float lowFrequency, float highFrequency, std::uint32_t milliseconds) override;

private:
    /// Opens the controller at SDL's device index unless it is open already.
    void Open(int deviceIndex);
    int IndexOf(std::int32_t instance) const;

    std::vector<_SDL_GameController*> _open;
    /// Index into _open of the one last used, or -1.
    int _current = -1;
};

}  // namespace engine
