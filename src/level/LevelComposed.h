// The component of a level object built by chaining chunks: remembers the templates it was built
// from, in track order (its children are their copies, in the same order).
#pragma once

#include <utility>
#include <vector>

#include "level/LevelChunkTemplate.h"
#include "platform/core/Component.h"

namespace KOZ::PrototypeTemplate {

class LevelComposed final : public engine::Component {
public:
    const std::vector<LevelChunkTemplatePtr>& Chunks() const { return _chunks; }
    void SetChunks(std::vector<LevelChunkTemplatePtr> chunks) { _chunks = std::move(chunks); }

private:
    std::vector<LevelChunkTemplatePtr> _chunks;
};

}  // namespace KOZ::PrototypeTemplate
