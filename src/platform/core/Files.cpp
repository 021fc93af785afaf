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
std::runtime_error Failure(const std::string& what, const std::filesystem::path& path) {
    return std::runtime_error(what + " '" + path.string() + "': " + std::strerror(errno));
}
}  // namespace

void WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device rd;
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
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const auto err = Failure("cannot flush", tmp);
        ::unlink(tmp.c_str());
        throw err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const auto err = Failure("cannot replace", path);
        ::unlink(tmp.c_str());
        throw err;
    }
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
    for (int i = 1; std::filesystem::exists(target); ++i)
        target = base + "-" + std::to_string(i);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        throw std::runtime_error("cannot move aside '" + path.string() + "': " + ec.message());
    }
    return target;
}

}  // namespace engine::files
