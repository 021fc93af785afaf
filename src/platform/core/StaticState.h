// One registry for the static state other types keep (singleton instances, registries, debug
// hooks): each registers a reset, and tests and scene teardown call the resets.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// When a registered reset runs besides ResetAll.
enum class StaticLifetime {
    Process,  ///< only ResetAll (tests, world teardown)
    Scene,    ///< also every scene load
};

class StaticState {
public:
    /// Registers (or replaces, by name) a reset. Returns true so that it can initialise a static:
    ///   static const bool registered = engine::StaticState::Register("Enemies", [] { ... });
    static bool Register(const std::string& name, std::function<void()> reset,
                         StaticLifetime lifetime = StaticLifetime::Process);
    static void Unregister(const std::string& name);
    /// Runs every reset, in registration order.
    static void ResetAll();
    /// Runs the resets registered with StaticLifetime::Scene (World does this on scene loads).
    static void ResetSceneState();
    /// Runs one reset by name; false when none is registered under it.
    static bool Reset(const std::string& name);
    static bool IsRegistered(const std::string& name);
};

}  // namespace engine
