// The currency window: the currency counter sliding in from the right when it opens and back
// out when it closes.
#pragma once

#include "platform/core/Ref.h"
#include "ui/CurrencyUI.h"
#include "ui/WindowImpl.h"

namespace KOZ::PrototypeTemplate {

class ICurrency;

class CurrencyWindow : public WindowImpl {
public:
    /// Anchored x of the widget before the first opening.
    static constexpr float StartX = 350.0f;
    /// Anchored x the widget closes to (not back to StartX).
    static constexpr float ClosedX = 300.0f;
    static constexpr float OpenDuration = 0.35f;
    static constexpr float CloseDuration = 0.2f;

    using WindowImpl::Init;
    /// Refuses a null currency ("Object is null") before anything changes; then the base Init,
    /// and the widget shows the currency.
    void Init(ICurrency* currency);

    ICurrency* Currency() const { return _currency; }
    CurrencyUI& GetCurrencyUI() const { return *_currencyUI; }

    // Authored reference.
    void SetCurrencyUI(CurrencyUI& ui) { _currencyUI = ui; }

protected:
    void OpenInternal() override;
    void CloseInternal() override;

private:
    engine::Ref<CurrencyUI> _currencyUI;
    ICurrency* _currency = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
