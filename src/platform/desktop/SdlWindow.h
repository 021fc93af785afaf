// The desktop window: an SDL2 window in portrait with an OpenGL 3.3 core context (loaded through
// libepoxy), vsync on, resizable; the game's screen is letterboxed inside it.
#pragma once

#include <memory>
#include <string>

#include "platform/draw/Letterbox.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string Title = "Quorvane";
    /// Size in window points; 0 picks a 9:16 size that fits the display (about 85 % of its
    /// usable height), 540 x 960 when the display does not say.
    int Width = 0;
    int Height = 0;
    /// A hidden window (tests that only need the GL context).
    bool Hidden = false;
    bool Vsync = true;
};

class SdlWindow {
public:
    /// Opens the window and its context, or returns nullptr with `whyNot` saying why (no display,
    /// no OpenGL 3.3): the caller falls back to the headless run. Initialises SDL's video, events
    /// and game-controller subsystems on first use.
    static std::unique_ptr<SdlWindow> TryOpen(const WindowOptions& options, std::string& whyNot);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return _window; }
    /// The GL context (an SDL_GLContext).
    void* Context() const { return _context; }
    /// Size of the drawable in pixels (may differ from the window's points on high-DPI screens).
    int DrawableWidth() const;
    int DrawableHeight() const;
    /// Size in window points, as mouse and touch events report positions.
    int Width() const;
    int Height() const;
    /// The letterboxed game screen of `screenWidth` x `screenHeight` inside the drawable.
    Viewport ScreenViewport(int screenWidth, int screenHeight) const;
    /// Dots per inch of the window's display (0 when unknown).
    float Dpi() const;
    /// Presents the frame drawn.
    void Swap();

    /// The size picked when the options give none: 9:16 in about 85 % of the display's usable
    /// height, at most 1080 x 1920; 540 x 960 when the display's size is unknown (0 or less).
    static void DefaultSize(int usableWidth, int usableHeight, int& width, int& height);

private:
    SdlWindow() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
};

}  // namespace engine
