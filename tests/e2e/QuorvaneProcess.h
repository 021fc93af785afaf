// The built quorvane as a child process, for the end-to-end tests: started with its standard
// output and error in files, polled, waited for or killed; killed when the test lets go of it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

/// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class QuorvaneProcess {
public:
    /// Starts QUORVANE_BINARY with `args`; its standard output goes to `outFile`, its standard
    /// error to `errFile` (both truncated). The environment is this process's, without the
    /// variables named in `unset` (a run without a display leaves out DISPLAY).
    QuorvaneProcess(const std::vector<std::string>& args, const std::filesystem::path& outFile,
                    const std::filesystem::path& errFile,
                    const std::vector<std::string>& unset = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argvText{QUORVANE_BINARY};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            bool keep = true;
            for (const std::string& name : unset)
                keep = keep && entry.rfind(name + "=", 0) != 0;
            if (keep)
                env.push_back(*e);
        }
        env.push_back(nullptr);
        if (posix_spawn(&_pid, QUORVANE_BINARY, &actions, nullptr, argv.data(), env.data()) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~QuorvaneProcess() { Kill(); }
    QuorvaneProcess(const QuorvaneProcess&) = delete;
    QuorvaneProcess& operator=(const QuorvaneProcess&) = delete;

    bool Started() const { return _pid > 0; }
    /// True once the process has ended (it is reaped then).
    bool Exited() {
        if (_pid <= 0 || _reaped)
            return true;
        if (waitpid(_pid, &_status, WNOHANG) == _pid)
            _reaped = true;
        return _reaped;
    }
    /// True when the process was still running and is now killed.
    bool Kill() {
        if (Exited())
            return false;
        ::kill(_pid, SIGKILL);
        Wait();
        return true;
    }
    /// Waits for the end; the exit code, or -1 for a process that did not exit by itself.
    int Wait() {
        if (_pid <= 0)
            return -1;
        if (!_reaped) {
            waitpid(_pid, &_status, 0);
            _reaped = true;
        }
        return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
    }

private:
    pid_t _pid = -1;
    int _status = 0;
    bool _reaped = false;
};

}  // namespace e2e
