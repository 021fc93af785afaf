// The application services of the desktop and headless runner: every real platform service (log,
// application facts, preferences, HTTP, reachability, device bridge, region names, SDKs, haptics,
// screen, debug panel, sound, random generator, deployment settings), the World they serve, and the
// physics, tween and interface hit-test stages plugged into it. Also the orderly end of a run.
//
//     engine::DesktopServices app(options);      // SettingsError, DataFolderError
//     app.GetWorld().LoadScene(...);
//     while (...) app.GetWorld().Tick(dt);
//     app.Shutdown();                            // requests finish, quit hooks run
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/ConsoleLog.h"
#include "app/DataFolder.h"
#include "app/DeploymentSettings.h"
#include "app/DesktopHaptics.h"
#include "app/HostPlatform.h"
#include "platform/core/Application.h"
#include "platform/core/Platform.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/ScriptedInputSource.h"
#include "platform/core/World.h"
#include "platform/device/DeviceProfile.h"

namespace engine {

class DesktopAnalyticsSdk;
class DesktopAttributionSdk;
class DesktopDeviceBridge;
class DesktopSocialSdk;
class FixedScreen;
class NoAdvertisingId;
class Physics;
class RecordingDebugPanel;
class SoundMixer;
class Tweens;
class UiRaycaster;

/// What the command line (or a test) says about the services.
struct DesktopServicesOptions {
    /// --data-dir; else QUORVANE_DATA_DIR, $XDG_DATA_HOME/quorvane, ~/.local/share/quorvane.
    std::optional<std::filesystem::path> DataDir;
    /// --settings; else QUORVANE_SETTINGS, else the built-in development settings.
    std::optional<std::filesystem::path> SettingsFile;
    /// Starts with the network unreachable (the settings' "offline" does the same).
    bool Offline = false;
    /// Seed of the shared random generator; absent: drawn from the system.
    std::optional<std::uint32_t> Seed;
    /// "android" or "ios": the device target, over the settings' "target".
    std::optional<std::string> Target;
    /// Plain log lines are dropped (warnings and errors still show).
    bool QuietLog = false;
    /// Log to use instead of the console (not owned; must outlive the services).
    ILog* Log = nullptr;
    /// Environment reader (tests); std::getenv when empty.
    EnvironmentLookup GetEnv;
};

/// How the end of a run went.
struct ShutdownReport {
    /// HTTP requests that were still running when the grace period ended.
    std::size_t RequestsLeftInFlight = 0;
    /// Real seconds spent waiting for requests.
    double SecondsWaited = 0.0;
    /// Frames run while waiting (game time frozen).
    int FramesRun = 0;
};

class DesktopServices {
public:
    /// Screen of the emulated phone.
    static constexpr int ScreenWidth = 1080;
    static constexpr int ScreenHeight = 1920;
    /// The application identifier unless the settings' "appIdentifier" gives another.
    static constexpr const char* AppIdentifier = "com.koz.quorvane";
    /// File of the preferences in the data folder.
    static constexpr const char* PreferencesFileName = "preferences.txt";
    /// Real seconds that requests in flight get at the end of a run.
    static constexpr double DefaultShutdownGrace = 5.0;

    /// Resolves the data folder (created when missing), the settings and the device profile,
    /// builds every service and the World. Throws DataFolderError or SettingsError (both name
    /// the folder or file) before anything is written. Resets the registered static state.
    explicit DesktopServices(const DesktopServicesOptions& options);
    /// Removes the scene (its components' hooks still find the stages), then the stages, the
    /// world and the services; resets the static state again.
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    World& GetWorld();
    /// The services as the world got them (the world keeps its own copy).
    const Platform& GetPlatform() const { return _platform; }

    ILog& Log() { return *_log; }
    /// The console log, or nullptr when the options gave a log of their own.
    ConsoleLog* Console() { return _console.get(); }
    Application& App() { return *_application; }
    const DeploymentSettings& Settings() const { return _settings; }
    const DeviceProfile& Profile() const { return _profile; }
    const std::filesystem::path& DataPath() const { return _dataPath; }
    std::uint32_t Seed() const { return _seed; }
    Random& Rng() { return _random; }
    HostHttpClient& Http() { return *_http; }
    HostReachability& Reachability() { return *_reachability; }
    FixedScreen& Screen() { return *_screen; }
    UiRaycaster& Raycaster() { return *_raycaster; }
    RecordingDebugPanel& DebugPanel() { return *_debugPanel; }
    DesktopHaptics& Haptics() { return *_haptics; }
    /// The sound cues: heard once a window attaches an output, announced either way.
    SoundMixer& Sound() { return *_sound; }
    FilePreferences& Preferences() { return *_preferences; }
    Physics& GetPhysics() { return *_physics; }
    Tweens& GetTweens() { return *_tweens; }
    /// Where the world reads its input from: the headless runner's script and bot drive it.
    ScriptedInputSource& Input() { return _input; }

    /// The end of a run, once: game time stops, frames of `frameSeconds` keep running (so
    /// routines waiting on requests see their answers) until no request is in flight or `grace`
    /// real seconds have passed; then World::Quit (OnApplicationQuit, then the quit hooks: the
    /// event sender retries a storage write that failed) and the preferences are saved.
    ShutdownReport Shutdown(double grace = DefaultShutdownGrace, float frameSeconds = 1.0f / 60.0f);
    bool IsShutDown() const { return _shutDown; }

private:
    /// A world whose scene can be removed before the stages it uses go away.
    class HostWorld;

    std::unique_ptr<ConsoleLog> _console;
    ILog* _log = nullptr;
    std::filesystem::path _dataPath;
    DeploymentSettings _settings;
    // The settings as the platform hands them to the template and the kits.
    SettingValues _settingValues;
    DeviceProfile _profile;
    std::uint32_t _seed = 0;
    Random _random;
    std::unique_ptr<Application> _application;
    std::unique_ptr<FilePreferences> _preferences;
    std::unique_ptr<HostReachability> _reachability;
    std::unique_ptr<HostHttpClient> _http;
    std::unique_ptr<DesktopDeviceBridge> _deviceBridge;
    std::unique_ptr<HostRegionNames> _regionNames;
    std::unique_ptr<NoAdvertisingId> _advertisingId;
    std::unique_ptr<DesktopHaptics> _haptics;
    std::unique_ptr<SoundMixer> _sound;
    std::unique_ptr<DesktopAttributionSdk> _attribution;
    std::unique_ptr<DesktopAnalyticsSdk> _analytics;
    std::unique_ptr<DesktopSocialSdk> _social;
    std::unique_ptr<RecordingDebugPanel> _debugPanel;
    std::unique_ptr<FixedScreen> _screen;
    ScriptedInputSource _input;
    Platform _platform;
    std::unique_ptr<HostWorld> _world;
    std::unique_ptr<Physics> _physics;
    std::unique_ptr<Tweens> _tweens;
    std::unique_ptr<UiRaycaster> _raycaster;
    bool _shutDown = false;
};

}  // namespace engine
