/*
 * Plays haptics through the platform when the player's switch, the device target and a minimum
 * delay all allow it. The switch lives in its own data store, read at construction and saved on
 * every change. Haptic and ContinuousHaptic both ask ShouldVibrate first and then compare the real
 * time since startup with their own last accepted request. A platform without a haptics device is
 * accepted: requests then do nothing audible or tactile, though their times are still recorded.
 */
#include "template/HapticManagerImpl.h"

#include "kits/basekit/devices/DeviceManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "template/DataManagerImpl.h"

namespace KOZ::PrototypeTemplate {

using Kit::BaseKit::Devices::DeviceTarget;

HapticManagerImpl::HapticManagerImpl(engine::Platform& platform, const engine::Time& time,
                                     const Kit::BaseKit::Devices::DeviceManager& deviceManager,
                                     bool iOSEnabled, bool androidEnabled,
                                     float minDelayBetweenHaptics)
    : _platform(platform), _time(time) {
    _hapticDataManager = std::make_unique<DataManagerImpl>(
        HapticsDataFileName, engine::Platform::Require(platform.Application, "Application"),
        platform.Log);
    // A stored value that is not a bool (a damaged file) counts as missing: haptics on.
    const auto stored = TryReadBool(_hapticDataManager.get(), HapticsOnKey);
    // Both branches write the value back and save, so the first launch, with nothing stored,
    // already records true. They may run before the fields below are set because they use only the
    // store, the switch and the platform log.
    if (stored.value_or(true)) {
        EnableHaptic();
    } else {
        DisableHaptic();
    }
    _deviceManager = &deviceManager;
    _iOSEnabled = iOSEnabled;
    _androidEnabled = androidEnabled;
    _minDelayBetweenHaptics = minDelayBetweenHaptics;
    _hapticTimers.fill(std::nullopt);
    _continuousHapticTime = 0.0f;
}

void HapticManagerImpl::EnableHaptic() {
    _isHapticOn = true;
    _hapticDataManager->SetData(HapticsOnKey, true);
    SaveSwitch();
}

void HapticManagerImpl::DisableHaptic() {
    _isHapticOn = false;
    _hapticDataManager->SetData(HapticsOnKey, false);
    SaveSwitch();
}

void HapticManagerImpl::SaveSwitch() {
    // A switch that cannot be saved still holds for this run; the store has reported the failure.
    try {
        _hapticDataManager->SaveData();
    } catch (const std::exception& e) {
        if (_platform.Log != nullptr)
            _platform.Log->LogWarning(std::string("The haptics switch was not saved: ") + e.what());
    }
}

float HapticManagerImpl::Now() const {
    return _time.realtimeSinceStartup();
}

// Targets other than iOS and Android have no flag of their own and follow the switch alone.
bool HapticManagerImpl::ShouldVibrate() const {
    if (!_isHapticOn)
        return false;
    const DeviceTarget target = _deviceManager->GetDeviceTarget();
    if (target == DeviceTarget::Ios && !_iOSEnabled)
        return false;
    if (target == DeviceTarget::Android && !_androidEnabled)
        return false;
    return true;
}

void HapticManagerImpl::Haptic(engine::HapticType hapticType) {
    if (!ShouldVibrate())
        return;
    const float now = Now();
    // A negative value would turn into a huge index here and so fail the range check below as
    // well.
    const auto kind = static_cast<std::size_t>(hapticType);
    // A value outside the named kinds has no slot of its own and is never held back.
    if (kind < _hapticTimers.size()) {
        // Each kind has its own time, so different kinds do not block each other, and an empty
        // slot lets the first request through. With a delay of 0.5 and a last time of 2.0, a
        // request at 2.3 is dropped and one at 2.6 plays. A dropped request leaves the time alone,
        // so steady requests cannot postpone the next haptic.
        std::optional<float>& last = _hapticTimers[kind];
        if (last && now < *last + _minDelayBetweenHaptics)
            return;
        last = now;
    }
    if (_platform.Haptics != nullptr)
        _platform.Haptics->Haptic(hapticType);
}

void HapticManagerImpl::ContinuousHaptic(float intensity, float sharpness, float duration) {
    if (!ShouldVibrate())
        return;
    const float now = Now();
    if (now < _continuousHapticTime + _minDelayBetweenHaptics)
        return;
    // Continuous haptics share this single time, separate from the slots in Haptic, so neither
    // method delays the other.
    _continuousHapticTime = now;
    if (_platform.Haptics != nullptr) {
        _platform.Haptics->ContinuousHaptic(intensity, sharpness, duration,
                                            engine::HapticType::None);
    }
}

// Calls Vibrate directly: the switch, the platform flags and the delay are not consulted.
void HapticManagerImpl::AddVibrationsToAndroidManifest() {
    if (_platform.Haptics != nullptr)
        _platform.Haptics->Vibrate();
}

}  // namespace KOZ::PrototypeTemplate
