// The game in a web page: the headless runner's very frames (same world, frame order and game
// code), stepped at a fixed frame time from an accumulator on each of the browser's animation
// frames, drawn by the shared GL renderer into the page's WebGL 2 canvas, played with a finger,
// the mouse or the space bar, heard through the browser's audio. Nothing here blocks: the page
// calls Frame() once per animation frame.
//
//     WebRunner runner(config);            // ContentError, SettingsError, ... as the headless
//     runner every animation frame: if (!runner.Frame()) { runner.Finish(); stop; }
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/HeadlessRunner.h"

class WebRunner {
public:
    /// The canvas the page draws into.
    static constexpr const char* CanvasSelector = "#canvas";
    /// The font the interface's glyphs are baked from (packed with the page).
    static const char* FontFile();

    /// Builds the game as the headless runner does (same errors), then the WebGL 2 context, the
    /// renderer, the sound and the page's input listeners. Throws std::runtime_error when the
    /// page gives no WebGL 2.
    explicit WebRunner(HeadlessRunConfig config);
    ~WebRunner();
    WebRunner(const WebRunner&) = delete;
    WebRunner& operator=(const WebRunner&) = delete;

    /// One animation frame: the world frames due since the last one, then the picture. False,
    /// without drawing, once the run's frame budget is spent or a stop was requested.
    bool Frame();
    /// The orderly end (summary line, shutdown without waiting, files saved). Once.
    HeadlessRunSummary Finish();

    /// The debug options as JSON for the page's overlay: an array of containers, each
    /// {"name", "options": [{"category", "name", "kind": "action"|"int", "value", "step"}]}, and
    /// the sound's {"volume", "muted"}.
    std::string DebugOptionsJson() const;
    /// Presses an action or enters a value into an int field, by container and option name;
    /// false when no such option is listed. A failure of the option counts as the panel's do.
    bool RunDebugOption(std::string_view container, std::string_view option, bool set, int value);
    /// The overlay's sound controls.
    void SetSound(float volume, bool muted);
    /// Lets go of every hold (the overlay opened, the page hidden).
    void ReleaseInput();
    /// The game is a development build (the overlay is offered only then).
    bool IsDevelopmentBuild();

    struct State;

private:
    std::unique_ptr<State> _state;
};
