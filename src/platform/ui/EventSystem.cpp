/*
 * Keeps the enabled event systems in one shared set, which OnEnable and OnDisable maintain and
 * ExistsIn scans for a given scene.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/StaticState.h"
#include "platform/render/ActiveSet.h"

namespace engine {

namespace {

ActiveSet<EventSystem>& EnabledSet() {
    static ActiveSet<EventSystem> enabled;
    // The static initialiser registers the clearing callback once, on the first call.
    static const bool registered =
        StaticState::Register("engine::EventSystem", [] { enabled.Clear(); });
    (void)registered;
    return enabled;
}

}  // namespace

bool EventSystem::ExistsIn(const Scene& scene) {
    bool found = false;
    EnabledSet().ForEach(scene, [&](EventSystem& e) { found = found || e.IsActiveAndEnabled(); });
    return found;
}

void EventSystem::OnEnable() {
    EnabledSet().Add(*this);
}
void EventSystem::OnDisable() {
    EnabledSet().Remove(*this);
}

}  // namespace engine
