#include "platform/web/BrowserFacts.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "platform/web/JsText.h"

namespace {

// "Brand on Platform": the first brand that is not one of the grease entries ("Not A;Brand"),
// preferring a named browser over plain "Chromium"; else a guess from the user agent string.
// clang-format off
EM_JS(int, qv_browser_model, (), {
    var brand = "";
    var data = navigator.userAgentData;
    if (data && Array.isArray(data.brands)) {
        var names = data.brands.map(function(b) { return String(b.brand || ""); })
                               .filter(function(n) { return n !== "" && !/not.?a.?brand/i.test(n); });
        brand = names.find(function(n) { return n !== "Chromium"; }) || names[0] || "";
    }
    if (brand === "") {
        var ua = navigator.userAgent || "";
        var known = [["Edg/", "Microsoft Edge"], ["OPR/", "Opera"], ["Firefox/", "Firefox"],
                     ["Chrome/", "Chrome"], ["Safari/", "Safari"]];
        for (var i = 0; i < known.length && brand === ""; ++i)
            if (ua.indexOf(known[i][0]) >= 0) brand = known[i][1];
    }
    var platform = navigator.platform || (data && data.platform) || "";
    var model = brand && platform ? brand + " on " + platform : (brand || platform || "Browser");
    Module.qvText = model;
    return lengthBytesUTF8(model);
});

// navigator.languages joined by newlines (tags hold none).
EM_JS(int, qv_browser_languages, (), {
    var list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                 : [navigator.language || ""];
    Module.qvText = Array.prototype.join.call(list, "\n");
    return lengthBytesUTF8(Module.qvText);
});
// clang-format on

bool AllLetters(std::string_view text) {
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

}  // namespace

namespace engine {

std::string CountryOfLanguageTag(std::string_view tag) {
    std::vector<std::string_view> subtags;
    while (!tag.empty()) {
        const std::size_t end = tag.find_first_of("-_");
        subtags.push_back(tag.substr(0, end));
        tag = end == std::string_view::npos ? std::string_view() : tag.substr(end + 1);
    }
    // language (2-3 letters, up to three 3-letter extensions; or 4-8 letters), script, region.
    // A tag that opens with a singleton ("x-", "i-") has no region.
    std::size_t i = 0;
    if (subtags.empty() || subtags[0].size() < 2 || subtags[0].size() > 8 ||
        !AllLetters(subtags[0])) {
        return "";
    }
    const bool shortLanguage = subtags[0].size() <= 3;
    ++i;
    for (int extensions = 0; shortLanguage && extensions < 3 && i < subtags.size() &&
                             subtags[i].size() == 3 && AllLetters(subtags[i]);
         ++extensions) {
        ++i;
    }
    if (i < subtags.size() && subtags[i].size() == 4 && AllLetters(subtags[i]))
        ++i;
    if (i >= subtags.size() || subtags[i].size() != 2 || !AllLetters(subtags[i]))
        return "";  // none, or a numeric area ("419")
    std::string country(subtags[i]);
    for (char& c : country)
        c = static_cast<char>(c >= 'a' ? c - ('a' - 'A') : c);
    return country;
}

MachineFacts ReadBrowserFacts() {
    MachineFacts facts;
    facts.DeviceModel = web::TakeJsText(qv_browser_model()).value_or("Browser");
    const std::string languages = web::TakeJsText(qv_browser_languages()).value_or("");
    std::string_view rest = languages;
    while (!rest.empty() && facts.Country.empty()) {
        const std::size_t end = rest.find('\n');
        facts.Country = CountryOfLanguageTag(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return facts;
}

}  // namespace engine
