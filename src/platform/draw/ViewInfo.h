// The camera's matrices for one drawn frame, shared by every pass.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Camera;

struct ViewInfo {
    glm::mat4 View{1.0f};
    glm::mat4 Projection{1.0f};
    glm::mat4 ViewProjection{1.0f};
    glm::vec3 CameraPosition{0.0f};
    /// World-space right and up of the camera (billboards, trails).
    glm::vec3 CameraRight{1.0f, 0.0f, 0.0f};
    glm::vec3 CameraUp{0.0f, 1.0f, 0.0f};
    float Aspect = 9.0f / 16.0f;
    float Near = 0.3f;
    float Far = 1000.0f;

    /// The view of a camera for a viewport of this width/height ratio.
    static ViewInfo Of(const Camera& camera, float aspect);
};

}  // namespace engine
