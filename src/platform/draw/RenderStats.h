// What one drawn frame cost: the figures the debug panel shows and the benchmarks print.
#pragma once

namespace engine {

struct RenderStats {
    /// glDraw* calls issued.
    int DrawCalls = 0;
    /// Mesh renderers drawn (each instance counts once).
    int MeshObjects = 0;
    /// Triangles submitted, instances included.
    int Triangles = 0;
    /// Meshes and textures sent to the GPU in this frame (0 in steady play: only what changed).
    int MeshUploads = 0;
    int TextureUploads = 0;
    /// Interface quads (images, glyphs) and world sprites drawn.
    int Quads = 0;
    /// Particles and trail points drawn.
    int Particles = 0;
    int TrailPoints = 0;

    void Reset() { *this = RenderStats{}; }
};

}  // namespace engine
