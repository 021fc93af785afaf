// The desktop's preferences file (engine::FilePreferences) holding the input, opened as the
// desktop services open it: a file it cannot read is moved aside, untouched, with a warning
// naming it, and the preferences start empty; one it reads is left as it is; nothing else in the
// folder is touched; and what it holds, saved and read again, is the same.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/core/Preferences.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "preferences.txt";  // DesktopServices::PreferencesFileName
constexpr const char* kOtherFile = "other.txt";
constexpr const char* kOtherBytes = "QVPREFS 1\ni\tx\t1\n";

std::string Read(const fs::path& path) {
    return engine::files::ReadAll(path).value_or("<missing>");
}

bool SameValue(const engine::MemoryPreferences::Value& a,
               const engine::MemoryPreferences::Value& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa != nullptr && fb != nullptr && std::isnan(*fa))
        return std::isnan(*fb) && std::signbit(*fa) == std::signbit(*fb);
    if (fa != nullptr && fb != nullptr)
        return std::memcmp(fa, fb, sizeof *fa) == 0;  // -0 stays -0
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fs::path folder = fuzz::FreshFolder("preferences");
    const fs::path file = folder / kFileName;
    fuzz::WriteFile(folder / kOtherFile, kOtherBytes);
    fuzz::WriteFile(file, bytes);

    engine::FilePreferences preferences(file);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(std::string(kFileName) + ".corrupt-"))
            aside.push_back(entry.path());
    }
    if (preferences.LoadWarning().empty()) {
        QV_FUZZ_CHECK(aside.empty(), "a file was moved aside without a warning");
        QV_FUZZ_CHECK(Read(file) == bytes, "a readable file was changed on load");
    } else {
        fuzz::CheckRefusal(preferences.LoadWarning(), file.string());
        QV_FUZZ_CHECK(!fs::exists(file), "a damaged file was left in place");
        QV_FUZZ_CHECK(aside.size() == 1 && Read(aside[0]) == bytes, "the original is not aside");
        QV_FUZZ_CHECK(preferences.Values().empty(), "a damaged file left values behind");
    }
    QV_FUZZ_CHECK(Read(folder / kOtherFile) == kOtherBytes, "another file was changed");

    // Round trip through Save.
    preferences.Save();
    const engine::FilePreferences reloaded(file);
    QV_FUZZ_CHECK(reloaded.LoadWarning().empty(), reloaded.LoadWarning());
    const auto& before = preferences.Values();
    const auto& after = reloaded.Values();
    QV_FUZZ_CHECK(before.size() == after.size(), Read(file).substr(0, 200));
    for (auto a = before.begin(), b = after.begin(); a != before.end(); ++a, ++b) {
        QV_FUZZ_CHECK(a->first == b->first, a->first.substr(0, 100));
        QV_FUZZ_CHECK(SameValue(a->second, b->second), a->first.substr(0, 100));
    }
    return 0;
}
