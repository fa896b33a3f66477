// CHtmlctrlCtrl, the HTML highlight control that hosts create by the ProgID
// "VL4WebReader.VLctrl.1" and drive late-bound through _DHtmlctrl (interfaces/HtmlctrlIE.h).
//
// The control is a thin shell around the reading engine: it keeps the 25 property values (each
// read back as the host put it, from its own defaults), hands each change to the engine or to
// the library's shared switches, forwards every method to the engine, and fires its events when
// the browser helper reports a navigation or a halt through the message window
// (qlMessageHandler.h). Its one timer (2000) debounces the helper's repaint requests: 100 ms
// after the latest request the engine repaints the window under a live hover outline.
//
// Decisions:
//  - A BOOL property is stored as 1 for any non-zero value and read back as TRUE.
//  - Every member is guarded at the dispatch boundary: whatever the engine throws is traced as
//    an error and the call answers FALSE, "" or 0, never an automation error.
//  - A negative `sleep` sleeps 0 ms.
//  - The control draws nothing of its own and so has no window; timer 2000 runs on the message
//    window, which exists from `init` on, the only time the helper's requests can arrive.
//
// Each control has its own message window, which forwards to it alone, so that a process may
// host several. Everything runs on the host's user-interface thread.
#pragma once

#include <array>
#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/qlPrefsClass.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/win/window_types.h"

namespace vl::htmlctrl {

// What the browser helper says about a navigation (a copy of its record).
struct NavigationRecord {
    LONG type = 0;  // 1 before navigate, 2 navigate complete, 3 nothing to do
    std::u16string url;
    win::HWND window = 0;
};

class CHtmlctrlCtrl final : public com::Object<com::Dispinterface<_DHtmlctrl, CHtmlctrlCtrl>,
                                               com::ConnectionPointContainer> {
public:
    static constexpr win::UINT_PTR kTimerId = 2000;
    static constexpr std::uint32_t kTimerDelayMs = 100;
    static constexpr DISPID kAboutBox = -552;

    CHtmlctrlCtrl();
    ~CHtmlctrlCtrl();

    static const com::DispatchTable& DispatchTable();

    // Every put but contRead marks the control modified; nothing is saved with the host's form.
    bool isModified() const { return m_modified; }
    // The stored value of a BOOL, I2 or I4 property.
    LONG storedNumber(DISPID id) const { return m_numbers.at(id); }

    // From the message window.
    bool processBhoEvent(const NavigationRecord& record);
    void ProcessHaltEvent(win::HWND window);
    void restartTimer(win::HWND timerWindow);
    void onTimer(win::HWND timerWindow);

    // Properties: one getter and one putter for every stored value, by DISPID.
    HRESULT getText(DISPID id, BSTR* out) const;
    HRESULT putText(DISPID id, BSTR value);
    HRESULT getBool(DISPID id, VARIANT_BOOL* out) const;
    HRESULT putBool(DISPID id, VARIANT_BOOL value);
    HRESULT getNumber(DISPID id, LONG* out) const;
    HRESULT putNumber(DISPID id, LONG value);

    // Methods, in DISPID order.
    HRESULT findIE(LONG* out);
    HRESULT getCursorX(LONG* out);
    HRESULT getCursorY(LONG* out);
    HRESULT getCursorHwnd(LONG* out);
    HRESULT startFromPoint(LONG x, LONG y, VARIANT_BOOL* out);
    HRESULT init(VARIANT_BOOL* out);
    HRESULT highlight(VARIANT_BOOL* out);
    HRESULT unhighlight(VARIANT_BOOL* out);
    HRESULT highlightWord(LONG wordnum, VARIANT_BOOL* out);
    HRESULT getText(BSTR* out);
    HRESULT getSpeechText(BSTR* out);
    HRESULT countWords(LONG* out);
    HRESULT getMainURL(BSTR* out);
    HRESULT getActiveURL(BSTR* out);
    HRESULT getWordCount(LONG* out);
    HRESULT sleep(LONG dwMillisecs);
    HRESULT hasFocusChanged(VARIANT_BOOL* out);
    HRESULT resetFocusChanged();
    HRESULT getTextType(SHORT* out);
    HRESULT fastForward(VARIANT_BOOL* out);
    HRESULT rewind(VARIANT_BOOL* out);
    HRESULT startFromHwnd(LONG hwnd, VARIANT_BOOL* out);
    HRESULT hover(LONG x, LONG y, VARIANT_BOOL* out);
    HRESULT isHoverable(LONG x, LONG y, VARIANT_BOOL* out);
    HRESULT noReset();
    HRESULT killHover(VARIANT_BOOL* out);
    HRESULT enableSpeechHighlight(VARIANT_BOOL* out);
    HRESULT canSpeechHighlight(VARIANT_BOOL* out);
    HRESULT disableSpeechHighlight(VARIANT_BOOL* out);
    HRESULT startSession(VARIANT_BOOL* out);
    HRESULT areWindowsBusy(VARIANT_BOOL* out);
    HRESULT getSelection(LONG hwnd, BSTR* out);
    HRESULT headerParse(LONG hwnd, VARIANT_BOOL* out);
    HRESULT headerData(BSTR* out);
    HRESULT canFastForward(VARIANT_BOOL* out);
    HRESULT ignore(VARIANT_BOOL* out);
    HRESULT getSpeechTextArraySize(LONG* out);
    HRESULT getSpeechTextArrayEntry(LONG idx, BSTR* out);
    HRESULT getSpeechTextLinkStart(LONG idx, VARIANT_BOOL* out);
    HRESULT getSpeechTextLinkEnd(LONG idx, VARIANT_BOOL* out);
    HRESULT resetHover(VARIANT_BOOL* out);
    HRESULT getOrigTextArrayEntry(LONG idx, BSTR* out);
    HRESULT getOrigTextArraySize(LONG* out);
    HRESULT scrollToCurrentText(VARIANT_BOOL* out);
    HRESULT AboutBox();

private:
    static constexpr std::size_t kSlots = HtmlctrlIE::requireSelectionForBuild + 1;

    // What a put hands on, by DISPID.
    void propertyChanged(DISPID id);
    void onIniFileChanged();
    bool numberOn(DISPID id) const { return m_numbers[id] != 0; }
    void fire(HtmlctrlIE::Event event, std::vector<com::Variant> args);
    void readCursor();

    std::array<std::u16string, kSlots> m_texts{};
    std::array<LONG, kSlots> m_numbers{};
    bool m_modified = false;

    qlPrefsClass m_prefs;
    qlEngine m_engine;

    win::POINT m_cursor{};
    win::HWND m_cursorHwnd = 0;

    bool m_timerArmed = false;
    win::UINT_PTR m_timerId = 0;

    com::ConnectionPoint m_events{*this, IID__DHtmlctrlEvents};
};

HRESULT CreateHtmlctrlCtrl(REFIID iid, void** object);

// Whatever the member throws is traced as an error and the call answers S_OK with its empty
// result (FALSE, "" or 0), so that no automation error reaches the host.
void GuardAtDispatchBoundary(com::DispatchMember& member);

}  // namespace vl::htmlctrl
