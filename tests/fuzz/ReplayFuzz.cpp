// The replay file (--replay FILE), read as the headless runner reads it: Replay::Read on a file.
// Whatever the file holds, the reader accepts it or refuses it with a ContentError naming the
// file; what it accepts keeps its promises (a point for each span, spans and taps in time
// order), and written back with Replay::Write and read again gives the same replay.
#include <string>

#include "FuzzSupport.h"
#include "app/Replay.h"
#include "platform/json/Content.h"

namespace {

bool SameReplay(const Replay& a, const Replay& b) {
    if (a.Seed != b.Seed || a.Dt != b.Dt || a.StartLevel != b.StartLevel || a.Frames != b.Frames ||
        a.Holds.size() != b.Holds.size() || a.Points != b.Points || a.Taps.size() != b.Taps.size())
        return false;
    for (std::size_t i = 0; i < a.Holds.size(); ++i) {
        if (a.Holds[i].Start != b.Holds[i].Start || a.Holds[i].End != b.Holds[i].End)
            return false;
    }
    for (std::size_t i = 0; i < a.Taps.size(); ++i) {
        if (a.Taps[i].Time != b.Taps[i].Time || a.Taps[i].Point != b.Taps[i].Point)
            return false;
    }
    return true;
}

void CheckPromises(const Replay& r, const std::string& shown) {
    QV_FUZZ_CHECK(r.Points.size() == r.Holds.size(), shown);
    double end = 0.0;
    for (const HoldInterval& span : r.Holds) {
        QV_FUZZ_CHECK(span.Start >= end && span.End > span.Start, shown);
        end = span.End;
    }
    double time = 0.0;
    for (const ReplayTap& tap : r.Taps) {
        QV_FUZZ_CHECK(tap.Time >= time, shown);
        time = tap.Time;
    }
    QV_FUZZ_CHECK(r.Dt >= RunOptions::MinDt && r.Dt <= 1.0, shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = fuzz::FreshFolder("replay");
    const std::filesystem::path file = folder / "run.replay.json";
    const std::string_view text = fuzz::Text(data, size);
    fuzz::WriteFile(file, text);
    Replay replay;
    try {
        replay = Replay::Read(file);
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
        return 0;
    }
    const std::string shown = engine::content::Excerpt(text, 200);
    CheckPromises(replay, shown);

    // What --record writes of this replay reads back as the same replay (-0 may come back as 0:
    // the same value).
    const std::filesystem::path copy = folder / "again.replay.json";
    replay.Write(copy);
    Replay again;
    try {
        again = Replay::Read(copy);
    } catch (const engine::content::ContentError& e) {
        fuzz::Fail("the written replay is refused: " + std::string(e.what()), shown);
    }
    QV_FUZZ_CHECK(SameReplay(replay, again), shown + " -> " + replay.ToJson());
    return 0;
}
