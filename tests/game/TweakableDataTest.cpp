/*
 * Checks how tuning values are read from JSON. Text goes through Parse and files through LoadFile,
 * and the tests read the results back through the getters. They pin the defaults, the merge of a
 * partial object over them, the ranges the shipped tuning file must satisfy, and the exact text of
 * each refusal. Bad input surfaces as a ContentError in both routes.
 */
#include "game/TweakableData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/json/Content.h"
#include "support/SourcePath.h"
#include "support/TempDir.h"

namespace {

using engine::content::ContentError;

TEST(TweakableDataTest, DefaultsAndAnAuthoredSubsetThatKeepsTheOtherDefaults) {
    const TweakableData defaults;
    EXPECT_EQ(defaults.PlayerLeftPos(), -2.0f);
    EXPECT_EQ(defaults.PlayerRightPos(), 2.0f);
    EXPECT_EQ(defaults.BulletStopDistance(), 30.0f);
    EXPECT_EQ(defaults.PlayerMaxPositionToShoot(), -1.0f);
    EXPECT_EQ(defaults.MinEnemyShooterDistanceToBeShot(), 1.0f);
    EXPECT_EQ(defaults.PlayerSpeedRight(), 0.0f);
    EXPECT_EQ(defaults.PlayerLife(), 0);

    // The second argument is the name that error messages put before the line and column.
    const auto data = TweakableData::Parse(
        R"({"playerRightPos": 2.5, "playerLife": -1, "changeLaneTime": 0.25,
            "playerBulletDamage": 2})",
        "t.json");
    // 2.5 and 0.25 have exact binary forms, so comparing floats with EXPECT_EQ holds here.
    EXPECT_EQ(data.PlayerRightPos(), 2.5f);
    EXPECT_EQ(data.PlayerLife(), -1);  // 0 or less is allowed: the first load kills
    EXPECT_EQ(data.ChangeLaneTime(), 0.25f);
    EXPECT_EQ(data.PlayerBulletDamage(), 2);
    EXPECT_EQ(data.PlayerLeftPos(), -2.0f);
    EXPECT_EQ(data.BulletStopDistance(), 30.0f);
}

TEST(TweakableDataTest, TheAuthoredTuningFileLoadsWithEveryValueSet) {
    const auto data = TweakableData::LoadFile(testsupport::SourcePath(TweakableData::DefaultPath));
    EXPECT_GT(data.PlayerSpeedRight(), 0.0f);
    EXPECT_GT(data.PlayerSpeedLeft(), 0.0f);
    EXPECT_GT(data.ChangeLaneTime(), 0.0f);
    EXPECT_GT(data.WallStopDistance(), 0.0f);
    EXPECT_GT(data.PlayerShootFrequency(), 0.0f);
    EXPECT_GT(data.PlayerBulletSpeed(), 0.0f);
    EXPECT_GT(data.PlayerBulletDamage(), 0);
    EXPECT_GT(data.PlayerLife(), 0);
    EXPECT_GT(data.EnemyKillRange(), 0.0f);
    // The shooting limit must lie strictly between the two lanes; the defaults satisfy this with
    // -2 < -1 < 2.
    EXPECT_LT(data.PlayerLeftPos(), data.PlayerMaxPositionToShoot());
    EXPECT_LT(data.PlayerMaxPositionToShoot(), data.PlayerRightPos());
}

TEST(TweakableDataTest, ABadFileIsRefusedWithItsFileAndPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Columns count from 1 and point at the value, not the key: in the first case the key's
    // opening quote is at column 2 and the 6 at column 22. Truncated text is reported just past
    // its end, here column 17 after 16 characters.
    const Case cases[] = {
        {R"({"playerSpeedRigth": 6})", "t.json:1:22: playerSpeedRigth: unknown field"},
        {R"({"playerSpeedRight": "fast"})", "t.json:1:22: playerSpeedRight: expected a number"},
        {R"({"changeLaneTime": -0.5})", "t.json:1:20: changeLaneTime: must be at least 0"},
        {R"({"playerLife": 2.5})", "t.json:1:16: playerLife: expected an integer"},
        {R"({"playerBulletDamage": -1})", "t.json:1:24: playerBulletDamage: must be at least 0"},
        // Finite as a double, infinite as the float the game keeps.
        {R"({"playerSpeedLeft": 1e39})", "t.json:1:21: playerSpeedLeft: number out of range"},
        {R"({"playerLeftPos": -1e39})", "t.json:1:19: playerLeftPos: number out of range"},
        {R"({"playerSpeedLeft": 1e400})", "t.json:1:21: playerSpeedLeft: number out of range"},
        {"{\n  \"playerLife\": 3,\n  \"playerLife2\": 1\n}",
         "t.json:3:18: playerLife2: unknown field"},
        {R"([1, 2])", "t.json:1:1: expected an object"},
        {R"({"playerLife": 3)", "t.json:1:17: not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            TweakableData::Parse(c.json, "t.json");
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
}

TEST(TweakableDataTest, AMissingFileIsAContentError) {
    testsupport::TempDir dir;
    const auto path = dir.Path() / "tuning.json";
    EXPECT_THROW(TweakableData::LoadFile(path), ContentError);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile reads it. The file now exists, and the negative distance is what gets refused.
    std::ofstream(path) << R"({"wallStopDistance": -2})";
    EXPECT_THROW(TweakableData::LoadFile(path), ContentError);
}

}  // namespace
