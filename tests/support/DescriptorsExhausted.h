// Takes every free file descriptor below a lowered limit for its lifetime, so that the next open
// in the process fails with EMFILE ("too many open files"); restores both when it goes away.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &_saved);
        rlimit lowered = _saved;
        lowered.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            _held.push_back(fd);
    }
    ~DescriptorsExhausted() {
        for (int fd : _held)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &_saved);
    }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

private:
    rlimit _saved{};
    std::vector<int> _held;
};

}  // namespace testsupport
