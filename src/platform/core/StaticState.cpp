/*
 * Keeps a process-wide list of named reset callbacks and runs them in list order: all of them,
 * only those with scene lifetime, or one by name. Names stay unique because registering an
 * existing one overwrites its entry.
 */
#include "platform/core/StaticState.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct Registration {
    std::string Name;
    std::function<void()> Reset;
    StaticLifetime Lifetime;
};

// Built on first use, so static initialisers in other source files can register whatever order
// they run in.
std::vector<Registration>& Registry() {
    static std::vector<Registration> registry;
    return registry;
}

void RunResets(bool sceneOnly) {
    // Indexed, with copies: a reset may register or unregister others.
    auto& registry = Registry();
    // The size is read again on each pass, so entries that a reset appends also run in this sweep.
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (sceneOnly && registry[i].Lifetime != StaticLifetime::Scene)
            continue;
        std::function<void()> reset = registry[i].Reset;
        if (reset)
            reset();
    }
}

}  // namespace

bool StaticState::Register(const std::string& name, std::function<void()> reset,
                           StaticLifetime lifetime) {
    auto& registry = Registry();
    for (auto& r : registry) {
        if (r.Name == name) {
            // Replaced in place, so the entry keeps its position in the run order.
            r.Reset = std::move(reset);
            r.Lifetime = lifetime;
            return true;
        }
    }
    registry.push_back({name, std::move(reset), lifetime});
    return true;
}

void StaticState::Unregister(const std::string& name) {
    std::erase_if(Registry(), [&](const Registration& r) { return r.Name == name; });
}

void StaticState::ResetAll() {
    RunResets(false);
}

void StaticState::ResetSceneState() {
    RunResets(true);
}

bool StaticState::Reset(const std::string& name) {
    for (const auto& r : Registry()) {
        if (r.Name == name) {
            // Copied first, as the callback may change the list and destroy the stored function
            // while it runs.
            std::function<void()> reset = r.Reset;
            if (reset)
                reset();
            return true;
        }
    }
    return false;
}

bool StaticState::IsRegistered(const std::string& name) {
    const auto& registry = Registry();
    return std::any_of(registry.begin(), registry.end(),
                       [&](const Registration& r) { return r.Name == name; });
}

}  // namespace engine
