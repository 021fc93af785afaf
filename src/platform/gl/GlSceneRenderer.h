// Draws the scene's 3D content from the render model: the camera background or skybox, every
// visible MeshRenderer with its materials (colour, main texture, the values ambiances write),
// simple lighting and the fog of the render settings, then the transparent things back to front
// (see-through meshes such as vision cones and aim fans, trails, particles). Meshes and textures
// are uploaded again only when their Version changes; renderers that share a mesh and a material
// are drawn together as instances.
//
//     GlSceneRenderer scene;                       // needs a current GL context
//     scene.StepParticles(world.GetScene(), dt);   // once per world frame (game time)
//     scene.RenderOpaque(world.GetScene(), view, stats);
//     ...                                          // world-space interface
//     scene.RenderTransparent(world.GetScene(), view, stats);
#pragma once

#include <memory>

#include "platform/draw/RenderStats.h"
#include "platform/draw/ViewInfo.h"

namespace engine {

class Scene;

class GlSceneRenderer {
public:
    /// Compiles the programs; std::runtime_error when a shader does not build.
    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    /// Draws renderers that share a mesh and a material in one call (default on); off draws each
    /// renderer on its own (the benchmark's comparison).
    void SetBatching(bool batching);
    bool Batching() const;

    /// Advances the particles of every playing ParticleSystem by `dt` seconds of game time and
    /// spawns the ones they asked for. Called once per world frame, so a replay draws the same.
    void StepParticles(const Scene& scene, float dt);

    /// The skybox of the render settings (or nothing: the caller has cleared to the camera's
    /// background), then the opaque meshes. Depth test on.
    void RenderOpaque(const Scene& scene, const ViewInfo& view, RenderStats& stats);
    /// Transparent meshes, trails and particles, far to near, blended, without depth writes.
    void RenderTransparent(const Scene& scene, const ViewInfo& view, RenderStats& stats);

    /// Forgets the uploaded meshes and textures whose owners are gone (called after a scene
    /// load; steady frames need not).
    void ReleaseUnused();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace engine
