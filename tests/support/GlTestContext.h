// A hidden SDL window with an OpenGL 3.3 core context for tests that draw. Without a display the
// test is skipped, unless QV_REQUIRE_DISPLAY is set (CI runs the suite under xvfb-run and sets
// it), where a missing context is a failure.
//
//     TEST(X, Draws) {
//         QV_REQUIRE_GL_CONTEXT(gl, 270, 480);     // a 270 x 480 drawable, current
//         ...
//     }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct SDL_Window;

namespace engine::testing {

class GlTestContext {
public:
    /// nullptr with `whyNot` filled when no context can be made.
    static std::unique_ptr<GlTestContext> TryCreate(int width, int height, std::string& whyNot);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    /// RGBA8 of the whole drawable as drawn so far, top row first.
    std::vector<std::uint8_t> ReadPixels() const;

    /// True when a missing display must fail the test rather than skip it.
    static bool DisplayRequired();

private:
    GlTestContext() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine::testing

#define QV_REQUIRE_GL_CONTEXT(var, width, height)                                         \
    std::string var##_why;                                                                \
    auto var = ::engine::testing::GlTestContext::TryCreate((width), (height), var##_why); \
    if (!var) {                                                                           \
        if (::engine::testing::GlTestContext::DisplayRequired())                          \
            FAIL() << "no OpenGL context: " << var##_why;                                 \
        GTEST_SKIP() << "no OpenGL context: " << var##_why;                               \
    }
