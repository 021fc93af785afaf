// Picks the ambiance of a level: every few levels the next theme (a direct child carrying an
// Ambiance), whose preset ambiance is activated and whose scenery alone is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace KOZ::PrototypeTemplate {
class RuntimeAmbient;
}

class Ambiance;

class AmbianceManager final : public engine::Component {
public:
    /// Raised at the end of every LoadLevel with the child index and its ambiance tag.
    using AmbianceLoadedEvent = engine::Event<int, const std::string&>;
    AmbianceLoadedEvent OnAmbianceLoaded;

    /// Finds the scene's RuntimeAmbient and takes the Ambiance of each direct child, in child
    /// order (inactive children too). A child without one is refused with std::runtime_error.
    void Init();
    /// Shows the theme of `level`: child (level / n) mod c, with n levels per ambiance and c the
    /// preset's ambiance count (no division when either is 0). Activates the preset's ambiance
    /// of that child's tag (instanced; nothing when no ambiance has the tag) and shows only that
    /// child. std::out_of_range when the index has no child.
    void LoadLevel(int level);

    /// The child index LoadLevel computes for a level, with n levels per ambiance and c
    /// ambiances.
    static int AmbianceIndex(int level, int n, int c);

    int NbLevelsToChangeAmbiance() const { return _nbLevelsToChangeAmbiance; }
    void SetNbLevelsToChangeAmbiance(int levels) { _nbLevelsToChangeAmbiance = levels; }
    /// The loaded level's theme; nullptr before the first LoadLevel.
    Ambiance* CurrentAmbiance() const;
    /// Its child index; -1 before the first LoadLevel.
    int CurrentIndex() const { return _currentIndex; }
    /// Number of children found by Init.
    int AmbianceCount() const { return static_cast<int>(_ambiances.size()); }

private:
    int _nbLevelsToChangeAmbiance = 3;
    std::vector<engine::Ref<Ambiance>> _ambiances;
    engine::Ref<Ambiance> _currentAmbiance;
    engine::Ref<KOZ::PrototypeTemplate::RuntimeAmbient> _runtimeAmbient;
    int _currentIndex = -1;
};
