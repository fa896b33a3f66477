// The test kit of the control's unit tests.
//
//   ControlTest     the base of every test: the library's shared objects as a fresh load of the
//                   library has them, the host program's folder (where htmlctrl.log goes) inside
//                   the test's machine root, every trace line captured in `traced`, and a
//                   settings store `prefs` that LoadIni fills from html.ini text.
//   TraceCapture    the trace lines written while it is installed, whatever the [debug] switches.
//   FixtureText     a file of tests/fixtures: the kit's html.ini ("html.ini") and the small pages
//                   under "pages/" (FixturePages lists them).
//   Page            a parsed page with ranges by text (from the document model's own tests).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "platform/html/tests/page.h"

namespace vl::htmlctrl::testing {

using html::testing::Page;

// UTF-8 for readable expectations; "<failed>" for a failed call.
inline std::string U8(std::u16string_view s) {
    return text::ToUtf8(s);
}
inline std::string U8(const char16_t* s) {
    return text::ToUtf8(s);
}
inline std::string U8(const std::u16string& s) {
    return text::ToUtf8(s);
}
inline std::string U8(const std::optional<std::u16string>& s) {
    return s ? text::ToUtf8(*s) : "<failed>";
}
inline std::u16string U16(std::string_view s) {
    return text::FromUtf8(s);
}

// A file of tests/fixtures ("html.ini", "pages/greek.html").
std::string FixtureText(std::string_view relative);
// A file of the program folder as shipped (data/).
std::string ShippedText(std::string_view name);
// The fixture pages' file names ("greek.html" ...), sorted; FixturePage reads one.
std::vector<std::string> FixturePages();
std::string FixturePage(std::string_view name);

class TraceCapture : public qlTraceListener {
public:
    struct Line {
        std::string text;
        TraceKind kind;
    };

    void traceLine(std::u16string_view text, TraceKind kind) override;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts() const;
    // A line with exactly this text was written (of this kind, when given).
    bool has(std::string_view text) const;
    bool has(std::string_view text, TraceKind kind) const;
    // Some line contains the text.
    bool mentions(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes html.ini text (ANSI, lines as given) into the machine root and answers its path.
    std::u16string WriteIni(std::string_view text, std::u16string_view name = u"html.ini") const;
    // Loads html.ini text into `prefs`; the library's switches and phone-number parser read it
    // as the control's set-up does.
    void LoadIni(std::string_view text);
    void LoadFixtureIni() { LoadIni(FixtureText("html.ini")); }

    qlPrefsClass prefs;
    TraceCapture traced;
};

}  // namespace vl::htmlctrl::testing
