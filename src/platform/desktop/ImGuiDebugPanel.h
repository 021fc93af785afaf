// The developer panel of the desktop build (F1): the debug options that the game registered with
// the platform's panel model (RecordingDebugPanel, which the headless runner presses too), listed
// by category (actions as buttons, number fields with their step buttons), and the engine's
// figures. Drawn with Dear ImGui over the game; it is a tool over the game, not part of the
// game's interface. When the model's panel is destroyed (the reset) the drawn panel closes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/DebugFigures.h"
#include "platform/render/RecordingDebugPanel.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class ImGuiDebugPanel {
public:
    /// Draws the options of `model` (not owned; it outlives the panel).
    explicit ImGuiDebugPanel(RecordingDebugPanel& model) : _model(&model) {}
    ~ImGuiDebugPanel();
    ImGuiDebugPanel(const ImGuiDebugPanel&) = delete;
    ImGuiDebugPanel& operator=(const ImGuiDebugPanel&) = delete;

    /// Starts ImGui on the window's GL context (its SDL2 and OpenGL 3 backends). Without it the
    /// panel keeps the registered options and draws nothing (headless).
    void Attach(SDL_Window* window, void* glContext);
    bool Attached() const { return _attached; }

    /// Passes an event to ImGui; true when the panel is open and ImGui wants the mouse or the
    /// keyboard for it (the game must not see it).
    bool Handle(const SDL_Event& event);

    void Toggle() { _visible = !_visible; }
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    /// Draws the panel (when visible) into the current frame, over what was drawn.
    void Draw(const DebugFigures& figures);

private:
    RecordingDebugPanel* _model;
    bool _attached = false;
    bool _visible = false;
    /// The model's destroy count when last drawn: a new destroy closes the panel.
    int _seenDestroys = 0;
};

}  // namespace engine
