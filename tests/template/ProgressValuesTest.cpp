/*
 * Checks levels, currencies, scores and perks together with the store that keeps their numbers
 * between launches. Init ties a value object to a store and reads its saved number; from then on
 * its setters both raise events and write to the store. The fixture puts both into one trace,
 * which shows that levels, currencies and perks raise first while scores store first. Writes stay
 * in the store's memory until SaveData puts them in the file, and a second manager on the same
 * folder plays the part of a new launch. With a null store the objects work from memory alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kits/basekit/logging/Logger.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"
#include "template/CurrencyImpl.h"
#include "template/CurrencySOImpl.h"
#include "template/DataManagerImpl.h"
#include "template/LevelImpl.h"
#include "template/PerkImpl.h"
#include "template/PerkSOImpl.h"
#include "template/ScoreImpl.h"

namespace {

namespace fs = std::filesystem;
using namespace KOZ::PrototypeTemplate;

// A real store in a fresh folder; `trace` records value events and store writes in the order
// they happen, so the order of steps inside each setter is visible.
class ProgressValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::SetPlatformLog(&_log);
        // Store writes land in the trace from here on, set-up ones included, so a test with
        // earlier writes clears it before the steps it compares.
        _store.OnDataSet().Add([this](const std::string& key, const DataValue& data) {
            _trace.push_back("set " + key + "=" + std::to_string(ToInt32(data)));
        });
    }
    // The logger was given a pointer to _log, so it is reset before the fixture's members are
    // destroyed.
    void TearDown() override { Logger::ResetForTests(); }

    // The name is captured by copy because callers pass temporaries. The generic parameter serves
    // int and float events; std::to_string prints a float with six decimals, so 0.75 appears as
    // 0.750000.
    template <typename E>
    void Record(E& event, const std::string& name) {
        event.Add([this, name](auto v) { _trace.push_back(name + " " + std::to_string(v)); });
    }
    // Saves first, so the text returned reflects the current values.
    std::string Saved() {
        _store.SaveData();
        return engine::files::ReadAll(_store.Path()).value_or("<missing>");
    }

    // Declared before _store, whose initializer takes the folder's path.
    testsupport::TempDir _dir;
    engine::CapturingLog _log;
    DataManagerImpl _store{"quorvane_game_data", _dir.Path()};
    std::vector<std::string> _trace;
};

using Trace = std::vector<std::string>;

TEST_F(ProgressValuesTest, LevelStartsAtZeroAndLevelUpRaisesLevelThenProgression) {
    LevelImpl level("quorvane");
    level.Init(&_store);
    EXPECT_EQ(level.Level(), 0);
    EXPECT_FALSE(_store.HasData("Level_quorvane_level"));  // Init writes nothing

    Record(level.OnLevelChanged(), "level");
    Record(level.OnProgressionChanged(), "progression");
    level.SetProgression(0.75f);
    level.LevelUp();
    // LevelUp raises the level, stores it, then sets progression back to 0. Progression has no
    // store write and is absent from the saved text below.
    EXPECT_EQ(_trace, (Trace{"progression 0.750000", "level 1", "set Level_quorvane_level=1",
                             "progression 0.000000"}));
    EXPECT_EQ(level.Progression(), 0.0f);
    EXPECT_EQ(Saved(), "{\"Level_quorvane_level\":1}");

    // A new launch reads the saved number back.
    DataManagerImpl relaunched("quorvane_game_data", _dir.Path());
    LevelImpl again("quorvane");
    again.Init(&relaunched);
    EXPECT_EQ(again.Level(), 1);

    _trace.clear();
    level.Reset();
    EXPECT_EQ(_trace, (Trace{"level 0", "set Level_quorvane_level=0", "progression 0.000000"}));
}

TEST_F(ProgressValuesTest, CurrencySpendingIsAllOrNothing) {
    CurrencyImpl gold("gold");
    gold.Init(&_store);
    Record(gold.OnValueChanged(), "value");
    gold.SetCurrency(10);
    EXPECT_EQ(_trace, (Trace{"value 10", "set Currency_gold_value=10"}));

    _trace.clear();
    EXPECT_FALSE(gold.CanSpendCurrency(11));
    // A refused spend raises no event and writes nothing to the store.
    EXPECT_FALSE(gold.SpendCurrency(11));
    EXPECT_TRUE(_trace.empty());
    EXPECT_EQ(gold.Value(), 10);

    EXPECT_TRUE(gold.CanSpendCurrency(10));
    EXPECT_TRUE(gold.SpendCurrency(10));
    EXPECT_EQ(gold.Value(), 0);
    gold.GainCurrency(-3);  // no bound
    EXPECT_EQ(gold.Value(), -3);
    EXPECT_EQ(Saved(), "{\"Currency_gold_value\":-3}");

    CurrencySOImpl authored(CurrencyAsset{"gold"});
    authored.Init(&_store);
    EXPECT_EQ(authored.Value(), -3);  // same key as the plain currency
}

TEST_F(ProgressValuesTest, ScoreStoresBeforeRaisingAndHighscoreOnlyWhenBeaten) {
    ScoreImpl score("run");
    score.Init(&_store);
    Record(score.OnScoreChanged(), "score");
    Record(score.OnHighscoreChanged(), "highscore");

    score.SetScore(5);
    // Each store write precedes its event, so a handler that reads the store finds the new number.
    // The high score comes after the score, under a key with a leading underscore.
    EXPECT_EQ(_trace, (Trace{"set Score_run_score=5", "score 5", "set _Score_run_highscore=5",
                             "highscore 5"}));
    _trace.clear();
    score.SetScore(5);  // equal: no new highscore
    EXPECT_EQ(_trace, (Trace{"set Score_run_score=5", "score 5"}));
    _trace.clear();
    score.ResetScore();
    // ResetScore clears the running score and keeps the high score; Reset further down clears
    // both.
    EXPECT_EQ(score.Highscore(), 5);
    score.IncreaseScore(3);
    EXPECT_EQ(score.Score(), 3);
    EXPECT_EQ(Saved(), "{\"Score_run_score\":3,\"_Score_run_highscore\":5}");

    _trace.clear();
    score.Reset();
    EXPECT_EQ(_trace, (Trace{"set Score_run_score=0", "score 0", "set _Score_run_highscore=0",
                             "highscore 0"}));

    DataManagerImpl relaunched("quorvane_game_data", _dir.Path());
    ScoreImpl again("run");
    again.Init(&relaunched);
    // 3 and 5, not zeros: Reset came after the last save, so its writes hadn't reached the file.
    EXPECT_EQ(again.Score(), 3);
    EXPECT_EQ(again.Highscore(), 5);
}

TEST_F(ProgressValuesTest, PerkFormulasAndCap) {
    PerkImpl speed("Speed", 1.0f, 0.5f, 100, 50, 5);
    speed.Init(&_store);
    EXPECT_EQ(_store.GetData("Perks_speed_level"), DataValue(0));  // Init writes the level
    speed.SetLevel(2);
    // Value is 1 + 2 * 0.5 = 2 and cost is 100 + 2 * 50 = 200: a base plus a step per level.
    EXPECT_EQ(speed.Value(), 2.0f);
    EXPECT_EQ(speed.Cost(), 200);
    EXPECT_FALSE(speed.IsMaxLevel());

    speed.SetLevel(5);
    Record(speed.OnPerkLevelChanged(), "perk");
    _trace.clear();
    speed.LevelUp();  // at the cap: same level raised and written again
    EXPECT_EQ(_trace, (Trace{"perk 5", "set Perks_speed_level=5"}));
    EXPECT_TRUE(speed.IsMaxLevel());
    // A level above the cap is lowered to 5, while a negative one throws and leaves level, events
    // and store untouched.
    speed.SetLevel(99);
    EXPECT_EQ(speed.Level(), 5);

    _trace.clear();
    try {
        speed.SetLevel(-1);
        FAIL() << "a negative level was accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Cannot set a negative level for the perk Speed");
    }
    EXPECT_EQ(speed.Level(), 5);
    EXPECT_TRUE(_trace.empty());

    // 32-bit arithmetic wraps rather than failing.
    PerkImpl big("Big", 0.0f, 0.0f, INT_MAX, 1, 10);
    big.Init(nullptr);
    big.SetLevel(1);
    // INT_MAX + 1 * 1 wraps to INT_MIN. Levels, scores and currencies are held at the int limits
    // instead.
    EXPECT_EQ(big.Cost(), INT_MIN);
}

TEST_F(ProgressValuesTest, PerkKeysAndStoredLevelAboveTheCap) {
    // The two perk types use different keys for the same name: the plain one adds a Perks_ prefix,
    // the authored one doesn't, and both put the name in lower case.
    _store.SetData("Perks_speed_level", 9);
    _store.SetData("speed_level", 3);
    PerkImpl plain("Speed", 0.0f, 1.0f, 0, 0, 5);
    PerkSOImpl authored(PerkAsset{"Speed", 0.0f, 1.0f, 0, 0, 5});
    // Recording starts before Init because Init itself raises the level event and writes the level
    // back.
    Record(plain.OnPerkLevelChanged(), "plain");
    Record(authored.OnPerkLevelChanged(), "authored");
    _trace.clear();
    plain.Init(&_store);
    authored.Init(&_store);
    // The stored 9 is above the cap of 5, so the perk takes 5 and writes that back over the 9.
    EXPECT_EQ(plain.Level(), 5);
    EXPECT_EQ(authored.Level(), 3);
    EXPECT_EQ(_trace,
              (Trace{"plain 5", "set Perks_speed_level=5", "authored 3", "set speed_level=3"}));
}

TEST_F(ProgressValuesTest, WithoutAStoreValuesLiveInMemory) {
    LevelImpl level("quorvane");
    ScoreImpl score("run");
    CurrencyImpl gold("gold");
    PerkImpl perk("Speed", 0.0f, 1.0f, 0, 0, 5);
    level.Init(nullptr);
    score.Init(nullptr);
    gold.Init(nullptr);
    perk.Init(nullptr);
    level.LevelUp();
    score.SetScore(7);
    gold.GainCurrency(4);
    perk.LevelUp();
    EXPECT_EQ(level.Level(), 1);
    EXPECT_EQ(score.Highscore(), 7);
    EXPECT_EQ(gold.Value(), 4);
    EXPECT_EQ(perk.Level(), 1);
    EXPECT_TRUE(_trace.empty());
}

TEST_F(ProgressValuesTest, DamagedStoredValuesReadAsMissingAndTheOriginalFileIsKept) {
    const std::string original =
        "{\"Level_x_level\":\"abc\",\"Currency_c_value\":1e12,\"Perks_p_level\":-4,"
        "\"Score_s_score\":2.0}";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // store reads it.
    std::ofstream(_dir / "damaged.data") << original;
    DataManagerImpl store("damaged", _dir.Path());
    LevelImpl level("x");
    CurrencyImpl currency("c");
    PerkImpl perk("p", 0.0f, 0.0f, 0, 0, 5);
    ScoreImpl score("s");
    level.Init(&store);
    currency.Init(&store);
    perk.Init(&store);
    score.Init(&store);
    // Text, a number beyond the int range and a negative perk level each fall back to 0.
    EXPECT_EQ(level.Level(), 0);
    EXPECT_EQ(currency.Value(), 0);
    EXPECT_EQ(perk.Level(), 0);
    EXPECT_EQ(score.Score(), 2);  // a whole double still converts
    EXPECT_EQ(_log.Messages(engine::LogType::Warning).size(), 2u);

    // The next save keeps the good values and leaves the one original copy untouched.
    level.LevelUp();
    store.SaveData();
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(_dir.Path())) {
        if (e.path().filename().string().starts_with("damaged.data.corrupt-"))
            aside.push_back(e.path());
    }
    // The bad values share one copy, which must match the first text byte for byte.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(engine::files::ReadAll(aside[0]), original);
    // Perks_p_level is 0 because Init writes the level back, the score keeps its 2.0 as it wasn't
    // set again, and the level comes last as a newly added key. The currency is gone, since
    // nothing set it after its bad value was dropped.
    EXPECT_EQ(engine::files::ReadAll(store.Path()),
              R"({"Perks_p_level":0,"Score_s_score":2.0,"Level_x_level":1})");
}

TEST_F(ProgressValuesTest, ArithmeticAtTheIntLimitsIsHeldThere) {
    // Each case runs on a fresh object without a store and returns the number to compare; What
    // names the case when it fails.
    struct Case {
        const char* What;
        std::function<int()> Run;
        int Expected;
    };
    const Case cases[] = {
        {"level up at the last level",
         [] {
             LevelImpl v("l");
             v.Init(nullptr);
             v.SetLevel(INT_MAX);
             v.LevelUp();
             return v.Level();
         },
         INT_MAX},
        {"gain beyond the top",
         [] {
             CurrencyImpl v("c");
             v.Init(nullptr);
             v.SetCurrency(INT_MAX - 1);
             // The sum passes the top by 4 and is held at INT_MAX rather than wrapping.
             v.GainCurrency(5);
             return v.Value();
         },
         INT_MAX},
        {"negative gain below the bottom",
         [] {
             CurrencyImpl v("c");
             v.Init(nullptr);
             v.SetCurrency(INT_MIN + 1);
             v.GainCurrency(-5);
             return v.Value();
         },
         INT_MIN},
        {"negative spend beyond the top",
         [] {
             CurrencyImpl v("c");
             v.Init(nullptr);
             v.SetCurrency(INT_MAX);
             // Spending INT_MIN would add 2^31 to the balance. INT_MAX is the larger number, so
             // the spend is allowed, and the balance stays at the top.
             EXPECT_TRUE(v.SpendCurrency(INT_MIN));
             return v.Value();
         },
         INT_MAX},
        {"score beyond the top",
         [] {
             ScoreImpl v("s");
             v.Init(nullptr);
             v.SetScore(INT_MAX - 2);
             v.IncreaseScore(10);
             // Reading the high score shows that it receives the limited number too.
             return v.Highscore();
         },
         INT_MAX},
        {"score below the bottom",
         [] {
             ScoreImpl v("s");
             v.Init(nullptr);
             v.SetScore(INT_MIN + 2);
             v.IncreaseScore(-10);
             // A falling score doesn't beat the high score, so the score itself is read.
             return v.Score();
         },
         INT_MIN},
        {"perk level up at an int-sized cap",
         [] {
             PerkImpl v("p", 0.0f, 0.0f, 0, 0, INT_MAX);
             v.Init(nullptr);
             v.SetLevel(INT_MAX);
             // With the cap at INT_MAX, adding 1 before comparing with the cap would overflow.
             v.LevelUp();
             return v.Level();
         },
         INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Run(), c.Expected) << c.What;
}

}  // namespace
