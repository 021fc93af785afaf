// The deployment settings file read as the desktop reads it (DeploymentSettings::Load from
// DesktopServices). A refusal is a SettingsError naming the file; neither a refusal nor the
// log's Summary() ever holds a key the file gave; every endpoint of accepted settings is https://
// or plain http:// to a loopback host.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/DeploymentSettings.h"
#include "platform/core/SettingValues.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view KeyFields[] = {"attributionDevKey", "appKeyAndroid", "appKeyAndroidCn",
                                          "appKeyIos", "appKeyIosCn"};
/// The seeds' keys hold this word, so any of them that leaks is seen.
constexpr std::string_view KeyMark = "SECRET";

bool IsKeyField(std::string_view name) {
    return std::find(std::begin(KeyFields), std::end(KeyFields), name) != std::end(KeyFields);
}

/// Every member name and every string value of `value` but the keys' values.
void CollectOtherText(const Json& value, bool isKey, std::vector<std::string>& out) {
    if (value.is_string() && !isKey)
        out.push_back(value.get<std::string>());
    if (value.is_object()) {
        for (const auto& member : value.items()) {
            out.push_back(member.key());
            CollectOtherText(member.value(), IsKeyField(member.key()), out);
        }
    } else if (value.is_array()) {
        for (const Json& element : value)
            CollectOtherText(element, false, out);
    }
}

/// The marked keys of the file that a message must not show: those that do not also appear in
/// text of the file a message may quote (a member name, a URL, the device model...).
std::vector<std::string> MarkedKeys(std::string_view text) {
    const Json root = Json::parse(text, nullptr, false);
    std::vector<std::string> keys;
    if (!root.is_object())
        return keys;
    std::vector<std::string> other;
    CollectOtherText(root, false, other);
    for (const auto& member : root.items()) {
        if (!IsKeyField(member.key()) || !member.value().is_string())
            continue;
        const std::string key = member.value().get<std::string>();
        if (key.find(KeyMark) == std::string::npos)
            continue;
        const bool elsewhere = std::any_of(other.begin(), other.end(), [&](const std::string& s) {
            return s.find(key) != std::string::npos;
        });
        if (!elsewhere)
            keys.push_back(key);
    }
    return keys;
}

void CheckNoKey(std::string_view shown, const std::vector<std::string>& keys, const char* where) {
    for (const std::string& key : keys) {
        if (shown.find(key) != std::string_view::npos)
            fuzz::Fail(std::string(where) + " shows a key", shown);
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

/// An IPv4 address in any of the numeric forms URL parsers take ("127.1", "0x7f.010.0.1"; the
/// C library's inet_aton reads the same forms), within 127.0.0.0/8.
bool IsLoopbackIpv4(std::string_view host) {
    in_addr address{};
    return inet_aton(std::string(host).c_str(), &address) != 0 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

/// The address with the user part of its authority shown as "***". The authority starts after
/// the scheme's colon and any slashes and ends at the first '/', '?' or '#'; its user part is what
/// comes before its last '@' (an empty one too).
std::string Masked(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return url;
    std::string_view authority = std::string_view(url).substr(colon + 1);
    authority.remove_prefix(std::min(authority.find_first_not_of('/'), authority.size()));
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return url;
    const auto start = static_cast<std::size_t>(authority.data() - url.data());
    return url.substr(0, start) + "***" + url.substr(start + at);
}

/// An https: address, or an http: one whose host (RFC 3986: the authority up to '/', '?' or '#',
/// after the last '@', without the port) is localhost, [::1] or in 127.0.0.0/8. Like libcurl,
/// this takes one to three slashes after the scheme ("https:/host" is still https to host).
bool IsAllowedEndpoint(std::string_view url) {
    const std::string lower = Lower(url);
    const std::size_t colon = lower.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string_view scheme = std::string_view(lower).substr(0, colon);
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    std::string_view authority = std::string_view(lower).substr(colon + 1);
    authority.remove_prefix(std::min(authority.find_first_not_of('/'), authority.size()));
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return host == "localhost" || host == "[::1]" || IsLoopbackIpv4(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const std::filesystem::path file = fuzz::Scratch() / "settings.json";
    fuzz::WriteFile(file, text);
    const std::vector<std::string> keys = MarkedKeys(text);
    try {
        const engine::DeploymentSettings settings = engine::DeploymentSettings::Load(file);
        const std::string summary = settings.Summary();
        CheckNoKey(summary, keys, "Summary()");
        // The summary quotes whole endpoints, however long: only its form is checked.
        fuzz::CheckLogLine(summary, std::numeric_limits<std::size_t>::max());
        for (const std::string* url :
             {&settings.EventsUrlProd, &settings.EventsUrlProdCn, &settings.EventsUrlDev,
              &settings.EventsUrlDevCn, &settings.SessionUrlProd, &settings.SessionUrlDev}) {
            QV_FUZZ_CHECK(IsAllowedEndpoint(*url), *url);
        }
        // A user and password in an endpoint are credentials: the summary shows each endpoint
        // with them as "***".
        const std::string shown = "settings from " + settings.Source + ": events " +
                                  Masked(settings.EventsUrlProd) + " (prod), " +
                                  Masked(settings.EventsUrlDev) + " (dev); session " +
                                  Masked(settings.SessionUrlProd) + " (prod), " +
                                  Masked(settings.SessionUrlDev) + " (dev); ";
        QV_FUZZ_CHECK(summary.starts_with(shown), summary);
    } catch (const engine::SettingsError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
        CheckNoKey(e.what(), keys, "a refusal");
    }
    return 0;
}
