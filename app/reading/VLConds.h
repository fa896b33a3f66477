// The hover reader `access` of the main form: a timer that runs one reading pass every `Delay`
// milliseconds, looking at what lies under the pointer. It never speaks itself: it hands text to
// the main form through AccessibilityText and asks it to stop everything through StopAll.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/message_types.h"
#include "platform/win/window_types.h"

namespace vl::forms {
template <class T>
class Ref;
class CheckBox;
}  // namespace vl::forms

namespace vl::app {

class Program;
class frmMainAct;

class VLConds {
public:
    // `form` is the main form that holds the reader, whose MP3 box follows each pass.
    explicit VLConds(Program& program, frmMainAct* form = nullptr)
        : program_(program), form_(form) {}
    ~VLConds();
    VLConds(const VLConds&) = delete;
    VLConds& operator=(const VLConds&) = delete;

    // The interval of the timer, milliseconds; reads 0 until set, while the timer runs at its
    // initial 200 ms.
    std::int32_t Delay() const { return delay_; }
    void Delay(std::int32_t milliseconds);
    // Stored for the caller; nothing here depends on them.
    bool ReadText = false;
    bool ReadOther = false;
    std::u16string inifile;
    bool g_fFiredPDFWakeup = false;
    win::HWND g_lFiredPDFHwnd = 0;  // the PDF document window last woken

    void Start();  // hover reading on
    void Quit();   // hover reading off
    bool Running() const { return timerId_ != 0; }
    std::uint32_t TimerInterval() const { return interval_; }

    // One reading pass at once; a pass that starts while another pumps messages returns at once.
    void RetrieveWindowText();
    // The pass proper, with the pointer position in screen coordinates.
    void ProcessWindowText(win::POINT point);

    // Hands browser page text to the speech pipeline; a code-99 text equal to the last one is
    // dropped, since the page reports the same accessible text at every pass.
    void SpeakIEText(std::int16_t intWords, std::int16_t intTextCode,
                     std::u16string_view strSpeechText);

    // The window functions the readers share.
    // True for the classes of browser frames, documents and drop-downs; notes whether the class
    // is a browser drop-down.
    bool ValidBrowserType(std::u16string_view windowClass);
    // The document window at or above `window`, 0 when there is none; `window` is walked up and
    // left at the document window or the top-level window.
    static win::HWND FindIEServerWindow(win::HWND& window);
    // Stores FindIEServerWindow of `window` as the page's document window.
    void FindWindowHandles(win::HWND& window);
    // The outermost Firefox window that holds `window` (the window itself when its parent is not
    // one).
    static win::HWND FindMozillaTopWindow(win::HWND window);
    // Remembers the browser window of the page under the pointer, keeping the earlier one while
    // the new one belongs to the same browser thread or process.
    void RememberBrowserWindow(win::HWND window);
    // Waits on the spot without pumping messages.
    static void WaitSeconds(float seconds);

    // The page readers (VLConds_hover.cpp). One hover step: True when a new unit under the
    // pointer was started and handed over.
    bool OnceReadIE(win::POINT point, win::HWND window);
    // The hover step with continuous reading: a spoken unit moves on by one sentence.
    void ContinuousReadIE(win::HWND window, win::HWND topWindow, win::POINT point);
    // The hover step with continuous reading forced on, over the program's own forms.
    void ContinuousHoverIE(win::HWND window, win::HWND topWindow, win::POINT point);
    // Continuous reading saw a change of unit and has not yet started the new unit. Kept from
    // pass to pass, not per pass: a pass that sees the change while the old unit's speech is
    // still under way returns before starting it, and the next pass must still start the unit
    // under the pointer rather than move on by a sentence past it.
    bool ContReadUnitIsNew = false;

    // Reads the accessible object at the point: its name, or its value for editable text, is
    // raised with its role text when it differs from the last text raised (access_Accessible.cpp).
    void ReadAccessibleAtPoint(win::POINT point);
    // The reading over our own controls, throttled: at most every fifth pass, and in steady use
    // every tenth, so that resting on a control does not repeat it.
    void ReadOwnControl(win::POINT point);
    struct {
        std::u16string LastText;
        std::int16_t Ticks = 0;
    } OwnControlDwell;

    win::HWND BrowserHwnd = 0;
    std::uint32_t BrowserProcessId = 0;
    std::uint32_t BrowserThreadId = 0;

    // Events: AccessibilityText(role, text, speaking status, words, text code) and StopAll.
    std::function<void(std::u16string_view, std::u16string_view, std::int32_t, std::int32_t,
                       std::int32_t)>
        AccessibilityText;
    std::function<void()> StopAll;

    // Reads a Flash object inside a browser through accessibility, when speech is on and the
    // page may be read (access_Accessible.cpp).
    void ReadFlashInIE(win::POINT point, win::HWND window);
    // Reads a browser page through accessibility while highlighting is off: a Firefox page, or
    // the document window of the other browser at or above `window`.
    void AccReadBrowser(win::HWND window, win::HWND topWindow, win::POINT point);
    // The common last step of the two above: the object at the point, if the page may be read
    // and the program's own dialog is not in use.
    void AccReadPage(win::POINT point);
    // Checks the Firefox bridge (unless Firefox is read through accessibility), makes it again
    // when it is lost, and makes it the active reader.
    void EnsureFirefoxBridge();

private:
    void UpdateMp3CheckBox();
    // What a pass finds under the pointer.
    struct PassWindow {
        win::POINT point{};
        win::HWND window = 0;                         // the window under the pointer
        win::HWND top = 0;                            // its top-level window
        std::u16string windowClass, topClass, title;  // the title is the top-level window's
    };
    // What the reader of a window class made of the pass.
    enum class ClassOutcome {
        Unhandled,  // the page tests that follow decide
        Read,       // handled and read
        PassEnds,
    };
    // The steps of the pass (VLConds_pass.cpp): the windows that are not the hover reader's to
    // read (true: the pass ends); a change of window, which stops what was read over the last
    // one (false: the pass ends); the reader of the window's class; then the Firefox page (which
    // keeps the class reader's outcome where it reads through accessibility), or, where the
    // class reader left the pass unhandled, the other browser's page and everything else.
    bool LeftToOthers(const PassWindow& pass);
    bool NoteChangeOfWindow(const PassWindow& pass);
    ClassOutcome ReadByWindowClass(const PassWindow& pass);
    ClassOutcome ReadFirefoxPage(const PassWindow& pass, ClassOutcome byClass);
    ClassOutcome ReadOtherPage(const PassWindow& pass);
    void RepairFirefoxBridge();
    void WakePdfPeer(win::HWND window);
    void EnterSelectionMode();
    void ForgetBrowserHover();
    void ReadOwnDialog(win::POINT point);
    void ArmOfficeSelection();
    // The value of a check box of the main form; 0 without a form.
    int BoxValue(forms::Ref<forms::CheckBox> frmMainAct::*box) const;
    bool FormVisible() const;
    win::HWND FormWindow() const;

    Program& program_;
    frmMainAct* form_;
    std::int32_t delay_ = 0;
    std::uint32_t interval_ = 200;
    win::UINT_PTR timerId_ = 0;
};

}  // namespace vl::app
