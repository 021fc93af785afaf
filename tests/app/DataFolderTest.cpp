#include "app/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "support/TempDir.h"

namespace {

using engine::DataFolder;
using engine::DataFolderError;

engine::EnvironmentLookup EnvOf(const std::map<std::string, std::string>& vars) {
    return [vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(DataFolderTest, PicksTheFirstSourceThatNamesAFolder) {
    struct Case {
        const char* What;
        std::optional<std::filesystem::path> CommandLine;
        std::map<std::string, std::string> Env;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"command line wins",
         "/srv/cl",
         {{"QUORVANE_DATA_DIR", "/srv/env"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
         "/srv/cl"},
        {"trailing separator dropped", "/srv/cl/", {}, "/srv/cl"},
        {"variable next",
         std::nullopt,
         {{"QUORVANE_DATA_DIR", "/srv/env"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
         "/srv/env"},
        {"empty variable is unset",
         std::nullopt,
         {{"QUORVANE_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
         "/x/quorvane"},
        {"relative XDG ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/h"}},
         "/h/.local/share/quorvane"},
        {"home last", std::nullopt, {{"HOME", "/h"}}, "/h/.local/share/quorvane"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataFolder::Resolve(c.CommandLine, EnvOf(c.Env)).string(), c.Expected) << c.What;
    }
}

TEST(DataFolderTest, RelativeCommandLineFolderBecomesAbsolute) {
    const auto p = DataFolder::Resolve(std::filesystem::path("saves/./a"), EnvOf({}));
    EXPECT_TRUE(p.is_absolute());
    EXPECT_EQ(p, (std::filesystem::current_path() / "saves" / "a"));
}

TEST(DataFolderTest, NothingToGoOnIsAnError) {
    EXPECT_THROW(DataFolder::Resolve(std::nullopt, EnvOf({})), DataFolderError);
    EXPECT_THROW(DataFolder::Resolve(std::filesystem::path(""), EnvOf({{"HOME", "/h"}})),
                 DataFolderError);
}

TEST(DataFolderTest, PrepareCreatesMissingFolders) {
    testsupport::TempDir tmp;
    const auto folder =
        DataFolder::Prepare(std::nullopt, EnvOf({{"XDG_DATA_HOME", (tmp / "xdg").string()}}));
    EXPECT_EQ(folder, tmp.Path() / "xdg" / "quorvane");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // An existing folder is fine as it is.
    EXPECT_EQ(DataFolder::Prepare(folder, EnvOf({})), folder);
}

TEST(DataFolderTest, PrepareRefusesAFileAndNamesTheOption) {
    testsupport::TempDir tmp;
    std::ofstream(tmp / "taken") << "x";
    for (const auto& target : {tmp / "taken", tmp / "taken" / "below"}) {
        try {
            DataFolder::Prepare(target, EnvOf({}));
            ADD_FAILURE() << "accepted " << target;
        } catch (const DataFolderError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("--data-dir: ", 0), 0u) << what;
            EXPECT_NE(what.find(target.string()), std::string::npos) << what;
        }
    }
}

}  // namespace
