// The play-time tracker: a routine on its host adds each frame's real duration to the clocks that
// are on; the two totals are kept in their own data store and saved on level start, stop, pause.
#pragma once

#include <memory>

#include "platform/core/Routine.h"
#include "template/IDataManager.h"
#include "template/IProtoTimeManager.h"

namespace engine {
class Component;
}

namespace KOZ::PrototypeTemplate {

class ProtoTimeManagerImpl final : public IProtoTimeManager {
public:
    static constexpr const char* ProtoTimeDataFileName = "protoTimeManager_data";
    static constexpr const char* TotalAppTimeKey = "total_app_time";
    static constexpr const char* TotalPlayedTimeKey = "total_played_time";

    /// Opens the tracker's store in the host's data folder, reads the totals and starts counting
    /// on `mono`. Throws "Object is null" when `mono` is absent.
    explicit ProtoTimeManagerImpl(engine::Component* mono);
    /// The same with a given store (tests, other folders).
    ProtoTimeManagerImpl(engine::Component* mono, std::unique_ptr<IDataManager> store);
    ~ProtoTimeManagerImpl() override;
    ProtoTimeManagerImpl(const ProtoTimeManagerImpl&) = delete;
    ProtoTimeManagerImpl& operator=(const ProtoTimeManagerImpl&) = delete;

    float TotalAppTime() const override { return _totalAppTime; }
    float TotalPlayedTime() const override { return _totalPlayedTime; }
    float LevelTime() const override { return _levelTime; }
    void StartTrackingAppTime() override;
    void StartTrackingLevelTime() override;
    void StopTrackingLevelTime() override;
    void PauseTrackingLevelTime() override;
    void ResumeTrackingLevelTime() override;

    /// The tracker's store.
    IDataManager& Store() { return *_eventKitDataManager; }

private:
    float ReadSaved(const char* key);
    void Save();

    float _totalAppTime = 0.0f;
    float _totalPlayedTime = 0.0f;
    float _levelTime = 0.0f;
    std::unique_ptr<IDataManager> _eventKitDataManager;
    bool _trackAppTime = false;
    bool _trackLevel = false;
    // The counting routine reads this flag through a shared block so that it stops touching the
    // tracker once the tracker is gone, even if its host lives on.
    std::shared_ptr<ProtoTimeManagerImpl*> _self;
};

}  // namespace KOZ::PrototypeTemplate
