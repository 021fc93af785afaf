/*
 * Gives fuzz targets a per-process scratch folder, file writing and message checks, with every
 * broken check ending in one aborting failure call. The folder is created on the first request for
 * it and kept in a static holder that deletes it at normal exit. Fresh subfolders are made inside
 * it, so a target can start each input without files from the last one. The refusal check first
 * applies the log line check, then looks for the file's name.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/json/ObjectStream.h"

namespace fuzz {

namespace {

// The process id keeps targets running side by side apart. Ids get reused, so a folder left under
// the same name is deleted first.
std::filesystem::path MakeScratch() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("qv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

struct ScratchHolder {
    std::filesystem::path Folder = MakeScratch();
    // Uses the error_code overload because an exception leaving a destructor would terminate the
    // process. An abort skips static destructors, so after Fail the folder stays on disk.
    ~ScratchHolder() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
};

}  // namespace

void Fail(std::string_view what, std::string_view detail) {
    // The precision argument bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty())
        std::fprintf(stderr, "fuzz:   %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::fflush(stderr);
    std::abort();
}

const std::filesystem::path& Scratch() {
    static ScratchHolder holder;
    return holder.Folder;
}

std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path folder = Scratch() / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // tested next.
    out.close();
    if (!out)
        Fail("cannot write the scratch file", path.string());
}

void CheckLogLine(std::string_view line, std::size_t maxBytes) {
    if (!engine::serialization::IsValidUtf8(line))
        Fail("a message is not valid UTF-8", line);
    for (const char c : line) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character; unsigned it is 195. Newlines (0x0A) are refused.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            Fail("a message holds a control character", line);
    }
    if (line.size() > maxBytes)
        Fail("a message is too long (" + std::to_string(line.size()) + " bytes)",
             line.substr(0, 200));
}

void CheckRefusal(std::string_view message, const std::string& file) {
    CheckLogLine(message);
    if (message.find(file) == std::string_view::npos)
        Fail("a refusal does not name its file " + file, message);
}

}  // namespace fuzz
