/*
 * Keeps a row of hearts in step with a life event. Init subscribes to that event and to the debug
 * reset, then instantiates the hearts; each announced life passes through UpdateLife to the
 * hearts' SetState. The debug reset ends the life subscription.
 */
#include "ui/PlayerLifeUI.h"

#include <stdexcept>

#include "game/GameManager.h"
#include "game/TweakableData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "player/PlayerController.h"
#include "template/DebugOptionsEvents.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;

void PlayerLifeUI::Init() {
    if (_lifeSource != nullptr) {
        Init(*_lifeSource, _playerLife);
        return;
    }
    PlayerController& player = GameManager::PlayerController();
    const int playerLife = GameManager::TweakableData().PlayerLife();
    Init(player.OnLifeChange, playerLife);
    // Set after the call because the two-argument Init resets the owner.
    _lifeEventOwner = engine::Ref<engine::Component>(player);
}

void PlayerLifeUI::Init(LifeChangeEvent& onLifeChange, int playerLife) {
    // Without an owner, UnsubscribeEvents takes the event as still alive, so an event given
    // directly must outlive the subscription.
    _lifeEventOwner.Reset();
    const engine::Ref<PlayerLifeUI> self(this);
    _resetToken = DebugOptionsEvents::OnReset.Add([self] {
        if (PlayerLifeUI* ui = self.Get())
            ui->UnsubscribeEvents();
    });
    _lifeEvent = &onLifeChange;
    _lifeToken = onLifeChange.Add([self](int life) {
        if (PlayerLifeUI* ui = self.Get())
            ui->UpdateLife(life);
    });
    engine::Transform& layout = _heartLayout->GetTransform();
    _hearts.clear();
    for (int i = 0; i < playerLife; ++i) {
        engine::GameObject& copy = GetScene().Instantiate(_heartTemplate, &layout);
        auto* heart = copy.GetComponent<HeartUI>();
        if (heart == nullptr)
            throw std::runtime_error("The heart template has no HeartUI");
        heart->Init(true);
        _hearts.emplace_back(*heart);
    }
}

void PlayerLifeUI::UpdateLife(int life) {
    for (std::size_t i = 0; i < _hearts.size(); ++i) {
        // With three hearts and a life of 2, indexes 0 and 1 are full and 2 is empty. The signed
        // cast lets a negative life empty them all; an unsigned comparison would turn it into a
        // huge number.
        if (HeartUI* heart = _hearts[i].Get())
            heart->SetState(static_cast<long long>(i) < life);
    }
}

void PlayerLifeUI::UnsubscribeEvents() {
    // A character destroyed first took its event with it: nothing is left to remove.
    const bool eventGone = !_lifeEventOwner.Id().IsNone() && !_lifeEventOwner;
    if (_lifeEvent != nullptr && !eventGone)
        _lifeEvent->Remove(_lifeToken);
    // Cleared so that a second call has nothing to remove.
    _lifeEvent = nullptr;
    _lifeEventOwner.Reset();
    _lifeToken = 0;
}

void PlayerLifeUI::OnDestroy() {
    // The debug hooks are static: a handler left behind would outlive this widget.
    DebugOptionsEvents::OnReset.Remove(_resetToken);
    _resetToken = 0;
}
