// The haptic manager: asks the platform's haptics for presets and continuous vibration, guarded by
// the switch kept in "haptics_data", the platform flags and a per-kind minimum delay measured in
// real seconds since start-up.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "template/IDataManager.h"
#include "template/IHapticManager.h"

namespace engine {
struct Platform;
class Time;
}  // namespace engine
namespace KOZ::Kit::BaseKit::Devices {
class DeviceManager;
}

namespace KOZ::PrototypeTemplate {

class HapticManagerImpl final : public IHapticManager {
public:
    static constexpr const char* HapticsDataFileName = "haptics_data";
    static constexpr const char* HapticsOnKey = "haptics_on";

    /// Opens "haptics_data" in the platform's data folder and applies (and writes) the stored
    /// switch. `platform` and `time` must outlive the manager.
    HapticManagerImpl(engine::Platform& platform, const engine::Time& time,
                      const Kit::BaseKit::Devices::DeviceManager& deviceManager, bool iOSEnabled,
                      bool androidEnabled, float minDelayBetweenHaptics);

    bool IsHapticOn() const override { return _isHapticOn; }
    void EnableHaptic() override;
    void DisableHaptic() override;
    void Haptic(engine::HapticType hapticType) override;
    void ContinuousHaptic(float intensity, float sharpness, float duration) override;

private:
    void SaveSwitch();
    bool ShouldVibrate() const;
    float Now() const;
    // Never called: its only job on a phone build is to make the packager declare the vibrator.
    [[maybe_unused]] void AddVibrationsToAndroidManifest();

    engine::Platform& _platform;
    const engine::Time& _time;
    std::unique_ptr<IDataManager> _hapticDataManager;
    const Kit::BaseKit::Devices::DeviceManager* _deviceManager = nullptr;
    bool _isHapticOn = false;
    bool _iOSEnabled = false;
    bool _androidEnabled = false;
    float _minDelayBetweenHaptics = 0.0f;
    /// The time of the last haptic of each kind, none before the first: one slot per kind,
    /// so that the first of a kind allocates nothing.
    std::array<std::optional<float>, static_cast<std::size_t>(engine::HapticType::None) + 1>
        _hapticTimers;
    float _continuousHapticTime = 0.0f;
};

}  // namespace KOZ::PrototypeTemplate
