#include "app/HeadlessRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "app/AutoplayBot.h"
#include "app/CombatReport.h"
#include "app/GameScene.h"
#include "app/RunReport.h"
#include "enemies/EnemiesManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "kits/basekit/logging/Logger.h"
#include "level/LevelDataSet.h"
#include "level/LevelManager.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/physics/Physics.h"
#include "platform/render/FixedScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRaycaster.h"
#include "player/PlayerController.h"
#include "template/DataManagerImpl.h"
#include "template/InputWrapper.h"
#include "template/LevelImpl.h"
#include "ui/ButtonUI.h"
#include "ui/GameInterfaceBuilder.h"
#include "ui/IWindow.h"
#include "ui/LoseWindow.h"
#include "ui/UIManager.h"
#include "ui/WinWindow.h"

using KOZ::PrototypeTemplate::ButtonUI;
using KOZ::PrototypeTemplate::IWindow;
using KOZ::PrototypeTemplate::WindowVisibilityStatus;

namespace {

/// Game-time comparisons tolerate the rounding of summed frame steps.
constexpr double TimeEpsilon = 1e-9;

engine::DesktopServicesOptions ServicesOptions(const HeadlessRunConfig& config) {
    const RunOptions& o = config.Options;
    engine::DesktopServicesOptions s;
    if (o.DataDir)
        s.DataDir = *o.DataDir;
    if (o.SettingsFile)
        s.SettingsFile = *o.SettingsFile;
    s.Offline = o.Offline;
    if (o.Seed)
        s.Seed = *o.Seed;
    s.Target = o.Target;
    s.QuietLog = o.Quiet;
    s.Log = config.Log;
    s.GetEnv = config.GetEnv;
    return s;
}

}  // namespace

struct HeadlessRunner::State {
    /// An end-of-level window and when its button is due.
    struct EndWindow {
        const char* Event;
        const char* Button;
        std::optional<double> PressAt;
    };

    explicit State(HeadlessRunConfig c)
        : Config(std::move(c)),
          Report(Config.Report),
          Combat(
              Report, [this] { return Now(); }, [this] { return Frame(); }) {}
    // First thing, before the services go: nothing may report to a runner being taken apart,
    // and a start that threw leaves no listener behind either (the combat report unsubscribes
    // itself as the first member to go).
    ~State() {
        if (FailureToken)
            KOZ::PrototypeTemplate::DataManagerImpl::OnAnyFailure().Remove(*FailureToken);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    engine::World& World() { return Services->GetWorld(); }
    double Now() { return World().GetTime().timeAsDouble(); }
    long Frame() { return World().GetTime().frameCount(); }
    void Write(std::string_view event, std::initializer_list<RunReport::Field> fields = {}) {
        Report.Write(Now(), Frame(), event, fields);
    }

    void OnComposed(const GameSceneParts& parts);
    void OnFileFailure(const KOZ::PrototypeTemplate::DataFileFailure& failure);
    void OnLevelLoaded();
    void OnEndWindow(IWindow& window, EndWindow& end, bool win);
    void PressDueButtons();
    bool Press(ButtonUI& button, const char* name);
    bool DecideHold();

    HeadlessRunConfig Config;
    std::shared_ptr<const GameContent> Content;
    std::unique_ptr<engine::DesktopServices> Services;
    RunReport Report;
    AutoplayBot Bot;

    engine::Ref<LevelManager> Level;
    engine::Ref<PlayerController> Player;
    engine::Ref<UIManager> Interface;
    KOZ::PrototypeTemplate::DataManagerImpl* Store = nullptr;

    EndWindow Win{"win_window", GameInterfaceBuilder::NextButtonName, std::nullopt};
    EndWindow Lose{"lose_window", GameInterfaceBuilder::RetryButtonName, std::nullopt};
    bool Held = false;
    int LevelLoads = 0;
    bool Ran = false;
    HeadlessRunSummary Summary;
    std::optional<engine::EventToken> FailureToken;
    CombatReport Combat;
};

void HeadlessRunner::State::OnFileFailure(const KOZ::PrototypeTemplate::DataFileFailure& failure) {
    const std::string file = std::filesystem::path(failure.Path).filename().string();
    if (Summary.FileFailures++ == 0)
        Summary.FirstFileFailure = file + ": " + failure.What;
    Write("file_failed", {{"file", file}, {"what", failure.What}});
}

void HeadlessRunner::State::OnComposed(const GameSceneParts& parts) {
    Level = engine::Ref<LevelManager>(*parts.Level);
    Player = engine::Ref<PlayerController>(*parts.Player);
    Interface = engine::Ref<UIManager>(*parts.Interface);
    Store = nullptr;
    Win.PressAt.reset();
    Lose.PressAt.reset();
    Bot.Reset();

    parts.Flow->OnLoadLevel.Add([this] { OnLevelLoaded(); });
    parts.Player->OnLifeChange.Add([this](int life) { Write("life_changed", {{"life", life}}); });
    EventsManager& events = *parts.Events;
    // Lane changes come every few seconds of play: their fields are built only for a report
    // that is written.
    events.OnPlayerStartTransitionLeft.Add([this] {
        if (Report.Enabled())
            Write("lane", {{"state", "TransitioningToLeft"}});
    });
    events.OnPlayerArrivedLeft.Add([this] {
        if (Report.Enabled())
            Write("lane", {{"state", "Left"}});
    });
    events.OnPlayerStartTransitionRight.Add([this] {
        if (Report.Enabled())
            Write("lane", {{"state", "TransitioningToRight"}});
    });
    events.OnPlayerArrivedRight.Add([this] {
        if (Report.Enabled())
            Write("lane", {{"state", "Right"}});
    });
    events.OnEndLevelReached.Add([this] { Write("end_reached"); });
    events.OnPlayerKilled.Add([this] { Combat.DeathAnnounced(); });
    parts.Interface->GetWinWindow().OnVisibilityStatusChanged().Add(
        [this](IWindow& w) { OnEndWindow(w, Win, true); });
    parts.Interface->GetLoseWindow().OnVisibilityStatusChanged().Add(
        [this](IWindow& w) { OnEndWindow(w, Lose, false); });
}

void HeadlessRunner::State::OnLevelLoaded() {
    ++LevelLoads;
    LevelManager& level = *Level;
    int entry = -1;
    const auto& entries = Content->Levels->LevelData();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == level.CurrentLevelData())
            entry = static_cast<int>(i);
    }
    Write("level_loaded", {{"level", level.LevelId()}, {"entry", entry}});
    Combat.BeginLevel(level.LevelId(), entry, static_cast<int>(EnemiesManager::Count()));
    if (PlayerController* player = Player.Get())
        Bot.BeginLevel(World().GetScene(), *player);

    // The store exists from the flow's Init on; it is written after each end-of-level window.
    auto* store =
        dynamic_cast<KOZ::PrototypeTemplate::DataManagerImpl*>(GameManager::DataManager());
    if (store != nullptr && store != Store) {
        Store = store;
        store->OnSaved().Add([this](const std::string& path) {
            ++Summary.Saves;
            Write("saved", {{"file", std::filesystem::path(path).filename().string()}});
        });
    }
}

void HeadlessRunner::State::OnEndWindow(IWindow& window, EndWindow& end, bool win) {
    switch (window.VisibilityStatus()) {
        case WindowVisibilityStatus::Opening:
            (win ? Summary.LevelsWon : Summary.LevelsLost) += 1;
            Combat.EndLevel(win);
            Write(end.Event, {{"level", Level ? Level->LevelId() : -1}});
            break;
        case WindowVisibilityStatus::Opened:
            end.PressAt = Now() + Config.Options.ContinueAfter;
            break;
        case WindowVisibilityStatus::Closing:
        case WindowVisibilityStatus::Closed:
            end.PressAt.reset();
            break;
    }
}

bool HeadlessRunner::State::Press(ButtonUI& button, const char* name) {
    // A tap at the button's place on the screen, as a player would; the button's own press if
    // something covers it.
    const glm::vec2 centre = button.Rect().ScreenRect(Services->Screen()).Center();
    const char* via = nullptr;
    if (Services->Raycaster().ClickAt(centre) == &button.GetButton()) {
        via = "tap";
    } else if (button.GetButton().Click()) {
        via = "click";
    } else {
        return false;
    }
    Write("pressed", {{"button", name}, {"via", via}});
    return true;
}

void HeadlessRunner::State::PressDueButtons() {
    if (!Interface)
        return;
    const double now = Now();
    if (Win.PressAt && now + TimeEpsilon >= *Win.PressAt) {
        if (Press(Interface->GetWinWindow().NextButton(), Win.Button))
            Win.PressAt.reset();
    }
    if (Lose.PressAt && now + TimeEpsilon >= *Lose.PressAt) {
        if (Press(Interface->GetLoseWindow().RetryButton(), Lose.Button))
            Lose.PressAt.reset();
    }
}

bool HeadlessRunner::State::DecideHold() {
    if (!Config.Options.Autoplay)
        return Config.Options.HeldAt(Now());
    PlayerController* player = Player.Get();
    if (player == nullptr)
        return false;
    const float dt = static_cast<float>(Config.Options.Dt);
    Bot.Observe(World().GetScene(), *player, dt);
    return Bot.Decide(Services->GetPhysics(), dt);
}

HeadlessRunner::HeadlessRunner(HeadlessRunConfig config)
    : _state(std::make_unique<State>(std::move(config))) {
    State& s = *_state;
    // Content first: a bad file stops the start before anything is written.
    s.Content = GameContent::Load(s.Config.AssetsDir);
    s.Services = std::make_unique<engine::DesktopServices>(ServicesOptions(s.Config));
    s.Summary.Seed = s.Services->Seed();
    const TweakableData& tuning = *s.Content->Tuning;
    AutoplayBot::Settings bot;
    bot.LeftLaneX = tuning.PlayerLeftPos();
    bot.RightLaneX = tuning.PlayerRightPos();
    bot.WallStopDistance = tuning.WallStopDistance();
    bot.SpeedLeft = tuning.PlayerSpeedLeft();
    bot.SpeedRight = tuning.PlayerSpeedRight();
    bot.ChangeLaneTime = tuning.ChangeLaneTime();
    bot.KillRange = tuning.EnemyKillRange();
    bot.RifleRange = tuning.BulletStopDistance();
    // Its own generator, seeded from the run's: the bot's reactions never shift the game's draws.
    s.Bot = AutoplayBot(bot, s.Summary.Seed ^ 0x9E3779B9u);
    s.FailureToken = KOZ::PrototypeTemplate::DataManagerImpl::OnAnyFailure().Add(
        [&s](const KOZ::PrototypeTemplate::DataFileFailure& f) { s.OnFileFailure(f); });
    KOZ::PrototypeTemplate::Logger::SetPlatformLog(&s.Services->Log());
    KOZ::PrototypeTemplate::InputWrapper::SetWorld(&s.World());

    if (const auto level = s.Config.Options.StartLevel) {
        // Written as the game writes it, beside whatever else the store holds.
        KOZ::PrototypeTemplate::DataManagerImpl store(GameManager::GameDataName,
                                                      s.Services->DataPath(), &s.Services->Log());
        store.SetData(KOZ::PrototypeTemplate::LevelImpl(LevelManager::LevelName).DataKey(), *level);
        store.SaveData();
    }

    s.World().LoadScene(GameScene::Definition(
        s.Content, [&s](const GameSceneParts& parts) { s.OnComposed(parts); }));
    if (s.LevelLoads == 0)
        throw GameStartError("the game did not reach its first level (see the log above)");
}

HeadlessRunner::~HeadlessRunner() {
    KOZ::PrototypeTemplate::InputWrapper::SetWorld(nullptr);
    // The scene's last lines still reach the run's log; the services' log outlives their world.
    _state.reset();
    KOZ::PrototypeTemplate::Logger::SetPlatformLog(nullptr);
}

engine::DesktopServices& HeadlessRunner::Services() {
    return *_state->Services;
}

HeadlessRunSummary HeadlessRunner::Run() {
    State& s = *_state;
    if (s.Ran)
        return s.Summary;
    s.Ran = true;

    const RunOptions& o = s.Config.Options;
    const float dt = static_cast<float>(o.Dt);
    const long frames = o.FrameBudget();
    engine::World& world = s.World();
    engine::ScriptedInputSource& input = s.Services->Input();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // While an HTTP request is out, game time may not run ahead of the wall clock, so that
    // time-outs and retries mean what they mean on a phone: (wall, game) when it went out.
    std::optional<std::pair<Clock::time_point, double>> heldFrom;
    for (long i = 0; i < frames; ++i) {
        if (s.Config.StopRequested != nullptr && *s.Config.StopRequested != 0) {
            s.Summary.Interrupted = true;
            break;
        }
        s.PressDueButtons();
        const bool hold = s.DecideHold();
        if (hold && !s.Held) {
            input.PressPrimary({HoldX, HoldY});
        } else if (!hold && s.Held) {
            input.ReleasePrimary();
        }
        s.Held = hold;

        world.Tick(dt);
        s.Combat.EndFrame();
        ++s.Summary.Frames;
        if (s.Config.AfterFrame)
            s.Config.AfterFrame(s.Summary.Frames, s.LevelLoads);
        if (s.Services->Http().InFlightCount() > 0) {
            if (!heldFrom)
                heldFrom.emplace(Clock::now(), s.Now());
            std::this_thread::sleep_until(
                heldFrom->first + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(s.Now() - heldFrom->second)));
        } else {
            heldFrom.reset();
        }
        if (o.Realtime) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(i + 1) * o.Dt)));
        }
    }
    s.Summary.WallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.Summary.GameSeconds = s.Now();
    if (LevelManager* level = s.Level.Get())
        s.Summary.Level = level->LevelId();

    std::vector<RunReport::Field> summary = {
        {"levels_won", s.Summary.LevelsWon},
        {"levels_lost", s.Summary.LevelsLost},
        {"level", s.Summary.Level},
        {"saves", s.Summary.Saves},
        {"frames", s.Summary.Frames},
        {"game_seconds", RunReport::Seconds(s.Summary.GameSeconds)},
        {"seed", s.Summary.Seed},
        {"interrupted", s.Summary.Interrupted},
        {"wall_seconds", s.Summary.WallSeconds},
        {"file_failures", s.Summary.FileFailures}};
    if (s.Summary.FileFailures > 0)
        summary.emplace_back("first_file_failure", s.Summary.FirstFileFailure);
    s.Summary.Levels = s.Combat.Levels();
    summary.emplace_back("levels", s.Combat.LevelsJson());
    s.Report.Write(s.Now(), s.Frame(), "summary", summary);
    if (s.Held)
        input.ReleasePrimary();
    s.Summary.Shutdown = s.Services->Shutdown();
    return s.Summary;
}

std::string HeadlessRunner::Describe(const HeadlessRunSummary& summary) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "Played %.1f s of game time in %ld frames (%.2f s of wall-clock time).\n"
                  "Levels won: %d, lost: %d; the stored level is now %d (shown as %d); the game "
                  "was saved %d times.\n",
                  summary.GameSeconds, summary.Frames, summary.WallSeconds, summary.LevelsWon,
                  summary.LevelsLost, summary.Level, summary.Level + 1, summary.Saves);
    std::string text = summary.Interrupted ? "Stopped early.\n" : "";
    text += line;
    int shots[3] = {0, 0, 0};
    int bullet = 0, melee = 0, deaths = 0;
    for (const CombatReport::LevelTally& level : summary.Levels) {
        for (std::size_t i = 0; i < level.Shots.size(); ++i)
            shots[i] += level.Shots[i];
        bullet += level.KilledByBullet;
        melee += level.KilledByMelee;
        deaths += level.DeathsWithoutCause;
        for (int d : level.Deaths)
            deaths += d;
    }
    if (shots[0] + shots[1] + shots[2] + bullet + melee + deaths > 0) {
        std::snprintf(line, sizeof line,
                      "Enemies killed: %d by bullet, %d in melee; shots fired: %d by the "
                      "character, %d by enemies; the character died %d times.\n",
                      bullet, melee, shots[0], shots[1] + shots[2], deaths);
        text += line;
    }
    if (summary.FileFailures > 0) {
        text += "Saved files that failed to be read or written: " +
                std::to_string(summary.FileFailures) + "; the first: " + summary.FirstFileFailure +
                "\n";
    }
    if (summary.Shutdown.RequestsLeftInFlight > 0) {
        text += std::to_string(summary.Shutdown.RequestsLeftInFlight) +
                " network requests were still running at exit.\n";
    }
    return text;
}
