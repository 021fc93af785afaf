// A region table for tests that knows only the names a test gives it.
#pragma once

#include <map>
#include <string>

#include "platform/device/IRegionNames.h"

namespace engine::testing {

class FakeRegionNames final : public IRegionNames {
public:
    FakeRegionNames() = default;
    explicit FakeRegionNames(std::map<std::string, std::string, std::less<>> names)
        : _names(std::move(names)) {}

    std::optional<std::string> EnglishName(std::string_view regionCode) const override {
        const auto it = _names.find(regionCode);
        if (it == _names.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, std::string, std::less<>> _names;
};

}  // namespace engine::testing
