/*
 * Draws a scene's sky, meshes, trails and particles with OpenGL and keeps GPU copies of the meshes
 * and textures it meets. RenderOpaque builds the draw list, uploads the instance data and draws
 * the opaque batches; RenderTransparent reuses that list and those buffers, then adds trails and
 * particles. MeshFor and TextureFor make or refresh a GPU copy when a batch needs it and its
 * version has changed, and ReleaseUnused drops copies whose owners are gone. The GL objects live
 * in State, so a context must be current when it is made, used and destroyed.
 */
#include "platform/gl/GlSceneRenderer.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/draw/MeshGeometry.h"
#include "platform/draw/ParticleSimulator.h"
#include "platform/draw/SceneDrawList.h"
#include "platform/draw/TrailRibbon.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/SceneShaders.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"

namespace engine {

namespace {

// Attribute slots shared by the mesh programs and every mesh's vertex array.
constexpr GLuint PositionSlot = 0;
constexpr GLuint NormalSlot = 1;
constexpr GLuint UvSlot = 2;
constexpr GLuint ModelSlot = 3;  // four vec4 columns: 3..6
constexpr GLuint BendSlot = 7;   // the grass program's per-instance bend

/// The sun (towards the light): high, to the left and behind a camera that looks down the track,
/// so the faces the player sees are lit.
const glm::vec3 SunDirection = glm::normalize(glm::vec3(-0.35f, 0.75f, -0.56f));
const glm::vec3 SunColor{0.85f, 0.83f, 0.78f};

// One particle as the vertex array reads it: the centre in xyz with the size in w, then the
// colour. The setup in State() finds the fields by stepping sizeof(glm::vec4), so a new field or
// another order must be matched there.
struct ParticleInstance {
    glm::vec4 CenterSize;
    glm::vec4 Color;
};

// Throws on recorded GL errors in debug builds; with NDEBUG it does nothing, and errors stay
// recorded until something else reads them.
void CheckPass(const char* where) {
#ifndef NDEBUG
    gl::ThrowOnErrors(where);
#else
    (void)where;
#endif
}

/// Sends `bytes` to the bound buffer, growing it only when it does not fit.
void Upload(GLenum target, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    // `capacity` must describe the buffer now bound to `target`: the caller binds first and keeps
    // one capacity for each buffer.
    if (bytes <= capacity) {
        glBufferSubData(target, 0, bytes, data);
        return;
    }
    // Half as much again is kept spare, so slow growth does not reallocate each time: 1000 bytes
    // give a capacity of 1500, and a later upload of 1400 takes the short path above. The old
    // contents are lost here, which does no harm because the new data starts at byte 0.
    capacity = bytes + bytes / 2;
    glBufferData(target, capacity, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(target, 0, bytes, data);
}

// A mesh shader with its uniform locations. The same struct serves programs with different
// uniforms: one that a shader lacks gets location -1, and the GL ignores writes to it. Program is
// declared first because members are initialised in declaration order and the lookups need the
// linked program.
struct MeshProgram {
    gl::GlProgram Program;
    GLint ViewProjection, TextureScaleOffset, Color, MainTex, LightDirection, LightColor, Ambient,
        CameraPosition, Fog, FogColor, TipColor;

    MeshProgram(const char* name, const std::string& fragment,
                const char* vertex = gl::SceneShaders::MeshVertex)
        : Program(name, vertex, fragment),
          ViewProjection(Program.Uniform("u_viewProjection")),
          TextureScaleOffset(Program.Uniform("u_textureScaleOffset")),
          Color(Program.Uniform("u_color")),
          MainTex(Program.Uniform("u_mainTex")),
          LightDirection(Program.Uniform("u_lightDirection")),
          LightColor(Program.Uniform("u_lightColor")),
          Ambient(Program.Uniform("u_ambient")),
          CameraPosition(Program.Uniform("u_cameraPosition")),
          Fog(Program.Uniform("u_fog")),
          FogColor(Program.Uniform("u_fogColor")),
          TipColor(Program.Uniform("u_tipColor")) {}
};

}  // namespace

// Owns the programs, caches, buffers and scratch vectors behind the renderer. Member order
// matters: the uniform locations are looked up in programs that must already be built.
struct GlSceneRenderer::State {
    // GPU copy of one mesh. A Vao of 0 means that no GL objects exist yet, and Version 0 that
    // nothing of the current owner is uploaded, so a mesh's own Version() must not be 0 when it
    // has something to draw. VertexBytes and IndexBytes are allocated capacities and may exceed
    // the data; IndexCount says how much is drawn.
    struct MeshEntry {
        std::weak_ptr<Mesh> Owner;
        std::uint64_t Version = 0;
        GLuint Vao = 0, Vertices = 0, Indices = 0;
        GLsizeiptr VertexBytes = 0, IndexBytes = 0;
        GLsizei IndexCount = 0;
    };
    // GPU copy of one texture, with the same meaning of 0 in Id and Version. The weak owner does
    // not keep the texture alive; it only tells whether it still exists.
    struct TextureEntry {
        std::weak_ptr<Texture> Owner;
        std::uint64_t Version = 0;
        GLuint Id = 0;
    };

    // Lit uses the same fragment source as Unlit with a define put in front, so an edit to
    // MeshFragment changes both.
    MeshProgram Lit{"scene lit",
                    std::string(gl::SceneShaders::LitDefine) + gl::SceneShaders::MeshFragment};
    MeshProgram Unlit{"scene unlit", gl::SceneShaders::MeshFragment};
    MeshProgram Grass{"grass", gl::SceneShaders::GrassFragment, gl::SceneShaders::GrassVertex};
    gl::GlProgram Sky{"skybox", gl::SceneShaders::SkyVertex, gl::SceneShaders::SkyFragment};
    gl::GlProgram Trail{"trail", gl::SceneShaders::TrailVertex, gl::SceneShaders::TrailFragment};
    gl::GlProgram Particles{"particles", gl::SceneShaders::ParticleVertex,
                            gl::SceneShaders::ParticleFragment};
    // Looked up once: a lookup by name each frame costs the driver a string search.
    const GLint SkyInverseViewProjection = Sky.Uniform("u_inverseViewProjection");
    const GLint SkyCameraPosition = Sky.Uniform("u_cameraPosition");
    const GLint SkyTop = Sky.Uniform("u_top");
    const GLint SkyHorizon = Sky.Uniform("u_horizon");
    const GLint SkyBottom = Sky.Uniform("u_bottom");
    const GLint TrailViewProjection = Trail.Uniform("u_viewProjection");
    const GLint ParticleViewProjection = Particles.Uniform("u_viewProjection");
    const GLint ParticleCameraRight = Particles.Uniform("u_cameraRight");
    const GLint ParticleCameraUp = Particles.Uniform("u_cameraUp");

    SceneDrawList DrawList;
    TrailRibbon Ribbon;
    ParticleSimulator Simulator;

    // The raw addresses used as keys keep nothing alive, so MeshFor compares the owner before it
    // relies on an entry it found.
    std::unordered_map<const Mesh*, MeshEntry> Meshes;
    std::unordered_map<const Texture*, TextureEntry> Textures;
    // The scratch vectors keep their memory from one use to the next; their contents matter only
    // until the upload that follows the filling.
    std::vector<MeshVertex> VertexScratch;
    std::vector<std::uint32_t> IndexScratch;
    std::vector<ParticleInstance> ParticleScratch;

    // A single white texel, bound for materials that have no main texture.
    GLuint White = 0;
    GLuint EmptyVao = 0;  // the sky draws without attributes, but core GL wants a bound array
    // Holds the matrices of the opaque and the transparent batches together; a batch finds its own
    // range through DrawBatch::First.
    GLuint InstanceBuffer = 0;
    GLsizeiptr InstanceBytes = 0;
    GLuint BendBuffer = 0;
    GLsizeiptr BendBytes = 0;
    GLuint TrailVao = 0, TrailVertices = 0, TrailIndices = 0;
    GLsizeiptr TrailVertexBytes = 0, TrailIndexBytes = 0;
    GLuint ParticleVao = 0, ParticleCorners = 0, ParticleInstances = 0;
    GLsizeiptr ParticleBytes = 0;
    /// The draw list was built by this frame's opaque pass (the transparent pass reads it).
    bool ListFresh = false;

    State();
    ~State();

    GLuint TextureFor(const Material& material, RenderStats& stats);
    MeshEntry& MeshFor(const MeshPtr& mesh, RenderStats& stats);
    void UploadInstances(std::span<const glm::mat4> matrices, std::span<const glm::vec4> bends);
    void SetFrameUniforms(const MeshProgram& p, const ViewInfo& view) const;
    void DrawBatch(const engine::DrawBatch& batch, const ViewInfo& view, RenderStats& stats,
                   const MeshProgram*& current);
    void DrawSky(const ViewInfo& view);
    void DrawTrails(const Scene& scene, const ViewInfo& view, RenderStats& stats);
    void DrawParticles(const ViewInfo& view, RenderStats& stats);
};

GlSceneRenderer::State::State() {
    Meshes.reserve(64);
    Textures.reserve(16);
    ParticleScratch.reserve(ParticleSimulator::DefaultCapacity);

    glGenTextures(1, &White);
    glBindTexture(GL_TEXTURE_2D, White);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps. With only level 0 filled the texture would
    // count as incomplete, so a filter without mipmaps is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &EmptyVao);
    glGenBuffers(1, &InstanceBuffer);
    glGenBuffers(1, &BendBuffer);

    glGenVertexArrays(1, &TrailVao);
    glGenBuffers(1, &TrailVertices);
    glGenBuffers(1, &TrailIndices);
    glBindVertexArray(TrailVao);
    glBindBuffer(GL_ARRAY_BUFFER, TrailVertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, Color)));
    // The index buffer binding is stored in the vertex array, so it is made while TrailVao is
    // bound; later, binding TrailVao alone brings it back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, TrailIndices);

    glGenVertexArrays(1, &ParticleVao);
    glGenBuffers(1, &ParticleCorners);
    glGenBuffers(1, &ParticleInstances);
    glBindVertexArray(ParticleVao);
    // A unit square around the origin in strip order: bottom left, bottom right, top left, top
    // right. Four vertices then give two triangles without indices.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, ParticleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, ParticleInstances);
    for (GLuint slot = 1; slot <= 2; ++slot) {
        glEnableVertexAttribArray(slot);
        // Slot 1 reads CenterSize from byte 0 and slot 2 reads Color from byte 16, in a stride of
        // 32.
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>((slot - 1) * sizeof(glm::vec4)));
        // A divisor of 1 moves these slots on once per particle, while slot 0 runs through the
        // four corners for each of them.
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckPass("GlSceneRenderer setup");
}

// The programs are members and delete themselves after this body, so the context must stay current
// until the whole destructor is done.
GlSceneRenderer::State::~State() {
    for (auto& [mesh, entry] : Meshes) {
        glDeleteVertexArrays(1, &entry.Vao);
        glDeleteBuffers(1, &entry.Vertices);
        glDeleteBuffers(1, &entry.Indices);
    }
    for (auto& [texture, entry] : Textures)
        glDeleteTextures(1, &entry.Id);
    glDeleteTextures(1, &White);
    const GLuint arrays[] = {EmptyVao, TrailVao, ParticleVao};
    glDeleteVertexArrays(3, arrays);
    const GLuint buffers[] = {InstanceBuffer, BendBuffer,      TrailVertices,
                              TrailIndices,   ParticleCorners, ParticleInstances};
    glDeleteBuffers(6, buffers);
}

// Gives the texture name to bind, creating and filling the texture on demand. Creation and upload
// bind it to the active unit but a cache hit binds nothing, so the caller must bind the result
// itself.
GLuint GlSceneRenderer::State::TextureFor(const Material& material, RenderStats& stats) {
    const TexturePtr texture = material.MainTexture();
    if (texture == nullptr)
        return White;
    auto [it, added] = Textures.try_emplace(texture.get());
    TextureEntry& entry = it->second;
    // A texture freed and another made at the same address is a new texture.
    const bool sameOwner = !added && entry.Owner.lock() == texture;
    // A taken-over entry keeps its GL texture; resetting the version makes the check below fill it
    // with the new owner's pixels.
    if (!sameOwner) {
        entry.Owner = texture;
        entry.Version = 0;
    }
    if (entry.Id == 0) {
        glGenTextures(1, &entry.Id);
        glBindTexture(GL_TEXTURE_2D, entry.Id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (entry.Version != texture->Version()) {
        glBindTexture(GL_TEXTURE_2D, entry.Id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Row 0 is the bottom row in both the texture and GL.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->Pixels().data());
        entry.Version = texture->Version();
        ++stats.TextureUploads;
    }
    return entry.Id;
}

// Gives the GPU copy of a mesh, rebuilt when its version has changed. The reference survives later
// insertions, since unordered_map does not move its elements, but not the erasing in
// ReleaseUnused. Creating or uploading ends with no vertex array bound, so the caller binds Vao
// after this call, not before.
GlSceneRenderer::State::MeshEntry& GlSceneRenderer::State::MeshFor(const MeshPtr& mesh,
                                                                   RenderStats& stats) {
    auto [it, added] = Meshes.try_emplace(mesh.get());
    MeshEntry& entry = it->second;
    const bool sameOwner = !added && entry.Owner.lock() == mesh;
    if (!sameOwner) {
        entry.Owner = mesh;
        entry.Version = 0;
    }
    if (entry.Vao == 0) {
        glGenVertexArrays(1, &entry.Vao);
        glGenBuffers(1, &entry.Vertices);
        glGenBuffers(1, &entry.Indices);
        glBindVertexArray(entry.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, entry.Vertices);
        glEnableVertexAttribArray(PositionSlot);
        glVertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(NormalSlot);
        glVertexAttribPointer(NormalSlot, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Normal)));
        glEnableVertexAttribArray(UvSlot);
        glVertexAttribPointer(UvSlot, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Uv)));
        // A mat4 attribute takes four slots, one a column. Only the enabling and the divisor are
        // fixed here; the pointers depend on where a batch starts in InstanceBuffer, so DrawBatch
        // sets them.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(ModelSlot + c);
            glVertexAttribDivisor(ModelSlot + c, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.Indices);
        glBindVertexArray(0);
    }
    if (entry.Version != mesh->Version()) {
        BuildMeshGeometry(*mesh, VertexScratch, IndexScratch);
        // The index upload below reaches entry.Indices through the bound vertex array, so Vao must
        // be bound first. The GL_ARRAY_BUFFER binding is not part of that array and is made
        // separately.
        glBindVertexArray(entry.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, entry.Vertices);
        Upload(GL_ARRAY_BUFFER, entry.VertexBytes, VertexScratch.data(),
               static_cast<GLsizeiptr>(VertexScratch.size() * sizeof(MeshVertex)));
        Upload(GL_ELEMENT_ARRAY_BUFFER, entry.IndexBytes, IndexScratch.data(),
               static_cast<GLsizeiptr>(IndexScratch.size() * sizeof(std::uint32_t)));
        glBindVertexArray(0);
        entry.IndexCount = static_cast<GLsizei>(IndexScratch.size());
        // Set after the upload: if building the geometry throws, the versions still differ and the
        // next draw tries again.
        entry.Version = mesh->Version();
        ++stats.MeshUploads;
    }
    return entry;
}

// Runs after the draw list is built and before its batches are drawn, because DrawBatch only
// points into these buffers. An empty span is skipped and leaves the old contents in place.
void GlSceneRenderer::State::UploadInstances(std::span<const glm::mat4> matrices,
                                             std::span<const glm::vec4> bends) {
    glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
    if (!matrices.empty())
        Upload(GL_ARRAY_BUFFER, InstanceBytes, matrices.data(),
               static_cast<GLsizeiptr>(matrices.size_bytes()));
    glBindBuffer(GL_ARRAY_BUFFER, BendBuffer);
    if (!bends.empty())
        Upload(GL_ARRAY_BUFFER, BendBytes, bends.data(),
               static_cast<GLsizeiptr>(bends.size_bytes()));
}

// glUniform calls write to the program in use, so `p` must have been made current before this
// call.
void GlSceneRenderer::State::SetFrameUniforms(const MeshProgram& p, const ViewInfo& view) const {
    glUniformMatrix4fv(p.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    glUniform1i(p.MainTex, 0);
    glUniform3fv(p.LightDirection, 1, glm::value_ptr(SunDirection));
    glUniform3fv(p.LightColor, 1, glm::value_ptr(SunColor));
    const glm::vec4 ambient = RenderSettings::AmbientLight();
    glUniform3f(p.Ambient, ambient.r, ambient.g, ambient.b);
    glUniform3fv(p.CameraPosition, 1, glm::value_ptr(view.CameraPosition));
    // Packed as x = on (1) or off (0), y = start distance, z = end distance.
    glUniform3f(p.Fog, RenderSettings::Fog() ? 1.0f : 0.0f, RenderSettings::FogStartDistance(),
                RenderSettings::FogEndDistance());
    const glm::vec4 fog = RenderSettings::FogColor();
    glUniform3f(p.FogColor, fog.r, fog.g, fog.b);
}

// Draws one batch as a single instanced call. `current` carries the program from batch to batch
// within a pass: it starts as null, so the first batch sets program and frame uniforms, and
// following batches of the same kind skip that.
void GlSceneRenderer::State::DrawBatch(const engine::DrawBatch& batch, const ViewInfo& view,
                                       RenderStats& stats, const MeshProgram*& current) {
    const MeshProgram& program = batch.Kind == ProgramKind::Lit     ? Lit
                                 : batch.Kind == ProgramKind::Grass ? Grass
                                                                    : Unlit;
    if (current != &program) {
        program.Program.Use();
        SetFrameUniforms(program, view);
        current = &program;
    }
    const Material& material = *batch.Mat;
    const glm::vec4 colour = material.Color();
    glUniform4fv(program.Color, 1, glm::value_ptr(colour));
    if (batch.Kind == ProgramKind::Grass) {
        // A uniform keeps its value between draws, so the tip is sent even when the material has
        // none; otherwise the previous material's tip would remain.
        const glm::vec4 tip =
            material.HasProperty("_TipColor") ? material.GetColor("_TipColor") : colour;
        glUniform4fv(program.TipColor, 1, glm::value_ptr(tip));
    }
    const glm::vec2 scale = material.MainTextureScale();
    const glm::vec2 offset = material.GetTextureOffset(Material::MainTextureProperty);
    glUniform4f(program.TextureScaleOffset, scale.x, scale.y, offset.x, offset.y);
    // Unit 0 matches the value SetFrameUniforms gives MainTex. It is made active before
    // TextureFor, which may bind a texture while filling it.
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = TextureFor(material, stats);
    glBindTexture(GL_TEXTURE_2D, texture);

    const MeshEntry& mesh = MeshFor(*batch.MeshRef, stats);
    if (mesh.IndexCount == 0)
        return;
    glBindVertexArray(mesh.Vao);
    // No base instance in ES 3.0: the batch's matrices are found by moving the attribute start.
    glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
    // A matrix is 64 bytes, so a batch with First = 10 starts at byte 640 and its columns at 640,
    // 656, 672 and 688.
    const std::size_t first = static_cast<std::size_t>(batch.First) * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(ModelSlot + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(first + c * sizeof(glm::vec4)));
    }
    if (batch.Kind == ProgramKind::Grass) {
        // The pointer call takes whichever buffer is bound at that moment, so BendBuffer is bound
        // only after the matrix pointers are set.
        glBindBuffer(GL_ARRAY_BUFFER, BendBuffer);
        glEnableVertexAttribArray(BendSlot);
        glVertexAttribDivisor(BendSlot, 1);
        // Bends are numbered like the matrices, not from the first grass object: with First = 10
        // the bend starts at byte 160.
        const std::size_t bendFirst = static_cast<std::size_t>(batch.First) * sizeof(glm::vec4);
        glVertexAttribPointer(BendSlot, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4),
                              reinterpret_cast<const void*>(bendFirst));
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_INT, nullptr, batch.Count);
    // The mesh's array serves other programs too: the bend is on only for this draw.
    if (batch.Kind == ProgramKind::Grass)
        glDisableVertexAttribArray(BendSlot);
    ++stats.DrawCalls;
    stats.MeshObjects += batch.Count;
    // Three indices make a triangle: a mesh of 36 indices drawn for 10 instances adds 120.
    stats.Triangles += mesh.IndexCount / 3 * batch.Count;
}

// Fills the background from the skybox material; without one, the colour cleared before stays. It
// leaves depth test and depth writing off, and RenderOpaque turns both on again.
void GlSceneRenderer::State::DrawSky(const ViewInfo& view) {
    const MaterialPtr sky = RenderSettings::Skybox();
    if (sky == nullptr)
        return;
    glm::vec4 top, horizon, bottom;
    // A gradient needs both end colours; a missing horizon becomes their average, so 0.2 and 0.6
    // give 0.4 in a channel. With either end missing, the material's colour fills all three.
    if (sky->HasProperty("_TopColor") && sky->HasProperty("_BottomColor")) {
        top = sky->GetColor("_TopColor");
        bottom = sky->GetColor("_BottomColor");
        horizon = sky->HasProperty("_HorizonColor") ? sky->GetColor("_HorizonColor")
                                                    : (top + bottom) * 0.5f;
    } else {
        top = horizon = bottom = sky->Color();
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Sky.Use();
    const glm::mat4 inverse = glm::inverse(view.ViewProjection);
    glUniformMatrix4fv(SkyInverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(SkyCameraPosition, 1, glm::value_ptr(view.CameraPosition));
    glUniform4fv(SkyTop, 1, glm::value_ptr(top));
    glUniform4fv(SkyHorizon, 1, glm::value_ptr(horizon));
    glUniform4fv(SkyBottom, 1, glm::value_ptr(bottom));
    glBindVertexArray(EmptyVao);
    // EmptyVao feeds no attributes, so the vertex shader must place the three corners of this
    // triangle itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Joins the visible trails of active objects into one ribbon mesh and draws them in one call. The
// ribbon is rebuilt on each call because its vertices are made for the given view.
void GlSceneRenderer::State::DrawTrails(const Scene& scene, const ViewInfo& view,
                                        RenderStats& stats) {
    Ribbon.Clear();
    scene.ForEachObject([&](const GameObject& object) {
        if (!object.ActiveInHierarchy())
            return;
        object.ForEachComponent<TrailRenderer>([&](const TrailRenderer& trail) {
            if (!trail.IsVisible())
                return;
            // The first material gives only its colour; with no material, or a null one in front,
            // the trail is white.
            const Material* material =
                trail.MaterialCount() > 0 ? trail.SharedMaterials().front().get() : nullptr;
            Ribbon.Append(trail, view, material != nullptr ? material->Color() : glm::vec4(1.0f));
        });
    });
    if (Ribbon.Indices().empty())
        return;
    Trail.Use();
    glUniformMatrix4fv(TrailViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    // Bound before the uploads, since the index data goes to the buffer held by this vertex array.
    glBindVertexArray(TrailVao);
    glBindBuffer(GL_ARRAY_BUFFER, TrailVertices);
    Upload(GL_ARRAY_BUFFER, TrailVertexBytes, Ribbon.Vertices().data(),
           static_cast<GLsizeiptr>(Ribbon.Vertices().size_bytes()));
    Upload(GL_ELEMENT_ARRAY_BUFFER, TrailIndexBytes, Ribbon.Indices().data(),
           static_cast<GLsizeiptr>(Ribbon.Indices().size_bytes()));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(Ribbon.Indices().size()), GL_UNSIGNED_INT,
                   nullptr);
    ++stats.DrawCalls;
    stats.TrailPoints += Ribbon.PointCount();
}

// Draws the particles as the last StepParticles left them, one instance each, on quads spanned by
// the camera's right and up. With 300 particles this is one draw call of 4 vertices and 300
// instances.
void GlSceneRenderer::State::DrawParticles(const ViewInfo& view, RenderStats& stats) {
    const std::span<const Particle> particles = Simulator.Particles();
    if (particles.empty())
        return;
    ParticleScratch.clear();
    for (const Particle& p : particles)
        ParticleScratch.push_back({glm::vec4(p.Position, p.Size), p.Color});
    Particles.Use();
    glUniformMatrix4fv(ParticleViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    glUniform3fv(ParticleCameraRight, 1, glm::value_ptr(view.CameraRight));
    glUniform3fv(ParticleCameraUp, 1, glm::value_ptr(view.CameraUp));
    glBindVertexArray(ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, ParticleInstances);
    Upload(GL_ARRAY_BUFFER, ParticleBytes, ParticleScratch.data(),
           static_cast<GLsizeiptr>(ParticleScratch.size() * sizeof(ParticleInstance)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(ParticleScratch.size()));
    ++stats.DrawCalls;
    stats.Particles += static_cast<int>(ParticleScratch.size());
}

// Compiles the programs and makes the fixed GL objects, so a shader failure throws from here.
GlSceneRenderer::GlSceneRenderer() : _state(std::make_unique<State>()) {}

// Defaulted here because unique_ptr can delete State only where its definition is complete.
GlSceneRenderer::~GlSceneRenderer() = default;

void GlSceneRenderer::SetBatching(bool batching) {
    _state->DrawList.SetBatching(batching);
}

bool GlSceneRenderer::Batching() const {
    return _state->DrawList.Batching();
}

// The render passes only read the simulator, so drawing a frame twice without a step shows the
// same particles.
void GlSceneRenderer::StepParticles(const Scene& scene, float dt) {
    _state->Simulator.Step(scene, dt);
}

// Draws the sky and the opaque batches, and leaves the list and instance buffers ready for
// RenderTransparent.
void GlSceneRenderer::RenderOpaque(const Scene& scene, const ViewInfo& view, RenderStats& stats) {
    State& s = *_state;
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The sky comes first and writes no depth, so opaque meshes cover it at whatever distance they
    // stand.
    s.DrawSky(view);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Batches hold positions in the matrices made by the same Build, so the upload must follow it
    // before a batch is drawn.
    s.DrawList.Build(scene, view);
    s.UploadInstances(s.DrawList.Matrices(), s.DrawList.Bends());
    s.ListFresh = true;
    const MeshProgram* current = nullptr;
    for (const DrawBatch& batch : s.DrawList.Opaque())
        s.DrawBatch(batch, view, stats, current);
    glBindVertexArray(0);
    CheckPass("GlSceneRenderer opaque");
}

// Draws blended batches, then trails, then particles, over the depth left by the opaque pass.
void GlSceneRenderer::RenderTransparent(const Scene& scene, const ViewInfo& view,
                                        RenderStats& stats) {
    State& s = *_state;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: opaque meshes hide what lies behind them, while blended
    // surfaces do not cut each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // The opaque pass filled the instance buffer with this frame's matrices (the interface drawn
    // between the passes has its own buffers). Without it the list would point at objects of an
    // earlier frame, perhaps gone: build it afresh.
    if (!s.ListFresh) {
        s.DrawList.Build(scene, view);
        s.UploadInstances(s.DrawList.Matrices(), s.DrawList.Bends());
    }
    // The list serves one transparent pass; a second call without a new opaque pass builds its
    // own.
    s.ListFresh = false;
    const MeshProgram* current = nullptr;
    for (const DrawBatch& batch : s.DrawList.Transparent())
        s.DrawBatch(batch, view, stats, current);
    s.DrawTrails(scene, view, stats);
    s.DrawParticles(view, stats);
    glBindVertexArray(0);
    // glClear obeys the depth mask, so leaving it off would keep this frame's depth through the
    // next frame's clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    CheckPass("GlSceneRenderer transparent");
}

// Frees the GPU copies of meshes and textures that no shared pointer owns any more. Without this
// call they stay until State is destroyed or a new object at the same address takes the entry
// over.
void GlSceneRenderer::ReleaseUnused() {
    State& s = *_state;
    for (auto it = s.Meshes.begin(); it != s.Meshes.end();) {
        State::MeshEntry& entry = it->second;
        if (!entry.Owner.expired()) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &entry.Vao);
        glDeleteBuffers(1, &entry.Vertices);
        glDeleteBuffers(1, &entry.Indices);
        // erase gives the next position, so the iterator is advanced by hand only when an entry is
        // kept.
        it = s.Meshes.erase(it);
    }
    for (auto it = s.Textures.begin(); it != s.Textures.end();) {
        if (!it->second.Owner.expired()) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.Id);
        it = s.Textures.erase(it);
    }
}

}  // namespace engine
