// A virtual camera of the camera rig: a view that follows one target and looks at another. The
// live one (highest priority among the enabled; the latest enabled wins a tie) drives the real
// camera through the CameraBrain.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace engine {

class VirtualCamera : public Component {
public:
    /// The transform the camera position follows (absent: the camera stays where its own
    /// transform puts it).
    const Ref<Transform>& Follow() const { return _follow; }
    void SetFollow(Ref<Transform> target) { _follow = target; }
    /// The transform the camera turns to (absent: it keeps its own rotation).
    const Ref<Transform>& LookAt() const { return _lookAt; }
    void SetLookAt(Ref<Transform> target) { _lookAt = target; }

    /// Higher wins among enabled virtual cameras.
    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }
    /// Camera position relative to the follow target, in world axes.
    const glm::vec3& FollowOffset() const { return _followOffset; }
    void SetFollowOffset(const glm::vec3& offset) { _followOffset = offset; }
    /// Seconds the position takes to close most of a gap to its target (0: rigid).
    float FollowDamping() const { return _followDamping; }
    void SetFollowDamping(float seconds) { _followDamping = seconds; }
    /// Point looked at relative to the look-at target, in world axes.
    const glm::vec3& LookAtOffset() const { return _lookAtOffset; }
    void SetLookAtOffset(const glm::vec3& offset) { _lookAtOffset = offset; }
    /// Vertical field of view this view gives the camera, in degrees.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }

    /// Computes this view's pose for the frame and places its own transform there. `cut`
    /// (a view that just became live) skips the damping.
    void UpdatePose(float dt, bool cut);

    /// Order in which virtual cameras were last enabled (larger: later).
    std::uint64_t ActivationStamp() const { return _activationStamp; }
    /// The live virtual camera of a scene, or nullptr when none is enabled.
    static VirtualCamera* Live(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    int _priority = 10;
    glm::vec3 _followOffset{0.0f, 5.0f, -10.0f};
    float _followDamping = 0.0f;
    glm::vec3 _lookAtOffset{0.0f};
    float _fieldOfView = 60.0f;
    std::uint64_t _activationStamp = 0;
};

}  // namespace engine
