// A linked GL program made from one vertex and one fragment source (the preamble is put in
// front of both), with its uniform locations looked up once by name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gl/GlApi.h"

namespace engine::gl {

class GlProgram {
public:
    GlProgram() = default;
    /// Compiles and links; std::runtime_error naming `name` and the compiler's log on failure.
    GlProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Id() const { return _id; }
    const std::string& Name() const { return _name; }
    void Use() const { glUseProgram(_id); }
    /// Location of a uniform (-1 when the program has none by that name: setting it is a no-op).
    GLint Uniform(const char* name) const { return glGetUniformLocation(_id, name); }

private:
    std::string _name;
    GLuint _id = 0;
};

}  // namespace engine::gl
