// A named score and the best score ever reached, both kept in a data store.
#pragma once

#include <string>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

class IDataManager;

using ScoreEvent = engine::Event<int>;

class IScore {
public:
    virtual ~IScore() = default;

    virtual ScoreEvent& OnScoreChanged() = 0;
    virtual ScoreEvent& OnHighscoreChanged() = 0;
    virtual const std::string& ScoreName() const = 0;
    virtual int Score() const = 0;
    virtual int Highscore() const = 0;
    /// Reads the stored score and highscore; `dataManager` may be null.
    virtual void Init(IDataManager* dataManager) = 0;
    /// Raises the highscore too when the score goes strictly above it.
    virtual void SetScore(int score) = 0;
    virtual void IncreaseScore(int scoreGain) = 0;
    /// Score to 0; the highscore stays.
    virtual void ResetScore() = 0;
    /// Score and highscore to 0.
    virtual void Reset() = 0;
};

}  // namespace KOZ::PrototypeTemplate
