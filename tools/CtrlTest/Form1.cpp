#include "tools/CtrlTest/Form1.h"

#include <cstdio>

#include "interfaces/HtmlctrlIE.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"

namespace vl::ctrltest {
namespace {

namespace ie = HtmlctrlIE;
using forms::CheckBox;
using forms::CommandButton;

std::u16string Now() {
    const win::LocalDateTime now = win::LocalNow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text::FromUtf8(text);
}

std::u16string Number(long value) {
    return text::FromUtf8(std::to_string(value));
}

}  // namespace

void Form1::Design() {
    Caption(u"HTML Control test rig");
    BorderStyle(forms::kBorderFixedToolWindow);
    Width(2550);
    Height(5880);
    Add<forms::HostedControl>(u"html", {3000, 1560, 855, 855}, kHtmlctrlProgId,
                              IID__DHtmlctrlEvents);
    const auto check = [this](const char16_t* name, forms::Placement place,
                              const char16_t* caption) -> CheckBox& {
        auto& box = Add<CheckBox>(name, place);
        box.Caption(caption);
        return box;
    };
    check(u"chkHoverTool", {120, 120, 1095, 255}, u"Hover");
    check(u"chkCont", {1320, 120, 1095, 255}, u"Cont. read").Click = [this] {
        Put(ie::contRead, com::Variant(chkCont->Value() == 1));
    };
    check(u"chkUn", {120, 480, 1095, 255}, u"Unhighlight ");
    check(u"chkNoReset", {1320, 480, 1095, 255}, u"No reset");
    check(u"chkChunk", {120, 840, 1095, 255}, u"Chunking").Click = [this] {
        Put(ie::doChunk, com::Variant(chkChunk->Value() == 1));
    };
    const auto button = [this](const char16_t* name, forms::Placement place,
                               const char16_t* caption, std::function<void()> click) {
        auto& b = Add<CommandButton>(name, place);
        b.Caption(caption);
        b.Click = std::move(click);
    };
    button(u"cmdWordArray", {1320, 840, 1095, 375}, u"Word Array",
           [this] { cmdWordArray_Click(); });
    auto& pause = Add<forms::Slider>(u"slider", {120, 1320, 2295, 255});
    pause.Min(0);
    pause.Max(1000);
    button(u"cmdRewd", {120, 1680, 615, 315}, u"<<", [this] { cmdRewd_Click(); });
    button(u"cmdffwd", {840, 1680, 735, 315}, u">>", [this] { cmdffwd_Click(); });
    button(u"cmdPlay", {1680, 1680, 735, 315}, u"Play", [this] { cmdPlay_Click(); });
    button(u"cmdFromWindow", {120, 2040, 1095, 315}, u"Window", [this] { cmdFromWindow_Click(); });
    button(u"cmdHover", {1320, 2040, 1095, 315}, u"De-hover", [this] { Call(ie::killHover); });
    button(u"cmdSelection", {120, 2400, 1095, 315}, u"Selection", [this] { cmdSelection_Click(); });
    button(u"cmdUN", {1320, 2400, 1095, 315}, u"Unhighlight", [this] { Call(ie::unhighlight); });
    button(u"cmdScroll", {120, 2760, 1095, 315}, u"Scroll >>", [this] { cmdScroll_Click(); });
    button(u"Command1", {1320, 2760, 1095, 315}, u"Reset", [this] {
        Call(ie::killHover);
        Call(ie::resetHover);
    });
    Add<forms::TextBox>(u"gav", {120, 3240, 2175, 1575}).MultiLine(true);
    Add<forms::Label>(u"poo", {120, 4800, 2175, 375});
    Add<forms::TextBox>(u"txtnav", {120, 5280, 2175, 285});
    auto& timer = Add<forms::TimerControl>(u"hovertimer", {});
    timer.Interval(50);
    timer.Timer = [this] { hovertimer_Timer(); };
}

void Form1::Form_Load() {
    auto& control = *html;
    control.OnEvent(ie::statusChange, [this](forms::EventArguments& args) {
        if (args.Value(0).lVal == 1) SetGav(u"Navigation - halt highlight");
    });
    control.OnEvent(ie::halt, [this](forms::EventArguments&) { Halted(u"**HALT**"); });
    control.OnEvent(ie::haltSpeech, [this](forms::EventArguments&) { Halted(u"**HALTSPEECH**"); });
    control.OnEvent(ie::navStart, [this](forms::EventArguments& args) {
        const std::u16string url = args.Value(0).ToString();
        SetNav(u"Nav start: " + url);
        SetNav(u"nav start: " + url);
    });
    control.OnEvent(ie::navComplete, [this](forms::EventArguments& args) {
        SetNav(u"Navcomplete: " + args.Value(0).ToString());
    });

    Put(ie::iniFile, com::Variant(win::JoinPath(win::Machine::ProgramFolder(), u"html.ini")));
    Call(ie::init);
    Put(ie::waitCount, com::Variant(LONG(1)));
    Put(ie::fgColor, com::Variant(u"0000ff"));
    Put(ie::bgColor, com::Variant(u""));
    Put(ie::hoverColor, com::Variant(u"ffff00"));
    Put(ie::hoverShade, com::Variant(true));
    Put(ie::hoverShadeImg, com::Variant(true));
    Put(ie::hoverOverHighlight, com::Variant(false));
    Put(ie::allowBackgroundHover, com::Variant(true));
    Put(ie::pullWindowsToFront, com::Variant(false));
    Put(ie::doChunk, com::Variant(false));
    chkChunk->Value(0);
    Put(ie::contRead, com::Variant(false));
    Put(ie::requireSelectionForBuild, com::Variant(true));
    slider->Value(100);
    haltFlag_ = false;
    chkUn->Value(1);
    Move(220, 220);
    Put(ie::hyperlinks, com::Variant(true));
}

com::Variant Form1::Call(DISPID id, std::vector<com::Variant> args) {
    if (Gone()) return {};
    try {
        return html->Call(id, std::move(args));
    } catch (const std::exception& e) {
        SetGav(u"call " + Number(id) + u" failed: " + text::FromUtf8(e.what()));
        return {};
    }
}

bool Form1::Yes(DISPID id, std::vector<com::Variant> args) {
    return Call(id, std::move(args)).ToBool();
}

std::u16string Form1::Text(DISPID id, std::vector<com::Variant> args) {
    return Call(id, std::move(args)).ToString();
}

com::Variant Form1::Property(DISPID id) {
    if (Gone()) return {};
    try {
        return html->GetProperty(id);
    } catch (const std::exception& e) {
        SetGav(u"get " + Number(id) + u" failed: " + text::FromUtf8(e.what()));
        return {};
    }
}

void Form1::Put(DISPID id, com::Variant value) {
    if (Gone()) return;
    try {
        html->PutProperty(id, std::move(value));
    } catch (const std::exception& e) {
        SetGav(u"put " + Number(id) + u" failed: " + text::FromUtf8(e.what()));
    }
}

void Form1::Sleep(long milliseconds) {
    Call(ie::sleep, {com::Variant(LONG(milliseconds))});
}

void Form1::TakeSentMessages() {
    win::MSG message;
    win::PeekMessage(message, false);
}

bool Form1::Ticked(forms::Ref<forms::CheckBox>& box) {
    return !Gone() && box->Value() == 1;
}

void Form1::EnableHoverTimer(bool enabled) {
    if (!Gone()) hovertimer->Enabled(enabled);
}

void Form1::SetGav(std::u16string_view text) {
    if (Gone() || gav->Text() == text) return;
    gav->Text(text);
    if (print) print("gav: " + text::ToUtf8(text));
}

void Form1::SetPoo(std::u16string_view text, bool repaint) {
    if (Gone()) return;
    if (poo->Caption() != text) {
        poo->Caption(text);
        if (print) print("poo: " + text::ToUtf8(text));
    }
    if (repaint) poo->Refresh();
}

void Form1::SetNav(std::u16string_view text) {
    if (Gone() || txtnav->Text() == text) return;
    txtnav->Text(text);
    if (print) print("txtnav: " + text::ToUtf8(text));
}

void Form1::Box(std::u16string_view text) {
    if (Gone()) return;
    if (print) print("box: " + text::ToUtf8(text));
    desktop::ShowMessageBox(text, desktop::kOkOnly, u"CtrlTest");
}

void Form1::Halted(std::u16string_view status) {
    Call(ie::unhighlight);
    haltFlag_ = true;
    SetPoo(status, true);
    Sleep(1000);
}

void Form1::hovertimer_Timer() {
    // Every call into the control may wait on the browser and serve the script's quit meanwhile:
    // the tick ends as soon as its form is gone.
    const bool busy = Yes(ie::areWindowsBusy);
    SetPoo(busy ? u"* BUSY *" : u"", true);
    if (!Property(ie::canHighlight).ToBool() || !Ticked(chkHoverTool)) return;
    Call(ie::getCursorHwnd);
    const LONG x = Call(ie::getCursorX).lVal;
    const LONG y = Call(ie::getCursorY).lVal;
    if (Gone()) return;
    if (!Yes(ie::isHoverable, {x, y})) {
        SetGav(Now() + u" Not hoverable");
        return;
    }
    Call(ie::hover, {x, y});
    Property(ie::stopSpeechNow);
    if (!Property(ie::readyToSpeak).ToBool()) return;
    if (!Yes(ie::hasFocusChanged)) return;
    SetGav(Now() + u" Focus changed");
    Sleep(333);
    Call(ie::resetFocusChanged);
    if (Yes(ie::startFromPoint, {x, y})) {
        Call(ie::startSession);
        ShowCurrentUnit();
        EnableHoverTimer(true);
    } else {
        SetGav(Now() + u" Start from point failure");
        Sleep(333);
    }
}

void Form1::HighlightWords(long words, bool enableTimer, bool noResetAndUnhighlight) {
    for (long i = 0; i < words && !haltFlag_; ++i) {
        Call(ie::highlightWord, {LONG(i)});
        if (Gone()) return;
        Sleep(slider->Value());
        // The pause blocks; what the browser helper sent meanwhile (a halt) is taken between
        // words, so that a halt stops the loop before the next word.
        TakeSentMessages();
        if (Gone()) return;
    }
    if (enableTimer) EnableHoverTimer(true);
    if (haltFlag_) return;
    Call(ie::highlightWord, {LONG(-1)});
    if (!noResetAndUnhighlight) {
        Call(ie::unhighlight);
        return;
    }
    if (Ticked(chkNoReset)) Call(ie::noReset);
    if (Ticked(chkUn)) Call(ie::unhighlight);
}

void Form1::ShowCurrentUnit() {
    haltFlag_ = false;
    const long words = Call(ie::getWordCount).lVal;
    const long code = Call(ie::getTextType).iVal;
    SetGav(u"Textcode: " + Number(code));
    switch (code) {
        case 0:
            SetGav(u"Nothing here");
            break;
        case 1:
            if (Yes(ie::ignore)) {
                SetGav(u"Ignore!");
                break;
            }
            EnableHoverTimer(false);
            Call(ie::highlight);
            Put(ie::firstBookmark, com::Variant(LONG(1)));
            SetGav(Text(ie::getSpeechText));
            HighlightWords(words, true, true);
            break;
        case 2:
            SetGav(Now() + u" Alt: " + Text(ie::getText));
            Sleep(500);
            break;
        case 3:
            Call(ie::highlight);
            SetGav(Now() + u" Form: " + Text(ie::getText));
            Sleep(1000);
            Call(ie::unhighlight);
            break;
        case 4:
            SetGav(Now() + u" Form: " + Text(ie::getText));
            Sleep(200);
            break;
        case 5:
            SetGav(Now() + u" Dropdown: " + Text(ie::getText));
            Sleep(1000);
            break;
        case 99:
            SetGav(Now() + u" Accessible text: " + Text(ie::getText));
            Sleep(1000);
            break;
        case 100:
            SetGav(u"Mathplayer object: " + Number(words) + u" words." + Text(ie::getSpeechText));
            Call(ie::highlight);
            SetGav(Text(ie::getSpeechText));
            HighlightWords(words, false, false);
            break;
        default:
            break;
    }
    haltFlag_ = false;
}

void Form1::cmdffwd_Click() {
    SetPoo(u"**FFWD**");
    if (!Yes(ie::canFastForward)) {
        Box(u"canFfwd=False  (click)");
        return;
    }
    if (Yes(ie::fastForward)) {
        ShowCurrentUnit();
    } else {
        SetPoo(u"FFWD failed");
        Sleep(500);
    }
    SetPoo(u"");
}

void Form1::cmdRewd_Click() {
    SetPoo(u"**REWD**");
    Call(ie::unhighlight);
    if (!Yes(ie::rewind)) {
        SetPoo(u"Rewd failed");
        Sleep(500);
    } else if (!Yes(ie::highlight)) {
        Box(u"Highlight failed!");
    }
    SetPoo(u"");
}

void Form1::cmdScroll_Click() {
    if (!Yes(ie::canFastForward)) {
        Box(u"canFfwd=False  (scroll)");
        return;
    }
    if (Yes(ie::fastForward)) {
        Call(ie::scrollToCurrentText);
        Call(ie::getSpeechText);
    } else {
        SetPoo(u"FFWD failed");
        Sleep(500);
    }
    SetPoo(u"");
}

void Form1::cmdFromWindow_Click() {
    const LONG window = Call(ie::findIE).lVal;
    if (window == 0 || Gone()) return;
    chkHoverTool->Value(0);
    Call(ie::headerParse, {window});
    if (const std::u16string header = Text(ie::headerData); !header.empty()) Box(header);
    if (!Yes(ie::startFromHwnd, {window})) Box(u"build failed - no selection?");
}

void Form1::cmdSelection_Click() {
    const LONG window = Call(ie::findIE).lVal;
    if (window == 0) return;
    const std::u16string selection = Text(ie::getSelection, {window});
    Box(selection.empty() ? u"No selection found" : selection);
}

void Form1::cmdWordArray_Click() {
    const long count = Call(ie::getSpeechTextArraySize).lVal;
    std::u16string lines;
    for (long i = 0; i < count; ++i) {
        lines += Number(i) + u": ";
        if (Yes(ie::getSpeechTextLinkStart, {LONG(i)})) lines += u" *link* ";
        lines += Text(ie::getSpeechTextArrayEntry, {LONG(i)});
        if (Yes(ie::getSpeechTextLinkEnd, {LONG(i)})) lines += u" *end link* ";
        lines += u"  (" + Text(ie::getOrigTextArrayEntry, {LONG(i)}) + u")\r";
    }
    Box(lines);
}

}  // namespace vl::ctrltest
