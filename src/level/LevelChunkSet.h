// The pool of chunk templates that random level entries draw from.
#pragma once

#include <utility>
#include <vector>

#include "level/LevelChunkTemplate.h"

namespace KOZ::PrototypeTemplate {

class LevelChunkSet {
public:
    LevelChunkSet() = default;
    explicit LevelChunkSet(std::vector<LevelChunkTemplatePtr> levelChunks)
        : _levelChunks(std::move(levelChunks)) {}

    /// In authored order.
    const std::vector<LevelChunkTemplatePtr>& LevelChunks() const { return _levelChunks; }

private:
    std::vector<LevelChunkTemplatePtr> _levelChunks;
};

}  // namespace KOZ::PrototypeTemplate
