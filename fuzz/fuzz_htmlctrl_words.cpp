// The HTML highlight control's word list and speech text over any page and any text rules.
//
// An input is html.ini text, a line "====", then a page; an input without that line is a page
// read with the rules below. Its first byte also switches hyperlink flags and the blank flag.
// For every input the word list and speech text must keep their invariants
// (htmlctrl/tests/word_list_invariants.h): a failure aborts with what failed.
// sources: htmlctrl/*.cpp platform/html/*.cpp platform/base/text.cpp platform/base/check.cpp
// sources: platform/win/profile.cpp platform/win/files.cpp platform/win/paths.cpp
// sources: platform/win/machine.cpp platform/win/clock.cpp platform/win/unique_fd.cpp
// sources: platform/win/registry*.cpp
// links: gumbo
// packages: fribidi uchardet
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangerClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/word_list_invariants.h"
#include "platform/base/text.h"
#include "platform/html/document.h"

namespace {

using namespace vl::htmlctrl;

constexpr std::string_view kDefaultRules =
    "[whitespace]\r\nchr(13)\r\nchr(10)\r\n[paragraphs]\r\n<p\r\n</p>\r\n<br\r\n"
    "[hyperlinks]\r\na\r\n[webstarts]\r\nwww.\r\nhttp://\r\n[webends]\r\n.org\r\n.com\r\n"
    "[webpron]\r\nwww.=w w w dot\r\n.=dot\r\n@=at\r\n/=slash\r\n[punc]\r\n.\r\n,\r\n"
    "[replacechars]\r\n&={space}and{space}\r\nchr(160)={space}\r\n"
    "[phonenumtemplates]\r\n#,(###) ###-####\r\n#,###-####\r\n"
    "[phonenumpunc]\r\n(\r\n)\r\n.\r\n[phonenums]\r\nthreshold=6\r\n";
constexpr std::string_view kSeparator = "\n====\n";
constexpr std::size_t kMaxInput = 64 << 10;

const std::u16string& IniPath() {
    static const std::u16string path =
        vl::text::FromUtf8((std::filesystem::temp_directory_path() /
                            ("fuzz_htmlctrl_words." + std::to_string(getpid()) + ".ini"))
                               .string());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find(kSeparator);
    const std::string_view rules =
        cut == std::string_view::npos ? kDefaultRules : input.substr(0, cut);
    const std::string_view page =
        cut == std::string_view::npos ? input : input.substr(cut + kSeparator.size());

    // The rules are loaded again only when they change (most inputs use the default ones).
    static qlPrefsClass prefs;
    static std::string loadedRules;
    if (prefs.path().empty() || rules != loadedRules) {
        std::ofstream ini(vl::text::ToUtf8(IniPath()), std::ios::binary | std::ios::trunc);
        ini.write(rules.data(), std::streamsize(rules.size()));
        ini.close();
        if (!ini) std::abort();
        prefs.load(IniPath());
        loadedRules = rules;
    }
    qlBuildOptions().setHyperlinks(data[0] & 1);
    qlPhoneNumParse().loadTemplates(&prefs);
    qlRangerClass ranger;
    ranger.setPrefs(&prefs);

    const auto doc = vl::html::Document::Parse(page);
    const auto body = doc->body();
    const auto bodyElement = body ? body->asBody() : nullptr;
    const auto range = bodyElement ? bodyElement->createTextRange() : nullptr;
    if (!range) return 0;
    if (!ranger.buildFromRange(range)) {
        std::fprintf(stderr, "the word list was not built\n");
        std::abort();
    }
    std::u16string laced;
    ranger.getLacedText(laced, (data[0] & 2) != 0);

    std::u16string dopron;
    prefs.getString(u"proncontrol", u"dopron", dopron);
    testing::WordListExpectations expect;
    expect.pagePronunciations = vl::text::EqualsNoCase(dopron, u"yes");
    expect.samples = 16;
    const std::string failure = testing::CheckWordList(ranger, range, laced, expect);
    if (!failure.empty()) {
        std::fprintf(stderr, "word list invariant: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
