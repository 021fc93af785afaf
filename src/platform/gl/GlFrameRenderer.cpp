#include "platform/gl/GlFrameRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/gl/GlApi.h"
#include "platform/render/Camera.h"
#include "platform/render/IScreen.h"

namespace engine {

GlFrameRenderer::GlFrameRenderer(const std::filesystem::path& fontFile) : _ui(fontFile) {}

void GlFrameRenderer::Render(const Scene& scene, const IScreen& screen, int windowWidth,
                             int windowHeight, const Viewport& viewport) {
    _stats.Reset();
    // The bars: the whole window, then the screen's part of it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (viewport.Width < 1 || viewport.Height < 1)
        return;
    glViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.X, viewport.Y, viewport.Width, viewport.Height);

    // Meshes and textures whose owners went (a level's vision fans) give their GL objects back
    // once something was destroyed, not every frame.
    if (const std::uint64_t released = ObjectTable::ReleaseCount(); released != _releases) {
        _releases = released;
        _scene.ReleaseUnused();
    }
    const Camera* camera = Camera::Main(scene);
    // Without a camera the screen is black under the interface.
    const glm::vec4 background =
        camera != nullptr ? camera->BackgroundColor() : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera != nullptr) {
        const ViewInfo view = ViewInfo::Of(
            *camera, static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height));
        _scene.RenderOpaque(scene, view, _stats);
        _ui.RenderWorld(scene, view, _stats);
        _scene.RenderTransparent(scene, view, _stats);
    }
    _ui.RenderOverlay(scene, screen, _stats);
    glDisable(GL_SCISSOR_TEST);
}

std::vector<std::uint8_t> GlFrameRenderer::ReadPixels(const Viewport& viewport) {
    const std::size_t row = static_cast<std::size_t>(viewport.Width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(viewport.Height));
    if (pixels.empty())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport.X, viewport.Y, viewport.Width, viewport.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // GL gives the bottom row first; image files start at the top.
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int y = 0; y < viewport.Height; ++y) {
        const std::size_t from = static_cast<std::size_t>(viewport.Height - 1 - y) * row;
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(from), row,
            flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    }
    return flipped;
}

void GlRenderStage::Step(World& world, float dt) {
    _renderer.StepWorld(world.GetScene(), dt);
}

}  // namespace engine
