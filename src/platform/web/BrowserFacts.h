// What the browser says about the device for the device profile.
#pragma once

#include "platform/device/MachineFacts.h"

namespace engine {

/// DeviceModel: the browser's platform and brand ("Chromium on Linux x86_64", say); Country: the
/// region of the first of navigator.languages that names one ("en-GB" -> "GB"), else "".
MachineFacts ReadBrowserFacts();

/// The upper-cased region of a BCP 47 language tag: "en-GB" -> "GB", "zh-Hant-TW" -> "TW",
/// "es-419" -> "" (a numeric area is not a country), "en" -> "".
std::string CountryOfLanguageTag(std::string_view tag);

}  // namespace engine
