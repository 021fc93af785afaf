/*
 * Turns two shader sources into one linked program owned by a move-only object. Each source goes
 * through Compile, and both shader objects are given up once linking was tried, whatever its
 * result. Failures throw with the driver's log, and an id of 0 marks an object that owns nothing.
 */
#include "platform/gl/GlProgram.h"

#include <stdexcept>

namespace engine::gl {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the buffer exists even without a log; the loop below then strips the
    // zero and leaves an empty string.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

GLuint Compile(const std::string& name, GLenum kind, std::string_view source) {
    const std::string text = std::string(ShaderPreamble()) + std::string(source);
    const GLuint shader = glCreateShader(kind);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader, so it is read before the shader is deleted.
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + name +
                                 (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string name, std::string_view vertexSource,
                     std::string_view fragmentSource)
    : _name(std::move(name)) {
    const GLuint vs = Compile(_name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(_name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // No object owns the vertex shader yet, so it is freed here before the error goes on.
        glDeleteShader(vs);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(_id, true);
        // The destructor does not run when this constructor throws, so the program is deleted
        // here.
        glDeleteProgram(_id);
        _id = 0;
        throw std::runtime_error("shader " + _name + " does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (_id != 0)
        glDeleteProgram(_id);
}

// The source is left with id 0, so its destructor deletes nothing.
GlProgram::GlProgram(GlProgram&& other) noexcept
    : _name(std::move(other._name)), _id(std::exchange(other._id, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (_id != 0)
            glDeleteProgram(_id);
        _name = std::move(other._name);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

}  // namespace engine::gl
