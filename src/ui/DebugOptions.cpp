#include "ui/DebugOptions.h"

#include "platform/core/Platform.h"
#include "template/DebugOptionsEvents.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;

std::unique_ptr<DebugOptions> DebugOptions::s_current;

DebugOptions* DebugOptions::Current() {
    return s_current.get();
}

DebugOptions& DebugOptions::OnStartup(engine::Platform& platform) {
    engine::IDebugPanel& panel = engine::Platform::Require(platform.DebugPanel, "DebugPanel");
    s_current = std::make_unique<DebugOptions>();
    panel.AddOptionContainer(Container());
    return *s_current;
}

void DebugOptions::WinGame() {
    DebugOptionsEvents::OnWinLevel.Invoke();
}

void DebugOptions::LoseGame() {
    DebugOptionsEvents::OnLoseLevel.Invoke();
}

void DebugOptions::SetCurrencyCoins(int value) {
    if (value < 0)
        return;
    _currencyValue = value;
    DebugOptionsEvents::OnCurrencyChanged.Invoke(value);
}

void DebugOptions::SetLevel(int value) {
    if (value < 0)
        return;
    _level = value;
    DebugOptionsEvents::OnLevelChanged.Invoke(value);
}

void DebugOptions::OnPropertyChanged(std::string_view propertyName) {
    PropertyChanged.Invoke(*this, propertyName);
}

engine::DebugOptionContainer DebugOptions::Container() {
    using engine::DebugOption;
    // Through Current, so that a panel never calls an instance that a later start-up replaced.
    auto act = [](void (DebugOptions::*action)()) {
        return [action] {
            if (DebugOptions* options = Current())
                (options->*action)();
        };
    };
    auto get = [](int (DebugOptions::*read)() const) {
        return [read] {
            const DebugOptions* options = Current();
            return options != nullptr ? (options->*read)() : 0;
        };
    };
    auto set = [](void (DebugOptions::*write)(int)) {
        return [write](int value) {
            if (DebugOptions* options = Current())
                (options->*write)(value);
        };
    };
    engine::DebugOptionContainer container;
    container.Name = ContainerName;
    container.Options = {
        DebugOption::Action(CheatsCategory, "WinGame", act(&DebugOptions::WinGame)),
        DebugOption::Action(CheatsCategory, "LoseGame", act(&DebugOptions::LoseGame)),
        DebugOption::Int(CheatsCategory, "CurrencyCoins", get(&DebugOptions::CurrencyCoins),
                         set(&DebugOptions::SetCurrencyCoins), CurrencyStep),
        DebugOption::Int(CheatsCategory, "Level", get(&DebugOptions::Level),
                         set(&DebugOptions::SetLevel)),
    };
    return container;
}
