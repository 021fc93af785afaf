// The device bridge on the desktop: emulates the two runtime members the device facts read
// ("java.util.Locale".getDefault().getCountry() and "android.os.Build$VERSION".SDK_INT) from the
// device profile; every other class or member is missing, as on a phone without it.
#pragma once

#include <string>

#include "platform/device/DeviceProfile.h"
#include "platform/device/IDeviceBridge.h"

namespace engine {

class DesktopDeviceBridge final : public IDeviceBridge {
public:
    DesktopDeviceBridge(std::string deviceModel, std::string localeCountry, int sdkInt,
                        BuildTarget target)
        : _deviceModel(std::move(deviceModel)),
          _localeCountry(std::move(localeCountry)),
          _sdkInt(sdkInt),
          _target(target) {}
    /// The bridge of a resolved desktop profile.
    explicit DesktopDeviceBridge(const DeviceProfile& profile);

    std::unique_ptr<IBridgeObject> CallStaticObject(std::string_view className,
                                                    std::string_view method) override;
    int GetStaticInt(std::string_view className, std::string_view field) override;
    std::string DeviceModel() const override { return _deviceModel; }
    BuildTarget Target() const override { return _target; }

private:
    std::string _deviceModel;
    std::string _localeCountry;
    int _sdkInt;
    BuildTarget _target;
};

}  // namespace engine
