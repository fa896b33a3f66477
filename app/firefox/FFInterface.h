// FFInterface: the page reader of Firefox pages, the counterpart of the HTML highlight control.
// Its members carry the control's names, so the reading code calls either reader alike; those
// that do real work go over the bridge to the extension (SocketManager.h), the others answer
// fixed values. The main program holds it late-bound (an IDispatch, members bound by name) and
// hears its events through a connection point.
//
// Requests that need the extension's answer wait for it while the thread's messages run (the
// answer arrives as a socket message), each bounded by time on the layer's clock, and not at all
// while no extension is connected; a wait that ends without an answer gives the empty text (or
// False), never an earlier answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/firefox/SocketManager.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"

// The reader's dispatch interface (members bound by name) and its events.
struct _FFInterface : IDispatch {};
VL_DEFINE_IID(_FFInterface, "10482B01-5539-4833-BF79-3A1AEC7CE6C1");
struct __FFInterface : IDispatch {};
VL_DEFINE_IID(__FFInterface, "78615A60-2A41-4538-AC55-11C2CDDF8BC9");
// `SocketMan`: the bridge's flags that other parts of the program read and write directly.
struct _SocketManager : IDispatch {};
VL_DEFINE_IID(_SocketManager, "D9890610-8D9E-4BD2-9F35-8A52C704C6E8");

namespace vl::app::firefox {

// The events of __FFInterface, in their declared order. CallBack is never raised.
enum FFInterfaceEvent : DISPID {
    kEventConnection = 1,   // (info As String): the extension connected; the options follow
    kEventCallBack = 2,     //
    kEventHalt = 3,         // a navigation starts, or the extension stopped reading
    kEventNavComplete = 4,  // (url As String, wnd As Long = 0), after NavStart
    kEventNavStart = 5,     // (url As String, wnd As Long = 0), after Halt
};

// How long a request waits for the extension's answer. The answer is a socket message on this
// thread, so a waiting request runs the thread's messages and ends when the answer has been
// handled. A selection or an address is a short message the extension sends at once: 2 s and 1 s
// leave ample room on a loaded machine while a dead extension costs the user little. The page's
// whole text can be long to gather and encode: 5 s. Play and the next sentence: 1.5 s, since
// continuous reading asks for the next sentence at every end of text and a silent extension
// should hold it up no longer.
inline constexpr std::chrono::milliseconds kSelectionWait{2000};
inline constexpr std::chrono::milliseconds kPageTextWait{5000};
inline constexpr std::chrono::milliseconds kAddressWait{1000};
inline constexpr std::chrono::milliseconds kPlaySelectionWait{1500};
inline constexpr std::chrono::milliseconds kNextSentenceWait{1500};

// What the main form lends the reader.
struct FirefoxBridgeHost {
    // The options dialog's check boxes: the text reader window is used (a stop message is then
    // left alone), speak text selections only, colour the spoken words.
    std::function<bool()> textReaderTicked;
    std::function<bool()> selectionsOnly;
    std::function<bool()> highlightWords;
    // Stops the speech in progress (a new speech text has come).
    std::function<void()> stopSpeech;
    std::function<void(std::u16string_view line)> log;
    // An error that the bridge's own events contained (a socket event, its timer, a greeting).
    std::function<void(std::u16string_view where, const vb::ErrorInfo& error)> uncontained;
    // The port Init listens on (tests: 0, one the system chooses).
    int listenPort = WinSockHostForm::kBridgePort;
};

class FFInterface final : public com::Object<com::Dispinterface<_FFInterface, FFInterface>,
                                             com::ConnectionPointContainer> {
public:
    explicit FFInterface(FirefoxBridgeHost host) : host_(std::move(host)) {}
    ~FFInterface() override;

    static const com::DispatchTable& DispatchTable();

    // The bridge, once Init has made it (null before and after ShutDown).
    const std::shared_ptr<SocketManager>& socketManager() const { return socketMan_; }

    // Stored properties: the callers set them as they set the HTML highlight control's.
    std::u16string FgColor, BgColor, inifile, hoverColor;
    LONG WaitCount = 0;
    bool hoverShade = false, hoverShadeImg = false, hoverOverHighlight = false,
         CanHighlight = false, pullWindowsToFront = false, ContRead = false, doHoverPaint = false,
         hyperlinks = false, RaisingSpeak = false;

    // The members, in the class's order.
    HRESULT isHoverable(LONG x, LONG y, VARIANT_BOOL* result);
    HRESULT getCursorX(LONG* result);
    HRESULT getCursorY(LONG* result);
    HRESULT getCursorHwnd(LONG* result);
    HRESULT HeaderParse();
    HRESULT FindIE(SHORT* result);
    HRESULT getSpeechTextArraySize(SHORT* result);
    HRESULT getOrigTextArraySize(SHORT* result);
    // The word and one more blank: a word carries two blanks, the element past the last one.
    HRESULT getSpeechTextArrayEntry(LONG index, BSTR* result);
    HRESULT getSpeechTextLinkStart(LONG index);
    HRESULT getSpeechTextLinkEnd(LONG index);
    HRESULT getOrigTextArrayEntry(LONG index);
    HRESULT getWordCount(SHORT* result);
    HRESULT getTextType(SHORT* result);
    HRESULT Ignore(VARIANT_BOOL* result);
    HRESULT highlight(VARIANT_BOOL* result);
    HRESULT NoReset();
    HRESULT KillHover();
    HRESULT scrollToCurrentText();
    // The page's selected text; empty when the extension does not answer in time.
    HRESULT GetSelection(LONG window, BSTR* result);
    // The selection to play, as the cleaned speech text the extension answers with; empty when
    // no speech text came in answer.
    HRESULT GetSelectionPlay(BSTR* result);
    // Creates the bridge and listens.
    HRESULT Init();
    HRESULT stopSpeechNow(VARIANT_BOOL* result);
    HRESULT startSession(VARIANT_BOOL* result);
    HRESULT AreWindowsBusy(VARIANT_BOOL* result);
    HRESULT CanFastForward(VARIANT_BOOL* result);
    HRESULT FastForward(VARIANT_BOOL* result);
    HRESULT GetSpeechArray(VARIANT* result);
    HRESULT GetSpeechText(BSTR* result);
    HRESULT GetText(BSTR* result);
    HRESULT HasFocusChanged(VARIANT_BOOL* result);
    HRESULT Hightlight(VARIANT_BOOL* result);
    HRESULT Highlightword(LONG word, VARIANT_BOOL* result);
    HRESULT Hover(LONG x, LONG y, VARIANT_BOOL* result);
    HRESULT ResetFocusChanged();
    HRESULT Rewind(SHORT* result);
    HRESULT StartFromHWND(LONG window, VARIANT_BOOL* result);
    HRESULT StartFromPoint(LONG x, LONG y, VARIANT_BOOL* result);
    HRESULT UnHighlight(VARIANT_BOOL* result);
    HRESULT UnHighlightIt(VARIANT_BOOL* result);
    HRESULT SleepFor(double milliseconds);
    // Asks for the next sentence: True when it has come (ready in GetText and the word list),
    // False at a stop message or when the extension does not answer in time.
    HRESULT moveforward(VARIANT_BOOL* result);
    HRESULT resethover(SHORT* result);
    HRESULT StopSpeechOnlyCalled(VARIANT_BOOL* result);
    // The page's address: the one known, else the extension's answer; empty without one in time.
    HRESULT GetURL(BSTR* result);
    HRESULT getMainURL(BSTR* result);
    // The page's whole text; empty when the extension does not answer in time.
    HRESULT GetPageAsText(BSTR* result);
    HRESULT ClearText();
    // The colours and the hover switch to the extension.
    HRESULT SendOptions();
    // Closes every connection and the listener, and lets the bridge go.
    HRESULT ShutDown();

    // SocketMan: the bridge's flags as an object of their own.
    HRESULT get_SocketMan(IDispatch** result);

private:
    SocketManager& Bridge() const;  // error 91 before Init and after ShutDown
    void Log(std::u16string_view line) const;
    void OnConnection(const std::u16string& info);
    void OnNavigate(const std::u16string& url);
    void OnStop();
    void Fire(FFInterfaceEvent event, std::vector<com::Variant> args = {});
    // Runs the thread's messages until `answered` or `limit` has passed on the layer's clock; at
    // once when no extension is connected.
    static bool WaitFor(const SocketManager& bridge, const std::function<bool()>& answered,
                        std::chrono::milliseconds limit);

    FirefoxBridgeHost host_;
    std::shared_ptr<SocketManager> socketMan_;
    bool stopSpeechOnly_ = false;
    com::ConnectionPoint events_{*this, IID___FFInterface};
};

// A new reader, not yet listening (Init does that).
com::ComPtr<FFInterface> CreateFFInterface(FirefoxBridgeHost host);

}  // namespace vl::app::firefox
