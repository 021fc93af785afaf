// The scene's GLSL compiles and links as GLSL ES 3.00 too, in an OpenGL ES 3.0 context, with the
// preamble the browser build puts in front: the browser reuses the renderer unchanged.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/gl/GlApi.h"
#include "platform/gl/SceneShaders.h"
#include "support/GlTestContext.h"

namespace {

using engine::gl::SceneShaders;

/// What GlApi gives the browser build as ShaderPreamble().
constexpr const char* EsPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Holds a hidden window and the OpenGL ES context made on it, for the length of one test. The
// constructor doesn't throw: on failure _context stays null and Why holds SDL's message, so Ok()
// must be checked before the first gl call.
class EsContext {
public:
    EsContext() {
        // The destructor doesn't shut video down again, so a later context in the process finds it
        // already initialised.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Why = SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        _window = SDL_CreateWindow("es", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (_window != nullptr)
            _context = SDL_GL_CreateContext(_window);
        // A failed window also leaves _context null, so this one test covers both failures, and
        // SDL_GetError() still holds the window's message.
        if (_context == nullptr)
            Why = SDL_GetError();
        else
            SDL_GL_MakeCurrent(_window, _context);
        // Later contexts of this process are the core ones again.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The major version stays 3 from above, so restoring the profile and the minor version is
        // enough to ask for 3.3 core.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    ~EsContext() {
        // The context goes before the window it was created on.
        if (_context != nullptr)
            SDL_GL_DeleteContext(_context);
        if (_window != nullptr)
            SDL_DestroyWindow(_window);
    }
    // A copy would delete the same context and window a second time.
    EsContext(const EsContext&) = delete;
    EsContext& operator=(const EsContext&) = delete;

    bool Ok() const { return _context != nullptr; }
    std::string Why;

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

/// Compiles and links; the logs on failure, empty on success.
std::string BuildProgram(const std::string& vertex, const std::string& fragment) {
    std::string errors;
    const auto compile = [&](GLenum kind, const std::string& body) {
        // GLSL wants #version ahead of everything but comments and blanks, so the preamble leads
        // and a body must not bring a #version line of its own.
        const std::string text = EsPreamble + body;
        const char* source = text.c_str();
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            // The stage prefix keeps errors non-empty even if the driver returns an empty log, so
            // a failed compile can't pass as success.
            errors += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(log);
        }
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    // Both stages are compiled before this check, so one run can report both logs; linking is
    // tried only when neither failed.
    if (errors.empty()) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            errors += "link: " + std::string(log);
        }
        glDeleteProgram(program);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return errors;
}

TEST(SceneShadersTest, EveryProgramBuildsAsGlslEs300) {
    EsContext es;
    // Without ES support the test is skipped, unless DisplayRequired() says that a missing context
    // must count as a failure.
    if (!es.Ok()) {
        if (engine::testing::GlTestContext::DisplayRequired())
            FAIL() << "no OpenGL ES 3.0 context: " << es.Why;
        GTEST_SKIP() << "no OpenGL ES 3.0 context: " << es.Why;
    }
    ASSERT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("OpenGL ES"),
              std::string::npos);
    struct Program {
        const char* Name;
        std::string Vertex, Fragment;
    };
    // "lit" and "unlit" share their sources and differ only in LitDefine. BuildProgram puts the
    // preamble in front, so the lit fragment shader reads preamble, define, body.
    const Program programs[] = {
        {"lit", SceneShaders::MeshVertex,
         std::string(SceneShaders::LitDefine) + SceneShaders::MeshFragment},
        {"unlit", SceneShaders::MeshVertex, SceneShaders::MeshFragment},
        {"grass", SceneShaders::GrassVertex, SceneShaders::GrassFragment},
        {"sky", SceneShaders::SkyVertex, SceneShaders::SkyFragment},
        {"trail", SceneShaders::TrailVertex, SceneShaders::TrailFragment},
        {"particles", SceneShaders::ParticleVertex, SceneShaders::ParticleFragment},
    };
    for (const Program& p : programs)
        EXPECT_EQ(BuildProgram(p.Vertex, p.Fragment), "") << p.Name;
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

}  // namespace
