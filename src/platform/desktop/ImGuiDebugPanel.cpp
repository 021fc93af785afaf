/*
 * Draws a developer panel in its own ImGui context over an SDL window and OpenGL. Attach sets up
 * the context and both backends, Handle feeds it events and tells whether ImGui wants them, and
 * Draw builds one frame of options, sound controls and figures. A click on an option is only noted
 * as a request while the widgets are laid out; it runs after the frame has been rendered, because
 * an option may change the very lists being walked. Rectangles of the controls are kept by id for
 * FindItem until the next drawn frame.
 */
#include "platform/desktop/ImGuiDebugPanel.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/audio/SoundMixer.h"

namespace engine {

namespace {

// Sums in 64 bits and clamps, so stepping past the end of int stops there: 2147483647 plus 1 gives
// 2147483647 and does not overflow.
int SaturatingAdd(int value, int step) {
    const auto sum = static_cast<std::int64_t>(value) + step;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool IsMouseEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
}

bool IsKeyboardEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT ||
           event.type == SDL_TEXTEDITING;
}

}  // namespace

// Shutdown works on the current context, hence the switch first. The renderer backend frees OpenGL
// objects, so the GL context must still be current here; both backends go before the ImGui context
// that holds their state.
ImGuiDebugPanel::~ImGuiDebugPanel() {
    if (!_attached)
        return;
    ImGui::SetCurrentContext(_imgui);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(_imgui);
}

// Does nothing when already attached or without a window. If either backend fails to start, what
// was set up is undone in reverse order, the previous ImGui context becomes current again and the
// panel stays unattached, so Attach may be tried again. On success the new context stays current.
void ImGuiDebugPanel::Attach(SDL_Window* window, void* glContext) {
    if (_attached || window == nullptr)
        return;
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    _imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(_imgui);
    ImGuiIO& io = ImGui::GetIO();
    // A developer tool: it leaves no imgui.ini or log behind in the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
        ImGui::DestroyContext(_imgui);
        _imgui = nullptr;
        ImGui::SetCurrentContext(previous);
        return;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(_imgui);
        _imgui = nullptr;
        ImGui::SetCurrentContext(previous);
        return;
    }
    _attached = true;
}

bool ImGuiDebugPanel::Handle(const SDL_Event& event) {
    if (!_attached)
        return false;
    ImGui::SetCurrentContext(_imgui);
    // While the panel is closed its frames do not run: a click then would be kept and land on
    // whatever button is under the pointer when it opens. Keys and focus still go through, so no
    // key stays down in ImGui's view.
    const bool deferred = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL ||
                          event.type == SDL_TEXTINPUT || event.type == SDL_TEXTEDITING;
    if (_visible || !deferred)
        ImGui_ImplSDL2_ProcessEvent(&event);
    if (!_visible)
        return false;
    const ImGuiIO& io = ImGui::GetIO();
    if (IsMouseEvent(event))
        return io.WantCaptureMouse;
    if (IsKeyboardEvent(event))
        return io.WantCaptureKeyboard;
    return false;
}

void ImGuiDebugPanel::CloseIfDestroyed() {
    if (_model->DestroyCount() != _seenDestroys) {
        _seenDestroys = _model->DestroyCount();
        _visible = false;
    }
}

// Takes the first match, so of two options with the same name the one drawn first is found; `rect`
// is left alone when there is none.
bool ImGuiDebugPanel::FindItem(std::string_view id, ItemRect& rect) const {
    for (const auto& [name, r] : _items) {
        if (name == id) {
            rect = r;
            return true;
        }
    }
    return false;
}

// Must follow its widget directly: ImGui reports the rectangle of the last item submitted, in
// screen coordinates.
void ImGuiDebugPanel::Remember(std::string id) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    _items.emplace_back(std::move(id), ItemRect{min.x, min.y, size.x, size.y});
}

void ImGuiDebugPanel::Draw(const DebugFigures& figures) {
    // Ahead of the visibility test, so a destruction while the panel is hidden is noted then and
    // does not close it on a later opening.
    CloseIfDestroyed();
    if (!_attached || !_visible)
        return;
    ImGui::SetCurrentContext(_imgui);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    _items.clear();
    _request = {};
    bool open = true;
    ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360.0f, 0.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Debug", &open)) {
        DrawOptions();
        DrawSound();
        ImGui::Separator();
        ImGui::Text("frame %.2f ms  update %.2f ms  render %.2f ms", figures.FrameMilliseconds,
                    figures.UpdateMilliseconds, figures.RenderMilliseconds);
        ImGui::Text("draw calls %d  objects %d", figures.DrawCalls, figures.Objects);
        ImGui::Text("routines %d  tweens %d", figures.Routines, figures.Tweens);
        for (const auto& [name, size] : figures.Pools)
            ImGui::Text("pool %s: %s", name.c_str(), size.c_str());
        ImGui::Text("events pending %d  stored %d", figures.PendingEvents, figures.StoredEvents);
        ImGui::Text("level %d  game time %.1f s", figures.Level, figures.GameSeconds);
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (!open)
        _visible = false;
    RunRequest();
    // The request may have destroyed a container, so the count is compared again to close the
    // panel in this same frame.
    CloseIfDestroyed();
}

void ImGuiDebugPanel::DrawSound() {
    if (_sound == nullptr)
        return;
    if (!ImGui::CollapsingHeader("Sound", ImGuiTreeNodeFlags_DefaultOpen))
        return;
    // The mixer is the one place the volume lives: the controls show what it holds each frame.
    float volume = _sound->MasterVolume();
    if (ImGui::SliderFloat("volume", &volume, 0.0f, 1.0f, "%.2f"))
        _sound->SetMasterVolume(volume);
    Remember("Sound/volume");
    bool muted = _sound->Muted();
    if (ImGui::Checkbox("mute", &muted))
        _sound->SetMuted(muted);
    Remember("Sound/mute");
    ImGui::SameLine();
    ImGui::TextDisabled("voices %d  cues %ld", _sound->ActiveVoices(), _sound->CuesPlayed());
}

void ImGuiDebugPanel::DrawOptions() {
    const auto& containers = _model->Containers();
    // Categories in the order they first appear, across every container.
    _categories.clear();
    // The pointers refer to strings inside the model and hold only while the containers stay
    // unchanged, so the list is rebuilt on each draw. Options of categories A, B, A give the
    // headings A, B.
    for (const auto& c : containers) {
        for (const auto& o : c.Options) {
            const bool known = std::any_of(_categories.begin(), _categories.end(),
                                           [&](const std::string* s) { return *s == o.Category; });
            if (!known)
                _categories.push_back(&o.Category);
        }
    }
    for (std::size_t k = 0; k < _categories.size(); ++k) {
        const std::string& category = *_categories[k];
        // The index keeps the heading of an unnamed category apart from one really named "(none)",
        // which would have the same label.
        ImGui::PushID(static_cast<int>(k));
        const bool shown = ImGui::CollapsingHeader(category.empty() ? "(none)" : category.c_str(),
                                                   ImGuiTreeNodeFlags_DefaultOpen);
        if (shown) {
            for (std::size_t ci = 0; ci < containers.size(); ++ci) {
                for (std::size_t oi = 0; oi < containers[ci].Options.size(); ++oi) {
                    if (containers[ci].Options[oi].Category == category)
                        DrawOption(ci, oi);
                }
            }
        }
        ImGui::PopID();
    }
}

void ImGuiDebugPanel::DrawOption(std::size_t container, std::size_t option) {
    const DebugOption& o = _model->Containers()[container].Options[option];
    // Value fields and step buttons have the same labels in every row; the two indices make their
    // ids distinct.
    ImGui::PushID(static_cast<int>(container));
    ImGui::PushID(static_cast<int>(option));
    if (o.Type == DebugOption::Kind::Action) {
        if (ImGui::Button(o.Name.c_str()))
            _request = {Request::Kind::Invoke, container, option, 0};
        Remember(o.Name);
    } else {
        // Read back every frame: the option may refuse a value, and the field shows what it kept.
        const int current = o.Get ? o.Get() : 0;
        int entered = current;
        ImGui::SetNextItemWidth(110.0f);
        // A typed value counts only once Enter is pressed; the zero steps leave out ImGui's own
        // buttons, as the two below use the option's step.
        if (ImGui::InputInt("##value", &entered, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue))
            _request = {Request::Kind::Set, container, option, entered};
        Remember(o.Name);
        ImGui::SameLine();
        // Steps start from the option's value, not from unconfirmed text: at 7 with step 5, "-"
        // asks for 2 and "+" for 12.
        if (ImGui::Button("-"))
            _request = {Request::Kind::Set, container, option, SaturatingAdd(current, -o.Step)};
        Remember(o.Name + "/-");
        ImGui::SameLine();
        if (ImGui::Button("+"))
            _request = {Request::Kind::Set, container, option, SaturatingAdd(current, o.Step)};
        Remember(o.Name + "/+");
        ImGui::SameLine();
        ImGui::TextDisabled("step %d", o.Step);
        ImGui::SameLine();
        ImGui::TextUnformatted(o.Name.c_str());
    }
    ImGui::PopID();
    ImGui::PopID();
}

void ImGuiDebugPanel::RunRequest() {
    // Copied and cleared before the call, so a request runs only once even if the option throws.
    const Request request = _request;
    _request = {};
    if (request.Type == Request::Kind::None)
        return;
    const auto& containers = _model->Containers();
    if (request.Container >= containers.size() ||
        request.Option >= containers[request.Container].Options.size())
        return;
    // A copy: the call may replace the container that holds the option.
    const DebugOption o = containers[request.Container].Options[request.Option];
    // Counted even when the option has no callback to run.
    ++_optionsRun;
    if (request.Type == Request::Kind::Invoke) {
        if (o.Invoke)
            o.Invoke();
    } else if (o.Set) {
        o.Set(request.Value);
    }
}

}  // namespace engine
