// One drawn frame of the game: bars around the letterboxed screen, the main camera's background,
// the scene's 3D passes, world-space interface, then the interface overlay. The desktop window
// and the browser build both draw through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/FrameStage.h"
#include "platform/draw/Letterbox.h"
#include "platform/draw/RenderStats.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/gl/GlUiRenderer.h"

namespace engine {

class IScreen;
class Scene;

class GlFrameRenderer {
public:
    /// Needs a current GL context; std::runtime_error when the font or a shader fails.
    explicit GlFrameRenderer(const std::filesystem::path& fontFile);

    /// Draws the scene into `viewport` of a window of this size. Without a main camera the screen
    /// is black under the interface.
    void Render(const Scene& scene, const IScreen& screen, int windowWidth, int windowHeight,
                const Viewport& viewport);
    /// Once per world frame: the particles' game time.
    void StepWorld(const Scene& scene, float dt) { _scene.StepParticles(scene, dt); }

    /// Figures of the last Render.
    const RenderStats& LastStats() const { return _stats; }
    GlSceneRenderer& SceneRenderer() { return _scene; }
    GlUiRenderer& UiRenderer() { return _ui; }

    /// The pixels of a viewport of the frame just drawn (before the swap), RGBA8, top row first.
    static std::vector<std::uint8_t> ReadPixels(const Viewport& viewport);

private:
    GlSceneRenderer _scene;
    GlUiRenderer _ui;
    RenderStats _stats;
    /// ObjectTable::ReleaseCount at the last clean-up of unused GL objects.
    std::uint64_t _releases = 0;
};

/// Stage 9 of every world frame of a front end that draws: what the renderer simulates (the
/// particles) advances with game frames, so a replay draws the same; the picture itself is drawn
/// once per displayed frame.
class GlRenderStage final : public IFrameStage {
public:
    explicit GlRenderStage(GlFrameRenderer& renderer) : _renderer(renderer) {}
    void Step(World& world, float dt) override;

private:
    GlFrameRenderer& _renderer;
};

}  // namespace engine
