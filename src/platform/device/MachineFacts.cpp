/*
 * Gathers a model name and a country for this machine. The model comes from a firmware file with
 * the kernel's description as fallback; the country comes from the first usable locale variable,
 * whose text CountryOfPosixLocale takes apart. Unreadable or unsuitable sources give empty text or
 * the next fallback, not an error.
 */
#include "platform/device/MachineFacts.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace engine {

namespace {
std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    // A file that does not open leaves the line empty, which Read takes as its cue to fall back.
    if (in)
        std::getline(in, line);
    return Trimmed(line);
}
}  // namespace

std::string CountryOfPosixLocale(std::string_view locale) {
    const auto cut = locale.find_first_of(".@");
    // Without a "." or "@" the cut is npos, and substr then keeps the whole name.
    const auto name = locale.substr(0, cut);
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return {};
    const auto region = name.substr(underscore + 1);
    // Longer regions are refused: "es_419" gives "".
    if (region.size() != 2)
        return {};
    std::string out;
    for (char c : region) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || !std::isalpha(u))
            return {};
        out.push_back(static_cast<char>(std::toupper(u)));
    }
    return out;
}

std::string LocaleCountry(const std::function<const char*(const char*)>& getEnv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getEnv(name);
        // The first non-empty variable decides even when it names no country: LC_ALL=C with
        // LANG=fr_FR gives "", not "FR".
        if (value != nullptr && *value != '\0')
            return CountryOfPosixLocale(value);
    }
    const char* languages = getEnv("LANGUAGE");
    if (languages != nullptr) {
        const std::string_view list(languages);
        // "de_AT:en" is cut to "de_AT", giving "AT".
        return CountryOfPosixLocale(list.substr(0, list.find(':')));
    }
    return {};
}

MachineFacts MachineFacts::Read() {
    MachineFacts facts;
    facts.DeviceModel = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    if (facts.DeviceModel.empty()) {
        utsname name{};
        if (::uname(&name) == 0) {
            facts.DeviceModel = std::string(name.sysname) + " " + name.machine;
        } else {
            facts.DeviceModel = "Desktop";
        }
    }
    facts.Country = LocaleCountry([](const char* variable) { return std::getenv(variable); });
    return facts;
}

}  // namespace engine
