#include "ui/PlayerLifeUI.h"

#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "template/DebugOptionsEvents.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;

void PlayerLifeUI::Init() {
    if (_lifeSource == nullptr)
        throw std::runtime_error("PlayerLifeUI has no life source");
    Init(*_lifeSource, _playerLife);
}

void PlayerLifeUI::Init(LifeChangeEvent& onLifeChange, int playerLife) {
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
        if (HeartUI* heart = _hearts[i].Get())
            heart->SetState(static_cast<long long>(i) < life);
    }
}

void PlayerLifeUI::UnsubscribeEvents() {
    if (_lifeEvent != nullptr)
        _lifeEvent->Remove(_lifeToken);
    _lifeEvent = nullptr;
    _lifeToken = 0;
}

void PlayerLifeUI::OnDestroy() {
    // The debug hooks are static: a handler left behind would outlive this widget.
    DebugOptionsEvents::OnReset.Remove(_resetToken);
    _resetToken = 0;
}
