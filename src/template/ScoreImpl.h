// The template's score: the score under "Score_<name>_score" and the best one under
// "_Score_<name>_highscore".
#pragma once

#include <string>

#include "template/IScore.h"

namespace KOZ::PrototypeTemplate {

class ScoreImpl final : public IScore {
public:
    explicit ScoreImpl(std::string scoreName);

    ScoreEvent& OnScoreChanged() override { return _onScoreChanged; }
    ScoreEvent& OnHighscoreChanged() override { return _onHighscoreChanged; }
    const std::string& ScoreName() const override { return _scoreName; }
    int Score() const override { return _score; }
    int Highscore() const override { return _highscore; }
    void Init(IDataManager* dataManager) override;
    void SetScore(int score) override;
    void IncreaseScore(int scoreGain) override;
    void ResetScore() override;
    void Reset() override;

    // Init reads and SetScore writes under this same key, so a changed format would leave earlier
    // saved scores unread.
    std::string ScoreKey() const { return "Score_" + _scoreName + "_score"; }
    std::string HighscoreKey() const { return "_Score_" + _scoreName + "_highscore"; }

private:
    // Stores the value without comparing it, which lets Reset lower the best score; SetScore does
    // the comparison itself.
    void SetHighscore(int highscore);

    ScoreEvent _onScoreChanged;
    ScoreEvent _onHighscoreChanged;
    std::string _scoreName;
    int _score = 0;
    int _highscore = 0;
    // Not owned, so it must outlive this object's use of it. While null, as before Init, changes
    // stay in memory only.
    IDataManager* _dataManager = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
