/*
 * Plays the game inside a browser page by driving the headless runner from the page's animation
 * frames. The constructor builds the runner, a WebGL 2 context, the renderer, the input mapper and
 * the sound output, then registers the page's event callbacks. Frame turns the real time that has
 * passed into fixed game steps and draws the scene once, while the callbacks feed the mapper in
 * between. Both work on one State, which the callbacks hold as a raw pointer, so they are
 * unregistered before it is destroyed.
 */
#include "app/WebRunner.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/audio/IAudioOutput.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/World.h"
#include "platform/draw/Letterbox.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlFrameRenderer.h"
#include "platform/openal/OpenAlOutput.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/RecordingDebugPanel.h"
#include "platform/web/BrowserVibration.h"
#include "platform/web/PersistentFolder.h"
#include "platform/web/WebInputMapper.h"
#include "ui/DebugOptions.h"

// The page's figures (window.quorvane): frames drawn, the first frame's moment, the ticks' cost.
// clang-format off
EM_JS(void, PageFrameDrawn, (double frames, double ticks, double totalMs, double maxMs), {
    const q = window.quorvane;
    if (!q)
        return;
    q.framesDrawn = frames;
    if (q.status === "loading") {
        // Taken when a frame is drawn while the status is still "loading"; changing the status
        // here keeps later frames from moving firstFrameMs or calling onRunning again.
        q.status = "running";
        q.firstFrameMs = performance.now();
        if (q.onRunning)
            q.onRunning();
    }
    q.tick = {count: ticks, totalMs: totalMs, maxMs: maxMs};
});
// clang-format on

namespace {

/// Game-time comparisons tolerate the rounding of summed frame steps.
constexpr double TimeEpsilon = 1e-9;
/// The most real time one animation frame may catch up on: a background tab or a stall slows
/// the game down instead of running a burst of frames.
constexpr double MaxCatchUpSeconds = 0.25;
/// WebAudio has no limiter on its output: the sounds keep this much headroom below full scale.
constexpr float ListenerHeadroom = 0.5f;

/// The browser's OpenAL with the headroom applied to the listener's gain.
class HeadroomOutput final : public engine::IAudioOutput {
public:
    // Keeps a reference only, so `inner` has to outlive this object.
    explicit HeadroomOutput(engine::IAudioOutput& inner) : _inner(inner) {}
    int VoiceCount() const override { return _inner.VoiceCount(); }
    void LoadClips(std::span<const engine::SoundClip> clips) override { _inner.LoadClips(clips); }
    void Start(int voice, int clip, float gain) override { _inner.Start(voice, clip, gain); }
    void Stop(int voice) override { _inner.Stop(voice); }
    bool IsPlaying(int voice) const override { return _inner.IsPlaying(voice); }
    // A master gain of 0.8 reaches the listener as 0.4. The gains of single voices pass through
    // Start unscaled, so the headroom is applied once.
    void SetMasterGain(float gain) override { _inner.SetMasterGain(gain * ListenerHeadroom); }

private:
    engine::IAudioOutput& _inner;
};

}  // namespace

struct WebRunner::State {
    explicit State(HeadlessRunConfig config) : Runner(std::move(config)) {}

    // Declared first and so destroyed last: the mapper and the other members below are built on,
    // or attached to, the services this runner owns.
    HeadlessRunner Runner;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE Context = 0;
    std::unique_ptr<engine::GlFrameRenderer> Renderer;
    std::unique_ptr<engine::GlRenderStage> Stage;
    std::unique_ptr<engine::WebInputMapper> Mapper;
    engine::BrowserVibration Vibration;
    // Stands before AudioHeadroom, which refers to it, so the wrapper is destroyed first.
    std::unique_ptr<engine::OpenAlOutput> Audio;
    std::unique_ptr<HeadroomOutput> AudioHeadroom;
    bool ExternalInput = false;
    bool Finished = false;
    HeadlessRunSummary Summary;

    // Layout: the canvas in CSS pixels and in drawing-buffer pixels.
    int CssWidth = 0;
    int CssHeight = 0;
    int DrawWidth = 0;
    int DrawHeight = 0;
    engine::Viewport DrawViewport;

    /// The mouse's last position on the canvas, CSS pixels.
    glm::vec2 Mouse{0.0f};
    // Real seconds not yet played as game steps; the remainder is carried into the next frame.
    double Accumulator = 0.0;
    double LastMs = 0.0;
    long FramesDrawn = 0;
    // The world ticks' cost, for the page's figures.
    long Ticks = 0;
    double TickTotalMs = 0.0;
    double TickMaxMs = 0.0;

    glm::vec2 ScreenSize() {
        engine::FixedScreen& s = Runner.Services().Screen();
        return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
    }

    /// Follows the canvas's CSS size and the device pixel ratio.
    void Relayout() {
        double cssW = 0.0;
        double cssH = 0.0;
        emscripten_get_element_css_size(CanvasSelector, &cssW, &cssH);
        // A ratio below 1, as when the page is zoomed out, is raised to 1, so the drawing buffer
        // does not get smaller than the CSS size.
        const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
        // A canvas without a layout reports size 0; the floor of 1 keeps zero sizes out of the
        // letterbox computation. It also makes the first call differ from the initial zeros, so
        // that call gets past the comparison below.
        const int w = std::max(1, static_cast<int>(std::lround(cssW)));
        const int h = std::max(1, static_cast<int>(std::lround(cssH)));
        const int dw = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
        const int dh = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
        // Resizing a canvas clears its drawing buffer, so it is done only on a change. The buffer
        // size is compared too, because the pixel ratio can change while the CSS size stays:
        // 400x300 is 400x300 in the buffer at ratio 1 and 800x600 at ratio 2.
        if (w == CssWidth && h == CssHeight && dw == DrawWidth && dh == DrawHeight)
            return;
        CssWidth = w;
        CssHeight = h;
        DrawWidth = dw;
        DrawHeight = dh;
        emscripten_set_canvas_element_size(CanvasSelector, dw, dh);
        engine::FixedScreen& screen = Runner.Services().Screen();
        // CSS counts 96 pixels to the inch, so a ratio of 2 gives 192.
        screen.SetDpi(static_cast<float>(96.0 * ratio));
        DrawViewport = engine::FitLetterbox(dw, dh, screen.Width(), screen.Height());
        // Input gets a letterbox of its own in CSS pixels, the unit of the mouse and touch events,
        // while DrawViewport is in buffer pixels. Mixing the two would shift every tap on a
        // display with a ratio above 1.
        Mapper->SetLayout(w, h, engine::FitLetterbox(w, h, screen.Width(), screen.Height()));
    }

    /// A press between frames taps the interface button under it, as the headless runner's do.
    void Tap(glm::vec2 canvasPoint) {
        if (ExternalInput && !Finished)
            Runner.Tap(Mapper->ToScreen(canvasPoint));
    }
};

namespace {

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& s = *static_cast<WebRunner::State*>(data);
    if (!s.ExternalInput)
        return EM_FALSE;
    const glm::vec2 at(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
    // Remembered for OnMouseUp, whose event is registered on the window and so carries no position
    // relative to the canvas.
    s.Mouse = at;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Button 0 is the main one; the others neither tap nor hold, and keep their browser
            // behaviour.
            if (e->button != 0)
                return EM_FALSE;
            s.Tap(at);
            s.Mapper->MouseButton(true, at);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            s.Mapper->MouseMove(at);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

// Releases come from the whole window: a button let go outside the canvas still lets go.
EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* data) {
    auto& s = *static_cast<WebRunner::State*>(data);
    if (!s.ExternalInput || e->button != 0)
        return EM_FALSE;
    s.Mapper->MouseButton(false, s.Mouse);
    return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& s = *static_cast<WebRunner::State*>(data);
    if (!s.ExternalInput)
        return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are down but did not cause this event. Without this
        // check, a second finger landing would tap and start the first one again.
        if (!t.isChanged)
            continue;
        const glm::vec2 at(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                s.Tap(at);
                s.Mapper->TouchStart(t.identifier, at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                s.Mapper->TouchMove(t.identifier, at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                s.Mapper->TouchEnd(t.identifier, false);
                break;
            // Of the types Listen registers, only touchcancel is left here; the flag tells it
            // apart from a finger that was lifted.
            default:
                s.Mapper->TouchEnd(t.identifier, true);
                break;
        }
    }
    // The page neither scrolls nor makes mouse events up from the touches.
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    auto& s = *static_cast<WebRunner::State*>(data);
    if (!s.ExternalInput)
        return EM_FALSE;
    // Auto-repeated presses are passed on as well, marked by the last argument.
    const bool used = s.Mapper->Key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0);
    // Only the keys that would scroll the page are kept from it; typing, Tab, F5 and the
    // browser's shortcuts stay the browser's.
    const engine::KeyCode key = engine::WebInputMapper::KeyFor(e->code);
    const bool scrolls = key == engine::KeyCode::Space || key == engine::KeyCode::LeftArrow ||
                         key == engine::KeyCode::RightArrow || key == engine::KeyCode::UpArrow ||
                         key == engine::KeyCode::DownArrow;
    return used && scrolls ? EM_TRUE : EM_FALSE;
}

// The key and mouse releases of a window that has lost focus go elsewhere, so whatever is held is
// let go now; otherwise it could stay held after the player returns.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
    static_cast<WebRunner::State*>(data)->Mapper->ReleaseAll();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    if (e->hidden)
        static_cast<WebRunner::State*>(data)->Mapper->ReleaseAll();
    return EM_FALSE;
}

/// Starts (`s` given) or stops (nullptr) hearing the page's input events.
void Listen(WebRunner::State* s) {
    // One list serves both directions, since a null callback removes the handler. An event added
    // here has to follow the same `on ? ... : nullptr` form, or it would still be called after the
    // State is gone.
    const char* canvas = WebRunner::CanvasSelector;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    const bool on = s != nullptr;
    emscripten_set_mousedown_callback(canvas, s, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mousemove_callback(canvas, s, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mouseup_callback(window, s, EM_TRUE, on ? OnMouseUp : nullptr);
    emscripten_set_touchstart_callback(canvas, s, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchmove_callback(canvas, s, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchend_callback(canvas, s, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchcancel_callback(canvas, s, EM_TRUE, on ? OnTouch : nullptr);
    // Keys are heard as they bubble up to the window, so the developer overlay's fields keep
    // what is typed into them (the overlay stops them on the way).
    emscripten_set_keydown_callback(window, s, EM_FALSE, on ? OnKey : nullptr);
    emscripten_set_keyup_callback(window, s, EM_FALSE, on ? OnKey : nullptr);
    emscripten_set_blur_callback(window, s, EM_TRUE, on ? OnBlur : nullptr);
    emscripten_set_visibilitychange_callback(s, EM_TRUE, on ? OnVisibility : nullptr);
}

}  // namespace

const char* WebRunner::FontFile() {
    return QV_FONT_FILE;
}

WebRunner::WebRunner(HeadlessRunConfig config) {
    const RunOptions& options = config.Options;
    // A run played by the bot, a script or a replay takes nothing from the page: the flag derived
    // from this makes the mouse, touch and key handlers return early.
    const bool scripted = options.Autoplay || !options.Input.empty() || options.Replay.has_value();
    config.ExternalInput = !scripted;
    // With no length given, the session is marked as open-ended instead of being left to
    // FrameBudget's default of 60 seconds.
    config.Unlimited = !options.Seconds && !options.Frames && !options.Replay;
    // `options` refers into `config`, which the next statement moves away, so what is needed later
    // is copied out before it.
    const bool mute = options.Mute;
    _state = std::make_unique<State>(std::move(config));
    State& s = *_state;
    s.ExternalInput = !scripted;
    engine::DesktopServices& services = s.Runner.Services();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    s.Context = emscripten_webgl_create_context(CanvasSelector, &attributes);
    // Failure comes back as zero or a negative handle. A throw from the constructor skips the
    // destructor, and at this point no stage, rumble or event callback has been attached that
    // would need detaching.
    if (s.Context <= 0)
        throw std::runtime_error("this browser gives the page no WebGL 2");
    // GL calls act on the current context, so this comes before the renderer is built.
    emscripten_webgl_make_context_current(s.Context);

    s.Renderer = std::make_unique<engine::GlFrameRenderer>(FontFile());
    s.Stage = std::make_unique<engine::GlRenderStage>(*s.Renderer);
    services.GetWorld().SetStage(engine::FrameStageSlot::Render, s.Stage.get());
    s.Mapper = std::make_unique<engine::WebInputMapper>(services.Input(), s.ScreenSize());
    // Needs the mapper, which it hands the input layout, and gives the first frame its viewport.
    s.Relayout();
    services.Haptics().SetRumble(&s.Vibration);

    // The browser's audio: a page without it plays on in silence.
    std::string noSound;
    s.Audio = engine::OpenAlOutput::TryOpen(engine::OpenAlOutput::DefaultVoices, noSound);
    engine::SoundMixer& sound = services.Sound();
    if (s.Audio != nullptr) {
        s.AudioHeadroom = std::make_unique<HeadroomOutput>(*s.Audio);
        try {
            sound.SetOutput(s.AudioHeadroom.get());
            services.Log().Log("sound: " + s.Audio->DeviceName());
        } catch (const std::runtime_error& e) {
            services.Log().LogWarning(std::string("sound: ") + e.what() +
                                      "; the game plays on in silence");
            // The wrapper goes before the output it refers to.
            s.AudioHeadroom.reset();
            s.Audio.reset();
        }
    } else {
        services.Log().LogWarning("sound: " + noSound + "; the game plays on in silence");
    }
    // Set even when no output opened, so the mixer's state still shows in DebugOptionsJson.
    sound.SetMuted(mute);

    // Comes after everything the handlers use, above all the mapper, which they call without a
    // null check.
    Listen(&s);
    // Taken last, so the time spent loading does not count as elapsed time in the first Frame.
    s.LastMs = emscripten_get_now();
}

WebRunner::~WebRunner() {
    if (!_state)
        return;
    // First of all, so no event can reach a State that is being taken apart. The services are then
    // cleared of their pointers to members that are destroyed before the runner.
    Listen(nullptr);
    State& s = *_state;
    engine::DesktopServices& services = s.Runner.Services();
    services.Haptics().SetRumble(nullptr);
    services.Sound().SetOutput(nullptr);
    services.GetWorld().SetStage(engine::FrameStageSlot::Render, nullptr);
    // The renderer's GL objects belong to the context, so it is released while the context still
    // exists.
    s.Renderer.reset();
    if (s.Context > 0)
        emscripten_webgl_destroy_context(s.Context);
}

// Returns false once the run is over, in which case nothing is drawn. It does not call Finish
// itself.
bool WebRunner::Frame() {
    State& s = *_state;
    if (s.Finished)
        return false;
    const double now = emscripten_get_now();
    const double elapsed = std::max(0.0, (now - s.LastMs) / 1000.0);
    s.LastMs = now;
    // After a stall of 2 seconds only 0.25 is added, about 15 steps of 1/60. On a 144 Hz display a
    // frame adds about 0.007, so some frames take no step and draw the same scene again.
    s.Accumulator += std::min(elapsed, MaxCatchUpSeconds);
    const double step = s.Runner.FrameSeconds();
    // The tolerance lets a step run when rounding leaves the sum a hair short, so the remainder
    // can drop to about -1e-9.
    while (s.Accumulator + TimeEpsilon >= step) {
        const double tickStart = emscripten_get_now();
        if (!s.Runner.Step())
            return false;
        const double tickMs = emscripten_get_now() - tickStart;
        ++s.Ticks;
        s.TickTotalMs += tickMs;
        s.TickMaxMs = std::max(s.TickMaxMs, tickMs);
        s.Accumulator -= step;
    }

    // Comes right before drawing, so a resized canvas is drawn at its new size in the same frame.
    s.Relayout();
    engine::DesktopServices& services = s.Runner.Services();
    s.Renderer->Render(services.GetWorld().GetScene(), services.Screen(), s.DrawWidth, s.DrawHeight,
                       s.DrawViewport);
    ++s.FramesDrawn;
    // The counters cross over as doubles, JavaScript's own number type.
    PageFrameDrawn(static_cast<double>(s.FramesDrawn), static_cast<double>(s.Ticks), s.TickTotalMs,
                   s.TickMaxMs);
    return true;
}

HeadlessRunSummary WebRunner::Finish() {
    State& s = *_state;
    if (s.Finished)
        return s.Summary;
    // From here on Frame, Tap and RunDebugOption do nothing, and a second Finish returns the
    // stored summary.
    s.Finished = true;
    s.Mapper->ReleaseAll();
    s.Summary = s.Runner.Finish();
    // Runs after the runner's own finish, so files written at the end are in place when the folder
    // is stored.
    engine::web::SyncFolderNow();
    return s.Summary;
}

std::string WebRunner::DebugOptionsJson() const {
    State& s = *_state;
    engine::DesktopServices& services = s.Runner.Services();
    nlohmann::ordered_json containers = nlohmann::ordered_json::array();
    for (const engine::DebugOptionContainer& c : services.DebugPanel().Containers()) {
        nlohmann::ordered_json options = nlohmann::ordered_json::array();
        for (const engine::DebugOption& o : c.Options) {
            // A brace list made up only of pairs that start with a string becomes a JSON object,
            // and the ordered type keeps the keys in the order written.
            nlohmann::ordered_json option = {{"category", o.Category}, {"name", o.Name}};
            if (o.Type == engine::DebugOption::Kind::Int) {
                option["kind"] = "int";
                // An int option without a getter is shown as 0.
                option["value"] = o.Get ? o.Get() : 0;
                option["step"] = o.Step;
            } else {
                option["kind"] = "action";
            }
            options.push_back(std::move(option));
        }
        containers.push_back({{"name", c.Name}, {"options", std::move(options)}});
    }
    const engine::SoundMixer& sound = services.Sound();
    const nlohmann::ordered_json all = {
        {"containers", std::move(containers)},
        {"sound", {{"volume", sound.MasterVolume()}, {"muted", sound.Muted()}}}};
    // An indent of -1 gives a single line. Invalid UTF-8 in a name is replaced instead of making
    // dump throw.
    return all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// True means the option was found, even if it failed or has no function for the requested kind of
// call; false means an unknown name or a finished run. If names repeat, the first match is used.
bool WebRunner::RunDebugOption(std::string_view container, std::string_view option, bool set,
                               int value) {
    State& s = *_state;
    if (s.Finished)
        return false;
    const auto& containers = s.Runner.Services().DebugPanel().Containers();
    for (const engine::DebugOptionContainer& c : containers) {
        if (c.Name != container)
            continue;
        for (const engine::DebugOption& o : c.Options) {
            if (o.Name != option)
                continue;
            // A copy: the call may replace the container that holds the option.
            const engine::DebugOption chosen = o;
            // An option that fails (a reset that cannot delete a file) stops there; the session
            // goes on and the run's summary says so.
            try {
                if (set && chosen.Set)
                    chosen.Set(value);
                else if (!set && chosen.Invoke)
                    chosen.Invoke();
            } catch (const std::filesystem::filesystem_error& e) {
                s.Runner.DebugOptionFailed(e);
            } catch (const ResetRefused& e) {
                s.Runner.DebugOptionFailed(e);
            }
            // A reset deletes files: the stored folder follows.
            engine::web::SyncFolderNow();
            // Leaving at once also keeps the loops from going on over containers the call may have
            // replaced.
            return true;
        }
    }
    return false;
}

// Acts on the mixer, not the output, so the values are kept even on a page without sound.
void WebRunner::SetSound(float volume, bool muted) {
    engine::SoundMixer& sound = _state->Runner.Services().Sound();
    sound.SetMasterVolume(volume);
    sound.SetMuted(muted);
}

void WebRunner::ReleaseInput() {
    _state->Mapper->ReleaseAll();
}

bool WebRunner::IsDevelopmentBuild() {
    return _state->Runner.Services().App().IsDevelopmentBuild();
}
