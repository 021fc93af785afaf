/*
 * Answers two runtime lookups from values stored at construction: the default-locale call yields a
 * small object holding the country, and the SDK number is returned directly. Class and member
 * names are compared as exact, case-sensitive text, and any other pair throws BridgeError.
 */
#include "platform/device/DesktopDeviceBridge.h"

namespace engine {

namespace {
class DesktopLocale final : public IBridgeObject {
public:
    explicit DesktopLocale(std::string country) : _country(std::move(country)) {}

    std::string CallString(std::string_view method) override {
        if (method == "getCountry")
            return _country;
        // A failed lookup throws instead of returning "", because "" is a valid answer for a
        // locale without a country.
        throw BridgeError("no method java.util.Locale." + std::string(method) + " on the desktop");
    }

private:
    std::string _country;
};
}  // namespace

DesktopDeviceBridge::DesktopDeviceBridge(const DeviceProfile& profile)
    : DesktopDeviceBridge(profile.DeviceModel, profile.Country, profile.SdkInt, profile.Target) {}

std::unique_ptr<IBridgeObject> DesktopDeviceBridge::CallStaticObject(std::string_view className,
                                                                     std::string_view method) {
    if (className == "java.util.Locale" && method == "getDefault") {
        // The locale object gets its own copy of the country, so it may outlive the bridge.
        return std::make_unique<DesktopLocale>(_localeCountry);
    }
    throw BridgeError("no static method " + std::string(className) + "." + std::string(method) +
                      " on the desktop");
}

int DesktopDeviceBridge::GetStaticInt(std::string_view className, std::string_view field) {
    if (className == "android.os.Build$VERSION" && field == "SDK_INT")
        return _sdkInt;
    throw BridgeError("no static field " + std::string(className) + "." + std::string(field) +
                      " on the desktop");
}

}  // namespace engine
