// The platform log: where the engine, the kits and the game write their lines (plain, warning,
// error). The desktop writes to standard error; tests capture the lines.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a platform log line.
enum class LogType { Log, Warning, Error };

/// Receiver of platform log lines.
class ILog {
public:
    virtual ~ILog() = default;
    /// Writes one line of the given severity.
    virtual void Write(LogType type, std::string_view message) = 0;

    void Log(std::string_view message) { Write(LogType::Log, message); }
    void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
    void LogError(std::string_view message) { Write(LogType::Error, message); }
};

/// Writes every line to standard error, warnings and errors marked as such.
class StdErrLog final : public ILog {
public:
    void Write(LogType type, std::string_view message) override;
};

/// Discards every line.
class NullLog final : public ILog {
public:
    void Write(LogType, std::string_view) override {}
};

/// Keeps every line in memory so that tests can read them back.
class CapturingLog final : public ILog {
public:
    struct Entry {
        LogType Type;
        std::string Message;
    };

    void Write(LogType type, std::string_view message) override;

    const std::vector<Entry>& Entries() const { return _entries; }
    /// Lines of one severity, in the order written.
    std::vector<std::string> Messages(LogType type) const;
    /// True when a line of the given severity contains the text.
    bool Contains(std::string_view text, LogType type) const;
    /// True when any line contains the text.
    bool Contains(std::string_view text) const;
    void Clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
};

/// The message of a caught exception for a log line; "unknown exception" for one that is not
/// a std::exception.
std::string DescribeException(std::exception_ptr error);

}  // namespace engine
