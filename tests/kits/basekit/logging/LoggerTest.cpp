/*
 * Follows a log line on its way: the tag filter decides whether it is shown, the prefix and tag
 * are put in front, verbose lines are wrapped in colour markup, and the result goes to the
 * platform log under the matching type. Logger and LoggerPrefs hold static state, so the fixture
 * hands Logger its own capturing log before each test and calls the reset after it.
 */
#include "kits/basekit/logging/Logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "kits/basekit/logging/LoggerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"

namespace {

using engine::LogType;
using KOZ::PrototypeTemplate::Logger;
using KOZ::PrototypeTemplate::LoggerPrefs;
using KOZ::PrototypeTemplate::LoggerSettings;
using KOZ::PrototypeTemplate::LogLevel;

class LoggerTest : public ::testing::Test {
protected:
    // Logger receives a pointer to a member of this test object, so the reset in TearDown has to
    // come before the log is destroyed.
    void SetUp() override { Logger::SetPlatformLog(&_log); }
    void TearDown() override { Logger::ResetForTests(); }

    engine::CapturingLog _log;
    const LoggerSettings _dataStore{"DataManager",
                                    LoggerSettings::ColorFromBytes(24, 230, 241, 255)};
};

// An empty tag adds no brackets and an empty colour adds no markup. FormatLog applies the tag
// first and the colour second, which puts the whole prefix inside the colour element.
TEST_F(LoggerTest, TagPrefixAndColourMarkup) {
    EXPECT_EQ(Logger::FormatWithTag("hello", ""), "[KOZ] hello");
    EXPECT_EQ(Logger::FormatWithTag("hello", "Session"), "[KOZ][Session] hello");
    EXPECT_EQ(Logger::FormatWithColor("[KOZ] x", ""), "[KOZ] x");
    EXPECT_EQ(Logger::FormatWithColor("[KOZ] x", "28CB29FF"), "<color=#28CB29FF>[KOZ] x</color>");
    EXPECT_EQ(Logger::FormatLog("m", "GameCoordinator", "FF9337FF"),
              "<color=#FF9337FF>[KOZ][GameCoordinator] m</color>");
}

TEST_F(LoggerTest, ColoursAsEightUpperCaseHexDigits) {
    struct Case {
        glm::vec4 color;
        const char* hex;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are written as red, green, blue, alpha with two digits each, so 255, 147, 55, 255
    // becomes FF 93 37 FF. In the last row 0.5 * 255 = 127.5 becomes 128, which is 80 in hex.
    // Settings made from a tag alone are opaque white.
    const Case cases[] = {
        {LoggerSettings::ColorFromBytes(24, 230, 241, 255), "18E6F1FF"},
        {LoggerSettings::ColorFromBytes(255, 147, 55, 255), "FF9337FF"},
        {LoggerSettings::ColorFromBytes(40, 203, 41, 255), "28CB29FF"},
        {LoggerSettings("").Color, "FFFFFFFF"},
        // Clamped to 0..1; 127.5 rounds to the even byte; NaN counts as 0.
        {glm::vec4(-0.5f, 2.0f, 0.5f, nan), "00FF8000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logger::ColorToHex(c.color), c.hex);
}

TEST_F(LoggerTest, LevelsGoToTheMatchingPlatformLogAndOnlyVerboseIsColoured) {
    LoggerPrefs::LogTagsToDisplay.clear();  // every tag passes
    Logger::Log("File saved at /d/x.data", LogLevel::Verbose, _dataStore);
    Logger::Log("careful", LogLevel::Warning, _dataStore);
    Logger::Log("broken", LogLevel::Error, _dataStore);
    // A value outside the enum, above or below it, is dropped without an entry or an error, which
    // is why five calls leave three entries.
    Logger::Log("unknown level", static_cast<LogLevel>(3), _dataStore);
    Logger::Log("negative level", static_cast<LogLevel>(-1), _dataStore);

    ASSERT_EQ(_log.Entries().size(), 3u);
    EXPECT_EQ(_log.Entries()[0].Type, LogType::Log);
    EXPECT_EQ(_log.Entries()[0].Message,
              "<color=#18E6F1FF>[KOZ][DataManager] File saved at /d/x.data</color>");
    EXPECT_EQ(_log.Entries()[1].Type, LogType::Warning);
    // The settings carry a colour, but warnings and errors must stay free of markup.
    EXPECT_EQ(_log.Entries()[1].Message, "[KOZ][DataManager] careful");
    EXPECT_EQ(_log.Entries()[2].Type, LogType::Error);
    EXPECT_EQ(_log.Entries()[2].Message, "[KOZ][DataManager] broken");
}

TEST_F(LoggerTest, StartUpFilterShowsOnlyUntaggedLines) {
    // A list holding one empty tag is not the same as an empty list: the first lets only untagged
    // lines through, the second lets every tag through.
    ASSERT_EQ(LoggerPrefs::LogTagsToDisplay, std::vector<std::string>{""});
    Logger::Log("hidden", LogLevel::Verbose, _dataStore);
    // Severity does not get round the filter; an error with a tag that is not listed is hidden as
    // well.
    Logger::Log("hidden too", LogLevel::Error, LoggerSettings("Session"));
    Logger::Log("shown", LogLevel::Warning);
    Logger::Log("plain", LogLevel::Verbose);

    ASSERT_EQ(_log.Entries().size(), 2u);
    EXPECT_EQ(_log.Entries()[0].Type, LogType::Warning);
    EXPECT_EQ(_log.Entries()[0].Message, "[KOZ] shown");
    EXPECT_EQ(_log.Entries()[1].Message, "<color=#FFFFFFFF>[KOZ] plain</color>");
}

TEST_F(LoggerTest, TagFilterIsExactAndCaseSensitive) {
    LoggerPrefs::LogTagsToDisplay = {"Session"};
    EXPECT_TRUE(Logger::ShouldDisplayLog("Session"));
    EXPECT_FALSE(Logger::ShouldDisplayLog("session"));
    EXPECT_FALSE(Logger::ShouldDisplayLog("Session "));
    // Once the list names a tag and has no empty entry, untagged lines are hidden too.
    EXPECT_FALSE(Logger::ShouldDisplayLog(""));
    LoggerPrefs::LogTagsToDisplay.clear();
    EXPECT_TRUE(Logger::ShouldDisplayLog("anything"));
}

TEST_F(LoggerTest, MessagesOfAnyPrintableKindAndNullRefused) {
    Logger::Log(42, LogLevel::Warning);
    Logger::Log(std::string("text"), LogLevel::Error);
    ASSERT_EQ(_log.Entries().size(), 2u);
    EXPECT_EQ(_log.Entries()[0].Message, "[KOZ] 42");
    EXPECT_EQ(_log.Entries()[1].Message, "[KOZ] text");

    // The null is held in a typed pointer so that the call is made with a C string. It must throw
    // before anything is logged, so the count stays at two.
    const char* absent = nullptr;
    try {
        Logger::Log(absent, LogLevel::Warning);
        FAIL() << "a null message was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
    EXPECT_EQ(_log.Entries().size(), 2u);
}

TEST_F(LoggerTest, StaticResetRestoresTheStartUpState) {
    LoggerPrefs::LogTagsToDisplay = {"Session"};
    // Resetting all static state has to bring back the start-up tag list and also detach Logger
    // from this test's log, which the address comparison below shows.
    engine::StaticState::ResetAll();
    EXPECT_EQ(LoggerPrefs::LogTagsToDisplay, std::vector<std::string>{""});
    EXPECT_NE(&Logger::PlatformLog(), &_log);
}

}  // namespace
