/*
 * Turns trace calls into single lines and hands them to a listener, a debug screen and a log file,
 * whichever are in use. The trace methods ask silent() first, so no text is put together when
 * nobody would receive it, and then pass through writeLine, which hides password values once for
 * all receivers. The switches are read anew for every line, so a change takes effect with the next
 * one.
 */
#include "htmlctrl/qlDebugLogClass.h"

#include <cstdio>
#include <string>
#include <vector>

#include "htmlctrl/qlSwitchesClass.h"
#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kExit = u"Exit: ";

std::u16string Formatted(const char* format, long a) {
    // 32 bytes are enough for the formats used here: the lowest 64-bit number takes 20 characters
    // and the terminator. `format` must take exactly one long.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a);
    return text::FromUtf8(buffer);
}

// "%d/%m/%y %H:%M:%S" of the layer's local time.
std::u16string TimeStamp() {
    const auto t = win::LocalNow();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02d:%02d:%02d", t.day, t.month,
                  t.year % 100, t.hour, t.minute, t.second);
    return text::FromUtf8(buffer);
}

// The bytes are split by hand, low byte first, so the file does not depend on the machine's byte
// order: the letter A, 0x0041, becomes 41 00.
std::string Utf16LittleEndian(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

bool EndsName(char16_t c) {
    return IsBlank(c) || c == u'=' || c == u'>' || c == u'/';
}

// One attribute of a start tag: its name and the stretch of its value (without quotes).
struct Attribute {
    // A view into the scanned text, valid only as long as that text. The value is kept as
    // positions, not as a copy, because hidePasswordValues cuts the original at these places.
    std::u16string_view name;
    std::size_t valueBegin = 0, valueEnd = 0;
    bool hasValue = false;
};

// The attributes of the tag whose name ends at `at`; `at` moves past the tag's ">" (or to the
// end of a cut tag).
std::vector<Attribute> ReadAttributes(std::u16string_view s, std::size_t& at) {
    std::vector<Attribute> attributes;
    while (at < s.size() && s[at] != u'>') {
        if (IsBlank(s[at]) || s[at] == u'/') {
            ++at;
            continue;
        }
        Attribute a;
        const std::size_t nameBegin = at;
        while (at < s.size() && !EndsName(s[at]))
            ++at;
        // No name was read, so nothing has moved yet; without this step the loop would stay on the
        // same character forever.
        if (at == nameBegin) {  // a stray "="
            ++at;
            continue;
        }
        a.name = s.substr(nameBegin, at - nameBegin);
        // Looks ahead over blanks without moving `at`, so "type = password" is read as one
        // attribute. When no "=" follows, `at` stays behind the name and what comes next is read
        // as a new attribute.
        std::size_t look = at;
        while (look < s.size() && IsBlank(s[look]))
            ++look;
        if (look < s.size() && s[look] == u'=') {
            at = look + 1;
            while (at < s.size() && IsBlank(s[at]))
                ++at;
            a.hasValue = true;
            if (at < s.size() && (s[at] == u'"' || s[at] == u'\'')) {
                const char16_t quote = s[at++];
                a.valueBegin = at;
                // Inside quotes a ">" does not end the tag. When the closing quote is missing, the
                // value runs to the end of the text, so a cut line has its whole rest hidden.
                while (at < s.size() && s[at] != quote)
                    ++at;
                a.valueEnd = at;
                if (at < s.size()) ++at;
            } else {
                a.valueBegin = at;
                // Only a blank or ">" ends an unquoted value; a "/" belongs to it, so a/b is
                // hidden whole.
                while (at < s.size() && !IsBlank(s[at]) && s[at] != u'>')
                    ++at;
                a.valueEnd = at;
            }
        }
        attributes.push_back(a);
    }
    if (at < s.size()) ++at;  // the ">"
    return attributes;
}

}  // namespace

std::u16string hidePasswordValues(std::u16string_view s) {
    // Tags are searched in the lowered copy but cut out of `s`, which relies on lowering keeping
    // every character at its index.
    const std::u16string lower = text::Lower(s);
    // Without the word there can be no password field, so most of the work is skipped and the text
    // returned as it is.
    if (lower.find(u"password") == std::u16string::npos) return std::u16string(s);
    constexpr std::u16string_view kInput = u"<input";
    constexpr std::u16string_view kHidden = u"***";
    std::u16string out;
    // `copied` is how far `s` has been carried over into `out`; `at` is where the search goes on.
    // They differ, because tags without a password are passed over and copied later in one piece.
    std::size_t copied = 0;
    std::size_t at = 0;
    for (std::size_t tag = lower.find(kInput); tag != std::u16string::npos;
         tag = lower.find(kInput, at)) {
        at = tag + kInput.size();
        if (at < s.size() && !EndsName(s[at])) continue;  // "<inputx"
        const auto attributes = ReadAttributes(s, at);
        bool password = false;
        // All attributes are looked at before anything is hidden, because the type may stand after
        // the value in the tag.
        for (const auto& a : attributes)
            password =
                password || (a.hasValue && text::EqualsNoCase(a.name, u"type") &&
                             text::EqualsNoCase(s.substr(a.valueBegin, a.valueEnd - a.valueBegin),
                                                u"password"));
        if (!password) continue;
        for (const auto& a : attributes) {
            if (!a.hasValue || !text::EqualsNoCase(a.name, u"value")) continue;
            // With value=abc, everything up to the a is copied, the mask is added and copying
            // resumes behind the c. The mask has a fixed length and also replaces an empty value,
            // so it does not show how long the value was.
            out.append(s.substr(copied, a.valueBegin - copied));
            out.append(kHidden);
            copied = a.valueEnd;
        }
    }
    out.append(s.substr(copied));
    return out;
}

void qlDebugLogClass::traceExit(std::u16string_view text) {
    if (silent()) return;
    writeLine(std::u16string(kExit) + std::u16string(text), false, false);
}

void qlDebugLogClass::traceExitError(std::u16string_view text) {
    if (silent()) return;
    writeLine(std::u16string(kExit) + std::u16string(text), true, false);
}

// Only exactly 1 reads as TRUE; 2 or -1 gives FALSE. The line is sent with the error flag in
// either case.
void qlDebugLogClass::traceExitResult(std::u16string_view text, long result) {
    if (silent()) return;
    writeLine(
        std::u16string(kExit) + std::u16string(text) + (result == 1 ? u" (TRUE)" : u" (FALSE)"),
        true, false);
}

void qlDebugLogClass::traceExitHover(std::u16string_view text) {
    if (silent()) return;
    writeLine(std::u16string(kExit) + std::u16string(text), false, true);
}

void qlDebugLogClass::traceInt(std::u16string_view text, long number) {
    if (silent()) return;
    writeLine(std::u16string(text) + u": " + Formatted("%ld", number), false, false);
}

void qlDebugLogClass::traceHex(std::u16string_view text, long number) {
    if (silent()) return;
    writeLine(std::u16string(text) + u": " + Formatted("0x%lx", number), false, false);
}

void qlDebugLogClass::traceBool(std::u16string_view text, long value) {
    if (silent()) return;
    writeLine(std::u16string(text) + (value == 1 ? u": TRUE" : u": FALSE"), false, false);
}

void qlDebugLogClass::traceText(std::u16string_view text, std::u16string_view second) {
    if (silent()) return;
    writeLine(std::u16string(text) + u": " + std::u16string(second), false, false);
}

void qlDebugLogClass::tracePoint(std::u16string_view text, long x, long y) {
    if (silent()) return;
    writeLine(
        std::u16string(text) + u" (" + Formatted("%ld", x) + u"," + Formatted("%ld", y) + u")",
        false, false);
}

// Has to test the same conditions as writeLine. If a new receiver were added only there, the trace
// methods would return before reaching it.
bool qlDebugLogClass::silent() const {
    const auto& switches = qlSwitches();
    return !listener_ && !(switches.debugScreen() && screen_) && !switches.debugFile();
}

void qlDebugLogClass::writeLine(std::u16string_view text, bool isError, bool isHover) {
    const auto& switches = qlSwitches();
    const bool toScreen = switches.debugScreen() && screen_;
    const bool toFile = switches.debugFile();
    if (!listener_ && !toScreen && !toFile) return;
    try {
        // Done before any receiver sees the line and inside the try, so if the hiding itself fails
        // the line is lost and not passed on as it came.
        const std::u16string line = hidePasswordValues(text);
        // The receivers share one try and are served in this order, so when the listener throws,
        // the screen and the file miss the line too. Hover wins over error when both flags are
        // set.
        if (listener_)
            listener_->traceLine(line, isHover   ? TraceKind::Hover
                                       : isError ? TraceKind::Error
                                                 : TraceKind::Event);
        if (toScreen) {
            if (isHover)
                screen_->addHoverLine(line);
            else
                screen_->addLine(line, isError);
        }
        if (toFile) appendToFile(line);
    } catch (...) {
        // The sink never fails its callers; a line that cannot be written is lost.
    }
}

// Brings the screen in line with its switch; without a screen there is nothing to do. Flipping the
// switch alone does not open or close it.
void qlDebugLogClass::applyScreenSwitch() {
    if (!screen_) return;
    if (qlSwitches().debugScreen())
        screen_->open(prefs_);
    else
        screen_->close();
}

std::u16string qlDebugLogClass::logFilePath() {
    return win::JoinPath(win::Machine::ProgramFolder(), u"htmlctrl.log");
}

void qlDebugLogClass::appendToFile(std::u16string_view text) const {
    // The line break comes before the record, not after it, so the file ends directly behind the
    // last text written.
    const std::u16string record = u"\r\n" + TimeStamp() + u" " + std::u16string(text);
    win::files::AppendAll(logFilePath(), Utf16LittleEndian(record));
}

qlDebugLogClass& qlDebugLog() {
    static qlDebugLogClass log;
    return log;
}

}  // namespace vl::htmlctrl
