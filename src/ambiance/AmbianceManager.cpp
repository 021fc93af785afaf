/*
 * Turns a level number into one of the manager's direct children, then switches the preset's
 * ambiance and the visible scenery to it. Init has to run before LoadLevel, because the list it
 * fills is what the computed index is checked against; while that list is empty, LoadLevel throws.
 * Objects are held through Ref and looked up at each use, with a null result handled as a
 * destroyed or absent one. LoadLevel makes its checks before it changes anything, so a rejected
 * level leaves the previous theme current.
 */
#include "ambiance/AmbianceManager.h"

#include <stdexcept>

#include "ambiance/Ambiance.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "template/RuntimeAmbient.h"

void AmbianceManager::Init() {
    _runtimeAmbient = GetScene().FindObjectOfType<KOZ::PrototypeTemplate::RuntimeAmbient>();
    _ambiances.clear();
    const auto& children = GetTransform().Children();
    _ambiances.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        Ambiance* ambiance = children[i]->GetGameObject().GetComponent<Ambiance>();
        if (ambiance == nullptr) {
            throw std::runtime_error("AmbianceManager: child " + std::to_string(i) + " (\"" +
                                     children[i]->GetGameObject().Name() + "\") has no Ambiance");
        }
        _ambiances.emplace_back(*ambiance);
    }
}

Ambiance* AmbianceManager::CurrentAmbiance() const {
    return _currentAmbiance.Get();
}

int AmbianceManager::AmbianceIndex(int level, int n, int c) {
    // Level 7 with n = 3 gives theme 7 / 3 = 2; with c = 2 that wraps to child 0, with c = 5 it
    // stays 2.
    const int theme = n == 0 ? 0 : level / n;
    return c == 0 ? theme : theme % c;
}

void AmbianceManager::LoadLevel(int level) {
    const KOZ::PrototypeTemplate::AmbientPreset* preset = nullptr;
    if (const auto* runtime = _runtimeAmbient.Get())
        preset = runtime->AmbientPresets.get();
    // Without a preset the count is 0 and themes do not wrap: with n = 3 and four children, level
    // 12 gives index 4 and is refused below.
    const int c = preset != nullptr ? preset->AmbientCount() : 0;
    const int index = AmbianceIndex(level, _nbLevelsToChangeAmbiance, c);
    if (index < 0 || static_cast<std::size_t>(index) >= _ambiances.size()) {
        throw std::out_of_range("AmbianceManager: level " + std::to_string(level) +
                                " needs ambiance " + std::to_string(index) + ", but there are " +
                                std::to_string(_ambiances.size()));
    }
    Ambiance* current = _ambiances[static_cast<std::size_t>(index)].Get();
    if (current == nullptr)
        throw std::out_of_range("AmbianceManager: ambiance " + std::to_string(index) +
                                " has been destroyed");
    _currentAmbiance = *current;
    _currentIndex = index;
    // Activated before the child is shown: an AmbientSprite or AmbientRenderer inside a theme
    // that is still hidden is not reached by this activation (the shipped scenery has none; a
    // theme that needs them should Init them when it shows).
    if (preset != nullptr)
        preset->Active(current->AmbianceTag, true, GetScene());
    for (const engine::Ref<Ambiance>& ref : _ambiances) {
        if (Ambiance* ambiance = ref.Get())
            ambiance->GetGameObject().SetActive(ambiance == current);
    }
    // Handlers run with CurrentAmbiance and CurrentIndex already naming the new theme.
    OnAmbianceLoaded(index, current->AmbianceTag);
}
