// The platform log of the desktop and headless runner: every line to standard error, warnings and
// errors marked; quietened, only warnings and errors are shown. Counts what it was given so the
// runner's summary can say how many warnings and errors a run produced.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/core/Log.h"

namespace engine {

class ConsoleLog final : public ILog {
public:
    /// `out` is where lines go (standard error unless a test passes a file).
    explicit ConsoleLog(bool quiet = false, std::FILE* out = stderr) : _quiet(quiet), _out(out) {}

    void Write(LogType type, std::string_view message) override;

    /// When quiet, plain lines are dropped (still counted).
    void SetQuiet(bool quiet) { _quiet = quiet; }
    bool Quiet() const { return _quiet; }

    int Lines() const { return _lines; }
    int Warnings() const { return _warnings; }
    int Errors() const { return _errors; }

private:
    bool _quiet;
    std::FILE* _out;
    int _lines = 0;
    int _warnings = 0;
    int _errors = 0;
};

}  // namespace engine
