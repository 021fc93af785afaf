// The game in a desktop window: the headless runner's very frames (same world, frame order and
// game code), stepped at a fixed frame time from an accumulator while the display runs at its
// own rate, drawn by the GL renderer, played with the mouse, a finger, the keyboard or a
// controller, with the developer panel on F1 and a screenshot on F12.
//
//     std::string why;
//     if (auto desktop = DesktopRunner::TryOpen(options, why)) desktop->Run(config);
//     else /* no display: `why` says so; run headless */;
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"

class DesktopRunner {
public:
    /// The font the interface's glyphs are baked from.
    static const char* DefaultFontFile();

    /// Opens the window (size from --window, else one that fits the display); nullptr with
    /// `whyNot` filled when no display or no OpenGL 3.3 can be had.
    static std::unique_ptr<DesktopRunner> TryOpen(const RunOptions& options, std::string& whyNot);
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    /// Builds the game as the headless runner does (same errors), then shows and plays it until
    /// the window closes, a stop is requested or the frame budget is spent; then the runner's
    /// orderly end. Played by hand unless --input, --autoplay or --replay drive it; those runs
    /// step one world frame per displayed frame (unless --realtime), so what they draw at a
    /// moment of game time does not depend on how fast the machine draws.
    /// `onStarted` runs once the game has been built, before the first frame (the caller opens
    /// its report file there; it may throw to end the run).
    HeadlessRunSummary Run(HeadlessRunConfig config, const std::function<void()>& onStarted = {});

private:
    DesktopRunner();
    struct State;
    std::unique_ptr<State> _state;
};
