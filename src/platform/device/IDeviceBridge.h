// Calls into the phone's managed runtime by class and member name (a static method, a static
// field), and the device model as the platform names it. The desktop emulates the few names the
// device facts use.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// The phone platform a build is made for, whose runtime the bridge speaks to.
enum class BuildTarget { Android, Ios, Other };

/// A class, member or call the runtime does not have or refuses.
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An object handed out by the runtime; released when its owner lets go of it.
class IBridgeObject {
public:
    virtual ~IBridgeObject() = default;
    /// Calls an instance method without arguments that returns text. Throws BridgeError.
    virtual std::string CallString(std::string_view method) = 0;
};

class IDeviceBridge {
public:
    virtual ~IDeviceBridge() = default;
    /// Calls a static method without arguments that returns an object; nullptr when the call
    /// gives no object. Throws BridgeError when the class or method is missing.
    virtual std::unique_ptr<IBridgeObject> CallStaticObject(std::string_view className,
                                                            std::string_view method) = 0;
    /// Reads a static int field. Throws BridgeError when the class or field is missing.
    virtual int GetStaticInt(std::string_view className, std::string_view field) = 0;
    /// The device model as the platform names it, e.g. "Pixel 7" or the desktop machine's name.
    virtual std::string DeviceModel() const = 0;
    /// The platform the build targets; fixed when the application is built.
    virtual BuildTarget Target() const = 0;
};

}  // namespace engine
