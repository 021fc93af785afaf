// The platform's table of regions: English names by two-letter region code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class IRegionNames {
public:
    virtual ~IRegionNames() = default;
    /// English name of the region with this two-letter code ("FR" -> "France"), or nothing when
    /// no known region has that code. Never throws.
    virtual std::optional<std::string> EnglishName(std::string_view regionCode) const = 0;
};

}  // namespace engine
