// The developer panel in a real window under a display (xvfb-run with QV_REQUIRE_DISPLAY=1): the
// X server moves the pointer and the button presses come through Handle, as in the game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio/SoundMixer.h"
#include "platform/desktop/ImGuiDebugPanel.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/render/RecordingDebugPanel.h"
#include "support/GlTestContext.h"

namespace {

using engine::DebugOption;
using engine::ImGuiDebugPanel;

/// A display has one pointer: tests that move it take turns, also across the processes that
/// CTest runs side by side.
class PointerTurn {
public:
    PointerTurn() {
        std::string path = "/tmp/quorvane-pointer";
        if (const char* display = std::getenv("DISPLAY")) {
            for (const char* c = display; *c != '\0'; ++c)
                path += (*c == ':' || *c == '/') ? '-' : *c;
        }
        path += ".lock";
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_fd >= 0)
            ::flock(_fd, LOCK_EX);
    }
    ~PointerTurn() {
        if (_fd >= 0)
            ::close(_fd);
    }
    PointerTurn(const PointerTurn&) = delete;
    PointerTurn& operator=(const PointerTurn&) = delete;

private:
    int _fd = -1;
};

class ImGuiDebugPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hidden until it is this test's turn; connected before waiting, so the display always
        // has a client (a display left without one resets and turns the next one away).
        engine::WindowOptions options;
        options.Width = 540;
        options.Height = 960;
        options.Hidden = true;
        std::string why;
        _window = engine::SdlWindow::TryOpen(options, why);
        if (!_window) {
            if (engine::testing::GlTestContext::DisplayRequired())
                FAIL() << "no window: " << why;
            GTEST_SKIP() << "no window: " << why;
        }
        _turn = std::make_unique<PointerTurn>();
        // In the corner, away from the centred windows of other tests, and above them all.
        SDL_SetWindowPosition(_window->Handle(), 0, 0);
        SDL_ShowWindow(_window->Handle());
        SDL_RaiseWindow(_window->Handle());
        _model.AddOptionContainer(
            {"DebugOptions",
             {DebugOption::Action("Cheats", "WinGame", [this] { ++_wins; }),
              DebugOption::Int(
                  "Cheats", "CurrencyCoins", [this] { return _coins; },
                  [this](int v) {
                      if (v >= 0)
                          _coins = v;
                  },
                  100),
              DebugOption::Action("Debug", "Reset", [this] { _model.DestroyPanel(); })}});
        _panel = std::make_unique<ImGuiDebugPanel>(_model);
        _panel->Attach(_window->Handle(), _window->Context());
        ASSERT_TRUE(_panel->Attached());
        _panel->SetVisible(true);
        Frame();
    }
    void TearDown() override {
        _panel.reset();  // while its context is current
        _window.reset();
        _turn.reset();  // once the window is gone, so it covers no other test's
    }

    /// Hands SDL's queued events to the panel, as the frame loop does.
    void Pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0)
            _panel->Handle(e);
    }
    void Frame() {
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _panel->Draw(_figures);
        _window->Swap();
        Pump();
    }
    /// Moves the pointer over a control the last frame drew, and lets ImGui see it there.
    void PointAt(std::string_view id) {
        ImGuiDebugPanel::ItemRect r;
        ASSERT_TRUE(_panel->FindItem(id, r)) << id;
        SDL_WarpMouseInWindow(_window->Handle(), static_cast<int>(r.X + r.Width / 2),
                              static_cast<int>(r.Y + r.Height / 2));
        Pump();
        // ImGui takes a frame to see the pointer move and one more to hover what lies under it.
        Frame();
        Frame();
    }
    static SDL_Event LeftButton(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        return e;
    }
    /// A click where the pointer is: down through Handle, then up (SDL's state has no button).
    void Click() {
        _panel->Handle(LeftButton(SDL_MOUSEBUTTONDOWN));
        Frame();
        _panel->Handle(LeftButton(SDL_MOUSEBUTTONUP));
        Frame();
    }

    std::unique_ptr<PointerTurn> _turn;
    std::unique_ptr<engine::SdlWindow> _window;
    engine::RecordingDebugPanel _model;
    std::unique_ptr<ImGuiDebugPanel> _panel;
    engine::DebugFigures _figures;
    int _wins = 0;
    int _coins = 0;
};

TEST_F(ImGuiDebugPanelTest, ListsEveryOptionWithItsControls) {
    ImGuiDebugPanel::ItemRect win, coins, minus, plus, reset;
    EXPECT_TRUE(_panel->FindItem("WinGame", win));
    EXPECT_TRUE(_panel->FindItem("CurrencyCoins", coins));
    EXPECT_TRUE(_panel->FindItem("CurrencyCoins/-", minus));
    EXPECT_TRUE(_panel->FindItem("CurrencyCoins/+", plus));
    EXPECT_TRUE(_panel->FindItem("Reset", reset));
    // Grouped by category in the order first seen: the Debug group comes after the cheats.
    EXPECT_LT(win.Y, coins.Y);
    EXPECT_GT(reset.Y, coins.Y + coins.Height);
    EXPECT_GT(plus.X, minus.X);

    // A container registered later shows from the next frame.
    _model.AddOptionContainer({"More", {DebugOption::Action("Cheats", "LoseGame", [] {})}});
    Frame();
    EXPECT_TRUE(_panel->FindItem("LoseGame", win));
}

TEST_F(ImGuiDebugPanelTest, AClickOnAnActionInvokesItOnce) {
    PointAt("WinGame");
    Click();
    EXPECT_EQ(_wins, 1);
    Frame();
    EXPECT_EQ(_wins, 1);
}

TEST_F(ImGuiDebugPanelTest, TheStepButtonsWriteThroughTheOptionAndShowWhatItKept) {
    PointAt("CurrencyCoins/+");
    Click();
    EXPECT_EQ(_coins, 100);
    Click();
    EXPECT_EQ(_coins, 200);
    PointAt("CurrencyCoins/-");
    Click();
    Click();
    Click();  // -100 is refused by the option: it keeps 0
    EXPECT_EQ(_coins, 0);
    EXPECT_EQ(_model.Read("CurrencyCoins"), 0);
}

TEST_F(ImGuiDebugPanelTest, TheSoundControlsSetTheMixersMuteAndMasterVolume) {
    engine::SoundMixer mixer;
    _panel->SetSound(&mixer);
    Frame();
    PointAt("Sound/mute");
    Click();
    EXPECT_TRUE(mixer.Muted());
    EXPECT_FLOAT_EQ(mixer.MasterVolume(), 1.0f) << "muting keeps the volume";
    PointAt("Sound/volume");  // the middle of the slider and its label: past the slider's half
    Click();
    EXPECT_GT(mixer.MasterVolume(), 0.3f);
    EXPECT_LT(mixer.MasterVolume(), 0.8f);
    EXPECT_TRUE(mixer.Muted());
    _panel->SetSound(nullptr);
    Frame();
    ImGuiDebugPanel::ItemRect r;
    EXPECT_FALSE(_panel->FindItem("Sound/mute", r));
}

TEST_F(ImGuiDebugPanelTest, TheMouseOverThePanelIsNotTheGames) {
    PointAt("WinGame");
    EXPECT_TRUE(_panel->Handle(LeftButton(SDL_MOUSEBUTTONDOWN)));
    _panel->Handle(LeftButton(SDL_MOUSEBUTTONUP));
    Frame();
    // Far from the panel, over the game.
    SDL_WarpMouseInWindow(_window->Handle(), 500, 900);
    Pump();
    Frame();
    Frame();
    EXPECT_FALSE(_panel->Handle(LeftButton(SDL_MOUSEBUTTONDOWN)));
    _panel->Handle(LeftButton(SDL_MOUSEBUTTONUP));
    // A closed panel takes nothing.
    PointAt("WinGame");
    _panel->SetVisible(false);
    EXPECT_FALSE(_panel->Handle(LeftButton(SDL_MOUSEBUTTONDOWN)));
}

TEST_F(ImGuiDebugPanelTest, AClickWhileThePanelIsClosedPressesNothingWhenItOpens) {
    PointAt("WinGame");
    _panel->SetVisible(false);
    _panel->Handle(LeftButton(SDL_MOUSEBUTTONDOWN));  // the game's click
    _panel->Handle(LeftButton(SDL_MOUSEBUTTONUP));
    _panel->SetVisible(true);
    Frame();
    Frame();
    EXPECT_EQ(_wins, 0);
}

TEST_F(ImGuiDebugPanelTest, DestroyingThePanelClosesIt) {
    _model.DestroyPanel();
    Frame();
    EXPECT_FALSE(_panel->Visible());
    _panel->SetVisible(true);
    Frame();
    EXPECT_TRUE(_panel->Visible());
    // The reset action destroys it from within a click.
    PointAt("Reset");
    Click();
    EXPECT_FALSE(_panel->Visible());
}

TEST_F(ImGuiDebugPanelTest, AnActionMayRegisterContainersWhileThePanelDrawsThem) {
    for (int i = 0; i < 40; ++i) {
        _model.AddOptionContainer({"Filler" + std::to_string(i), {}});
    }
    _model.AddOptionContainer(
        {"Grower", {DebugOption::Action("Cheats", "Grow", [this] {
             for (int i = 0; i < 40; ++i)
                 _model.AddOptionContainer(
                     {"Grown" + std::to_string(i), {DebugOption::Action("Cheats", "X", [] {})}});
             _model.RemoveOptionContainer("Grower");
         })}});
    Frame();
    PointAt("Grow");
    Click();
    Frame();
    ImGuiDebugPanel::ItemRect r;
    EXPECT_FALSE(_panel->FindItem("Grow", r));
    EXPECT_TRUE(_panel->FindItem("X", r));
}

}  // namespace
