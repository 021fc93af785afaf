// English region names from the browser's Intl.DisplayNames.
#pragma once

#include "platform/device/IRegionNames.h"

namespace engine {

class BrowserRegionNames final : public IRegionNames {
public:
    /// Two upper-case letters that the browser knows as a region: its English name; anything
    /// else (a code it only echoes back, "ZZ", lower case, other lengths): nothing.
    std::optional<std::string> EnglishName(std::string_view regionCode) const override;
};

}  // namespace engine
