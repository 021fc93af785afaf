/*
 * File helpers for saved data: whole-file writes through a temporary, two ways of reading, and
 * clean-up of what failed or interrupted writes leave. A write fills a hidden temporary beside the
 * target and renames it over the target, so readers find either the old content or the new. The
 * sweep recognises those temporaries by name alone, so the naming and the sweep must change
 * together. One process-wide observer hears of each path that a write or a move aside has put in
 * place.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <stdexcept>

namespace engine::files {

namespace {
ChangeObserver g_changeObserver = nullptr;

void Changed(const std::filesystem::path& path) {
    if (g_changeObserver != nullptr)
        g_changeObserver(path);
}

// Reads errno, so call it before any clean-up: close and unlink may overwrite the value.
std::runtime_error Failure(const std::string& what, const std::filesystem::path& path) {
    return std::runtime_error(what + " '" + path.string() + "': " + std::strerror(errno));
}
}  // namespace

// Throws on failure after removing its temporary, with the target untouched and the observer not
// called. The folder must already exist; empty input gives an empty file.
void WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
    // In the target's own folder because rename cannot cross file systems; the random number keeps
    // two writers from sharing a temporary.
    const auto tmp = dir / ("." + path.filename().string() + ".tmp-" + std::to_string(rd()));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Failure("cannot create", tmp);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const auto err = Failure("cannot write", tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            throw err;
        }
        // A write may take fewer bytes than asked; the next pass continues from here.
        written += static_cast<std::size_t>(n);
    }
    // The descriptor is closed whatever fsync says: a failed flush must not leak it.
    const bool synced = ::fsync(fd) == 0;
    // Kept because close may change errno before the message is built.
    const int syncErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        if (!synced)
            errno = syncErrno;
        const auto err = Failure("cannot flush", tmp);
        ::unlink(tmp.c_str());
        throw err;
    }
    // Comes after the flush and close, so the old file is replaced only by one whose bytes were
    // written out in full.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const auto err = Failure("cannot replace", path);
        ::unlink(tmp.c_str());
        throw err;
    }
    Changed(path);
}

void SetChangeObserver(ChangeObserver observer) {
    g_changeObserver = observer;
}

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return data;
}

// Only a missing file gives nullopt; other failures throw, so a caller cannot mistake an
// unreadable file for an absent one. ReadAll returns nullopt for both.
std::optional<std::string> ReadIfExists(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw Failure("cannot open", path);
    }
    std::string data;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const auto err = Failure("cannot read", path);
            ::close(fd);
            throw err;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// Returns how many files it deleted. A temporary still being written looks the same as a leftover,
// so run this while no write to the folder is under way.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return 0;
    // Stepped with an error code: a folder that cannot be listed further ends the sweep quietly.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // The names WriteAtomically gives: ".NAME.tmp-<digits>".
        const auto mark = name.rfind(".tmp-");
        // For ".save.json.tmp-42" the mark is at 10 and the digits start at 15, so it matches.
        // ".tmp-42" (mark at 0) and ".save.json.tmp-" (no digits) are kept.
        if (name[0] != '.' || mark == std::string::npos || mark == 0 || mark + 5 == name.size() ||
            name.find_first_not_of("0123456789", mark + 5) != std::string::npos)
            continue;
        if (!entry.is_regular_file(ec))
            continue;
        if (std::filesystem::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path MoveAside(const std::filesystem::path& path) {
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    // The stamp counts whole seconds, so a second move within the same one gets "-1", then "-2",
    // instead of replacing the earlier copy.
    for (int i = 1; std::filesystem::exists(target); ++i)
        target = base + "-" + std::to_string(i);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        throw std::runtime_error("cannot move aside '" + path.string() + "': " + ec.message());
    }
    // The observer is given the new name, not the path that was vacated.
    Changed(target);
    return target;
}

}  // namespace engine::files
