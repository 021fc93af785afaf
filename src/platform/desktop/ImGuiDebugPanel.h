// The developer panel of the desktop build (F1): the debug options that the game registered with
// the platform's panel model (RecordingDebugPanel, which the headless runner presses too), listed
// by category (actions as buttons, number fields with their step buttons), and the engine's
// figures, and the sound's master volume and mute when a mixer is given. Drawn with Dear ImGui over
// the game; it is a tool over the game, not part of the game's interface. When the model's panel is
// destroyed (the reset) the drawn panel closes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/DebugFigures.h"
#include "platform/render/RecordingDebugPanel.h"

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;

namespace engine {

class SoundMixer;

class ImGuiDebugPanel {
public:
    /// Draws the options of `model` (not owned; it outlives the panel).
    explicit ImGuiDebugPanel(RecordingDebugPanel& model)
        : _model(&model), _seenDestroys(model.DestroyCount()) {}
    ~ImGuiDebugPanel();
    ImGuiDebugPanel(const ImGuiDebugPanel&) = delete;
    ImGuiDebugPanel& operator=(const ImGuiDebugPanel&) = delete;

    /// Starts ImGui on the window's GL context (its SDL2 and OpenGL 3 backends). Without it the
    /// panel keeps the registered options and draws nothing (headless). The context must be
    /// current when the panel draws and when it is destroyed.
    void Attach(SDL_Window* window, void* glContext);
    bool Attached() const { return _attached; }

    /// Passes an event to ImGui; true when the panel is open and ImGui wants the mouse or the
    /// keyboard for it (the game must not see it).
    bool Handle(const SDL_Event& event);

    /// Options pressed or entered through the panel so far (a recorded session that used them
    /// cannot be replayed as it was played).
    int OptionsRun() const { return _optionsRun; }

    /// The mixer whose master volume and mute the panel shows and sets (not owned; nullptr:
    /// no sound section).
    void SetSound(SoundMixer* mixer) { _sound = mixer; }

    void Toggle() { _visible = !_visible; }
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    /// Draws the panel (when visible) into the current frame, over what was drawn. A pressed
    /// button or an entered value reaches the option once the walk over the options is done, so
    /// an option may register or remove containers.
    void Draw(const DebugFigures& figures);

    /// A control as the last drawn frame placed it, in window points from the top-left corner.
    struct ItemRect {
        float X = 0.0f;
        float Y = 0.0f;
        float Width = 0.0f;
        float Height = 0.0f;
    };
    /// Where the last frame drew an option's control: an action's button by the option's name, an
    /// int field by its name and its step buttons as "Name/-" and "Name/+", the sound's controls
    /// as "Sound/volume" and "Sound/mute"; false when it was not
    /// drawn. For tests and tools that point at the panel.
    bool FindItem(std::string_view id, ItemRect& rect) const;

private:
    /// What a click asked of an option, run after the walk.
    struct Request {
        enum class Kind { None, Invoke, Set } Type = Kind::None;
        std::size_t Container = 0;
        std::size_t Option = 0;
        int Value = 0;
    };

    void DrawOptions();
    void DrawSound();
    void DrawOption(std::size_t container, std::size_t option);
    void Remember(std::string id);
    void RunRequest();
    void CloseIfDestroyed();

    RecordingDebugPanel* _model;
    SoundMixer* _sound = nullptr;
    ImGuiContext* _imgui = nullptr;
    bool _attached = false;
    bool _visible = false;
    int _optionsRun = 0;
    /// The model's destroy count when last drawn: a new destroy closes the panel.
    int _seenDestroys = 0;
    Request _request;
    std::vector<const std::string*> _categories;
    std::vector<std::pair<std::string, ItemRect>> _items;
};

}  // namespace engine
