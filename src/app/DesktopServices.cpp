/*
 * Resolves the settings, device profile and data folder, builds the host services from them, and
 * hands these to a World through a table of borrowed pointers. The table is filled before the
 * world is built, because the physics, tween and raycaster stages need a world and the world needs
 * the services. Shutdown ends a run in order: it ticks the world while HTTP requests finish, then
 * quits it and saves the preferences. The destructor does not call Shutdown, so a caller who wants
 * that must do it first.
 */
#include "app/DesktopServices.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/audio/SoundMixer.h"
#include "platform/core/Files.h"
#include "platform/core/StaticState.h"
#include "platform/device/DesktopAnalyticsSdk.h"
#include "platform/device/DesktopAttributionSdk.h"
#include "platform/device/DesktopDeviceBridge.h"
#include "platform/device/DesktopSocialSdk.h"
#include "platform/device/IAdvertisingId.h"
#include "platform/physics/Physics.h"
#include "platform/render/FixedScreen.h"
#include "platform/render/RecordingDebugPanel.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiRaycaster.h"

namespace engine {

// Makes Teardown callable from DesktopServices, so the destructor can empty the scene while the
// world object and its stages still exist.
class DesktopServices::HostWorld final : public World {
public:
    using World::Teardown;
    using World::World;
};

DesktopServices::DesktopServices(const DesktopServicesOptions& options) {
    if (options.Log != nullptr) {
        _log = options.Log;
    } else {
        _console = std::make_unique<ConsoleLog>(options.QuietLog);
        _log = _console.get();
    }

    // Everything that can refuse the command line is read before anything is created or written.
    _settings = DeploymentSettings::Resolve(options.SettingsFile);
    // Has to come before the profile is resolved, which reads this field.
    if (options.Target)
        _settings.Profile.Target = *options.Target;
    _profile =
        DeviceProfile::Resolve(_settings.Profile, _settings.Source, ReadHostFacts(), AppIdentifier);
    _settingValues = _settings.Values();
    _dataPath = DataFolder::Prepare(options.DataDir, options.GetEnv);
    // A run killed mid-save leaves its temporary file beside the kept one.
    files::RemoveStaleTemporaries(_dataPath);

    // Tests whether a seed was given, not its value, so an explicit 0 is used as it is.
    _seed = options.Seed ? *options.Seed : std::random_device{}();
    _random.InitState(_seed);

    // Comes before the services and the world, so an earlier instance in the same process leaves
    // nothing behind in the registered state.
    StaticState::ResetAll();

    _application = std::make_unique<Application>(_profile.MakeApplicationInfo(_dataPath.string()));
    _preferences = std::make_unique<FilePreferences>(_dataPath / PreferencesFileName);
    if (!_preferences->LoadWarning().empty())
        _log->LogWarning(_preferences->LoadWarning());
    // Either source can take the run offline; leaving the option false does not undo an offline
    // setting.
    _reachability = std::make_unique<HostReachability>(options.Offline || _settings.Offline);
    _http = std::make_unique<HostHttpClient>();
    _deviceBridge = std::make_unique<DesktopDeviceBridge>(_profile);
    _regionNames = std::make_unique<HostRegionNames>();
    _advertisingId = std::make_unique<NoAdvertisingId>();
    _haptics = std::make_unique<DesktopHaptics>(*_log);
    _sound = std::make_unique<SoundMixer>(_log);
    _attribution = std::make_unique<DesktopAttributionSdk>(*_log);
    _analytics = std::make_unique<DesktopAnalyticsSdk>(*_log);
    _social = std::make_unique<DesktopSocialSdk>(*_log);
    _debugPanel = std::make_unique<RecordingDebugPanel>();
    _screen = std::make_unique<FixedScreen>(ScreenWidth, ScreenHeight);

    _platform.Log = _log;
    _platform.Application = _application.get();
    _platform.Preferences = _preferences.get();
    _platform.Reachability = _reachability.get();
    _platform.Http = _http.get();
    _platform.DeviceBridge = _deviceBridge.get();
    _platform.RegionNames = _regionNames.get();
    _platform.AdvertisingId = _advertisingId.get();
    _platform.Haptics = _haptics.get();
    _platform.Sound = _sound.get();
    _platform.Attribution = _attribution.get();
    _platform.Analytics = _analytics.get();
    _platform.Social = _social.get();
    _platform.DebugPanel = _debugPanel.get();
    _platform.Screen = _screen.get();
    _platform.Rng = &_random;
    _platform.Settings = &_settingValues;

    _world = std::make_unique<HostWorld>(_platform);
    _world->SetInputSource(&_input);
    _world->AddPollStage(*_http);
    _physics = std::make_unique<Physics>(*_world);
    _tweens = std::make_unique<Tweens>(*_world);
    _raycaster = std::make_unique<UiRaycaster>(*_world);
    // The raycaster needs a finished world, so it misses the copy the world took of the table.
    // Both copies are set to keep GetPlatform() in step with the world's own.
    _world->GetPlatform().PointerOverUi = _raycaster.get();
    _platform.PointerOverUi = _raycaster.get();
    _application->SetReloadHandler([this] { _world->ReloadFirstScene(); });

    _log->Log(_settings.Summary());
    _log->Log("data folder " + _dataPath.string() + ", seed " + std::to_string(_seed));
}

World& DesktopServices::GetWorld() {
    return *_world;
}

DesktopServices::~DesktopServices() {
    // The handler captures this and uses _world, so it goes before the world does.
    _application->SetReloadHandler(nullptr);
    // Components may still reach the tweens, physics and HTTP from their last hooks.
    _world->Teardown();
    _raycaster.reset();
    _tweens.reset();
    _physics.reset();
    // Done while both the client and the world are alive.
    _world->RemovePollStage(*_http);
    _world.reset();
    StaticState::ResetAll();
}

ShutdownReport DesktopServices::Shutdown(double grace, float frameSeconds) {
    ShutdownReport report;
    if (_shutDown)
        return report;
    // Set before the work starts, so a second call, even one made from a quit hook, returns an
    // empty report.
    _shutDown = true;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The game stands still; only routines waiting on answers move on.
    _world->GetTime().SetTimeScale(0.0f);
#ifdef __EMSCRIPTEN__
    // A page gets its answers only between its frames, so waiting here would only hold the tab;
    // what was accepted is on disk already and goes out at the next start.
    grace = 0.0;
#endif
    // With a grace of 0 no frame runs. A frame under way is not cut short, so SecondsWaited can
    // end a little above the grace.
    while (_http->InFlightCount() > 0) {
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        if (waited >= grace)
            break;
        _world->Tick(frameSeconds);
        ++report.FramesRun;
        // Asked again after the tick so that the last answer costs no extra sleep; the sleep keeps
        // the loop from spinning.
        if (_http->InFlightCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    report.SecondsWaited = std::chrono::duration<double>(Clock::now() - start).count();
    report.RequestsLeftInFlight = _http->InFlightCount();
    if (report.RequestsLeftInFlight > 0) {
        _log->LogWarning(std::to_string(report.RequestsLeftInFlight) +
                         " HTTP requests still running at exit; left unfinished");
    }

    // Quits before saving, so preferences changed by a quit hook still reach the file.
    _world->Quit();
    try {
        _preferences->Save();
    } catch (const std::exception& e) {
        _log->LogError(std::string("preferences not saved: ") + e.what());
    }
    return report;
}

}  // namespace engine
