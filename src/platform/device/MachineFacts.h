// What the desktop machine says about itself for the device profile: a model name and the
// country of the user's locale (read as the C library and SDL read it, from the environment).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct MachineFacts {
    /// The product name the firmware reports, else the kernel's name and architecture.
    std::string DeviceModel;
    /// Upper-case country of the user's locale, or "" when the locale names none.
    std::string Country;

    /// Reads the facts of this machine.
    static MachineFacts Read();
};

/// Country part of a POSIX locale name, upper-cased: "fr_FR.UTF-8@euro" -> "FR"; "" for "C",
/// "POSIX", "en" and anything without a two-letter country.
std::string CountryOfPosixLocale(std::string_view locale);

/// Country of the first locale variable that is set (LC_ALL, LC_MESSAGES, LANG, then the first
/// entry of LANGUAGE), looked up through `getEnv`.
std::string LocaleCountry(const std::function<const char*(const char*)>& getEnv);

}  // namespace engine
