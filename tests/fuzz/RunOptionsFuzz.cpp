// The command line (RunOptions::Parse), which the browser build takes from the page's address:
// the input split on NUL bytes into arguments. Every argument is also read as an --input value
// and as a --debug value. A refusal is a RunOptionsError whose message is one fit line that
// starts with the option it refuses (one of --help's, or the unknown argument itself); what is
// accepted keeps the documented limits.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/RunOptions.h"
#include "platform/json/Content.h"

namespace {

// The options as --help lists them ("--seed", "--window", ...), read once.
const std::vector<std::string>& HelpOptions() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const std::string help = RunOptions::HelpText();
        for (std::size_t at = help.find("--"); at != std::string::npos;
             at = help.find("--", at + 2)) {
            std::size_t end = at + 2;
            while (end < help.size() &&
                   (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-'))
                ++end;
            if (end > at + 2)
                out.push_back(help.substr(at, end - at));
        }
        out.push_back("-h");
        return out;
    }();
    return names;
}

// The message starts with what it refuses: an option of --help's (then ':' or ' '), or the
// excerpt of one of the arguments given, '' for an empty one (then ':').
void CheckRefusal(const std::string& message, const std::vector<std::string>& args,
                  const std::string& shown) {
    fuzz::CheckLogLine(message);
    for (const std::string& option : HelpOptions()) {
        if (message.starts_with(option) && message.size() > option.size() &&
            (message[option.size()] == ':' || message[option.size()] == ' '))
            return;
    }
    for (const std::string& arg : args) {
        const std::string named = arg.empty() ? "''" : engine::content::Excerpt(arg);
        if (message.starts_with(named + ":"))
            return;
    }
    fuzz::Fail("a refusal does not start with the option it refuses: " + message, shown);
}

void CheckAccepted(const RunOptions& o, const std::string& shown) {
    QV_FUZZ_CHECK(o.Dt >= RunOptions::MinDt && o.Dt <= 1.0, shown);
    const long budget = o.FrameBudget();
    QV_FUZZ_CHECK(budget >= 1 && budget <= RunOptions::MaxFrames, shown);
    for (const HoldInterval& span : o.Input)
        QV_FUZZ_CHECK(span.Start >= 0.0 && span.End > span.Start, shown);
    QV_FUZZ_CHECK(
        !o.StartLevel || (*o.StartLevel >= 0 && *o.StartLevel <= RunOptions::MaxStartLevel), shown);
    QV_FUZZ_CHECK((o.WindowWidth == 0 && o.WindowHeight == 0) ||
                      (std::min(o.WindowWidth, o.WindowHeight) >= RunOptions::MinWindowSide &&
                       std::max(o.WindowWidth, o.WindowHeight) <= RunOptions::MaxWindowSide),
                  shown);
    if (o.Replay)
        QV_FUZZ_CHECK(o.Input.empty() && !o.Autoplay && !o.Seed && !o.StartLevel, shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    std::vector<std::string> args;
    if (!text.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t nul = text.find('\0', start);
            args.emplace_back(text.substr(start, nul - start));
            if (nul == std::string_view::npos)
                break;
            start = nul + 1;
        }
    }
    const std::string shown = engine::content::Excerpt(text, 200);

    try {
        CheckAccepted(RunOptions::Parse(args), shown);
    } catch (const RunOptionsError& e) {
        CheckRefusal(e.what(), args, shown);
    }

    for (const std::string& arg : args) {
        try {
            for (const HoldInterval& span : ParseHoldIntervals(arg))
                QV_FUZZ_CHECK(span.Start >= 0.0 && span.End > span.Start, shown);
        } catch (const RunOptionsError& e) {
            fuzz::CheckLogLine(e.what());
            QV_FUZZ_CHECK(std::string_view(e.what()).starts_with("--input: "), e.what());
        }
        try {
            const DebugRequest request = ParseDebugRequest(arg);
            QV_FUZZ_CHECK(!request.At || *request.At >= 0.0, shown);
        } catch (const RunOptionsError& e) {
            fuzz::CheckLogLine(e.what());
            QV_FUZZ_CHECK(std::string_view(e.what()).starts_with("--debug"), e.what());
        }
    }
    return 0;
}
