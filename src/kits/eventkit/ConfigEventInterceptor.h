// Adds the field "configs" to every event: the JSON text of the entries its providers give,
// each entry an object, refusing entries without "key" or "value" and keys given twice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kits/eventkit/EventColumnAdditionalDataProvider.h"
#include "kits/eventkit/EventInterceptor.h"

namespace KOZ::Kit::EventKit {

class ConfigEventInterceptor final : public EventInterceptor {
public:
    ConfigEventInterceptor() = default;

    /// Appends a provider (a provider added twice is asked twice). Refuses null ("Object is
    /// null").
    void AddConfigProvider(std::shared_ptr<EventColumnAdditionalDataProvider> provider);

    /// Puts "configs" with CollectConfigs(); the builder's error when it has the field already.
    void Intercept(Event::Builder& builder) override;

    /// The JSON array of every provider's non-empty entries, in order. Throws std::runtime_error
    /// for an entry without "key" or "value", or a key already collected.
    std::string CollectConfigs() const;

    /// An entry as the error messages show it: {"a" : "1", "b" : "2"}.
    static std::string MapText(const AppConfig& config);

private:
    std::vector<std::shared_ptr<EventColumnAdditionalDataProvider>> _eventAppConfigProviders;
};

}  // namespace KOZ::Kit::EventKit
