// Region names from ICU's locale data: a code counts as a region when ICU lists it among the
// ISO 3166 countries.
#pragma once

#include "platform/device/IRegionNames.h"

namespace engine {

class IcuRegionNames final : public IRegionNames {
public:
    /// Case-insensitive two-letter code; nothing for any other text.
    std::optional<std::string> EnglishName(std::string_view regionCode) const override;
};

}  // namespace engine
