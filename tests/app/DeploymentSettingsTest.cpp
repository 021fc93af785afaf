#include "app/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

using engine::DeploymentSettings;
using engine::SettingsError;

namespace {

class DeploymentSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& text, const std::string& name = "s.json") {
        const auto path = _dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    testsupport::TempDir _dir;
};

std::string ErrorOf(const std::filesystem::path& file) {
    try {
        DeploymentSettings::Load(file);
    } catch (const SettingsError& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(DeploymentSettingsTest, DefaultsPointAtTheLocalSink) {
    const auto s = DeploymentSettings::Defaults();
    for (const auto& url : {s.EventsUrlProd, s.EventsUrlProdCn, s.EventsUrlDev, s.EventsUrlDevCn}) {
        EXPECT_EQ(url, "http://127.0.0.1:8787/ev");
    }
    EXPECT_EQ(s.SessionUrlProd, "http://127.0.0.1:8787/ping");
    EXPECT_EQ(s.SessionUrlDev, "http://127.0.0.1:8787/ping");
    EXPECT_FALSE(s.AttributionDevKey.empty());
    EXPECT_EQ(s.AppKeyAndroidCn, s.AppKeyAndroid);
    EXPECT_EQ(s.AppKeyIosCn, s.AppKeyIos);
    EXPECT_FALSE(s.Offline);
    EXPECT_FALSE(s.Profile.Runtime.has_value());
}

TEST_F(DeploymentSettingsTest, FileValuesReplaceDefaultsAndChinaFollowsWorldwide) {
    const auto file = Write(R"({
        "attributionDevKey": "A1b2C3d4E5f6G7h8I9j0K1",
        "xAppId": "quorvane_session",
        "appKeyAndroid": "androidkey", "appKeyIos": "ioskey", "appKeyIosCn": "ioskeycn",
        "eventsUrlProd": "https://events.example.com/ev",
        "eventsUrlDev": "https://events-dev.example.com/ev",
        "sessionUrlProd": "https://session.example.com/ping",
        "sessionUrlDev": "http://localhost:9000/ping",
        "sdkClientWord": "engine",
        "runtime": "android", "target": "ios", "deviceModel": "Pixel 7", "country": "fr",
        "appIdentifier": "com.example.game", "appVersion": "2.3.4", "developmentBuild": false,
        "sdkInt": 33, "offline": true })");
    const auto s = DeploymentSettings::Load(file);
    EXPECT_EQ(s.AttributionDevKey, "A1b2C3d4E5f6G7h8I9j0K1");
    EXPECT_EQ(s.XAppId, "quorvane_session");
    EXPECT_EQ(s.AppKeyAndroidCn, "androidkey");
    EXPECT_EQ(s.AppKeyIos, "ioskey");
    EXPECT_EQ(s.AppKeyIosCn, "ioskeycn");
    EXPECT_EQ(s.EventsUrlProdCn, "https://events.example.com/ev");
    EXPECT_EQ(s.EventsUrlDevCn, "https://events-dev.example.com/ev");
    EXPECT_EQ(s.SessionUrlDev, "http://localhost:9000/ping");
    EXPECT_EQ(s.SdkClientWord, "engine");
    EXPECT_EQ(s.Profile.Runtime, "android");
    EXPECT_EQ(s.Profile.Target, "ios");
    EXPECT_EQ(s.Profile.DeviceModel, "Pixel 7");
    EXPECT_EQ(s.Profile.Country, "fr");
    EXPECT_EQ(s.Profile.AppIdentifier, "com.example.game");
    EXPECT_EQ(s.Profile.AppVersion, "2.3.4");
    EXPECT_EQ(s.Profile.DevelopmentBuild, false);
    EXPECT_EQ(s.Profile.SdkInt, 33);
    EXPECT_TRUE(s.Offline);
    EXPECT_EQ(s.Source, file.string());
}

TEST_F(DeploymentSettingsTest, BadFieldsAreNamedWithTheFile) {
    struct Case {
        const char* json;
        const char* field;
    };
    const std::vector<Case> cases = {
        {R"({"eventsUrlProd": "http://events.example.com/ev"})", "eventsUrlProd"},
        {R"({"sessionUrlDev": "ftp://127.0.0.1/ping"})", "sessionUrlDev"},
        {R"({"eventsUrlDevCn": 5})", "eventsUrlDevCn"},
        {R"({"appKeyAndroid": ""})", "appKeyAndroid"},
        {R"({"xAppId": "two words"})", "xAppId"},
        {R"({"attributionDevKey": "line\nbreak"})", "attributionDevKey"},
        {R"({"sdkClientWord": "Unity"})", "sdkClientWord"},
        {R"({"runtime": "windows"})", "runtime"},
        {R"({"target": "editor"})", "target"},
        {R"({"country": "FRA"})", "country"},
        {R"({"developmentBuild": "yes"})", "developmentBuild"},
        {R"({"sdkInt": 0})", "sdkInt"},
        {R"({"sdkInt": 30.5})", "sdkInt"},
        {R"({"sdkInt": 4294967296})", "sdkInt"},
        {R"({"offline": 1})", "offline"},
        {R"({"eventUrlProd": "https://x.example.com/ev"})", "eventUrlProd"},
    };
    for (const auto& c : cases) {
        const auto file = Write(c.json);
        const std::string message = ErrorOf(file);
        EXPECT_NE(message.find(file.string()), std::string::npos) << c.json << " -> " << message;
        EXPECT_NE(message.find(std::string(":1:")), std::string::npos) << message;
        EXPECT_NE(message.find(std::string(": ") + c.field + ": "), std::string::npos)
            << c.json << " -> " << message;
    }
}

TEST_F(DeploymentSettingsTest, UnreadableFilesAreNamed) {
    const std::vector<std::filesystem::path> files = {
        _dir / "missing.json", Write("{\"xAppId\": ", "cut.json"), Write("[1, 2]", "array.json")};
    for (const auto& file : files) {
        EXPECT_NE(ErrorOf(file).find(file.string()), std::string::npos) << file;
    }
}

TEST_F(DeploymentSettingsTest, ResolvePrefersTheCommandLineThenTheEnvironment) {
    const auto fromCli = Write(R"({"sdkClientWord": "cli"})", "cli.json");
    const auto fromEnv = Write(R"({"sdkClientWord": "env"})", "env.json");
    ::setenv(DeploymentSettings::EnvironmentVariable, fromEnv.c_str(), 1);
    EXPECT_EQ(DeploymentSettings::Resolve(fromCli).SdkClientWord, "cli");
    EXPECT_EQ(DeploymentSettings::Resolve(std::nullopt).SdkClientWord, "env");
    ::unsetenv(DeploymentSettings::EnvironmentVariable);
    EXPECT_EQ(DeploymentSettings::Resolve(std::nullopt).Source, "built-in development defaults");
}

TEST_F(DeploymentSettingsTest, SummaryShowsNoKey) {
    const auto s = DeploymentSettings::Load(Write(R"({
        "attributionDevKey": "SECRETattribution0001", "xAppId": "secret_app_id",
        "appKeyAndroid": "SECRETandroid", "appKeyIos": "SECRETios",
        "appKeyAndroidCn": "SECRETandroidcn", "appKeyIosCn": "SECRETioscn",
        "eventsUrlProd": "https://events.example.com/ev", "country": "DE",
        "sessionUrlProd": "https://ping:SECRETpassword@ping.example.com/p?a=b@c",
        "eventsUrlDev": "https:/dev:SECRETdev@dev.example.com/ev" })"));
    const std::string summary = s.Summary();
    EXPECT_EQ(summary.find("SECRET"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("secret"), std::string::npos) << summary;
    EXPECT_NE(summary.find("https://events.example.com/ev"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"DE\""), std::string::npos) << summary;
    // The address's user and password are credentials; the rest of it is shown.
    EXPECT_NE(summary.find("https://***@ping.example.com/p?a=b@c"), std::string::npos) << summary;
    EXPECT_NE(summary.find("https:/***@dev.example.com/ev"), std::string::npos) << summary;
}

}  // namespace

namespace {

// One line naming the file that quotes nothing of what was read: no key, no raw bytes, no
// megabytes.
TEST_F(DeploymentSettingsTest, DamagedFilesGetAShortValidLineThatQuotesNothingRead) {
    std::filesystem::create_directory(_dir / "folder.json");
    struct Case {
        const char* Name;
        std::string Text;  ///< empty: the folder
        std::string Says;
    };
    const std::vector<Case> cases = {
        {"cut inside a key", R"({"appKeyAndroid": "SECRET-key-1234)",
         ":1:35: appKeyAndroid: not valid JSON"},
        {"control byte in a key", "{\"appKeyIos\": \"SECRET\x01\"}",
         ":1:22: appKeyIos: not valid JSON"},
        {"not UTF-8 in a key", "{\"xAppId\": \"SECRET\xff\xfe\"}", ":1:19: xAppId: not valid JSON"},
        {"number overflow", R"({"sdkInt":1e400})", ":1:11: sdkInt: number out of range"},
        {"huge field name", "{\"" + std::string(1 << 20, 'A') + "\": 1}", ": unknown field"},
        {"huge address", "{\"eventsUrlProd\": \"http://" + std::string(1 << 20, 'b') + "\"}",
         ":1:19: eventsUrlProd: address not allowed"},
        {"folder", "", ": is a folder, not a file"},
    };
    for (const Case& c : cases) {
        const auto file = c.Text.empty() ? _dir / "folder.json" : Write(c.Text);
        const std::string message = ErrorOf(file);
        EXPECT_EQ(message.rfind(file.string(), 0), 0u) << c.Name << ": " << message;
        EXPECT_NE(message.find(c.Says), std::string::npos) << c.Name << ": " << message;
        EXPECT_EQ(message.find("SECRET"), std::string::npos) << c.Name << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.Name;
        EXPECT_LT(message.size(), 400u) << c.Name;
        // Throws on bytes that are not UTF-8.
        EXPECT_NO_THROW((void)nlohmann::json(message).dump()) << c.Name;
    }
}

}  // namespace
