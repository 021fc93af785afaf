#include "app/DeploymentSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "kits/eventkit/sessions/Session.h"
#include "platform/core/Files.h"
#include "platform/http/IHttpClient.h"
#include "platform/json/Content.h"
#include "template/GameCoordinatorConstants.h"

namespace engine {

namespace {

using Json = content::Json;

// Every fault names the file, the field's line and column, and the field; none quotes a value
// (keys are secrets).
class Reader {
public:
    Reader(const content::Node& root, DeploymentSettings& out) : _root(root), _out(out) {}

    [[noreturn]] void Fail(std::string_view field, std::string_view why) const {
        _root[std::string(field)].Fail(std::string(why));
    }

    // The shared checks read the member at its place in the file.
    std::string Text(std::string_view field) const { return _root[std::string(field)].AsString(); }

    // Keys and ids travel in request headers: printable ASCII without spaces.
    std::string Token(std::string_view field) const {
        std::string text = Text(field);
        if (text.empty())
            Fail(field, "must not be empty");
        for (unsigned char c : text) {
            if (c <= 0x20 || c >= 0x7F)
                Fail(field, "must be printable ASCII without spaces");
        }
        return text;
    }

    std::string Endpoint(std::string_view field) const {
        std::string url = Text(field);
        if (!IsAllowedHttpAddress(url, nullptr)) {
            Fail(field, "address not allowed: use https:// (plain http:// only to loopback hosts)");
        }
        return url;
    }

    std::string Word(std::string_view field) const {
        std::string text = Text(field);
        if (text.empty())
            Fail(field, "must not be empty");
        for (char c : text) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
                Fail(field, "must be lower-case letters and digits");
            }
        }
        return text;
    }

    std::string OneOf(std::string_view field, std::initializer_list<std::string_view> words) const {
        std::string text = Text(field);
        for (auto word : words) {
            if (text == word)
                return text;
        }
        std::string list;
        for (auto word : words)
            list += (list.empty() ? "\"" : ", \"") + std::string(word) + "\"";
        Fail(field, "must be one of " + list);
    }

    std::string Country(std::string_view field) const {
        std::string text = Text(field);
        const bool letters = text.size() == 2 &&
                             std::isalpha(static_cast<unsigned char>(text[0])) &&
                             std::isalpha(static_cast<unsigned char>(text[1]));
        if (!text.empty() && !letters)
            Fail(field, "must be two letters or empty");
        return text;
    }

    std::string Plain(std::string_view field) const {
        std::string text = Text(field);
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F)
                Fail(field, "must not hold control characters");
        }
        return text;
    }

    bool Bool(std::string_view field) const {
        return content::Bool(_root, std::string(field), std::nullopt);
    }

    int PositiveInt(std::string_view field) const {
        return content::Integer(_root, std::string(field), std::nullopt, 1,
                                std::numeric_limits<int>::max());
    }

    void Read(const Json& root) {
        using Apply = std::function<void()>;
        auto& p = _out.Profile;
        const std::map<std::string, Apply, std::less<>> fields = {
            {"attributionDevKey", [&] { _out.AttributionDevKey = Token("attributionDevKey"); }},
            {"xAppId", [&] { _out.XAppId = Token("xAppId"); }},
            {"appKeyAndroid", [&] { _out.AppKeyAndroid = Token("appKeyAndroid"); }},
            {"appKeyAndroidCn", [&] { _androidCn = Token("appKeyAndroidCn"); }},
            {"appKeyIos", [&] { _out.AppKeyIos = Token("appKeyIos"); }},
            {"appKeyIosCn", [&] { _iosCn = Token("appKeyIosCn"); }},
            {"eventsUrlProd", [&] { _out.EventsUrlProd = Endpoint("eventsUrlProd"); }},
            {"eventsUrlProdCn", [&] { _prodCn = Endpoint("eventsUrlProdCn"); }},
            {"eventsUrlDev", [&] { _out.EventsUrlDev = Endpoint("eventsUrlDev"); }},
            {"eventsUrlDevCn", [&] { _devCn = Endpoint("eventsUrlDevCn"); }},
            {"sessionUrlProd", [&] { _out.SessionUrlProd = Endpoint("sessionUrlProd"); }},
            {"sessionUrlDev", [&] { _out.SessionUrlDev = Endpoint("sessionUrlDev"); }},
            {"sdkClientWord", [&] { _out.SdkClientWord = Word("sdkClientWord"); }},
            {"runtime",
             [&] {
                 p.Runtime = OneOf("runtime", {"editor", "android", "ios", "other"});
             }},
            {"target",
             [&] {
                 p.Target = OneOf("target", {"android", "ios", "other"});
             }},
            {"deviceModel", [&] { p.DeviceModel = Plain("deviceModel"); }},
            {"country", [&] { p.Country = Country("country"); }},
            {"appIdentifier", [&] { p.AppIdentifier = Token("appIdentifier"); }},
            {"appVersion", [&] { p.AppVersion = Token("appVersion"); }},
            {"developmentBuild", [&] { p.DevelopmentBuild = Bool("developmentBuild"); }},
            {"sdkInt", [&] { p.SdkInt = PositiveInt("sdkInt"); }},
            {"offline", [&] { _out.Offline = Bool("offline"); }},
        };
        for (const auto& member : root.items()) {
            const std::string& name = member.key();
            const auto field = fields.find(name);
            if (field == fields.end())
                Fail(name, "unknown field");
            field->second();
        }
        // China variants follow the worldwide values unless the file sets them.
        _out.AppKeyAndroidCn = _androidCn.value_or(_out.AppKeyAndroid);
        _out.AppKeyIosCn = _iosCn.value_or(_out.AppKeyIos);
        _out.EventsUrlProdCn = _prodCn.value_or(_out.EventsUrlProd);
        _out.EventsUrlDevCn = _devCn.value_or(_out.EventsUrlDev);
    }

private:
    const content::Node& _root;
    DeploymentSettings& _out;
    std::optional<std::string> _androidCn, _iosCn, _prodCn, _devCn;
};

std::string Shown(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "default";
}

/// An endpoint for the log: a user and password in the address (https://user:pass@host/) are
/// credentials, shown as "***". The address's host part starts after the scheme's colon and
/// any slashes (URL parsers take one to three).
std::string ShownUrl(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return url;
    const std::size_t authority = std::min(url.find_first_not_of('/', colon + 1), url.size());
    const std::size_t end = std::min(url.find_first_of("/?#", authority), url.size());
    const std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < authority)
        return url;
    return url.substr(0, authority) + "***" + url.substr(at);
}

}  // namespace

DeploymentSettings DeploymentSettings::Defaults() {
    const auto c = KOZ::PrototypeTemplate::GameCoordinatorConstants::From(nullptr);
    const auto session = KOZ::PrototypeTemplate::SessionSettings::From(nullptr);
    DeploymentSettings s;
    s.AttributionDevKey = c.AttributionDevKey;
    s.XAppId = session.XAppId;
    s.AppKeyAndroid = c.AppKeyAndroidWw;
    s.AppKeyAndroidCn = c.AppKeyAndroidCn;
    s.AppKeyIos = c.AppKeyIosWw;
    s.AppKeyIosCn = c.AppKeyIosCn;
    s.EventsUrlProd = c.EventsUrlProdWw;
    s.EventsUrlProdCn = c.EventsUrlProdCn;
    s.EventsUrlDev = c.EventsUrlDevWw;
    s.EventsUrlDevCn = c.EventsUrlDevCn;
    s.SessionUrlProd = session.SessionUrlProd;
    s.SessionUrlDev = session.SessionUrlDev;
    s.SdkClientWord = session.SdkClientWord;
    s.Source = "built-in development defaults";
    return s;
}

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& file) {
    try {
        const std::string text = content::ReadFile(file);
        const Json root = content::ParseText(text, file.string());
        const content::Node node(root, file.string(), "", text);
        if (!root.is_object())
            node.Fail("must hold one JSON object");
        DeploymentSettings settings = Defaults();
        Reader(node, settings).Read(root);
        settings.Source = file.string();
        return settings;
    } catch (const content::ContentError& e) {
        throw SettingsError(e.what());
    }
}

DeploymentSettings DeploymentSettings::Resolve(
    const std::optional<std::filesystem::path>& commandLineFile) {
    if (commandLineFile)
        return Load(*commandLineFile);
    const char* env = std::getenv(EnvironmentVariable);
    if (env != nullptr && *env != '\0')
        return Load(env);
    return Defaults();
}

std::string DeploymentSettings::Summary() const {
    const auto& p = Profile;
    std::string out = "settings from " + Source + ": events " + ShownUrl(EventsUrlProd) +
                      " (prod), " + ShownUrl(EventsUrlDev) + " (dev); session " +
                      ShownUrl(SessionUrlProd) + " (prod), " + ShownUrl(SessionUrlDev) +
                      " (dev); client word " + SdkClientWord;
    out += "; runtime " + Shown(p.Runtime) + ", target " + Shown(p.Target) + ", country " +
           Shown(p.Country) + ", device model " + Shown(p.DeviceModel);
    if (p.DevelopmentBuild)
        out += std::string(", development build ") + (*p.DevelopmentBuild ? "yes" : "no");
    if (p.SdkInt)
        out += ", sdk " + std::to_string(*p.SdkInt);
    if (Offline)
        out += "; offline";
    return out;
}

SettingValues DeploymentSettings::Values() const {
    SettingValues v;
    v.Set("attributionDevKey", AttributionDevKey);
    v.Set("xAppId", XAppId);
    v.Set("appKeyAndroid", AppKeyAndroid);
    v.Set("appKeyAndroidCn", AppKeyAndroidCn);
    v.Set("appKeyIos", AppKeyIos);
    v.Set("appKeyIosCn", AppKeyIosCn);
    v.Set("eventsUrlProd", EventsUrlProd);
    v.Set("eventsUrlProdCn", EventsUrlProdCn);
    v.Set("eventsUrlDev", EventsUrlDev);
    v.Set("eventsUrlDevCn", EventsUrlDevCn);
    v.Set("sessionUrlProd", SessionUrlProd);
    v.Set("sessionUrlDev", SessionUrlDev);
    v.Set("sdkClientWord", SdkClientWord);
    return v;
}

}  // namespace engine
