/*
 * Takes one camera's matrices, position and clip planes as a snapshot that the drawing passes
 * read.
 */
#include "platform/draw/ViewInfo.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/Camera.h"

namespace engine {

ViewInfo ViewInfo::Of(const Camera& camera, float aspect) {
    ViewInfo v;
    v.View = camera.ViewMatrix();
    v.Projection = camera.ProjectionMatrix(aspect);
    v.ViewProjection = v.Projection * v.View;
    // The inverse view leads from camera to world, so its columns 0, 1 and 3 are right, up and
    // position.
    const glm::mat4 world = glm::inverse(v.View);
    v.CameraPosition = glm::vec3(world[3]);
    v.CameraRight = glm::normalize(glm::vec3(world[0]));
    v.CameraUp = glm::normalize(glm::vec3(world[1]));
    v.Aspect = aspect;
    v.Near = camera.NearClipPlane();
    v.Far = camera.FarClipPlane();
    return v;
}

}  // namespace engine
