// What every fuzz target shares: the check that stops a run on a broken promise, a scratch folder
// for readers that take a file, and the checks of a refusal's message.
//
// A target is one file that defines LLVMFuzzerTestOneInput and calls the entry point the program
// uses on those bytes. Built with clang's libFuzzer (the "fuzz" preset, scripts/fuzz.sh) it is a
// coverage-guided fuzzer; in the normal test build ReplayMain.cpp gives it a main() that feeds it
// the kept inputs of tests/fuzz/corpus/NAME, so every input that once broke a reader is read
// again by every test run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

/// Prints what broke and aborts: libFuzzer keeps the input as a crash, the replay fails.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

/// The input as text (any bytes).
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A folder of this process's own, made on first use and removed at exit, for readers that take
/// a file. In memory (/dev/shm) where the machine has it.
const std::filesystem::path& Scratch();
/// A fresh, empty folder `name` inside Scratch() (emptied when it exists).
std::filesystem::path FreshFolder(const std::string& name);
/// Writes `bytes` to `path` (replacing it), creating its folder.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

/// A refusal's message must name the file it refuses, be valid UTF-8 and hold no control
/// characters (it goes to the log and the terminal as one line).
void CheckRefusal(std::string_view message, const std::string& file);
/// A line for the log or the terminal: valid UTF-8, no control characters but tabs, and at most
/// `maxBytes` long (a message quotes at most a short excerpt of what it read).
void CheckLogLine(std::string_view line, std::size_t maxBytes = 4096);

}  // namespace fuzz

/// Stops the run unless `cond` holds.
#define QV_FUZZ_CHECK(cond, detail)                                                          \
    do {                                                                                     \
        if (!(cond))                                                                         \
            ::fuzz::Fail("check failed: " #cond " at " __FILE__ ":" QV_FUZZ_LINE, (detail)); \
    } while (false)
#define QV_FUZZ_STR2(x) #x
#define QV_FUZZ_STR(x) QV_FUZZ_STR2(x)
#define QV_FUZZ_LINE QV_FUZZ_STR(__LINE__)
