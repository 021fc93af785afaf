#include "app/DeploymentSettings.h"

#include <nlohmann/json.hpp>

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

    std::string Text(std::string_view field, const Json& value) const {
        if (!value.is_string())
            Fail(field, "must be a string");
        return value.get<std::string>();
    }

    // Keys and ids travel in request headers: printable ASCII without spaces.
    std::string Token(std::string_view field, const Json& value) const {
        std::string text = Text(field, value);
        if (text.empty())
            Fail(field, "must not be empty");
        for (unsigned char c : text) {
            if (c <= 0x20 || c >= 0x7F)
                Fail(field, "must be printable ASCII without spaces");
        }
        return text;
    }

    std::string Endpoint(std::string_view field, const Json& value) const {
        std::string url = Text(field, value);
        if (!IsAllowedHttpAddress(url, nullptr)) {
            Fail(field, "address not allowed: use https:// (plain http:// only to loopback hosts)");
        }
        return url;
    }

    std::string Word(std::string_view field, const Json& value) const {
        std::string text = Text(field, value);
        if (text.empty())
            Fail(field, "must not be empty");
        for (char c : text) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
                Fail(field, "must be lower-case letters and digits");
            }
        }
        return text;
    }

    std::string OneOf(std::string_view field, const Json& value,
                      std::initializer_list<std::string_view> words) const {
        std::string text = Text(field, value);
        for (auto word : words) {
            if (text == word)
                return text;
        }
        std::string list;
        for (auto word : words)
            list += (list.empty() ? "\"" : ", \"") + std::string(word) + "\"";
        Fail(field, "must be one of " + list);
    }

    std::string Country(std::string_view field, const Json& value) const {
        std::string text = Text(field, value);
        const bool letters = text.size() == 2 &&
                             std::isalpha(static_cast<unsigned char>(text[0])) &&
                             std::isalpha(static_cast<unsigned char>(text[1]));
        if (!text.empty() && !letters)
            Fail(field, "must be two letters or empty");
        return text;
    }

    std::string Plain(std::string_view field, const Json& value) const {
        std::string text = Text(field, value);
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F)
                Fail(field, "must not hold control characters");
        }
        return text;
    }

    bool Bool(std::string_view field, const Json& value) const {
        if (!value.is_boolean())
            Fail(field, "must be true or false");
        return value.get<bool>();
    }

    int PositiveInt(std::string_view field, const Json& value) const {
        if (!value.is_number_integer())
            Fail(field, "must be a whole number");
        const bool inRange =
            value.is_number_unsigned()
                ? value.get<std::uint64_t>() >= 1 &&
                      value.get<std::uint64_t>() <=
                          static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                : value.get<std::int64_t>() >= 1 &&
                      value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!inRange)
            Fail(field, "must be a whole number from 1 to 2147483647");
        return static_cast<int>(value.get<std::int64_t>());
    }

    void Read(const Json& root) {
        using Apply = std::function<void(const Json&)>;
        auto& p = _out.Profile;
        const std::map<std::string, Apply, std::less<>> fields = {
            {"attributionDevKey",
             [&](const Json& v) { _out.AttributionDevKey = Token("attributionDevKey", v); }},
            {"xAppId", [&](const Json& v) { _out.XAppId = Token("xAppId", v); }},
            {"appKeyAndroid",
             [&](const Json& v) { _out.AppKeyAndroid = Token("appKeyAndroid", v); }},
            {"appKeyAndroidCn", [&](const Json& v) { _androidCn = Token("appKeyAndroidCn", v); }},
            {"appKeyIos", [&](const Json& v) { _out.AppKeyIos = Token("appKeyIos", v); }},
            {"appKeyIosCn", [&](const Json& v) { _iosCn = Token("appKeyIosCn", v); }},
            {"eventsUrlProd",
             [&](const Json& v) { _out.EventsUrlProd = Endpoint("eventsUrlProd", v); }},
            {"eventsUrlProdCn", [&](const Json& v) { _prodCn = Endpoint("eventsUrlProdCn", v); }},
            {"eventsUrlDev",
             [&](const Json& v) { _out.EventsUrlDev = Endpoint("eventsUrlDev", v); }},
            {"eventsUrlDevCn", [&](const Json& v) { _devCn = Endpoint("eventsUrlDevCn", v); }},
            {"sessionUrlProd",
             [&](const Json& v) { _out.SessionUrlProd = Endpoint("sessionUrlProd", v); }},
            {"sessionUrlDev",
             [&](const Json& v) { _out.SessionUrlDev = Endpoint("sessionUrlDev", v); }},
            {"sdkClientWord",
             [&](const Json& v) { _out.SdkClientWord = Word("sdkClientWord", v); }},
            {"runtime",
             [&](const Json& v) {
                 p.Runtime = OneOf("runtime", v, {"editor", "android", "ios", "other"});
             }},
            {"target",
             [&](const Json& v) {
                 p.Target = OneOf("target", v, {"android", "ios", "other"});
             }},
            {"deviceModel", [&](const Json& v) { p.DeviceModel = Plain("deviceModel", v); }},
            {"country", [&](const Json& v) { p.Country = Country("country", v); }},
            {"appIdentifier", [&](const Json& v) { p.AppIdentifier = Token("appIdentifier", v); }},
            {"appVersion", [&](const Json& v) { p.AppVersion = Token("appVersion", v); }},
            {"developmentBuild",
             [&](const Json& v) { p.DevelopmentBuild = Bool("developmentBuild", v); }},
            {"sdkInt", [&](const Json& v) { p.SdkInt = PositiveInt("sdkInt", v); }},
            {"offline", [&](const Json& v) { _out.Offline = Bool("offline", v); }},
        };
        for (const auto& [name, value] : root.items()) {
            const auto field = fields.find(name);
            if (field == fields.end())
                Fail(name, "unknown field");
            field->second(value);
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
    std::string out = "settings from " + Source + ": events " + EventsUrlProd + " (prod), " +
                      EventsUrlDev + " (dev); session " + SessionUrlProd + " (prod), " +
                      SessionUrlDev + " (dev); client word " + SdkClientWord;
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
