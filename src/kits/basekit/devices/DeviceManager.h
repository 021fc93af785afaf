// Facts about the device and the build that the kits and the template ask for: model, country,
// build kind and target, screen shape and density, operating system version.
#pragma once

#include <string>

#include "kits/basekit/devices/RuntimeType.h"

namespace KOZ::Kit::BaseKit::Devices {

/// The platform a build is made for.
enum class DeviceTarget { Android = 0, Ios = 1, NotSupported = 2 };

/// Screen density classes.
enum class ScreenQuality { Poor = 0, Average = 1, Good = 2 };

class DeviceManager {
public:
    virtual ~DeviceManager() = default;

    /// The device model as the platform names it.
    virtual std::string GetDeviceType() const = 0;
    /// Upper-case two-letter country of the user's locale, or "".
    virtual std::string GetDeviceCountryCode() const = 0;
    /// English name of that country; the United States' name when the code names no region.
    virtual std::string GetDeviceCountryName() const = 0;
    virtual bool IsEditor() const = 0;
    virtual ScreenRatio GetScreenRatio() const = 0;
    virtual bool IsDevelopmentBuild() const = 0;
    virtual RuntimeType GetRuntimeType() const = 0;
    virtual DeviceTarget GetDeviceTarget() const = 0;
    /// The operating system's API level in decimal digits, e.g. "30".
    virtual std::string GetDeviceVersion() const = 0;
    virtual ScreenQuality ReadScreenQuality() const = 0;
};

}  // namespace KOZ::Kit::BaseKit::Devices
