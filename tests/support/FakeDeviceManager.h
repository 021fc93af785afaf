// A device manager whose facts a test sets directly.
#pragma once

#include <string>

#include "kits/basekit/devices/DeviceManager.h"

namespace testsupport {

// Answers each device query from a plain public field, so a test assigns the field and the next
// call returns the new value. Nothing is cached or cross-checked: Editor, Runtime and Target are
// independent, and a test that changes one must set the others itself to describe a consistent
// device. Screen ratio and screen quality have no field and are constants.
class FakeDeviceManager final : public KOZ::Kit::BaseKit::Devices::DeviceManager {
public:
    std::string DeviceType = "Desktop";
    std::string CountryCode = "FR";
    std::string CountryName = "France";
    bool Editor = false;
    bool Development = false;
    KOZ::Kit::BaseKit::RuntimeType Runtime = KOZ::Kit::BaseKit::RuntimeType::Android;
    KOZ::Kit::BaseKit::Devices::DeviceTarget Target =
        KOZ::Kit::BaseKit::Devices::DeviceTarget::Android;
    std::string Version = "30";

    std::string GetDeviceType() const override { return DeviceType; }
    std::string GetDeviceCountryCode() const override { return CountryCode; }
    std::string GetDeviceCountryName() const override { return CountryName; }
    bool IsEditor() const override { return Editor; }
    // Fixed for every test; a case that depends on another ratio needs a field here first.
    KOZ::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return KOZ::Kit::BaseKit::ScreenRatio::ratio_18_9;
    }
    bool IsDevelopmentBuild() const override { return Development; }
    KOZ::Kit::BaseKit::RuntimeType GetRuntimeType() const override { return Runtime; }
    KOZ::Kit::BaseKit::Devices::DeviceTarget GetDeviceTarget() const override { return Target; }
    std::string GetDeviceVersion() const override { return Version; }
    KOZ::Kit::BaseKit::Devices::ScreenQuality ReadScreenQuality() const override {
        return KOZ::Kit::BaseKit::Devices::ScreenQuality::Good;
    }
};

}  // namespace testsupport
