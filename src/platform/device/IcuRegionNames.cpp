/*
 * Finds a region's English name in ICU's locale data. The code is checked and upper-cased first,
 * then matched against ICU's country list, and only then turned into a locale; a failure at any
 * stage gives nothing.
 */
#include "platform/device/IcuRegionNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstring>

namespace engine {

namespace {
bool IsIsoCountry(const char* code) {
    // ICU's array ends with a null pointer, not a count.
    for (const char* const* entry = icu::Locale::getISOCountries(); *entry != nullptr; ++entry) {
        if (std::strcmp(*entry, code) == 0)
            return true;
    }
    return false;
}
}  // namespace

std::optional<std::string> IcuRegionNames::EnglishName(std::string_view regionCode) const {
    if (regionCode.size() != 2)
        return std::nullopt;
    char code[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto c = static_cast<unsigned char>(regionCode[i]);
        // The 0x80 test refuses bytes that isalpha may accept under some C locales.
        if (!std::isalpha(c) || c >= 0x80)
            return std::nullopt;
        code[i] = static_cast<char>(std::toupper(c));
    }
    // ICU answers an unknown code with the code itself, so only listed countries are asked.
    if (!IsIsoCountry(code))
        return std::nullopt;
    const icu::Locale region("", code);
    if (region.isBogus())
        return std::nullopt;
    icu::UnicodeString name;
    region.getDisplayCountry(icu::Locale::getEnglish(), name);
    if (name.isBogus() || name.isEmpty())
        return std::nullopt;
    std::string out;
    name.toUTF8String(out);
    // A listed country without a display name also comes back as its code.
    if (out == code)
        return std::nullopt;
    return out;
}

}  // namespace engine
