/*
 * A change is stored first, then saved if Init supplied a data manager, then announced to
 * listeners. Gains and resets go through SetScore, which also raises the best score.
 */
#include "template/ScoreImpl.h"

#include <utility>

#include "template/IDataManager.h"
#include "template/TemplateUtils.h"

namespace KOZ::PrototypeTemplate {

ScoreImpl::ScoreImpl(std::string scoreName) : _scoreName(std::move(scoreName)) {}

// Loads without raising events; a value that cannot be read becomes 0.
void ScoreImpl::Init(IDataManager* dataManager) {
    _dataManager = dataManager;
    _score = TryReadInt32(_dataManager, ScoreKey()).value_or(0);
    _highscore = TryReadInt32(_dataManager, HighscoreKey()).value_or(0);
}

void ScoreImpl::SetScore(int score) {
    _score = score;
    if (_dataManager != nullptr)
        _dataManager->SetData(ScoreKey(), _score);
    _onScoreChanged.Invoke(_score);
    // Strictly greater: with a best of 50, setting 50 announces only the score, while setting 70
    // announces both.
    if (_score > _highscore)
        SetHighscore(_score);
}

void ScoreImpl::SetHighscore(int highscore) {
    _highscore = highscore;
    if (_dataManager != nullptr)
        _dataManager->SetData(HighscoreKey(), _highscore);
    _onHighscoreChanged.Invoke(_highscore);
}

void ScoreImpl::IncreaseScore(int scoreGain) {
    SetScore(TemplateUtils::SaturatingAdd(_score, scoreGain));
}

void ScoreImpl::ResetScore() {
    SetScore(0);
}

void ScoreImpl::Reset() {
    SetScore(0);
    // SetScore never lowers the best score, so it is cleared separately.
    SetHighscore(0);
}

}  // namespace KOZ::PrototypeTemplate
