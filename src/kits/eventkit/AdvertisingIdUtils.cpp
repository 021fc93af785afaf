/*
 * Answers from a kept identifier when there is one, otherwise asks the platform and keeps what it
 * returns. The kept value is static, shared by all callers, and an empty string means nothing is
 * kept.
 */
#include "kits/eventkit/AdvertisingIdUtils.h"

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/device/IAdvertisingId.h"

namespace KOZ::Kit::EventKit {

std::string AdvertisingIdUtils::_advertisingId;

namespace {
// The constant exists for its initialiser, which registers Reset during static initialisation.
const bool registered =
    engine::StaticState::Register("AdvertisingIdUtils", [] { AdvertisingIdUtils::Reset(); });
}  // namespace

void AdvertisingIdUtils::Reset() {
    _advertisingId.clear();
}

void AdvertisingIdUtils::GetAsyncAdvertisingId(engine::IAdvertisingId& platform,
                                               std::function<void(const std::string&)> callback,
                                               engine::ILog* log) {
    if (!_advertisingId.empty()) {
        callback(_advertisingId);
        return;
    }
    // The callback moves into the closure, which may run after this method returns; `log` is
    // captured as a bare pointer and must stay valid until then.
    const bool asked = platform.RequestAdvertisingIdentifierAsync(
        [callback = std::move(callback), log](const std::optional<std::string>& id, bool,
                                              const std::string& error) {
            if (!id) {
                if (log != nullptr) {
                    log->Log("Advertising identifier unavailable" +
                             (error.empty() ? std::string() : ": " + error));
                }
                return;
            }
            // Stored before the callback runs, so a nested request from inside it is served from
            // the kept value.
            _advertisingId = *id;
            callback(*id);
        });
    if (!asked && log != nullptr)
        log->Log("Advertising identifier unavailable on this platform");
}

}  // namespace KOZ::Kit::EventKit
