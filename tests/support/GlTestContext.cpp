/*
 * Creates a hidden SDL window with a current OpenGL context and copies what was drawn back into
 * memory. TryCreate builds the object step by step and reports the first failing step through
 * whyNot, while the destructor releases whichever handles were obtained by then. ReadPixels reads
 * from the context that is current, so it relies on TryCreate's context still being current on the
 * calling thread.
 */
#include "support/GlTestContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// SDL's video start-up leaves a buffer of the session bus library allocated for the life of the
// process; it is not ours to free, and it would fail every test binary that makes a context.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace engine::testing {

// Unset, empty and "0" all mean false; any other text, even "false", means true.
bool GlTestContext::DisplayRequired() {
    const char* value = std::getenv("QV_REQUIRE_DISPLAY");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::unique_ptr<GlTestContext> GlTestContext::TryCreate(int width, int height,
                                                        std::string& whyNot) {
    // The video subsystem is started once and left running, so later contexts in the same process
    // skip this step.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Owned from here on, so an early return below also destroys a window that was already made.
    std::unique_ptr<GlTestContext> gl(new GlTestContext());
    gl->_window = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                   height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (gl->_window == nullptr) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    gl->_context = SDL_GL_CreateContext(gl->_window);
    if (gl->_context == nullptr) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(gl->_window, gl->_context);
    // The drawable size is taken from SDL rather than from the arguments, so the viewport and
    // ReadPixels agree with the real buffer.
    SDL_GL_GetDrawableSize(gl->_window, &gl->_width, &gl->_height);
    glViewport(0, 0, gl->_width, gl->_height);
    return gl;
}

GlTestContext::~GlTestContext() {
    if (_context != nullptr)
        SDL_GL_DeleteContext(_context);
    if (_window != nullptr)
        SDL_DestroyWindow(_window);
}

std::vector<std::uint8_t> GlTestContext::ReadPixels() const {
    const std::size_t row = static_cast<std::size_t>(_width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(_height));
    // Removes row padding, so that the buffer of exactly width * 4 bytes per row fits.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < _height; ++y) {
        // OpenGL returns the bottom row first. With a height of 480, output row 0 comes from input
        // row 479 and output row 479 from input row 0.
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((_height - 1 - y) * row), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    return topDown;
}

}  // namespace engine::testing
