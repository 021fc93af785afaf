// Facts about the running application (identifier, version, build flags, platform, data folder)
// and its life-cycle requests (frame rate, quit hooks, reload of the first scene).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/core/Event.h"

namespace engine {

/// Where the application runs.
enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    LinuxEditor,
    LinuxPlayer,
    WindowsEditor,
    OSXEditor
};

class IApplication {
public:
    virtual ~IApplication() = default;

    /// Bundle identifier, e.g. "com.example.game".
    virtual const std::string& Identifier() const = 0;
    virtual const std::string& Version() const = 0;
    /// Runs inside a development host (the desktop profile says yes).
    virtual bool IsEditor() const = 0;
    virtual bool IsDevelopmentBuild() const = 0;
    virtual RuntimePlatform GetRuntimePlatform() const = 0;
    /// Folder for saved files, without a trailing separator.
    virtual const std::string& PersistentDataPath() const = 0;

    /// Requested frames per second; -1 means the platform default.
    virtual int TargetFrameRate() const = 0;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;

    /// Adds a hook run once when the application quits; the token removes it.
    virtual EventToken AddQuitHook(std::function<void()> hook) = 0;
    virtual void RemoveQuitHook(EventToken token) = 0;
    /// Runs the quit hooks (World::Quit calls it after OnApplicationQuit).
    virtual void RunQuitHooks() = 0;
    /// Asks the host to end the main loop.
    virtual void RequestQuit() = 0;
    virtual bool QuitRequested() const = 0;

    /// Asks for the first scene to be loaded again (at the end of the current frame).
    virtual void RequestReloadFirstScene() = 0;
};

/// Fixed facts of a build.
struct ApplicationInfo {
    std::string Identifier;
    std::string Version;
    bool IsEditor = false;
    bool IsDevelopmentBuild = false;
    RuntimePlatform Platform = RuntimePlatform::LinuxPlayer;
    std::string PersistentDataPath;
};

/// The plain implementation: facts given at construction; the reload request goes to a handler
/// the host wires to World::ReloadFirstScene.
class Application final : public IApplication {
public:
    explicit Application(ApplicationInfo info) : _info(std::move(info)) {}

    const std::string& Identifier() const override { return _info.Identifier; }
    const std::string& Version() const override { return _info.Version; }
    bool IsEditor() const override { return _info.IsEditor; }
    bool IsDevelopmentBuild() const override { return _info.IsDevelopmentBuild; }
    RuntimePlatform GetRuntimePlatform() const override { return _info.Platform; }
    const std::string& PersistentDataPath() const override { return _info.PersistentDataPath; }

    int TargetFrameRate() const override { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) override { _targetFrameRate = framesPerSecond; }

    EventToken AddQuitHook(std::function<void()> hook) override;
    void RemoveQuitHook(EventToken token) override { _quitHooks.Remove(token); }
    void RunQuitHooks() override;
    void RequestQuit() override { _quitRequested = true; }
    bool QuitRequested() const override { return _quitRequested; }

    void RequestReloadFirstScene() override;
    /// Where reload requests go (nullptr: they are counted only).
    void SetReloadHandler(std::function<void()> handler) { _reload = std::move(handler); }
    /// Reload requests so far.
    int ReloadRequests() const { return _reloadRequests; }

private:
    ApplicationInfo _info;
    int _targetFrameRate = -1;
    Event<> _quitHooks;
    bool _quitHooksRan = false;
    bool _quitRequested = false;
    std::function<void()> _reload;
    int _reloadRequests = 0;
};

}  // namespace engine
