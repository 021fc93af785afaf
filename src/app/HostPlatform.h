// The platform pieces that differ between the desktop build and the browser build: the HTTP
// client, the network reachability, the region names and the device facts. Everything else the
// services hold is the same in both.
#pragma once

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserFacts.h"
#include "platform/web/BrowserReachability.h"
#include "platform/web/BrowserRegionNames.h"
#include "platform/web/FetchHttpClient.h"
#else
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/device/IcuRegionNames.h"
#include "platform/device/MachineFacts.h"
#include "platform/http/CurlHttpClient.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
using HostHttpClient = FetchHttpClient;
using HostReachability = BrowserReachability;
using HostRegionNames = BrowserRegionNames;
inline MachineFacts ReadHostFacts() {
    return ReadBrowserFacts();
}
#else
using HostHttpClient = CurlHttpClient;
using HostReachability = DesktopNetworkReachability;
using HostRegionNames = IcuRegionNames;
inline MachineFacts ReadHostFacts() {
    return MachineFacts::Read();
}
#endif

}  // namespace engine
