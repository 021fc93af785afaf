// A read-only set of named text values that the application hands to the layers above the
// engine (their keys, endpoints, client words). The engine neither names nor reads any of them:
// each layer reads the names it owns and keeps its own defaults. Values may be secrets, so
// nothing here prints or logs them.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

/// A settings source that cannot be used; the message names the source and, when one is at
/// fault, the field.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingValues {
public:
    /// Sets `name` to `value`, replacing an earlier value.
    void Set(std::string name, std::string value) {
        _values.insert_or_assign(std::move(name), std::move(value));
    }
    /// The value named `name`, or nullptr when none was set; valid while this set lives and the
    /// name is not set again.
    const std::string* Find(std::string_view name) const {
        const auto it = _values.find(name);
        return it == _values.end() ? nullptr : &it->second;
    }
    /// The value named `name`, else `fallback`.
    std::string ValueOr(std::string_view name, std::string_view fallback) const {
        const std::string* value = Find(name);
        return value != nullptr ? *value : std::string(fallback);
    }

private:
    std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace engine
