// The platform context: every service the engine layer offers the game, the template and the kits,
// collected in one place that the application builds and the scene hands to components.
// Tests build it with fakes. Pointers are non-owning; an absent service is nullptr.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ILog;
class IApplication;
class IPreferences;
class INetworkReachability;
class IHttpClient;
class IDeviceBridge;
class IRegionNames;
class IAdvertisingId;
class IHaptics;
class IAttributionSdk;
class IAnalyticsSdk;
class ISocialSdk;
class IDebugPanel;
class IScreen;
class IPointerOverUi;
class ISoundPlayer;
class Random;
class SettingValues;

struct Platform {
    ILog* Log = nullptr;                           ///< platform log (core/Log.h)
    IApplication* Application = nullptr;           ///< app facts, data folder, quit hooks (core)
    IPreferences* Preferences = nullptr;           ///< small persisted key-value preferences (core)
    INetworkReachability* Reachability = nullptr;  ///< is the network reachable (device)
    IHttpClient* Http = nullptr;                   ///< HTTP requests polled per frame (http)
    IDeviceBridge* DeviceBridge = nullptr;         ///< static method / field calls (device)
    IRegionNames* RegionNames = nullptr;           ///< English region names (device)
    IAdvertisingId* AdvertisingId = nullptr;       ///< advertising identifier (device)
    IHaptics* Haptics = nullptr;                   ///< vibration (device)
    IAttributionSdk* Attribution = nullptr;        ///< attribution SDK (device/sdk)
    IAnalyticsSdk* Analytics = nullptr;            ///< analytics SDK (device/sdk)
    ISocialSdk* Social = nullptr;                  ///< social SDK (device/sdk)
    IDebugPanel* DebugPanel = nullptr;             ///< debug options panel (render)
    IScreen* Screen = nullptr;                     ///< screen size, dpi, safe area (render)
    IPointerOverUi* PointerOverUi = nullptr;       ///< interface event system query (core input)
    ISoundPlayer* Sound = nullptr;                 ///< plays sound cues (audio)
    Random* Rng = nullptr;                         ///< the shared random generator (core)
    const SettingValues* Settings = nullptr;       ///< named values the layers above read (core)

    /// The service, or a std::logic_error naming it when the application did not provide it.
    template <typename T>
    static T& Require(T* service, const char* name) {
        if (service == nullptr)
            throw std::logic_error(std::string("platform service missing: ") + name);
        return *service;
    }
};

}  // namespace engine
