// The GLSL of the scene renderer, written once for GL 3.3 core and GLES 3.0 (GlProgram puts the
// version preamble in front), kept apart so that a test can compile it for both.
#pragma once

namespace engine::gl {

struct SceneShaders {
    /// Meshes: per-instance model matrix, normal matrix in the shader, "_MainTex" scale/offset.
    static const char* const MeshVertex;
    /// Colour times texture, then the sun and ambient light when LitDefine is put in front,
    /// then linear fog.
    static const char* const MeshFragment;
    static const char* const LitDefine;
    /// Grass blades: the mesh attributes plus a per-instance bend (tip offset x, z; sink w),
    /// applied in world space in proportion to the vertex's height in the blade (0 to 1).
    static const char* const GrassVertex;
    /// "_Color" at the root shading to "_TipColor" at the tip, lit from both faces, fogged.
    static const char* const GrassFragment;
    /// A screen-filling triangle whose pixels take the gradient's colour for their direction.
    static const char* const SkyVertex;
    static const char* const SkyFragment;
    static const char* const TrailVertex;
    static const char* const TrailFragment;
    /// Camera-facing instanced quads.
    static const char* const ParticleVertex;
    static const char* const ParticleFragment;
};

}  // namespace engine::gl
