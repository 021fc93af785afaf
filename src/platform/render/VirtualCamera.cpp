/*
 * Picks the live view among a scene's enabled virtual cameras and moves a view's own transform to
 * its pose. Enabling stamps a view and puts it in a shared registry; disabling takes it out. The
 * live view is searched for on each call and not cached, so a changed priority counts at the next
 * call.
 */
#include "platform/render/VirtualCamera.h"

#include <glm/geometric.hpp>

#include <cmath>

#include "platform/core/StaticState.h"
#include "platform/render/ActiveSet.h"

namespace engine {

namespace {

struct Registry {
    ActiveSet<VirtualCamera> Enabled;
    std::uint64_t NextStamp = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    // Runs once, on first use. The reset empties the set but lets the stamps go on growing.
    static const bool registered =
        StaticState::Register("engine::VirtualCamera", [] { registry.Enabled.Clear(); });
    (void)registered;
    return registry;
}

}  // namespace

void VirtualCamera::OnEnable() {
    Registry& r = TheRegistry();
    _activationStamp = r.NextStamp++;
    r.Enabled.Add(*this);
}

void VirtualCamera::OnDisable() {
    TheRegistry().Enabled.Remove(*this);
}

VirtualCamera* VirtualCamera::Live(const Scene& scene) {
    VirtualCamera* best = nullptr;
    TheRegistry().Enabled.ForEach(scene, [&](VirtualCamera& v) {
        if (!v.IsActiveAndEnabled())
            return;
        if (best == nullptr || v._priority > best->_priority ||
            (v._priority == best->_priority && v._activationStamp > best->_activationStamp)) {
            best = &v;
        }
    });
    return best;
}

void VirtualCamera::UpdatePose(float dt, bool cut) {
    Transform& self = GetTransform();
    if (Transform* follow = _follow.Get()) {
        const glm::vec3 target = follow->Position() + _followOffset;
        if (cut || _followDamping <= 0.0f || dt <= 0.0f) {
            self.SetPosition(target);
        } else {
            // Frame-rate independent approach: the same share of the gap closes per second.
            const float k = 1.0f - std::exp(-dt * 3.0f / _followDamping);
            // With a damping of 1, steps adding up to one second leave exp(-3), about 5%, of the
            // gap to a still target.
            const glm::vec3 position = self.Position();
            self.SetPosition(position + (target - position) * k);
        }
    }
    // Comes after the move, so the view turns from its new position.
    if (Transform* lookAt = _lookAt.Get()) {
        const glm::vec3 point = lookAt->Position() + _lookAtOffset;
        if (glm::distance(point, self.Position()) > 1e-5f)
            self.LookAt(point);
    }
}

}  // namespace engine
