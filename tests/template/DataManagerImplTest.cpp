/*
 * Checks a key-value store that keeps its data in memory and writes it as one JSON object to a
 * file named after the store. The tests set values, save them and open a second store on the same
 * folder, then compare the file's exact bytes and the kinds of the values read back. Others plant
 * damaged files and check that the original bytes survive under a "corrupt" name while the store
 * goes on with what it could read. The fixture gives each test its own folder and a captured log,
 * through which warnings are counted. The last tests cover the value conversions alone.
 */
#include "template/DataManagerImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "kits/basekit/logging/Logger.h"
#include "kits/basekit/logging/LoggerPrefs.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using KOZ::PrototypeTemplate::DataManagerImpl;
using KOZ::PrototypeTemplate::DataValue;
using KOZ::PrototypeTemplate::IDataManager;
using KOZ::PrototypeTemplate::Logger;
using KOZ::PrototypeTemplate::LoggerPrefs;
using KOZ::PrototypeTemplate::TryReadBool;
using KOZ::PrototypeTemplate::TryReadFloat;
using KOZ::PrototypeTemplate::TryReadInt32;

// The stores in these tests are given no log of their own, so their lines go through the static
// Logger. SetUp points it at _log and TearDown has to undo that, because _log dies with the
// fixture while the Logger's state stays.
class DataManagerImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::SetPlatformLog(&_log);
        LoggerPrefs::LogTagsToDisplay.clear();  // let the store's own lines through
    }
    void TearDown() override { Logger::ResetForTests(); }

    fs::path FileOf(const std::string& name) const { return _dir / (name + ".data"); }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(FileOf(name), std::ios::binary) << bytes;
    }
    // An absent file becomes a marker text, so a failed comparison shows what happened instead of
    // throwing on an empty optional.
    std::string ReadFile(const fs::path& path) const {
        return engine::files::ReadAll(path).value_or("<missing>");
    }
    // The paths are collected into a vector first, so callers can delete the entries while looping
    // without disturbing a running directory iterator.
    std::vector<fs::path> FolderEntries() const {
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(_dir.Path()))
            entries.push_back(e.path());
        return entries;
    }
    // Returns the text of the exception the action throws, or a marker when it throws nothing, so
    // a missing exception fails the comparison rather than passing silently.
    static std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no error>";
    }

    testsupport::TempDir _dir;
    engine::CapturingLog _log;
};

TEST_F(DataManagerImplTest, StoreWithoutFileStartsEmptyAndCreatesNothing) {
    DataManagerImpl store("quorvane_game_data", _dir.Path());
    EXPECT_EQ(store.Path(), (_dir / "quorvane_game_data.data").string());
    EXPECT_FALSE(store.HasData("Level_quorvane_level"));
    // A missing file is the normal first start, so it must produce neither a warning nor any other
    // line.
    EXPECT_TRUE(_log.Entries().empty());
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(DataManagerImplTest, SaveWritesCompactJsonInFirstInsertionOrder) {
    DataManagerImpl store("quorvane_game_data", _dir.Path());
    store.SetData("Level_quorvane_level", 4);
    store.SaveData();
    EXPECT_EQ(ReadFile(FileOf("quorvane_game_data")), "{\"Level_quorvane_level\":4}");

    // A whole float has to be written as 3.0 and not 3, because the decimal point is what makes it
    // come back as a floating value and not as an integer.
    store.SetData("whole", 3.0f);
    store.SetData("half", 12.5f);
    store.SetData("on", true);
    store.SetData("name", std::string("say \"hi\"\n"));
    store.SetData("Level_quorvane_level", -7);  // replaced in place, keeps its position
    store.SaveData();
    EXPECT_EQ(ReadFile(FileOf("quorvane_game_data")),
              "{\"Level_quorvane_level\":-7,\"whole\":3.0,\"half\":12.5,\"on\":true,"
              "\"name\":\"say \\\"hi\\\"\\n\"}");
    EXPECT_TRUE(_log.Contains("File saved at " + store.Path(), LogType::Log));
    // Atomic replacement leaves no temporary file behind.
    EXPECT_EQ(FolderEntries().size(), 1u);
}

// The kind of a value depends on where it came from. A value just set keeps the setter's type,
// such as int32, while one read from the file arrives as int64 or double. Code that reads values
// must therefore convert them with ToInt32 or ToFloat and not assume the type that was set.
TEST_F(DataManagerImplTest, ReloadedValuesHaveTheReaderKindsAndConvertBack) {
    {
        DataManagerImpl store("s", _dir.Path());
        store.SetData("int", 4);
        store.SetData("float", 3.0f);
        // 0.1 has no exact binary form, so this value shows that going through text and double
        // still ends at the same float.
        store.SetData("fraction", 0.1f);
        store.SetData("bool", false);
        store.SetData("text", std::string("caf\xC3\xA9"));
        EXPECT_TRUE(std::holds_alternative<std::int32_t>(store.GetData("int")));
        store.SaveData();
    }
    const std::string saved = ReadFile(FileOf("s"));
    DataManagerImpl store("s", _dir.Path());
    EXPECT_TRUE(_log.Contains("File loaded at " + store.Path(), LogType::Log));

    const DataValue i = store.GetData("int");
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(i));
    EXPECT_EQ(KOZ::PrototypeTemplate::ToInt32(i), 4);
    const DataValue f = store.GetData("float");
    ASSERT_TRUE(std::holds_alternative<double>(f));
    EXPECT_EQ(std::get<double>(f), 3.0);
    EXPECT_EQ(KOZ::PrototypeTemplate::ToFloat(store.GetData("fraction")), 0.1f);
    EXPECT_EQ(store.GetData("bool"), DataValue(false));
    EXPECT_EQ(store.GetData("text"), DataValue(std::string("caf\xC3\xA9")));

    // Reloaded doubles keep their shortest form, so an untouched store saves the same bytes.
    store.SaveData();
    EXPECT_EQ(ReadFile(FileOf("s")), saved);
}

// A member written as null counts as absent: HasData denies it and GetData refuses it with the
// same message as for an unknown key.
TEST_F(DataManagerImplTest, NullMemberIsNoValue) {
    WriteFile("s", "{\"gone\":null,\"kept\":1}");
    DataManagerImpl store("s", _dir.Path());
    EXPECT_FALSE(store.HasData("gone"));
    EXPECT_TRUE(store.HasData("kept"));
    EXPECT_EQ(Message([&] { (void)store.GetData("gone"); }),
              "The sDataManager does not contains this key. Use HasData() method before calling "
              "GetData()");
}

TEST_F(DataManagerImplTest, MissingKeysAndNullValuesAreRefusedWithExactMessages) {
    DataManagerImpl store("haptics_data", _dir.Path());
    EXPECT_THROW((void)store.GetData("haptics_on"), std::runtime_error);
    EXPECT_EQ(Message([&] { (void)store.GetData("haptics_on"); }),
              "The haptics_dataDataManager does not contains this key. Use HasData() method "
              "before calling GetData()");
    EXPECT_EQ(Message([&] { store.RemoveData("haptics_on"); }),
              "The haptics_dataDataManager does not contains this key");
    // An empty DataValue is refused with a different exception type than a missing key, and the
    // refused call must not leave the key behind.
    EXPECT_THROW(store.SetData("haptics_on", DataValue{}), std::invalid_argument);
    EXPECT_EQ(Message([&] { store.SetData("haptics_on", DataValue{}); }), "Object is null");
    EXPECT_FALSE(store.HasData("haptics_on"));
}

TEST_F(DataManagerImplTest, EverySetRaisesOnDataSetAfterTheValueIsStored) {
    DataManagerImpl store("s", _dir.Path());
    std::vector<std::string> seen;
    // The handler reads the key back from the store while it is being notified, which only works
    // if the value is stored before the event is raised. std::get expects an int32, so this test
    // may set nothing but ints.
    store.OnDataSet().Add([&](const std::string& key, const DataValue& data) {
        seen.push_back(key + "=" + std::to_string(std::get<std::int32_t>(data)) + " stored " +
                       std::to_string(KOZ::PrototypeTemplate::ToInt32(store.GetData(key))));
    });
    store.SetData("a", 1);
    store.SetData("a", 1);  // same value still raises
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1 stored 1", "a=1 stored 1"}));
}

TEST_F(DataManagerImplTest, RemovedKeyLeavesTheFileFormAndReturnsAtTheEnd) {
    DataManagerImpl store("s", _dir.Path());
    store.SetData("a", 1);
    store.SetData("b", 2);
    store.SetData("c", 3);
    store.RemoveData("a");
    EXPECT_FALSE(store.HasData("a"));
    // Removing a key gives up its position, so a goes to the end when it is set again, while b is
    // only replaced and stays first. The result is b, c, a.
    store.SetData("a", 4);
    store.SetData("b", 5);
    EXPECT_EQ(store.Serialize(), "{\"b\":5,\"c\":3,\"a\":4}");
}

TEST_F(DataManagerImplTest, DeleteSaveRemovesOnlyTheFile) {
    DataManagerImpl store("s", _dir.Path());
    // Deleting when no file exists is allowed and only logs a line.
    store.DeleteSave();
    EXPECT_TRUE(_log.Contains("No save file to delete", LogType::Log));

    store.SetData("a", 1);
    store.SaveData();
    store.DeleteSave();
    EXPECT_FALSE(fs::exists(FileOf("s")));
    EXPECT_TRUE(_log.Contains("File deleted at " + store.Path(), LogType::Log));
    EXPECT_TRUE(store.HasData("a"));
    // The values stayed in memory after the file was deleted, so the next save brings the file
    // back with them.
    store.SaveData();
    EXPECT_EQ(ReadFile(FileOf("s")), "{\"a\":1}");
}

TEST_F(DataManagerImplTest, StoresWithDifferentNamesNeverShareAFile) {
    DataManagerImpl game("quorvane_game_data", _dir.Path());
    DataManagerImpl haptics("haptics_data", _dir.Path());
    // Both stores use the same key with different types, so a shared file would show up as a wrong
    // value in one of them.
    game.SetData("k", 1);
    haptics.SetData("k", true);
    game.SaveData();
    haptics.SaveData();
    EXPECT_EQ(ReadFile(FileOf("quorvane_game_data")), "{\"k\":1}");
    EXPECT_EQ(ReadFile(FileOf("haptics_data")), "{\"k\":true}");
    EXPECT_EQ(DataManagerImpl("haptics_data", _dir.Path()).GetData("k"), DataValue(true));
}

TEST_F(DataManagerImplTest, SaveCreatesAMissingDataFolder) {
    // Neither of the two folder levels exists yet, so the save has to create both before it can
    // write.
    const fs::path folder = _dir / "nested" / "data";
    DataManagerImpl store("s", folder);
    store.SetData("a", 1);
    store.SaveData();
    EXPECT_EQ(ReadFile(folder / "s.data"), "{\"a\":1}");
}

TEST_F(DataManagerImplTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The cases include text that is not valid JSON and text that is valid but whose root is not
    // an object, such as [1,2]. Both kinds are treated alike: the whole file is put aside and
    // nothing is taken from it.
    const std::string cases[] = {
        "{\"Level_quorvane_level\":4",  // cut mid-write
        "{\"a\":1}}",                   // trailing garbage
        "",                             // empty
        "null",
        "[1,2]",
        "\"text\"",
        "\x89PNG\r\n\x1a\n",
        "{\"bad utf8\xFF\":1}",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        // The log and folder are shared by the rounds, and both are emptied so that exactly one
        // warning and one file put aside can be expected in each.
        _log.Clear();
        for (const auto& e : FolderEntries())
            fs::remove(e);
        // A neighbouring store's file, there to show that handling the damage touches only the
        // damaged store's own files.
        WriteFile("other", "{\"x\":1}");
        WriteFile("s", bytes);

        DataManagerImpl store("s", _dir.Path());
        EXPECT_FALSE(store.HasData("Level_quorvane_level"));
        EXPECT_FALSE(store.HasData("a"));
        // The file is moved and not copied, so its place stays empty until the next save.
        EXPECT_FALSE(fs::exists(FileOf("s")));
        const auto warnings = _log.Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(store.Path()), std::string::npos) << warnings[0];

        // The damaged bytes are kept beside it, untouched, and nothing else changed.
        std::vector<fs::path> aside;
        for (const auto& e : FolderEntries()) {
            if (e.filename().string().starts_with("s.data.corrupt-"))
                aside.push_back(e);
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), bytes);
        EXPECT_EQ(ReadFile(FileOf("other")), "{\"x\":1}");

        // The store is usable and saves normally.
        store.SetData("a", 2);
        store.SaveData();
        EXPECT_EQ(ReadFile(FileOf("s")), "{\"a\":2}");
        EXPECT_EQ(ReadFile(aside[0]), bytes);
    }
}

// Unlike a file that cannot be parsed, an object with some unsuitable members is used in part: a
// and b are loaded, while the nested object and the list are dropped. The original still has to be
// kept, since the store's rewritten file no longer holds them.
TEST_F(DataManagerImplTest, MembersTheStoreCannotHoldAreKeptAsideWithTheOriginal) {
    const std::string original = "{\"a\":1,\"nested\":{\"x\":1},\"list\":[1],\"b\":\"s\"}";
    WriteFile("s", original);
    DataManagerImpl store("s", _dir.Path());
    EXPECT_EQ(store.GetData("a"), DataValue(std::int64_t{1}));
    EXPECT_EQ(store.GetData("b"), DataValue(std::string("s")));
    EXPECT_FALSE(store.HasData("nested"));

    const auto warnings = _log.Messages(LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The dropped keys are named in the order they have in the file, joined by a comma and a
    // space.
    EXPECT_NE(warnings[0].find("nested, list"), std::string::npos) << warnings[0];
    // The readable values are in the store's file at once; the full original is beside it.
    EXPECT_EQ(ReadFile(FileOf("s")), "{\"a\":1,\"b\":\"s\"}");
    bool originalKept = false;
    for (const auto& e : FolderEntries()) {
        if (e.filename().string().starts_with("s.data.corrupt-")) {
            originalKept = ReadFile(e) == original;
        }
    }
    EXPECT_TRUE(originalKept);
}

TEST_F(DataManagerImplTest, TheWarningNamesSkippedKeysOnOneShortLine) {
    // Keys are the file's text: a control character or a huge list must not reach the log raw.
    std::string many = "{";
    // Each key is more than 50 characters long, so naming all thousand would take over 50,000
    // characters, far above the limit of 1000 checked below.
    for (int i = 0; i < 1000; ++i)
        many += "\"key" + std::to_string(i) + std::string(50, 'x') + "\":[],";
    many += "\"a\":1}";
    // The escapes are part of the JSON text, so the parsed key contains a real line break and an
    // escape character. The warning must not pass them on.
    const std::string cases[] = {"{\"line\\nbreak\\u001b[31m\":[1],\"a\":1}", many};
    for (const auto& original : cases) {
        SCOPED_TRACE(original.substr(0, 40));
        _log.Clear();
        for (const auto& e : FolderEntries())
            fs::remove(e);
        WriteFile("s", original);
        DataManagerImpl store("s", _dir.Path());
        EXPECT_EQ(store.GetData("a"), DataValue(std::int64_t{1}));
        const auto warnings = _log.Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(store.Path()), std::string::npos) << warnings[0];
        // Counts control characters. The cast to unsigned matters because char may be signed, and
        // bytes of 0x80 and above would then be negative and count as below 0x20.
        EXPECT_EQ(std::count_if(warnings[0].begin(), warnings[0].end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  0)
            << warnings[0];
        EXPECT_LT(warnings[0].size(), 1000u) << warnings[0];
    }
    // The log is cleared at the start of a round, so it still holds the warning of the last case.
    // With 1000 skipped keys and 992 left uncounted by name, eight are listed.
    EXPECT_NE(_log.Messages(LogType::Warning)[0].find("and 992 more"), std::string::npos);
}

// These files load without complaint, because a string or a large number is a valid value in
// itself. The damage only appears when a reader asks for a type the value cannot give; that read
// then drops the key, keeps the original aside and rewrites the file.
TEST_F(DataManagerImplTest, AValueItsReaderCannotTakeMarksTheFileDamaged) {
    using Reader = std::function<bool(IDataManager*)>;  // true when the key read as a value
    const Reader asInt = [](IDataManager* s) { return TryReadInt32(s, "k").has_value(); };
    const Reader asFloat = [](IDataManager* s) { return TryReadFloat(s, "k").has_value(); };
    const Reader asBool = [](IDataManager* s) { return TryReadBool(s, "k").has_value(); };
    struct Case {
        const char* Stored;
        Reader Read;
    };
    // The integer cases sit just outside the limits: int32 runs from -2147483648 to 2147483647.
    // 18446744073709551615 exceeds int64 as well, and 1e300 is a valid double but too large for a
    // float.
    const Case cases[] = {
        {"\"abc\"", asInt},
        {"1e20", asInt},
        {"-2147483649", asInt},
        {"2147483648", asInt},
        {"18446744073709551615", asInt},
        {"\"4x\"", asInt},
        {"\"lots\"", asFloat},
        {"1e300", asFloat},
        {"\"maybe\"", asBool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        _log.Clear();
        for (const auto& e : FolderEntries())
            fs::remove(e);
        const std::string original = std::string("{\"keep\":7,\"k\":") + c.Stored + "}";
        WriteFile("s", original);

        DataManagerImpl store("s", _dir.Path());
        EXPECT_FALSE(c.Read(&store));
        EXPECT_FALSE(store.HasData("k"));
        // The first read has already removed the key, so this one must not add a second warning or
        // put another file aside.
        EXPECT_FALSE(c.Read(&store));  // gone: a second read is a plain miss
        const auto warnings = _log.Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(store.Path()), std::string::npos) << warnings[0];
        // The spaces around the key make sure it appears as a word of its own and not as a letter
        // inside the path.
        EXPECT_NE(warnings[0].find(" k "), std::string::npos) << warnings[0];

        // The good values are in the file at once; the next save leaves the original alone.
        EXPECT_EQ(ReadFile(FileOf("s")), "{\"keep\":7}");
        store.SetData("k", 1);
        store.SaveData();
        EXPECT_EQ(ReadFile(FileOf("s")), "{\"keep\":7,\"k\":1}");
        std::vector<fs::path> aside;
        for (const auto& e : FolderEntries()) {
            if (e.filename().string().starts_with("s.data.corrupt-"))
                aside.push_back(e);
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), original);
    }
}

// With no file on disk there is nothing to put aside, and dropping the value must not create a
// file either.
TEST_F(DataManagerImplTest, ADamagedValueSetInMemoryOnlyIsDroppedWithoutAFile) {
    DataManagerImpl store("s", _dir.Path());
    store.SetData("k", std::string("abc"));
    EXPECT_FALSE(TryReadInt32(&store, "k").has_value());
    EXPECT_FALSE(store.HasData("k"));
    EXPECT_TRUE(FolderEntries().empty());
}

TEST(DataValueConversionTest, ToInt32) {
    using KOZ::PrototypeTemplate::ToInt32;
    struct Case {
        DataValue value;
        std::int32_t expected;
    };
    // Floating values round to the nearest integer and exact halves go to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4, while -1.5 gives -2. Spaces around a number in text are
    // ignored, and an empty DataValue converts to 0.
    const Case cases[] = {
        {DataValue(5), 5},
        {DataValue(std::int64_t{-5}), -5},
        {DataValue(2.5), 2},  // half to even
        {DataValue(3.5), 4},
        {DataValue(-1.5f), -2},
        {DataValue(true), 1},
        {DataValue(std::string(" 42 ")), 42},
        {DataValue(std::string("-7")), -7},
        {DataValue{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToInt32(c.value), c.expected);
    // A number outside int32 and a text that is no number raise different exception types, neither
    // derived from the other, so callers can tell them apart.
    EXPECT_THROW(ToInt32(DataValue(std::int64_t{1} << 40)), std::out_of_range);
    EXPECT_THROW(ToInt32(DataValue(1e10)), std::out_of_range);
    EXPECT_THROW(ToInt32(DataValue(std::string("4x"))), std::runtime_error);
    EXPECT_THROW(ToInt32(DataValue(std::string(""))), std::runtime_error);
}

TEST(DataValueConversionTest, ToFloatAndToBool) {
    using KOZ::PrototypeTemplate::ToBool;
    using KOZ::PrototypeTemplate::ToFloat;
    EXPECT_EQ(ToFloat(DataValue(0.1)), 0.1f);
    EXPECT_EQ(ToFloat(DataValue(std::int64_t{3})), 3.0f);
    EXPECT_EQ(ToFloat(DataValue(std::string("12.5"))), 12.5f);
    EXPECT_THROW(ToFloat(DataValue(std::string("x"))), std::runtime_error);
    EXPECT_TRUE(ToBool(DataValue(true)));
    // Any number other than zero would read as true in the usual sense; here 2 does and 0.0 does
    // not.
    EXPECT_TRUE(ToBool(DataValue(std::int64_t{2})));
    EXPECT_FALSE(ToBool(DataValue(0.0)));
    // The capital letter is accepted, but other words such as yes are refused with an exception
    // and not read as false.
    EXPECT_TRUE(ToBool(DataValue(std::string("True"))));
    EXPECT_FALSE(ToBool(DataValue(std::string("false"))));
    EXPECT_FALSE(ToBool(DataValue{}));
    EXPECT_THROW(ToBool(DataValue(std::string("yes"))), std::runtime_error);
}

}  // namespace
