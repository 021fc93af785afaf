/*
 * Maps between world space and screen pixels through a view and a projection matrix, both rebuilt
 * on each call from the transform and the lens settings. Enabled cameras list themselves in one
 * shared set, which Main filters by scene, state and tag.
 */
#include "platform/render/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "platform/core/Transform.h"
#include "platform/render/IScreen.h"

namespace engine {

ActiveSet<Camera>& Camera::EnabledSet() {
    static ActiveSet<Camera> enabled;
    // Runs once, on the first call; the callback empties the set but keeps the object, so returned
    // references stay valid.
    static const bool registered = StaticState::Register("engine::Camera", [] { enabled.Clear(); });
    (void)registered;
    return enabled;
}

void Camera::OnEnable() {
    EnabledSet().Add(*this);
}

void Camera::OnDisable() {
    EnabledSet().Remove(*this);
}

Camera* Camera::Main(const Scene& scene) {
    Camera* main = nullptr;
    EnabledSet().ForEach(scene, [&main](Camera& camera) {
        // ForEach has no early exit, so the null check is what keeps the first match.
        if (main == nullptr && camera.IsActiveAndEnabled() &&
            camera.GetGameObject().CompareTag(MainCameraTag))
            main = &camera;
    });
    return main;
}

void Camera::SetFieldOfView(float degrees) {
    _fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Written as negations so that NaN is refused too.
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane)) {
        throw std::invalid_argument("camera clip planes need 0 < near < far");
    }
    _near = nearPlane;
    _far = farPlane;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled object cannot stretch the view.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (_orthographic) {
        // Size 5 at aspect 2 shows 20 by 10 units.
        const float h = _orthographicSize;
        const float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, _near, _far);
    }
    return glm::perspectiveLH_NO(glm::radians(_fieldOfView), aspect, _near, _far);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, const IScreen& screen) const {
    const float width = static_cast<float>(screen.Width());
    const float height = static_cast<float>(screen.Height());
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(width / height) * view;
    const float w = _orthographic ? 1.0f : (clip.w != 0.0f ? clip.w : 1e-6f);
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    // On a 1920-pixel width, ndc.x 0.5 lands at 1.5 × 0.5 × 1920 = 1440.
    return {(ndc.x + 1.0f) * 0.5f * width, (ndc.y + 1.0f) * 0.5f * height, view.z};
}

CameraRay Camera::ScreenPointToRay(const glm::vec2& screenPoint, const IScreen& screen) const {
    const float width = static_cast<float>(screen.Width());
    const float height = static_cast<float>(screen.Height());
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix(width / height) * ViewMatrix());
    const glm::vec2 ndc(screenPoint.x / width * 2.0f - 1.0f, screenPoint.y / height * 2.0f - 1.0f);
    // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
    // camera's position.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    // Both points need their own divide by w before the subtraction gives a world direction.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

}  // namespace engine
