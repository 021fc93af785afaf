/*
 * Gives shaders the version header for the GL flavour being built, and drains the GL's recorded
 * errors into text that ThrowOnErrors turns into an exception.
 */
#include "platform/gl/GlApi.h"

#include <stdexcept>

namespace engine::gl {

const char* ShaderPreamble() {
#if QV_GL_ES
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
    return "#version 330 core\n";
#endif
}

namespace {

const char* ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error";
    }
}

}  // namespace

std::string TakeErrors() {
    std::string text;
    // A lost context repeats its error forever; a bounded read cannot hang.
    for (int i = 0; i < 16; ++i) {
        // A call returns one recorded error and clears it, so two pending errors take three calls:
        // the third gives GL_NO_ERROR and ends the loop.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (!text.empty())
            text += ", ";
        text += ErrorName(error);
    }
    return text;
}

// Errors left by earlier calls that nobody read are reported under this `where` too.
void ThrowOnErrors(const char* where) {
    const std::string errors = TakeErrors();
    if (!errors.empty())
        throw std::runtime_error(std::string("OpenGL error after ") + where + ": " + errors);
}

}  // namespace engine::gl
