// The character's life as a row of hearts: one heart per life point of the tuning, made once
// from the heart template and following the character's OnLifeChange.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/HeartUI.h"

class PlayerLifeUI : public engine::Component {
public:
    /// The character's life announcement: the life after the change.
    using LifeChangeEvent = engine::Event<int>;

    /// Follows the character's life (GameManager::PlayerController) and the debug reset, then
    /// makes GameManager::TweakableData().PlayerLife() hearts, all full.
    void Init();
    /// Same, with the life event and the heart count given.
    void Init(LifeChangeEvent& onLifeChange, int playerLife);

    /// Hearts below `life` full, the others empty.
    void UpdateLife(int life);
    /// Stops following the character's life; the hearts stay as they are.
    void UnsubscribeEvents();

    const std::vector<engine::Ref<HeartUI>>& Hearts() const { return _hearts; }

    // Authored references.
    void SetHeartLayout(engine::RectTransform& layout) { _heartLayout = layout; }
    void SetHeartTemplate(engine::Prefab heartTemplate) {
        _heartTemplate = std::move(heartTemplate);
    }
    /// Replaces where the parameterless Init finds the character's life and the heart count
    /// (tests, tools).
    void SetLifeSource(LifeChangeEvent& onLifeChange, int playerLife) {
        _lifeSource = &onLifeChange;
        _playerLife = playerLife;
    }

    void OnDestroy() override;

private:
    engine::Ref<engine::RectTransform> _heartLayout;
    engine::Prefab _heartTemplate;
    std::vector<engine::Ref<HeartUI>> _hearts;

    LifeChangeEvent* _lifeSource = nullptr;
    int _playerLife = 0;
    LifeChangeEvent* _lifeEvent = nullptr;           ///< followed until UnsubscribeEvents
    engine::Ref<engine::Component> _lifeEventOwner;  ///< the character, when known
    engine::EventToken _lifeToken = 0;
    engine::EventToken _resetToken = 0;
};
