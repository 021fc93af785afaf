#include "platform/desktop/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int MaxHeight = 1920;
constexpr float ShareOfDisplayHeight = 0.85f;

/// Starts SDL's subsystems that the window needs and returns those it started; the
/// game-controller one may be missing (a machine without joystick support still plays with the
/// mouse).
bool InitSdl(Uint32& started, std::string& whyNot) {
    started = 0;
    // A finger must not also be a mouse, nor the mouse a finger: each is handled as itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            whyNot = std::string("no display: ") + SDL_GetError();
            return false;
        }
        started |= SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    }
    // Without a display SDL falls back to its offscreen driver, whose window nobody sees: that is
    // no display, unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool invisible = driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 ||
                                                 SDL_strcasecmp(driver, "dummy") == 0 ||
                                                 SDL_strcasecmp(driver, "evdev") == 0);
    if (invisible && (asked == nullptr || SDL_strcasestr(asked, driver) == nullptr)) {
        whyNot = std::string("no display: SDL found only its ") + driver + " video driver";
        if (started != 0)
            SDL_QuitSubSystem(started);
        started = 0;
        return false;
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        started |= SDL_INIT_GAMECONTROLLER;
    return true;
}

}  // namespace

void SdlWindow::DefaultSize(int usableWidth, int usableHeight, int& width, int& height) {
    if (usableWidth <= 0 || usableHeight <= 0) {
        width = 540;
        height = 960;
        return;
    }
    height =
        std::min(MaxHeight, static_cast<int>(std::lround(usableHeight * ShareOfDisplayHeight)));
    width = static_cast<int>(std::lround(height * 9.0 / 16.0));
    if (width > usableWidth) {
        // A display narrower than tall windows allow: fit the width instead.
        width = usableWidth;
        height = static_cast<int>(std::lround(width * 16.0 / 9.0));
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
}

std::unique_ptr<SdlWindow> SdlWindow::TryOpen(const WindowOptions& options, std::string& whyNot) {
    Uint32 started = 0;
    if (!InitSdl(started, whyNot))
        return nullptr;

    int width = options.Width;
    int height = options.Height;
    if (width <= 0 && height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = {0, 0, 0, 0};
        DefaultSize(usable.w, usable.h, width, height);
    } else if (width <= 0) {
        width = std::max(1, static_cast<int>(std::lround(height * 9.0 / 16.0)));
    } else if (height <= 0) {
        height = std::max(1, static_cast<int>(std::lround(width * 16.0 / 9.0)));
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::unique_ptr<SdlWindow> window(new SdlWindow());
    auto fail = [&](std::string reason) -> std::unique_ptr<SdlWindow> {
        whyNot = std::move(reason);
        window.reset();
        // A caller that falls back to the headless run keeps no SDL subsystem it did not have.
        if (started != 0)
            SDL_QuitSubSystem(started);
        return nullptr;
    };

    window->_window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window->_window == nullptr)
        return fail(std::string("no window: ") + SDL_GetError());
    window->_context = SDL_GL_CreateContext(window->_window);
    if (window->_context == nullptr)
        return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window->_window, window->_context) != 0)
        return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    const int version = epoxy_gl_version();
    if (version < 33) {
        return fail("OpenGL 3.3 is needed, the context has " + std::to_string(version / 10) + "." +
                    std::to_string(version % 10));
    }
    // Vsync where the driver allows it; without it the frame loop paces itself.
    SDL_GL_SetSwapInterval(options.Vsync ? 1 : 0);
    return window;
}

SdlWindow::~SdlWindow() {
    if (_context != nullptr)
        SDL_GL_DeleteContext(_context);
    if (_window != nullptr)
        SDL_DestroyWindow(_window);
}

int SdlWindow::DrawableWidth() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int SdlWindow::DrawableHeight() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

int SdlWindow::Width() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int SdlWindow::Height() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return h;
}

Viewport SdlWindow::ScreenViewport(int screenWidth, int screenHeight) const {
    return FitLetterbox(DrawableWidth(), DrawableHeight(), screenWidth, screenHeight);
}

float SdlWindow::Dpi() const {
    const int display = SDL_GetWindowDisplayIndex(_window);
    float dpi = 0.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f))
        return 0.0f;
    return dpi;
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(_window);
}

}  // namespace engine
