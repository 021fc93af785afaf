/*
 * Builds the level object for the stored level number and measures the character's z against its
 * end tile. Init has to come before LoadLevel, because the number lives in the level value that
 * Init creates. LoadLevel picks LoadFixed or LoadRandom by the entry's type; both return the end
 * z, which places the marker and serves as the divisor in Update. Debug overrides arrive through
 * static hooks and end in the same loading path.
 */
#include "level/LevelManager.h"

#include <stdexcept>
#include <string>

#include "level/LevelChunk.h"
#include "level/LevelComposed.h"
#include "level/LevelGround.h"
#include "platform/core/Platform.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "template/DebugOptionsEvents.h"
#include "template/LevelImpl.h"
#include "template/TemplateUtils.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;
using KOZ::PrototypeTemplate::LevelChunk;
using KOZ::PrototypeTemplate::LevelComposed;
using KOZ::PrototypeTemplate::LevelData;
using KOZ::PrototypeTemplate::LevelType;

namespace {

std::string LevelLabel(int levelId) {
    return "Level " + std::to_string(levelId);
}

std::runtime_error EndTileFault(int levelId, float z) {
    return std::runtime_error(LevelLabel(levelId) +
                              ": the end tile must lie at a positive z (it lies at " +
                              std::to_string(z) + ")");
}

}  // namespace

int LevelManager::LevelId() const {
    return RequireLevel().Level();
}

// Guards the paths that need the stored number, so a call made before Init ends in a clear
// exception instead of a null dereference.
KOZ::PrototypeTemplate::ILevel& LevelManager::RequireLevel() const {
    if (_level == nullptr)
        throw std::runtime_error("LevelManager.Init has not been called");
    return *_level;
}

void LevelManager::Init(KOZ::PrototypeTemplate::IDataManager& dataManager) {
    _level = std::make_unique<KOZ::PrototypeTemplate::LevelImpl>(LevelName);
    _level->Init(&dataManager);
    if (_flow != nullptr)
        _flow->InitLevelUI(*_level);
    // A repeated Init must not answer each hook twice.
    DebugOptionsEvents::OnLevelChanged.Remove(this, &LevelManager::OverrideLevel);
    DebugOptionsEvents::OnReset.Remove(this, &LevelManager::ResetAll);
    DebugOptionsEvents::OnLevelChanged.Add(this, &LevelManager::OverrideLevel);
    DebugOptionsEvents::OnReset.Add(this, &LevelManager::ResetAll);
}

void LevelManager::LoadLevel() {
    if (_levelDataSet == nullptr)
        throw std::runtime_error("LevelManager has no level data set");
    engine::Transform& holder = *_levelHolder;
    const int levelId = LevelId();

    DestroyPreviousLevel(holder);
    // The old state is cleared before the lookup and the build, both of which can throw. After a
    // failure _currentLevelData is still null, which keeps Update from measuring against the old
    // end.
    _currentLevelObj.Reset();
    _currentLevelData.reset();
    _endTileZ = 0.0f;
    _endReported = false;

    // Looping keeps the game going past the last entry: with 5 level numbers in all, number 7
    // gives the entry for 7 % 5 = 2.
    const KOZ::PrototypeTemplate::LevelDataPtr& entry = _levelDataSet->GetLevelData(levelId, true);
    _endTileZ = entry->LevelType() == LevelType::Random ? LoadRandom(*entry, holder)
                                                        : LoadFixed(*entry, holder);
    // Set once the build has succeeded, as this is what lets Update start measuring. The shared
    // pointer also keeps the entry alive if the data set is replaced.
    _currentLevelData = entry;
    SetEndTile();
}

void LevelManager::DestroyPreviousLevel(engine::Transform& holder) {
    // A level destroyed earlier in this frame is still a child until the frame ends; the live
    // one after it is the one to remove.
    for (engine::Transform* child : holder.Children()) {
        if (!child->GetGameObject().IsMarkedForDestroy()) {
            GetScene().Destroy(child->GetGameObject());
            return;
        }
    }
}

// Builds the first chunk of the entry; any further chunks in the list are not looked at here.
float LevelManager::LoadFixed(const LevelData& entry, engine::Transform& holder) {
    const int levelId = LevelId();
    const auto& chunks = entry.FixedChunks();
    if (chunks.empty() || chunks.front() == nullptr)
        throw std::runtime_error(LevelLabel(levelId) + ": the fixed level entry has no chunks");
    const KOZ::PrototypeTemplate::LevelChunkTemplate& first = *chunks.front();
    // Read from the template, so a ground or wall moved in play cannot shift the goal.
    const float endZ = first.EndTilePosition().z;
    // The negated comparison also rejects NaN. Update divides by this value, so it must be above
    // zero. Checking before Instantiate means a failure leaves no object behind.
    if (!(endZ > 0.0f))
        throw EndTileFault(levelId, endZ);

    engine::GameObject& copy = GetScene().Instantiate(first.Prefab(), &holder);
    _currentLevelObj = copy;
    if (LevelGround* ground = copy.GetComponentInChildren<LevelGround>())
        ground->SetGraphics();
    return endZ;
}

float LevelManager::LoadRandom(const LevelData& entry, engine::Transform& holder) {
    // Random entries are composed whole: every drawn chunk is chained from the holder's origin
    // and progress runs to the end tile of the last one.
    const int levelId = LevelId();
    engine::Random& random = engine::Platform::Require(GetPlatform().Rng, "Rng");
    LevelComposed& composed =
        entry.BuildLevel(GetScene(), _levelDataSet->LevelChunkSet(), levelId, random);
    engine::GameObject& level = composed.GetGameObject();
    level.GetTransform().SetParent(&holder, false);
    _currentLevelObj = level;
    for (LevelGround* ground : level.GetComponentsInChildren<LevelGround>())
        ground->SetGraphics();

    // The last child is taken for the last chunk, so the composed level must hold its chunks as
    // children in the order they were chained.
    const engine::Transform& last =
        level.GetTransform().GetChild(level.GetTransform().ChildCount() - 1);
    const LevelChunk& lastChunk = *last.GetGameObject().GetComponent<LevelChunk>();
    const float endZ =
        holder.InverseTransformPoint(lastChunk.EndTile()->GetTransform().Position()).z;
    // Unlike in LoadFixed, the end is known only once the level has been composed, so the rejected
    // object has to be destroyed before throwing.
    if (!(endZ > 0.0f)) {
        GetScene().Destroy(level);
        _currentLevelObj.Reset();
        throw EndTileFault(levelId, endZ);
    }
    return endZ;
}

// Shifts the marker alone, while progress still runs to the end tile: with the tile at z 40 the
// marker stands at 38, where progress is 38 / 40 = 0.95.
void LevelManager::SetEndTile() {
    _tileEnd->SetPosition({0.0f, 0.0f, _endTileZ - EndMarkerOffset});
}

// Changes the number alone; the level object stays until the next LoadLevel.
void LevelManager::LevelUp() {
    RequireLevel().LevelUp();
}

void LevelManager::OverrideLevel(int level) {
    // The panel counts levels from 1.
    RequireLevel().SetLevel(KOZ::PrototypeTemplate::TemplateUtils::SaturatingSubtract(level, 1));
    // With a flow the reload goes through it, after its end screen is closed, since an override
    // can come while that screen is showing.
    if (_flow != nullptr) {
        _flow->OnEndScreenClosed();
        _flow->LoadLevel();
    } else {
        LoadLevel();
    }
}

// The reset hook itself stays subscribed, and a later Init subscribes the override again.
void LevelManager::ResetAll() {
    DebugOptionsEvents::OnLevelChanged.Remove(this, &LevelManager::OverrideLevel);
}

void LevelManager::Update() {
    if (_flow == nullptr || _level == nullptr || _currentLevelData == nullptr || _endReported)
        return;
    if (!_flow->IsGamePlaying())
        return;
    // At z 30 with the end at 40 the stored progression is 0.75. It is read back below, so the
    // level value's own figure decides whether the end is reached.
    _level->SetProgression(_flow->CharacterZ() / _endTileZ);
    if (_level->Progression() >= 1.0f) {
        // Set before the call: if the flow loads the next level from inside ReachEndLevel,
        // LoadLevel's reset to false must not be overwritten afterwards.
        _endReported = true;
        _flow->ReachEndLevel(_tileEnd->Position());
    }
}

void LevelManager::OnDestroy() {
    // The hooks are static: a destroyed manager must not be called by them.
    DebugOptionsEvents::OnLevelChanged.Remove(this, &LevelManager::OverrideLevel);
    DebugOptionsEvents::OnReset.Remove(this, &LevelManager::ResetAll);
}
