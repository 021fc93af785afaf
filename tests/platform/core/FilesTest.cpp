/*
 * Checks atomic writes, reads, the clearing of leftover temporaries and the change observer on
 * real files in a temporary folder. A global error number makes the fsync defined here fail on
 * demand, so a test that sets it has to set it back to zero before later writes can succeed. The
 * observer test collects paths in a second global, which it clears before it installs the
 * recorder.
 */
#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {
// When set, fsync fails with this error instead of flushing.
int g_fsyncFailure = 0;
}  // namespace

// The test binary's fsync stands in front of the C library's so that a failing flush can be
// staged on any file system.
extern "C" int fsync(int fd) {
    if (g_fsyncFailure != 0) {
        errno = g_fsyncFailure;
        return -1;
    }
    using Fsync = int (*)(int);
    // RTLD_NEXT looks up the definition that comes after this one; calling fsync by name here
    // would only recurse. The static keeps the result, so the lookup happens once.
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

namespace files = engine::files;

// The iterator's own descriptor on the folder is counted too. It adds the same to each call, so
// compare two counts rather than reading one by itself.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesTest, AFailedFlushClosesAndRemovesTheTemporaryAndKeepsTheOldFile) {
    testsupport::TempDir dir;
    files::WriteAtomically(dir / "store.data", "old");
    const std::size_t before = OpenDescriptors();
    g_fsyncFailure = EIO;
    try {
        files::WriteAtomically(dir / "store.data", "new");
        ADD_FAILURE() << "a failed flush was reported as success";
    } catch (const std::runtime_error& e) {
        // This is the C library's text for EIO, so the exception has to carry the cause of the
        // failed flush.
        EXPECT_NE(std::string(e.what()).find("Input/output error"), std::string::npos) << e.what();
    }
    g_fsyncFailure = 0;
    EXPECT_EQ(OpenDescriptors(), before) << "the temporary file's descriptor leaked";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"store.data"});
    EXPECT_EQ(files::ReadAll(dir / "store.data"), "old");
}

TEST(FilesTest, ReadIfExistsTellsAMissingFileFromOneThatCannotBeRead) {
    testsupport::TempDir dir;
    EXPECT_EQ(files::ReadIfExists(dir / "missing"), std::nullopt);
    // The explicit length keeps the zero byte inside the string; built from the literal alone it
    // would end after "a".
    const std::string bytes("a\0b\xff", 4);
    files::WriteAtomically(dir / "present", bytes);
    EXPECT_EQ(files::ReadIfExists(dir / "present"), bytes);
    files::WriteAtomically(dir / "empty", "");
    EXPECT_EQ(files::ReadIfExists(dir / "empty"), "");

    std::filesystem::create_directory(dir / "folder");
    EXPECT_THROW(files::ReadIfExists(dir / "folder"), std::runtime_error);
    // Here a regular file stands where a folder is needed. That is a failure to read, not a
    // missing file, so it must throw instead of giving nullopt.
    EXPECT_THROW(files::ReadIfExists(dir / "present" / "inside"), std::runtime_error);
}

TEST(FilesTest, StaleTemporariesOfKilledWritesAreRemovedAndNothingElse) {
    testsupport::TempDir dir;
    // Near misses of the temporary pattern: no leading dot, no number after "tmp-", or a letter
    // behind the digits.
    const std::vector<std::string> kept = {
        ".hidden",     ".store.data.tmp-", ".store.data.tmp-12x",
        "notes.tmp-3", "store.data",       "store.data.corrupt-20261224T120000Z",
    };
    for (const auto& name : kept)
        std::ofstream(dir / name) << "x";
    std::ofstream(dir / ".store.data.tmp-123456") << "half";
    std::ofstream(dir / ".game_event_iid.dat.tmp-9") << "half";
    // The name fits the pattern, but it is a folder and so has to stay.
    std::filesystem::create_directory(dir / ".folder.tmp-7");

    EXPECT_EQ(files::RemoveStaleTemporaries(dir.Path()), 2u);
    std::vector<std::string> expected = kept;
    expected.push_back(".folder.tmp-7");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
    EXPECT_EQ(files::RemoveStaleTemporaries(dir / "missing"), 0u);
}

}  // namespace

namespace {
std::vector<std::filesystem::path> g_changed;
void RecordChange(const std::filesystem::path& path) {
    g_changed.push_back(path);
}
}  // namespace

// The browser build persists its folder from this observer: it must hear of every replaced and
// moved-aside file, and of nothing that failed.
TEST(FilesTest, TheChangeObserverHearsOfEveryCompletedChangeAndNoFailedOne) {
    testsupport::TempDir dir;
    g_changed.clear();
    files::SetChangeObserver(&RecordChange);
    files::WriteAtomically(dir.Path() / "a.json", "{}");
    // The observer gets the new name of a file moved aside, which is why the returned path is kept
    // for the comparison.
    const auto aside = files::MoveAside(dir.Path() / "a.json");
    g_fsyncFailure = EIO;
    EXPECT_THROW(files::WriteAtomically(dir.Path() / "b.json", "{}"), std::runtime_error);
    g_fsyncFailure = 0;
    EXPECT_THROW(files::WriteAtomically(dir.Path() / "missing" / "c.json", "{}"),
                 std::runtime_error);
    // Taken out before the last write, so "d.json" goes unrecorded and later tests do not add to
    // the list.
    files::SetChangeObserver(nullptr);
    files::WriteAtomically(dir.Path() / "d.json", "{}");
    EXPECT_EQ(g_changed, (std::vector<std::filesystem::path>{dir.Path() / "a.json", aside}));
}
