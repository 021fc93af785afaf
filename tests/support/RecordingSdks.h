// Attribution, analytics and social SDKs for tests: they keep every call they are told, in order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/IAnalyticsSdk.h"
#include "platform/device/IAttributionSdk.h"
#include "platform/device/ISocialSdk.h"

namespace engine::testing {

// Stands in for the three SDK interfaces by writing what it is told into public members that a
// test reads afterwards. The attribution fake turns its setup calls into text in one list, so a
// test can check their order as well as their arguments. The other two keep counters and typed
// values.
class RecordingAttributionSdk final : public IAttributionSdk {
public:
    void SetIsDebug(bool debug) override {
        Calls.push_back(debug ? "SetIsDebug(true)" : "SetIsDebug(false)");
    }
    void InitSdk(std::string_view devKey, std::string_view appId) override {
        Calls.push_back("InitSdk(" + std::string(devKey) + "," + std::string(appId) + ")");
    }
    void SetCustomerUserId(std::string_view id) override {
        Calls.push_back("SetCustomerUserId(" + std::string(id) + ")");
    }
    void StartSdk() override { Calls.push_back("StartSdk()"); }
    // Leaves no entry in Calls, and answers nullopt until a test sets AttributionId.
    std::optional<std::string> GetAttributionId() const override { return AttributionId; }

    /// What GetAttributionId answers.
    std::optional<std::string> AttributionId;
    std::vector<std::string> Calls;
};

class RecordingAnalyticsSdk final : public IAnalyticsSdk {
public:
    void Initialize() override { ++Initializations; }
    // Copies the text, because a string_view need not outlive the call.
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression) override {
        Progressions.emplace_back(status, std::string(progression));
    }

    int Initializations = 0;
    std::vector<std::pair<ProgressionStatus, std::string>> Progressions;
};

class RecordingSocialSdk final : public ISocialSdk {
public:
    void Init() override { ++Initializations; }
    // False until the first Init; repeated calls only raise the count.
    bool IsInitialized() const override { return Initializations > 0; }

    int Initializations = 0;
};

}  // namespace engine::testing
