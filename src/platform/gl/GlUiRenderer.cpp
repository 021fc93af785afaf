/*
 * Draws interface triangles from a single texture. The constructor bakes glyphs and sprites into
 * an image and uploads it. After that, each pass has the batcher build its vertices, sets blend
 * and depth state, and calls the shared Draw with its own transform: the camera's matrix for the
 * world, a pixel projection for the overlay. Both passes use the same program, texture and vertex
 * buffer, kept in State, so each builds its batch right before drawing it. Construction, both
 * passes and destruction make GL calls and need the context current.
 */
#include "platform/gl/GlUiRenderer.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Scene.h"
#include "platform/draw/AtlasImage.h"
#include "platform/draw/GlyphAtlas.h"
#include "platform/draw/SpriteAtlas.h"
#include "platform/draw/UiBatcher.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlProgram.h"
#include "platform/render/IScreen.h"

namespace engine {

namespace {

constexpr int AtlasSide = 2048;
// Given to both the glyph and the sprite atlas, so that they agree on where the image is split.
// SpriteRow + RegionHeight is 2040, which leaves 8 of the 2048 rows over.
constexpr int SpriteRow = AtlasSide - SpriteAtlas::RegionHeight - 8;

// Atlas and vertex colours are premultiplied: the blend is ONE, ONE_MINUS_SRC_ALPHA.
constexpr const char* VertexSource = R"(
uniform mat4 uTransform;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// The product of two premultiplied colours is premultiplied too: texel (0.5, 0.5, 0.5, 0.5) times
// vertex colour (0.5, 0, 0, 0.5) gives (0.25, 0, 0, 0.25), ready for the blend without a further
// multiply by alpha.
constexpr const char* FragmentSource = R"(
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uAtlas, vUv) * vColor;
}
)";

}  // namespace

// Members are built in declaration order, and the order matters: Glyphs and Sprites are
// constructed with Atlas, and Batcher with both of them.
struct GlUiRenderer::State {
    AtlasImage Atlas{AtlasSide, AtlasSide};
    GlyphAtlas Glyphs;
    SpriteAtlas Sprites;
    UiBatcher Batcher{Glyphs, Sprites};
    gl::GlProgram Program;
    GLint TransformLocation = -1;
    GLint AtlasLocation = -1;
    GLuint Texture = 0;
    GLuint Vao = 0;
    GLuint Vbo = 0;
    std::size_t BufferBytes = 0;

    // The atlas is complete once the initialisers have run, so the upload can follow in the body.
    // If the font or a shader throws before that, no texture or buffer name has been made here
    // yet.
    explicit State(const std::filesystem::path& fontFile)
        : Glyphs(fontFile, Atlas, 0, SpriteRow),
          Sprites(Atlas, SpriteRow),
          Program("interface", VertexSource, FragmentSource) {
        TransformLocation = Program.Uniform("uTransform");
        AtlasLocation = Program.Uniform("uAtlas");
        UploadAtlas();
        MakeVertexArray();
#ifndef NDEBUG
        gl::ThrowOnErrors("GlUiRenderer setup");
#endif
    }
    ~State() {
        glDeleteBuffers(1, &Vbo);
        glDeleteVertexArrays(1, &Vao);
        glDeleteTextures(1, &Texture);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Runs once: it empties the pixel array at the end, so glyphs or sprites added to the image
    // later would not reach the texture.
    void UploadAtlas() {
        glGenTextures(1, &Texture);
        glBindTexture(GL_TEXTURE_2D, Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Atlas.Width, Atlas.Height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, Atlas.Rgba.data());
        // Small texts are 64 px glyphs drawn at a third of that: a few mip levels keep them
        // smooth, and only a few, so that neighbours in the atlas do not bleed in.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
        // Must come after GL_TEXTURE_MAX_LEVEL is set, because generation stops at that level:
        // 2048 pixels give levels of 1024 and 512 and nothing smaller.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The GL has its copy.
        Atlas.Rgba = {};
    }

    // Each attribute pointer remembers the buffer bound at the time of the call, so Vbo has to be
    // bound first. The buffer has no storage until the first Draw.
    void MakeVertexArray() {
        glGenVertexArrays(1, &Vao);
        glGenBuffers(1, &Vbo);
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, Vbo);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, U)));
        glEnableVertexAttribArray(2);
        // Normalised bytes: 255 reaches the shader as 1.0 and 0 as 0.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, Color)));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    /// Sends the batcher's triangles and draws them in one call.
    void Draw(const glm::mat4& transform, RenderStats& stats) {
        const std::vector<UiVertex>& vertices = Batcher.Vertices();
        stats.Quads += Batcher.Quads();
        // An empty batch costs no draw call and leaves the program and bindings untouched.
        if (vertices.empty())
            return;
        Program.Use();
        glUniformMatrix4fv(TransformLocation, 1, GL_FALSE, glm::value_ptr(transform));
        // A sampler takes the number of a texture unit, not a texture name.
        glUniform1i(AtlasLocation, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture);
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, Vbo);
        const std::size_t bytes = vertices.size() * sizeof(UiVertex);
        // Grows at least twofold and never shrinks, so a slowly growing interface seldom changes
        // the size: from 1000 bytes, a need for 1200 gives 2000, and a need for 5000 gives 5000.
        if (bytes > BufferBytes)
            BufferBytes = std::max(bytes, 2 * BufferBytes);
        // A fresh store each frame: the GL need not wait for last frame's draw to finish.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(BufferBytes), nullptr,
                     GL_DYNAMIC_DRAW);
        // Fills only the front of the store; the draw reads just these vertices, so the undefined
        // rest does no harm.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++stats.DrawCalls;
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
};

GlUiRenderer::GlUiRenderer(const std::filesystem::path& fontFile)
    : _state(std::make_unique<State>(fontFile)) {}

GlUiRenderer::~GlUiRenderer() = default;

// Both passes leave blending off, depth writes on and face culling off.
void GlUiRenderer::RenderWorld(const Scene& scene, const ViewInfo& view, RenderStats& stats) {
    _state->Batcher.BuildWorld(scene, view.CameraPosition);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Health bars and sprites are seen from either side.
    glDisable(GL_CULL_FACE);
    _state->Draw(view.ViewProjection, stats);
    // Depth writes must come back on: glClear obeys the mask too, and with it off the next depth
    // clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
#ifndef NDEBUG
    gl::ThrowOnErrors("GlUiRenderer::RenderWorld");
#endif
}

void GlUiRenderer::RenderOverlay(const Scene& scene, const IScreen& screen, RenderStats& stats) {
    _state->Batcher.BuildOverlay(scene, screen);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Stays off after the pass, whereas RenderWorld leaves the depth test on; a later 3D pass has
    // to enable it itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Maps pixels to clip space with the origin at the bottom left: on a screen 1920 wide, x = 0
    // becomes -1, 960 becomes 0 and 1920 becomes 1. The size is read on each call, so a resize
    // needs no other step.
    const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(screen.Width()), 0.0f,
                                        static_cast<float>(screen.Height()), -1.0f, 1.0f);
    _state->Draw(pixels, stats);
    glDisable(GL_BLEND);
#ifndef NDEBUG
    gl::ThrowOnErrors("GlUiRenderer::RenderOverlay");
#endif
}

}  // namespace engine
