#include "template/ProtoTimeManagerImpl.h"

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/utils/Precondition.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "template/DataManagerImpl.h"

namespace KOZ::PrototypeTemplate {

using KOZ::Kit::BaseKit::Utils::Precondition;

namespace {

std::unique_ptr<IDataManager> OpenStore(engine::Component* mono) {
    Precondition::CheckNotNull(mono);
    auto& platform = mono->GetPlatform();
    auto& app = engine::Platform::Require(platform.Application, "Application");
    return std::make_unique<DataManagerImpl>(ProtoTimeManagerImpl::ProtoTimeDataFileName, app,
                                             platform.Log);
}

// Adds each frame's real duration to the clocks that are on; ends quietly once the tracker is
// gone.
engine::Routine CountFrames(std::shared_ptr<ProtoTimeManagerImpl*> self, engine::Time* time,
                            void (*add)(ProtoTimeManagerImpl&, float)) {
    for (;;) {
        co_await engine::NextFrame{};
        if (*self == nullptr)
            co_return;
        add(**self, time->unscaledDeltaTime());
    }
}

}  // namespace

ProtoTimeManagerImpl::ProtoTimeManagerImpl(engine::Component* mono)
    : ProtoTimeManagerImpl(mono, OpenStore(mono)) {}

ProtoTimeManagerImpl::ProtoTimeManagerImpl(engine::Component* mono,
                                           std::unique_ptr<IDataManager> store)
    : _eventKitDataManager(std::move(store)), _self(std::make_shared<ProtoTimeManagerImpl*>(this)) {
    Precondition::CheckNotNull(mono);
    Precondition::CheckNotNull(_eventKitDataManager);
    _totalAppTime = ReadSaved(TotalAppTimeKey);
    _totalPlayedTime = ReadSaved(TotalPlayedTimeKey);
    mono->StartRoutine(CountFrames(_self, &mono->GetTime(), [](ProtoTimeManagerImpl& t, float d) {
        if (t._trackAppTime)
            t._totalAppTime += d;
        if (t._trackLevel) {
            t._levelTime += d;
            t._totalPlayedTime += d;
        }
    }));
}

ProtoTimeManagerImpl::~ProtoTimeManagerImpl() {
    *_self = nullptr;
}

float ProtoTimeManagerImpl::ReadSaved(const char* key) {
    // A total that is not a number (a damaged file, which the store keeps aside) restarts from
    // 0 instead of stopping the coordinator's start-up.
    return TryReadFloat(_eventKitDataManager.get(), key).value_or(0.0f);
}

void ProtoTimeManagerImpl::Save() {
    _eventKitDataManager->SetData(TotalAppTimeKey, _totalAppTime);
    _eventKitDataManager->SetData(TotalPlayedTimeKey, _totalPlayedTime);
    // Totals that cannot be saved must not stop the level events that follow a save; the store
    // has reported the failure.
    try {
        _eventKitDataManager->SaveData();
    } catch (const std::exception& e) {
        Logger::PlatformLog().LogWarning(std::string("Play-time totals not saved: ") + e.what());
    }
}

void ProtoTimeManagerImpl::StartTrackingAppTime() {
    _trackAppTime = true;
}

void ProtoTimeManagerImpl::StartTrackingLevelTime() {
    _trackLevel = true;
    _levelTime = 0.0f;
    Save();
}

void ProtoTimeManagerImpl::StopTrackingLevelTime() {
    _trackLevel = false;
    Save();
}

void ProtoTimeManagerImpl::PauseTrackingLevelTime() {
    _trackLevel = false;
    Save();
}

void ProtoTimeManagerImpl::ResumeTrackingLevelTime() {
    _trackLevel = true;
}

}  // namespace KOZ::PrototypeTemplate
