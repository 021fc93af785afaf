// A source of configuration entries for the "configs" column of events.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KOZ::Kit::EventKit {

/// One configuration entry: its members in order, normally "key" and "value".
using AppConfig = std::vector<std::pair<std::string, std::string>>;

class EventColumnAdditionalDataProvider {
public:
    virtual ~EventColumnAdditionalDataProvider() = default;
    /// Asked once per event.
    virtual std::vector<AppConfig> GetAppConfigs() = 0;
};

}  // namespace KOZ::Kit::EventKit
