#include "platform/web/PersistentFolder.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "WebTestSupport.h"
#include "platform/core/Files.h"

namespace {

namespace web = engine::web;
namespace files = engine::files;

// clang-format off
EM_JS(void, folder_mount, (const char* path), {
    var at = UTF8ToString(path);
    try { FS.mkdir(at); } catch (e) {}
    FS.mount(IDBFS, {}, at);
});
EM_JS(void, folder_unmount, (const char* path), { FS.unmount(UTF8ToString(path)); });
EM_JS(void, folder_mkdir, (const char* path), { FS.mkdir(UTF8ToString(path)); });
EM_JS(void, folder_load_start, (), {
    Module.qvLoaded = false;
    FS.syncfs(true, function(error) { Module.qvLoaded = !error; });
});
EM_JS(int, folder_loaded, (), { return Module.qvLoaded ? 1 : 0; });
EM_JS(int, folder_idle, (), {
    var state = Module.qvSyncState;
    return !state || (!state.running && !state.queued) ? 1 : 0;
});
EM_JS(int, folder_js_counter, (const char* name), { return Module.qvSyncs[UTF8ToString(name)]; });
EM_JS(void, folder_dispatch, (int onDocument, const char* type), {
    (onDocument ? document : window).dispatchEvent(new Event(UTF8ToString(type)));
});
EM_JS(void, folder_hide_page, (), {
    Object.defineProperty(document, "visibilityState", {configurable: true, value: "hidden"});
    document.dispatchEvent(new Event("visibilitychange"));
    delete document.visibilityState;
});
// The storage refuses the next copy (as a full quota would); console.error is recorded.
// With `atOnce` the copy throws as it starts instead.
EM_JS(void, folder_refuse_next_copy, (int atOnce), {
    var real = FS.syncfs;
    FS.syncfs = function(populate, callback) {
        FS.syncfs = real;
        if (atOnce) throw new Error("QuotaExceededError");
        setTimeout(function() { callback(new Error("QuotaExceededError")); }, 0);
    };
    Module.qvErrors = [];
    var log = console.error;
    console.error = function(text) { Module.qvErrors.push(String(text)); log.apply(console, arguments); };
    Module.qvRestoreConsole = function() { console.error = log; };
});
EM_JS(void, folder_set_unreadable, (int unreadable), {
    Module.qvStoreUnreadable = unreadable ? "InvalidStateError" : undefined;
});
EM_JS(int, folder_errors_logged, (), {
    Module.qvRestoreConsole();
    return Module.qvErrors.filter(function(t) {
        return t.indexOf("could not be saved") >= 0 && t.indexOf("QuotaExceededError") >= 0;
    }).length;
});
// clang-format on

// A fresh IndexedDB-backed folder per test, mounted and loaded as the page does before main.
class PersistentFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int next = 0;
        folder = "/persist-" + std::to_string(++next);
        folder_mount(folder.c_str());
        ASSERT_TRUE(Load());
        web::PersistFolder(folder);
        ASSERT_TRUE(Idle());
        started = web::FolderSyncsStarted();
        completed = web::FolderSyncsCompleted();
    }
    void TearDown() override {
        Idle();
        files::SetChangeObserver(nullptr);
        folder_unmount(folder.c_str());
    }

    // Waits until no copy runs or is queued.
    static bool Idle() {
        return webtest::PumpUntil([] { return folder_idle() != 0; });
    }

    // Reads the folder back from IndexedDB into memory.
    static bool Load() {
        folder_load_start();
        return webtest::PumpUntil([] { return folder_loaded() != 0; });
    }

    // Drops the folder's memory copy and loads it again from IndexedDB.
    bool Reload() {
        folder_unmount(folder.c_str());
        folder_mount(folder.c_str());
        return Load();
    }

    std::string folder;
    int started = 0;
    int completed = 0;
};

TEST_F(PersistentFolderTest, AWrittenFileIsCopiedToTheBrowsersStorage) {
    EXPECT_FALSE(files::ReadAll(folder + "/progress.json"));
    files::WriteAtomically(folder + "/progress.json", "{\"level\":3}");
    EXPECT_EQ(web::FolderSyncsStarted(), started + 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(web::FolderSyncsCompleted(), completed + 1);
    EXPECT_EQ(folder_js_counter("started"), web::FolderSyncsStarted());
    EXPECT_EQ(folder_js_counter("completed"), web::FolderSyncsCompleted());

    ASSERT_TRUE(Reload());
    EXPECT_EQ(files::ReadAll(folder + "/progress.json"), "{\"level\":3}");
}

TEST_F(PersistentFolderTest, ChangesDuringACopyQueueExactlyOneMore) {
    files::WriteAtomically(folder + "/a.json", "a");
    EXPECT_EQ(web::FolderSyncsStarted(), started + 1);
    // Plain writes (no fsync, which yields to the browser in this build) while the copy runs.
    for (const char* name : {"b", "c", "d", "e"}) {
        std::ofstream(folder + "/" + name + ".json") << name;
        web::SyncFolderNow();
    }
    EXPECT_EQ(web::FolderSyncsStarted(), started + 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(web::FolderSyncsStarted(), started + 2);
    EXPECT_EQ(web::FolderSyncsCompleted(), completed + 2);

    ASSERT_TRUE(Reload());
    for (const char* name : {"a", "b", "c", "d", "e"})
        EXPECT_EQ(files::ReadAll(folder + "/" + name + ".json"), name) << name;
}

TEST_F(PersistentFolderTest, ChangesOutsideTheFolderCopyNothing) {
    folder_mkdir((folder + "-sibling").c_str());
    files::WriteAtomically(folder + "-sibling/x.json", "x");  // shares the folder's name prefix
    files::WriteAtomically("/tmp/y.json", "y");
    webtest::Pause(20);
    EXPECT_EQ(web::FolderSyncsStarted(), started);
    folder_mkdir((folder + "/sub").c_str());
    files::WriteAtomically(folder + "/sub/../z.json", "z");
    EXPECT_EQ(web::FolderSyncsStarted(), started + 1);
}

TEST_F(PersistentFolderTest, AHiddenOrClosedPageStartsACopy) {
    folder_dispatch(1, "visibilitychange");  // still visible
    EXPECT_EQ(web::FolderSyncsStarted(), started);
    folder_dispatch(0, "pagehide");
    EXPECT_EQ(web::FolderSyncsStarted(), started + 1);
    ASSERT_TRUE(Idle());
    folder_hide_page();
    EXPECT_EQ(web::FolderSyncsStarted(), started + 2);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(web::FolderSyncsCompleted(), completed + 2);
}

TEST_F(PersistentFolderTest, AFailedCopyIsCountedAndLoggedAndTheNextChangeCopiesAgain) {
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "throws as it starts" : "fails in its callback");
        const int failed = folder_js_counter("failed");
        const int completedBefore = web::FolderSyncsCompleted();
        const std::string lost = folder + (atOnce ? "/lost-at-once.json" : "/lost.json");
        const std::string kept = folder + (atOnce ? "/kept-at-once.json" : "/kept.json");
        folder_refuse_next_copy(atOnce);
        files::WriteAtomically(lost, "1");
        ASSERT_TRUE(Idle());
        EXPECT_EQ(folder_js_counter("failed"), failed + 1);
        EXPECT_EQ(web::FolderSyncsCompleted(), completedBefore);
        EXPECT_EQ(folder_errors_logged(), 1);

        files::WriteAtomically(kept, "2");
        ASSERT_TRUE(Idle());
        EXPECT_EQ(web::FolderSyncsCompleted(), completedBefore + 1);
        ASSERT_TRUE(Reload());
        EXPECT_EQ(files::ReadAll(lost), "1");  // the next copy carried it too
        EXPECT_EQ(files::ReadAll(kept), "2");
    }
}

// A store the page could not load at the start must not be overwritten by the empty folder the
// game then began with: IDBFS's copy deletes whatever the memory folder lacks.
TEST_F(PersistentFolderTest, AStoreThatCouldNotBeLoadedIsNeverOverwritten) {
    files::WriteAtomically(folder + "/progress.json", "{\"level\":7}");
    ASSERT_TRUE(Idle());
    std::remove((folder + "/progress.json").c_str());  // as if the load had found nothing

    folder_set_unreadable(1);
    const int failed = folder_js_counter("failed");
    const int startedBefore = web::FolderSyncsStarted();
    // A plain write and the copy it asks for (WriteAtomically's fsync copies the whole folder
    // by itself in this test program's build).
    std::ofstream(folder + "/other.json") << "{}";
    web::SyncFolderNow();
    folder_dispatch(0, "pagehide");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(web::FolderSyncsStarted(), startedBefore);
    EXPECT_EQ(folder_js_counter("failed"), failed + 2);
    folder_set_unreadable(0);

    ASSERT_TRUE(Reload());
    EXPECT_EQ(files::ReadAll(folder + "/progress.json"), "{\"level\":7}");
}

}  // namespace
