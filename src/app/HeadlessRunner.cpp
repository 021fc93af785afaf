#include "app/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "ambiance/AmbianceManager.h"
#include "app/AutoplayBot.h"
#include "app/CombatReport.h"
#include "app/GameScene.h"
#include "app/Replay.h"
#include "app/RunReport.h"
#include "enemies/BulletPoolManager.h"
#include "enemies/EnemiesManager.h"
#include "game/EventsManager.h"
#include "game/FlowManager.h"
#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "kits/basekit/logging/Logger.h"
#include "kits/eventkit/EventSender.h"
#include "level/LevelDataSet.h"
#include "level/LevelManager.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/physics/Physics.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/RecordingDebugPanel.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRaycaster.h"
#include "player/PlayerController.h"
#include "template/DataManagerImpl.h"
#include "template/GameCoordinatorImpl.h"
#include "template/InputWrapper.h"
#include "template/LevelImpl.h"
#include "template/PoolImpl.h"
#include "template/TemplateGraph.h"
#include "ui/ButtonUI.h"
#include "ui/DebugOptions.h"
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

    explicit State(HeadlessRunConfig c) : Config(std::move(c)), Report(Config.Report) {}
    // First thing, before the services go: nothing may report to a runner being taken apart,
    // and a start that threw leaves no listener behind either (the combat report unsubscribes
    // itself as the first member to go).
    ~State() {
        if (FailureToken)
            KOZ::PrototypeTemplate::DataManagerImpl::OnAnyFailure().Remove(*FailureToken);
        if (Services != nullptr)
            Services->Sound().OnPlayed.Remove(SoundToken);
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
    /// The --debug requests due at this moment: without a time at the start, else from their
    /// game second on.
    void RunDueDebugOptions(bool atStart);
    void RunDebugOption(const DebugRequest& request);
    void DebugOptionFailed(const std::exception& error);
    void OnLevelLoaded();
    void OnEndWindow(IWindow& window, EndWindow& end, bool win);
    void PressDueButtons();
    bool Press(ButtonUI& button, const char* name);
    engine::Button* TapAt(glm::vec2 point);
    void ReportTap(engine::Button* hit);
    void ReplayDueTaps();
    /// Whether to hold before the next frame, and where.
    bool DecideHold(glm::vec2& point);
    void RecordSampledHold(double frameStart);
    void WriteRecording();
    void WriteSummary();

    using Clock = std::chrono::steady_clock;

    HeadlessRunConfig Config;
    std::shared_ptr<const GameContent> Content;
    std::unique_ptr<engine::DesktopServices> Services;
    RunReport Report;
    AutoplayBot Bot;

    engine::Ref<LevelManager> Level;
    engine::Ref<PlayerController> Player;
    engine::Ref<UIManager> Interface;
    engine::Ref<BulletPoolManager> Bullets;
    KOZ::PrototypeTemplate::DataManagerImpl* Store = nullptr;

    EndWindow Win{"win_window", GameInterfaceBuilder::NextButtonName, std::nullopt};
    EndWindow Lose{"lose_window", GameInterfaceBuilder::RetryButtonName, std::nullopt};
    bool Held = false;
    int LevelLoads = 0;
    long FrameBudget = 0;
    bool Started = false;
    bool Finished = false;
    Clock::time_point Start;
    /// While an HTTP request is out, game time may not run ahead of the wall clock, so that
    /// time-outs and retries mean what they mean on a phone: (wall, game) when it went out.
    std::optional<std::pair<Clock::time_point, double>> HeldFrom;

    /// The --replay file being played, and the next of its taps.
    std::optional<Replay> Playing;
    std::size_t NextTap = 0;
    std::size_t NextSpan = 0;
    /// What the game saw so far (for --record); the start of a hold that is still on.
    Replay Recording;
    std::optional<double> SampledHeldSince;
    bool FirstLevelSeen = false;
    HeadlessRunSummary Summary;
    std::optional<engine::EventToken> FailureToken;
    engine::EventToken SoundToken = 0;
    /// Which --debug requests have run.
    std::vector<bool> DebugDone;
    /// Requests without a time that a reset at the start made wait for the reloaded game.
    bool StartRequestsWaiting = false;
    /// The ambiance the level load being reported activated (child index, tag), and the one
    /// before it.
    std::optional<std::pair<int, std::string>> LoadedAmbiance;
    std::optional<int> ReportedAmbiance;
    /// Made once the services exist (they reset the game's static hooks when they start); the
    /// last member, so the first to go.
    std::unique_ptr<CombatReport> Combat;
};

void HeadlessRunner::State::OnFileFailure(const KOZ::PrototypeTemplate::DataFileFailure& failure) {
    const std::string file = std::filesystem::path(failure.Path).filename().string();
    if (Summary.FileFailures++ == 0)
        Summary.FirstFileFailure = file + ": " + failure.What;
    Write("file_failed", {{"file", file}, {"what", failure.What}});
}

void HeadlessRunner::State::RunDueDebugOptions(bool atStart) {
    const std::vector<DebugRequest>& requests = Config.Options.Debug;
    const double now = Now();
    // Requests without a time that a reset at the start left waiting are due now.
    const bool startDue = atStart || StartRequestsWaiting;
    StartRequestsWaiting = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const DebugRequest& request = requests[i];
        if (DebugDone[i])
            continue;
        const bool due = request.At ? !atStart && now + TimeEpsilon >= *request.At : startDue;
        if (!due)
            continue;
        // A reset asked for the first scene: the rest act on the game that comes up, so they
        // wait for the frame after the reload.
        if (World().LoadPending()) {
            StartRequestsWaiting = startDue;
            return;
        }
        DebugDone[i] = true;
        RunDebugOption(request);
    }
}

void HeadlessRunner::State::RunDebugOption(const DebugRequest& request) {
    ++Summary.DebugOptionsRun;
    Write("debug",
          {{"option", request.Option},
           {"value", request.Value ? engine::json::Value(*request.Value) : engine::json::Value()}});
    // Through the panel's model, as a developer's press or entry reaches the options.
    engine::RecordingDebugPanel& panel = Services->DebugPanel();
    try {
        if (request.Value)
            panel.Enter(request.Option, *request.Value);
        else
            panel.Press(request.Option);
    } catch (const std::exception& e) {
        DebugOptionFailed(e);
    }
}

void HeadlessRunner::State::DebugOptionFailed(const std::exception& error) {
    // A reset that could not delete an entry stopped there: what it held is in an unknown
    // state, which the run's exit code says as for a save that failed.
    Services->Log().LogError(std::string("debug option failed: ") + error.what());
    if (const auto* fsError = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        OnFileFailure({fsError->path1().string(), "not deleted: " + fsError->code().message()});
    } else {
        OnFileFailure({Services->DataPath().string(), std::string("not wiped: ") + error.what()});
    }
}

void HeadlessRunner::State::OnComposed(const GameSceneParts& parts) {
    Level = engine::Ref<LevelManager>(*parts.Level);
    Player = engine::Ref<PlayerController>(*parts.Player);
    Interface = engine::Ref<UIManager>(*parts.Interface);
    if (parts.Bullets != nullptr)
        Bullets = engine::Ref<BulletPoolManager>(*parts.Bullets);
    Store = nullptr;
    Win.PressAt.reset();
    Lose.PressAt.reset();
    Bot.Reset();

    parts.Flow->OnLoadLevel.Add([this] { OnLevelLoaded(); });
    // Chosen inside the level load; written after its level_loaded line.
    if (parts.Ambiance != nullptr) {
        parts.Ambiance->OnAmbianceLoaded.Add(
            [this](int index, const std::string& tag) { LoadedAmbiance.emplace(index, tag); });
    }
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
    events.OnPlayerKilled.Add([this] { Combat->DeathAnnounced(); });
    parts.Interface->GetWinWindow().OnVisibilityStatusChanged().Add(
        [this](IWindow& w) { OnEndWindow(w, Win, true); });
    parts.Interface->GetLoseWindow().OnVisibilityStatusChanged().Add(
        [this](IWindow& w) { OnEndWindow(w, Lose, false); });
}

void HeadlessRunner::State::OnLevelLoaded() {
    ++LevelLoads;
    LevelManager& level = *Level;
    if (!FirstLevelSeen) {
        FirstLevelSeen = true;
        Recording.StartLevel = level.LevelId();
    }
    int entry = -1;
    const auto& entries = Content->Levels->LevelData();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == level.CurrentLevelData())
            entry = static_cast<int>(i);
    }
    Write("level_loaded", {{"level", level.LevelId()}, {"entry", entry}});
    if (LoadedAmbiance) {
        const auto [index, tag] = *std::exchange(LoadedAmbiance, std::nullopt);
        const bool changed = ReportedAmbiance != index;
        ReportedAmbiance = index;
        Summary.AmbianceChanges += changed ? 1 : 0;
        Write("ambiance",
              {{"level", level.LevelId()}, {"index", index}, {"tag", tag}, {"changed", changed}});
    }
    Combat->BeginLevel(level.LevelId(), entry, static_cast<int>(EnemiesManager::Count()));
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
            Combat->EndLevel(win);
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
    if (TapAt(centre) == &button.GetButton()) {
        via = "tap";
    } else if (button.GetButton().Click()) {
        via = "click";
    } else {
        return false;
    }
    Write("pressed", {{"button", name}, {"via", via}});
    return true;
}

engine::Button* HeadlessRunner::State::TapAt(glm::vec2 point) {
    if (Config.Options.Record)
        Recording.Taps.push_back({Now(), point});
    return Services->Raycaster().ClickAt(point);
}

void HeadlessRunner::State::ReportTap(engine::Button* hit) {
    // A tap on an end-of-level button reads in the report as the runner's own press of it, so a
    // played or replayed run reports as the run it reproduces.
    if (hit == nullptr || !Interface)
        return;
    if (hit == &Interface->GetWinWindow().NextButton().GetButton()) {
        Win.PressAt.reset();
        Write("pressed", {{"button", Win.Button}, {"via", "tap"}});
    } else if (hit == &Interface->GetLoseWindow().RetryButton().GetButton()) {
        Lose.PressAt.reset();
        Write("pressed", {{"button", Lose.Button}, {"via", "tap"}});
    }
}

void HeadlessRunner::State::ReplayDueTaps() {
    const std::vector<ReplayTap>& taps = Playing->Taps;
    const double now = Now();
    // Recorded at the game time of the call and read back exactly: due when that time is now.
    while (NextTap < taps.size() && taps[NextTap].Time <= now)
        ReportTap(TapAt(taps[NextTap++].Point));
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

bool HeadlessRunner::State::DecideHold(glm::vec2& point) {
    point = {HoldX, HoldY};
    if (Playing) {
        const double now = Now();
        const std::vector<HoldInterval>& spans = Playing->Holds;
        while (NextSpan < spans.size() && now >= spans[NextSpan].End)
            ++NextSpan;
        if (NextSpan < spans.size() && now >= spans[NextSpan].Start) {
            point = Playing->Points[NextSpan];
            return true;
        }
        return false;
    }
    if (!Config.Options.Autoplay)
        return Config.Options.HeldAt(Now());
    PlayerController* player = Player.Get();
    if (player == nullptr)
        return false;
    const float dt = static_cast<float>(Config.Options.Dt);
    Bot.Observe(World().GetScene(), *player, dt);
    return Bot.Decide(Services->GetPhysics(), dt);
}

void HeadlessRunner::State::RecordSampledHold(double frameStart) {
    // What the game read in this frame, whoever held: the held state the character steps out on.
    // A touch that ended or that the system took back (focus lost) no longer holds.
    const engine::Input& input = World().GetInput();
    const bool pointer = input.PrimaryButtonHeld();
    const auto phase = input.TouchCount() > 0 ? input.GetTouch(0).Phase : engine::TouchPhase::Ended;
    const bool held =
        pointer || (phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled);
    if (held && !SampledHeldSince) {
        SampledHeldSince = frameStart;
        Recording.Points.push_back(pointer ? input.PointerPosition() : input.GetTouch(0).Position);
    } else if (!held && SampledHeldSince) {
        Recording.Holds.push_back({*SampledHeldSince, frameStart});
        SampledHeldSince.reset();
    }
}

void HeadlessRunner::State::WriteRecording() {
    Recording.Seed = Summary.Seed;
    Recording.Dt = Config.Options.Dt;
    Recording.Frames = Summary.Frames;
    if (SampledHeldSince) {
        Recording.Holds.push_back({*SampledHeldSince, Now()});
        SampledHeldSince.reset();
    }
    try {
        Recording.Write(*Config.Options.Record);
    } catch (const std::exception& e) {
        // Counted like a save that failed: the run's exit code says the file is not there.
        OnFileFailure({*Config.Options.Record, e.what()});
    }
}

void HeadlessRunner::State::WriteSummary() {
    std::vector<RunReport::Field> summary = {
        {"levels_won", Summary.LevelsWon},
        {"levels_lost", Summary.LevelsLost},
        {"level", Summary.Level},
        {"saves", Summary.Saves},
        {"frames", Summary.Frames},
        {"game_seconds", RunReport::Seconds(Summary.GameSeconds)},
        {"seed", Summary.Seed},
        {"interrupted", Summary.Interrupted},
        {"wall_seconds", Summary.WallSeconds},
        {"debug_options", Summary.DebugOptionsRun},
        {"ambiance_changes", Summary.AmbianceChanges},
        {"sounds", Summary.Sounds},
        {"file_failures", Summary.FileFailures}};
    if (Summary.FileFailures > 0)
        summary.emplace_back("first_file_failure", Summary.FirstFileFailure);
    Summary.Levels = Combat->Levels();
    summary.emplace_back("levels", Combat->LevelsJson());
    Report.Write(Now(), Frame(), "summary", summary);
}

HeadlessRunner::HeadlessRunner(HeadlessRunConfig config)
    : _state(std::make_unique<State>(std::move(config))) {
    State& s = *_state;
    // Content first: a bad file stops the start before anything is written.
    s.Content = GameContent::Load(s.Config.AssetsDir);
    RunOptions& o = s.Config.Options;
    if (o.Replay) {
        // The file decides the game; --frames or --seconds may still cut it short or run on.
        s.Playing = Replay::Read(*o.Replay);
        o.Seed = s.Playing->Seed;
        o.Dt = s.Playing->Dt;
        o.StartLevel = s.Playing->StartLevel;
        if (!o.Frames && !o.Seconds)
            o.Frames = s.Playing->Frames;
        o.Input.clear();
        o.Autoplay = false;
    }
    s.FrameBudget = o.FrameBudget();
    s.Services = std::make_unique<engine::DesktopServices>(ServicesOptions(s.Config));
    s.Summary.Seed = s.Services->Seed();
    // Every cue the game plays, heard or not (no device here): the report says which sounds a
    // level makes and when.
    s.Services->Sound().SetBank(s.Content->Sounds);
    s.SoundToken = s.Services->Sound().OnPlayed.Add([&s](std::string_view cue, float volume) {
        ++s.Summary.Sounds;
        if (s.Report.Enabled())
            s.Write("sound", {{"cue", cue}, {"volume", volume}});
    });
    s.Combat = std::make_unique<CombatReport>(
        s.Report, [&s] { return s.Now(); }, [&s] { return s.Frame(); });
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
    // Once per run: a reset reloads the scene but keeps the options and the panel's containers.
    DebugOptions::OnStartup(s.World().GetPlatform());
    if (o.Record && !o.Debug.empty()) {
        s.Services->Log().LogWarning(
            "--record: the recording does not hold the --debug options, so its replay will "
            "differ from this run");
    }
    s.DebugDone.assign(o.Debug.size(), false);
    s.RunDueDebugOptions(true);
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
    while (Step()) {
    }
    return Finish();
}

bool HeadlessRunner::Step() {
    State& s = *_state;
    if (s.Finished)
        return false;
    if (!s.Started) {
        s.Started = true;
        s.Start = State::Clock::now();
    }
    if (!s.Config.Unlimited && s.Summary.Frames >= s.FrameBudget)
        return false;
    if (s.Config.StopRequested != nullptr && *s.Config.StopRequested != 0) {
        // A window played without a budget ends by a stop; that is its normal end.
        if (!s.Config.Unlimited)
            s.Summary.Interrupted = true;
        return false;
    }

    const RunOptions& o = s.Config.Options;
    const double frameStart = s.Now();
    s.RunDueDebugOptions(false);
    if (s.Playing)
        s.ReplayDueTaps();
    if (s.Playing || !s.Config.ExternalInput) {
        if (!s.Playing)
            s.PressDueButtons();
        glm::vec2 point;
        const bool hold = s.DecideHold(point);
        engine::ScriptedInputSource& input = s.Services->Input();
        if (hold && !s.Held) {
            input.PressPrimary(point);
        } else if (!hold && s.Held) {
            input.ReleasePrimary();
        }
        s.Held = hold;
    }

    s.World().Tick(static_cast<float>(o.Dt));
    if (o.Record)
        s.RecordSampledHold(frameStart);
    s.Combat->EndFrame();
    ++s.Summary.Frames;
    if (s.Config.AfterFrame)
        s.Config.AfterFrame(s.Summary.Frames, s.LevelLoads);
    using Clock = State::Clock;
    if (s.Services->Http().InFlightCount() > 0) {
        if (!s.HeldFrom)
            s.HeldFrom.emplace(Clock::now(), s.Now());
        std::this_thread::sleep_until(
            s.HeldFrom->first + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(s.Now() - s.HeldFrom->second)));
    } else {
        s.HeldFrom.reset();
    }
    if (o.Realtime) {
        std::this_thread::sleep_until(
            s.Start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                          static_cast<double>(s.Summary.Frames) * o.Dt)));
    }
    return true;
}

bool HeadlessRunner::Tap(glm::vec2 screenPoint) {
    State& s = *_state;
    if (s.Finished)
        return false;
    engine::Button* hit = s.TapAt(screenPoint);
    s.ReportTap(hit);
    return hit != nullptr;
}

HeadlessRunSummary HeadlessRunner::Finish() {
    State& s = *_state;
    if (s.Finished)
        return s.Summary;
    s.Finished = true;
    const auto end = State::Clock::now();
    s.Summary.WallSeconds = s.Started ? std::chrono::duration<double>(end - s.Start).count() : 0.0;
    s.Summary.GameSeconds = s.Now();
    if (LevelManager* level = s.Level.Get())
        s.Summary.Level = level->LevelId();
    // Before the summary, so that a recording that could not be written is counted there.
    if (s.Config.Options.Record)
        s.WriteRecording();
    s.WriteSummary();
    if (s.Held)
        s.Services->Input().ReleasePrimary();
    s.Summary.Shutdown = s.Services->Shutdown();
    return s.Summary;
}

void HeadlessRunner::DebugOptionFailed(const std::exception& error) {
    _state->DebugOptionFailed(error);
}

double HeadlessRunner::GameSeconds() const {
    return _state->Now();
}

long HeadlessRunner::Frames() const {
    return _state->Summary.Frames;
}

double HeadlessRunner::FrameSeconds() const {
    return _state->Config.Options.Dt;
}

void HeadlessRunner::FillFigures(engine::DebugFigures& figures) {
    State& s = *_state;
    engine::World& world = s.World();
    figures.Objects = static_cast<int>(world.GetScene().ObjectCount());
    figures.Routines = static_cast<int>(world.Routines().AliveCount());
    figures.Tweens = s.Services->GetTweens().ActiveCount();
    figures.Pools.clear();
    if (BulletPoolManager* bullets = s.Bullets.Get()) {
        BulletPoolManager& pools = *bullets;
        if (pools.IsInit()) {
            for (Bullet::Pool* pool :
                 {&pools.EnemyBulletPool(), &pools.PlayerBulletPool(), &pools.SniperBulletPool()}) {
                const auto* impl =
                    dynamic_cast<const KOZ::PrototypeTemplate::PoolImpl<Bullet>*>(pool);
                if (impl == nullptr)
                    continue;
                const std::size_t idle = impl->IdleCount();
                const auto& picked = impl->Picked();
                const auto live = std::count_if(picked.begin(), picked.end(), [](const auto& ref) {
                    return ref.Get() != nullptr;
                });
                figures.Pools.emplace_back(
                    impl->Template().Name(),
                    std::to_string(idle) + "/" +
                        std::to_string(idle + static_cast<std::size_t>(live)));
            }
        }
    }
    figures.PendingEvents = 0;
    figures.StoredEvents = 0;
    if (KOZ::PrototypeTemplate::IGameCoordinator* ready =
            KOZ::PrototypeTemplate::TemplateGraph::ReadyCoordinator()) {
        const auto* coordinator =
            dynamic_cast<const KOZ::PrototypeTemplate::GameCoordinatorImpl*>(ready);
        const auto* sender =
            coordinator == nullptr
                ? nullptr
                : dynamic_cast<const KOZ::Kit::EventKit::EventSender*>(coordinator->EventSender());
        if (sender != nullptr && sender->IsInitialized()) {
            figures.PendingEvents = static_cast<int>(sender->PendingEvents().size());
            figures.StoredEvents = static_cast<int>(sender->PersistedEvents().size());
        }
    }
    figures.Level = s.Level ? s.Level->LevelId() + 1 : 0;
    figures.GameSeconds = s.Now();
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
    if (summary.DebugOptionsRun > 0) {
        text += "Debug options run: " + std::to_string(summary.DebugOptionsRun) + ".\n";
    }
    if (summary.AmbianceChanges > 0) {
        text += "Ambiance changes: " + std::to_string(summary.AmbianceChanges) + ".\n";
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
