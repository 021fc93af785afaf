// The OpenGL entry points the renderers use. The desktop loads OpenGL 3.3 core through libepoxy;
// the browser build compiles the same code against OpenGL ES 3.0 (WebGL 2), so only what both
// have is used: no fixed function, no geometry shaders, no glPolygonMode, no GL_QUADS.
#pragma once

#if defined(__EMSCRIPTEN__) || defined(QV_GLES3)
#include <GLES3/gl3.h>
#define QV_GL_ES 1
#else
#include <epoxy/gl.h>
#define QV_GL_ES 0
#endif

#include <string>

namespace engine::gl {

/// The first lines of every shader: the version (and the default precision on ES), so that one
/// source serves both.
const char* ShaderPreamble();

/// Every error the GL has recorded since the last call, as text ("GL_INVALID_ENUM, ..."), empty
/// when there is none. Reading clears them.
std::string TakeErrors();

/// Throws std::runtime_error naming `where` and the errors when the GL has recorded any.
void ThrowOnErrors(const char* where);

}  // namespace engine::gl
