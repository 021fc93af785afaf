// A camera: how the scene is projected (perspective or orthographic) and what fills the screen
// behind it. The main camera is the active, enabled one tagged "MainCamera".
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/render/ActiveSet.h"

namespace engine {

class IScreen;

/// A ray from the camera through a screen point (unit direction).
struct CameraRay {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
public:
    static constexpr const char* MainCameraTag = "MainCamera";

    /// The first active, enabled camera (in the order enabled) on an object tagged
    /// "MainCamera", or nullptr. Kept by the cameras' enable hooks: asking every frame neither
    /// searches the scene nor allocates.
    static Camera* Main(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

    const glm::vec4& BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const glm::vec4& colour) { _backgroundColor = colour; }
    /// Vertical opening angle in degrees (perspective), kept within 1..179.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    /// Half the view's height in world units (orthographic).
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    float NearClipPlane() const { return _near; }
    float FarClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane);
    /// Cameras draw in ascending depth.
    int Depth() const { return _depth; }
    void SetDepth(int depth) { _depth = depth; }

    /// World to view space (camera at the origin looking along +z, y up).
    glm::mat4 ViewMatrix() const;
    /// View to clip space for a viewport of this width/height ratio (depth -1..1).
    glm::mat4 ProjectionMatrix(float aspect) const;
    /// Screen pixels (from the bottom-left corner) of a world point; z is the distance in front
    /// of the camera in world units (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, const IScreen& screen) const;
    /// The ray from the camera through a screen point in pixels.
    CameraRay ScreenPointToRay(const glm::vec2& screenPoint, const IScreen& screen) const;

private:
    static ActiveSet<Camera>& EnabledSet();

    glm::vec4 _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float _fieldOfView = 60.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    int _depth = 0;
};

}  // namespace engine
