// qlDebugLogClass: the control library's one trace sink.
//
// Every part of the control reports what it does as short lines of three kinds: events (ordinary
// progress), errors (failures and notable exits) and hover lines (the hover path). The sink is
// silent unless html.ini's [debug] switches it on (qlSwitchesClass):
//
//   debugfile    each line is appended to htmlctrl.log in the host program's folder: UTF-16
//                little-endian without a byte-order mark, each record CR LF, the local date and
//                time "%d/%m/%y %H:%M:%S" of the layer's clock, one blank, the text. The file is
//                opened, appended to and closed per line; a line that cannot be written is lost.
//   debugscreen  lines go to the debug window, when the library has one (`setScreen`).
//
// A listener (`setListener`, tests) receives every line whatever the switches. The value of a
// password input is never written anywhere: markup of such an input has its value replaced.
// The sink never fails its callers. It belongs to the control's user-interface thread.
#pragma once

#include <string>
#include <string_view>

namespace vl::htmlctrl {

class qlPrefsClass;

enum class TraceKind { Event, Error, Hover };

// Receives every line the sink is given.
class qlTraceListener {
public:
    virtual ~qlTraceListener() = default;
    virtual void traceLine(std::u16string_view text, TraceKind kind) = 0;
};

// The debug window's side of the sink: shown or closed by the [debug] switch, fed with lines.
class qlDebugScreen {
public:
    virtual ~qlDebugScreen() = default;
    virtual void open(const qlPrefsClass* prefs) = 0;  // [debug] windowx, windowy place it
    virtual void close() = 0;
    virtual void addLine(std::u16string_view text, bool isError) = 0;
    virtual void addHoverLine(std::u16string_view text) = 0;
};

class qlDebugLogClass {
public:
    void trace(std::u16string_view text) { writeLine(text, false, false); }
    void traceError(std::u16string_view text) { writeLine(text, true, false); }
    void traceHover(std::u16string_view text) { writeLine(text, false, true); }
    void traceExit(std::u16string_view text);
    void traceExitError(std::u16string_view text);
    // " (TRUE)" only for a result of exactly 1.
    void traceExitResult(std::u16string_view text, long result);
    void traceExitHover(std::u16string_view text);
    void traceInt(std::u16string_view text, long number);  // "%s: %ld"
    void traceHex(std::u16string_view text, long number);  // "%s: 0x%lx"
    void traceBool(std::u16string_view text, long value);  // "%s: TRUE" only for exactly 1
    void traceText(std::u16string_view text, std::u16string_view second);  // "%s: %s"
    void tracePoint(std::u16string_view text, long x, long y);             // "%s (%ld,%ld)"

    // The router every line ends in.
    void writeLine(std::u16string_view text, bool isError, bool isHover);

    void setPrefs(const qlPrefsClass* prefs) { prefs_ = prefs; }
    // Opens or closes the debug window as debugscreen says.
    void applyScreenSwitch();
    // Closes the debug window whatever the switch says (the control goes).
    void closeScreen() {
        if (screen_) screen_->close();
    }

    void setScreen(qlDebugScreen* screen) { screen_ = screen; }
    void setListener(qlTraceListener* listener) { listener_ = listener; }

    // The host program's folder followed by "\htmlctrl.log".
    static std::u16string logFilePath();

private:
    // No line goes anywhere: the tracers that compose a line skip composing it, which on the
    // word paths would otherwise cost as much as the work they trace.
    bool silent() const;
    void appendToFile(std::u16string_view text) const;

    const qlPrefsClass* prefs_ = nullptr;
    qlDebugScreen* screen_ = nullptr;
    qlTraceListener* listener_ = nullptr;
};

// The library's one sink.
qlDebugLogClass& qlDebugLog();

// Forwarders to the one sink, with the same meaning, for the control's code.
inline void trace(std::u16string_view text) {
    qlDebugLog().trace(text);
}
inline void traceError(std::u16string_view text) {
    qlDebugLog().traceError(text);
}
inline void traceHover(std::u16string_view text) {
    qlDebugLog().traceHover(text);
}
inline void traceExit(std::u16string_view text) {
    qlDebugLog().traceExit(text);
}
inline void traceExitError(std::u16string_view text) {
    qlDebugLog().traceExitError(text);
}
inline void traceExitResult(std::u16string_view text, long result) {
    qlDebugLog().traceExitResult(text, result);
}
inline void traceExitHover(std::u16string_view text) {
    qlDebugLog().traceExitHover(text);
}
inline void traceInt(std::u16string_view text, long number) {
    qlDebugLog().traceInt(text, number);
}
inline void traceHex(std::u16string_view text, long number) {
    qlDebugLog().traceHex(text, number);
}
inline void traceBool(std::u16string_view text, long value) {
    qlDebugLog().traceBool(text, value);
}
inline void traceText(std::u16string_view text, std::u16string_view second) {
    qlDebugLog().traceText(text, second);
}
inline void tracePoint(std::u16string_view text, long x, long y) {
    qlDebugLog().tracePoint(text, x, y);
}

// The text with the value of every password input in its markup hidden ("<INPUT
// type=password value=...>" in any case and quoting).
std::u16string hidePasswordValues(std::u16string_view text);

}  // namespace vl::htmlctrl
