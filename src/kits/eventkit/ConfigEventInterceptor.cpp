/*
 * Gathers configs from the registered providers and puts them into an event as one JSON text
 * column. Each non-empty config must have a "key" and a "value" entry, and keys must be unique
 * across all providers. Collection finishes before the column is written, so a bad config throws
 * and leaves the builder without it.
 */
#include "kits/eventkit/ConfigEventInterceptor.h"

#include <stdexcept>

#include "kits/basekit/utils/Precondition.h"
#include "platform/json/JsonWriter.h"

namespace KOZ::Kit::EventKit {

namespace {
const std::string* Find(const AppConfig& config, std::string_view name) {
    for (const auto& [key, value] : config) {
        if (key == name)
            return &value;
    }
    return nullptr;
}
}  // namespace

void ConfigEventInterceptor::AddConfigProvider(
    std::shared_ptr<EventColumnAdditionalDataProvider> provider) {
    BaseKit::Utils::Precondition::CheckNotNull(provider);
    _eventAppConfigProviders.push_back(std::move(provider));
}

void ConfigEventInterceptor::Intercept(Event::Builder& builder) {
    builder.Put("configs", CollectConfigs());
}

// Used for the error messages below. Entries a=1 and b=2 give {"a" : "1", "b" : "2"}; names and
// values are not escaped.
std::string ConfigEventInterceptor::MapText(const AppConfig& config) {
    std::string text = "{";
    for (const auto& [key, value] : config)
        text += "\"" + key + "\" : \"" + value + "\", ";
    // Drops the separator after the last pair; the size test keeps the opening brace, so an empty
    // config gives {}.
    while (text.size() > 1 && (text.back() == ',' || text.back() == ' '))
        text.pop_back();
    return text + "}";
}

std::string ConfigEventInterceptor::CollectConfigs() const {
    std::vector<const AppConfig*> result;
    // Owns the configs that `result` only points to, so it must live until the writer is done.
    std::vector<std::vector<AppConfig>> answers;
    answers.reserve(_eventAppConfigProviders.size());
    for (const auto& provider : _eventAppConfigProviders) {
        answers.push_back(provider->GetAppConfigs());
        for (const AppConfig& config : answers.back()) {
            if (config.empty())
                continue;
            const std::string* key = Find(config, "key");
            if (key == nullptr) {
                throw std::runtime_error("Config should contains \"key\". " + MapText(config));
            }
            // Only presence is required; an empty value passes.
            if (Find(config, "value") == nullptr) {
                throw std::runtime_error("Config should contains \"value\". " + MapText(config));
            }
            // Compares with configs kept from earlier providers as well as this one. The lookup
            // can be dereferenced because a config is kept only after its "key" was found.
            for (const AppConfig* kept : result) {
                if (*Find(*kept, "key") == *key) {
                    throw std::runtime_error("Config with key " + *key + " duplicated");
                }
            }
            result.push_back(&config);
        }
    }
    engine::json::JsonWriter writer;
    writer.BeginArray();
    for (const AppConfig* config : result) {
        writer.BeginObject();
        // Writes every entry of the config, not just "key" and "value". With no configs kept, the
        // result is an empty array.
        for (const auto& [name, value] : *config) {
            writer.Key(name);
            writer.Value(value);
        }
        writer.EndObject();
    }
    writer.EndArray();
    return writer.Take();
}

}  // namespace KOZ::Kit::EventKit
