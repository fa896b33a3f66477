/*
 * Answers a COM reader interface for Firefox by passing calls on to a SocketManager, the bridge,
 * which Init creates and ShutDown lets go. A request clears the bridge's flags, sends, then pumps
 * messages in WaitFor until those flags show an answer or the time is up. In the other direction
 * the bridge's callbacks arrive in OnConnection, OnNavigate and OnStop, which fire events at the
 * reader's clients. Members with no counterpart in Firefox return fixed values. Because pumping
 * and events can run client code, socketMan_ may change in the middle of a method.
 */
#include "app/firefox/FFInterface.h"

#include <cmath>
#include <type_traits>

#include "app/firefox/SocketManagerObject.h"
#include "platform/base/bool16.h"
#include "platform/com/safearray.h"
#include "platform/vb/com_member.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::firefox {
namespace {

constexpr std::u16string_view kSource = u"FFInterface";

// Runs a body that may throw, as vb::Raise does, and returns the HRESULT vb::ComMember makes of
// it. Code that can raise an error belongs inside the body, since an exception must not cross a
// COM call.
template <class Body>
HRESULT Member(Body&& body) {
    return vb::ComMember(kSource, std::forward<Body>(body));
}

HRESULT True(VARIANT_BOOL* result) {
    return vb::OutBool(result, true);
}
HRESULT False(VARIANT_BOOL* result) {
    return vb::OutBool(result, false);
}

SHORT WordCount(SocketManager& bridge) {
    return static_cast<SHORT>(bridge.getWordCount());
}

using M = com::DispatchMembers<FFInterface>;

// The Store and Load overloads are picked by the field's C++ type and must agree with kFieldKind:
// the slot is cast without a check, so a mismatch would write a value of the wrong size. The
// string overload allocates a new BSTR, which the caller then has to free.
void Store(void* slot, bool value) {
    *static_cast<VARIANT_BOOL*>(slot) = ToVariantBool(value);
}
void Store(void* slot, LONG value) {
    *static_cast<LONG*>(slot) = value;
}
void Store(void* slot, const std::u16string& value) {
    *static_cast<BSTR*>(slot) = com::AllocBstr(value);
}
// Reads the union member directly and does not look at arg.vt, so the argument must already have
// the kind that the put declares in its params.
void Load(const VARIANT& arg, bool& value) {
    value = FromVariantBool(arg.boolVal);
}
void Load(const VARIANT& arg, LONG& value) {
    value = arg.lVal;
}
void Load(const VARIANT& arg, std::u16string& value) {
    value = vb::In(arg.bstrVal);
}
// Types other than bool and LONG fall through to VT_BSTR. A field of a new type needs a branch
// here as well as its own Store and Load.
template <class T>
constexpr VARTYPE kFieldKind = std::is_same_v<T, bool>   ? VT_BOOL
                               : std::is_same_v<T, LONG> ? VT_I4
                                                         : VT_BSTR;

// A stored property: its get and its put over one field of the reader.
template <class T>
void AddField(std::vector<com::DispatchMember>& members, std::u16string_view name, DISPID id,
              T FFInterface::*field) {
    // The get and the put share name and id and differ in kind, which is how a dispatch call tells
    // reading from writing.
    com::DispatchMember get;
    get.name = name;
    get.id = id;
    get.kind = DISPATCH_PROPERTYGET;
    get.result = kFieldKind<T>;
    // The target arrives as void*, and the cast back adjusts nothing, so it has to have been an
    // FFInterface* and not a pointer to one of its bases.
    get.call = [field](void* target, void* const*, void* result) {
        Store(result, static_cast<FFInterface*>(target)->*field);
        return S_OK;
    };
    com::DispatchMember put;
    put.name = name;
    put.id = id;
    put.kind = DISPATCH_PROPERTYPUT;
    put.params = {kFieldKind<T>};
    put.paramInterfaces = {nullptr};
    put.call = [field](void* target, void* const* slots, void*) {
        Load(*static_cast<const VARIANT*>(slots[0]), static_cast<FFInterface*>(target)->*field);
        return S_OK;
    };
    members.push_back(std::move(get));
    members.push_back(std::move(put));
}

// The reader's stored properties, after the bridge object.
void AddFields(std::vector<com::DispatchMember>& members, DISPID& id) {
    // Ids are handed out by position: SocketMan gets 1, FgColor 2, and so on to RaisingSpeak with
    // 15. A field inserted in the middle shifts the ids after it, the methods' included, and a
    // client that kept the old numbers would reach another member.
    auto field = [&](std::u16string_view name, auto pointer) {
        AddField(members, name, ++id, pointer);
    };
    members.push_back(M::Get(u"SocketMan", ++id, &FFInterface::get_SocketMan));
    field(u"FgColor", &FFInterface::FgColor);
    field(u"BgColor", &FFInterface::BgColor);
    field(u"inifile", &FFInterface::inifile);
    field(u"WaitCount", &FFInterface::WaitCount);
    field(u"hoverColor", &FFInterface::hoverColor);
    field(u"hoverShade", &FFInterface::hoverShade);
    field(u"hoverShadeImg", &FFInterface::hoverShadeImg);
    field(u"hoverOverHighlight", &FFInterface::hoverOverHighlight);
    field(u"CanHighlight", &FFInterface::CanHighlight);
    field(u"pullWindowsToFront", &FFInterface::pullWindowsToFront);
    field(u"ContRead", &FFInterface::ContRead);
    field(u"doHoverPaint", &FFInterface::doHoverPaint);
    field(u"hyperlinks", &FFInterface::hyperlinks);
    field(u"RaisingSpeak", &FFInterface::RaisingSpeak);
}

// The methods. Callers in the forms language read a member without arguments as a value
// (x = reader.getMainURL), so each of those also answers a property get.
void AddMethods(std::vector<com::DispatchMember>& members, DISPID& id) {
    auto method = [&](com::DispatchMember m) {
        // Replaces the 0 passed in the list below. It has to come before the copy, so that the
        // property get carries the same id as the method.
        m.id = ++id;
        if (m.params.empty()) {
            com::DispatchMember get = m;
            get.kind = DISPATCH_PROPERTYGET;
            members.push_back(std::move(get));
        }
        members.push_back(std::move(m));
    };
    method(M::Function(u"isHoverable", 0, &FFInterface::isHoverable));
    method(M::Function(u"getCursorX", 0, &FFInterface::getCursorX));
    method(M::Function(u"getCursorY", 0, &FFInterface::getCursorY));
    method(M::Function(u"getCursorHwnd", 0, &FFInterface::getCursorHwnd));
    method(M::Method(u"HeaderParse", 0, &FFInterface::HeaderParse));
    // Members whose result is a SHORT carry Shorts(); a new one with a SHORT* result needs it too.
    method(M::Function(u"FindIE", 0, &FFInterface::FindIE).Shorts());
    method(
        M::Function(u"getSpeechTextArraySize", 0, &FFInterface::getSpeechTextArraySize).Shorts());
    method(M::Function(u"getOrigTextArraySize", 0, &FFInterface::getOrigTextArraySize).Shorts());
    method(M::Function(u"getSpeechTextArrayEntry", 0, &FFInterface::getSpeechTextArrayEntry));
    method(M::Method(u"getSpeechTextLinkStart", 0, &FFInterface::getSpeechTextLinkStart));
    method(M::Method(u"getSpeechTextLinkEnd", 0, &FFInterface::getSpeechTextLinkEnd));
    method(M::Method(u"getOrigTextArrayEntry", 0, &FFInterface::getOrigTextArrayEntry));
    method(M::Function(u"getWordCount", 0, &FFInterface::getWordCount).Shorts());
    method(M::Function(u"getTextType", 0, &FFInterface::getTextType).Shorts());
    method(M::Function(u"Ignore", 0, &FFInterface::Ignore));
    method(M::Function(u"highlight", 0, &FFInterface::highlight));
    method(M::Method(u"NoReset", 0, &FFInterface::NoReset));
    method(M::Method(u"KillHover", 0, &FFInterface::KillHover));
    method(M::Method(u"scrollToCurrentText", 0, &FFInterface::scrollToCurrentText));
    method(M::Function(u"GetSelection", 0, &FFInterface::GetSelection));
    method(M::Function(u"GetSelectionPlay", 0, &FFInterface::GetSelectionPlay));
    method(M::Method(u"Init", 0, &FFInterface::Init));
    method(M::Function(u"stopSpeechNow", 0, &FFInterface::stopSpeechNow));
    method(M::Function(u"startSession", 0, &FFInterface::startSession));
    method(M::Function(u"AreWindowsBusy", 0, &FFInterface::AreWindowsBusy));
    method(M::Function(u"CanFastForward", 0, &FFInterface::CanFastForward));
    method(M::Function(u"FastForward", 0, &FFInterface::FastForward));
    method(M::Function(u"GetSpeechArray", 0, &FFInterface::GetSpeechArray));
    method(M::Function(u"GetSpeechText", 0, &FFInterface::GetSpeechText));
    method(M::Function(u"GetText", 0, &FFInterface::GetText));
    method(M::Function(u"HasFocusChanged", 0, &FFInterface::HasFocusChanged));
    method(M::Function(u"Hightlight", 0, &FFInterface::Hightlight));
    method(M::Function(u"Highlightword", 0, &FFInterface::Highlightword));
    method(M::Function(u"Hover", 0, &FFInterface::Hover));
    method(M::Method(u"ResetFocusChanged", 0, &FFInterface::ResetFocusChanged));
    method(M::Function(u"Rewind", 0, &FFInterface::Rewind).Shorts());
    method(M::Function(u"StartFromHWND", 0, &FFInterface::StartFromHWND));
    method(M::Function(u"StartFromPoint", 0, &FFInterface::StartFromPoint));
    method(M::Function(u"UnHighlight", 0, &FFInterface::UnHighlight));
    method(M::Function(u"UnHighlightIt", 0, &FFInterface::UnHighlightIt));
    method(M::Method(u"SleepFor", 0, &FFInterface::SleepFor));
    method(M::Function(u"moveforward", 0, &FFInterface::moveforward));
    method(M::Function(u"resethover", 0, &FFInterface::resethover).Shorts());
    method(M::Function(u"StopSpeechOnlyCalled", 0, &FFInterface::StopSpeechOnlyCalled));
    method(M::Function(u"GetURL", 0, &FFInterface::GetURL));
    method(M::Function(u"getMainURL", 0, &FFInterface::getMainURL));
    method(M::Function(u"GetPageAsText", 0, &FFInterface::GetPageAsText));
    method(M::Method(u"ClearText", 0, &FFInterface::ClearText));
    method(M::Method(u"SendOptions", 0, &FFInterface::SendOptions));
    method(M::Method(u"ShutDown", 0, &FFInterface::ShutDown));
}

}  // namespace

// The table is built on the first call and shared by the readers after that. Fields go in before
// methods, so the methods' ids start at 16 with isHoverable.
const com::DispatchTable& FFInterface::DispatchTable() {
    static const com::DispatchTable table = [] {
        std::vector<com::DispatchMember> members;
        DISPID id = 0;
        AddFields(members, id);
        AddMethods(members, id);
        return com::DispatchTable(std::move(members));
    }();
    return table;
}

// The bridge is shared and may outlive the reader, for instance while a caller further up still
// holds it. Its callbacks hold a plain pointer to this reader, so they are emptied here; otherwise
// a late connection or stop would call into a destroyed object.
FFInterface::~FFInterface() {
    if (socketMan_) {
        socketMan_->Connection = nullptr;
        socketMan_->Navigate = nullptr;
        socketMan_->StopEv = nullptr;
    }
}

// Raises Visual Basic's error 91 (object variable not set) when there is no bridge, so call it
// inside Member or a try block. The reference does not keep the bridge alive: methods that wait
// copy the shared_ptr instead.
SocketManager& FFInterface::Bridge() const {
    if (!socketMan_) vb::Raise(91);  // before Init, or after ShutDown
    return *socketMan_;
}

void FFInterface::Log(std::u16string_view line) const {
    if (host_.log) host_.log(line);
}

// Returns whether the answer came within the limit. Other messages are handled during the wait, so
// client calls can re-enter the reader; the caller must hold its own shared_ptr to the bridge, and
// the test should read that bridge rather than socketMan_.
bool FFInterface::WaitFor(const SocketManager& bridge, const std::function<bool()>& answered,
                          std::chrono::milliseconds limit) {
    // With no extension connected the request reached nobody, and no answer can come: waiting
    // would only hold up the caller (the hover reader asks on every tick).
    if (!bridge.Connected()) return answered();
    // The deadline is fixed once, so messages handled in between do not prolong the wait.
    const win::TimePoint until = win::Now() + limit;
    const win::AwaitingAnswer awaiting(until);  // the extension is another process
    return win::PumpUntil(answered, until);
}

void FFInterface::Fire(FFInterfaceEvent event, std::vector<com::Variant> args) {
    events_.FireDispatch(event, args);
}

HRESULT FFInterface::isHoverable(LONG, LONG, VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::getCursorX(LONG* result) {
    return vb::Out(result, LONG{0});
}
HRESULT FFInterface::getCursorY(LONG* result) {
    return vb::Out(result, LONG{0});
}
HRESULT FFInterface::getCursorHwnd(LONG* result) {
    return vb::Out(result, LONG{0});
}
HRESULT FFInterface::HeaderParse() {
    return S_OK;
}
HRESULT FFInterface::FindIE(SHORT* result) {
    return vb::Out(result, SHORT{0});
}

// The null test stands outside Member because the body writes through the pointer.
// getOrigTextArraySize and getWordCount return this same count, so the three names cannot
// disagree.
HRESULT FFInterface::getSpeechTextArraySize(SHORT* result) {
    if (!result) return E_POINTER;
    return Member([&] { *result = WordCount(Bridge()); });
}
HRESULT FFInterface::getOrigTextArraySize(SHORT* result) {
    return getSpeechTextArraySize(result);
}
HRESULT FFInterface::getWordCount(SHORT* result) {
    return getSpeechTextArraySize(result);
}

// Adds one space to the bridge's entry, so entries strung together by a caller stay apart: "one"
// and "two" give "one two ".
HRESULT FFInterface::getSpeechTextArrayEntry(LONG index, BSTR* result) {
    if (!result) return E_POINTER;
    return Member(
        [&] { *result = com::AllocBstr(Bridge().getSpeechTextArrayEntry(index) + u" "); });
}

HRESULT FFInterface::getSpeechTextLinkStart(LONG) {
    return S_OK;  // Firefox pages report no links
}
HRESULT FFInterface::getSpeechTextLinkEnd(LONG) {
    return S_OK;
}
HRESULT FFInterface::getOrigTextArrayEntry(LONG) {
    return S_OK;
}
HRESULT FFInterface::getTextType(SHORT* result) {
    return vb::Out(result, SHORT{99});  // a text without bookmarks, taken through accessibility
}
HRESULT FFInterface::Ignore(VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::highlight(VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::NoReset() {
    return S_OK;
}
HRESULT FFInterface::KillHover() {
    return Member([&] { Bridge().KillHover(); });
}
HRESULT FFInterface::scrollToCurrentText() {
    return S_OK;
}

// Asks the extension for the selected text and waits until WaitingOnText is false. When the time
// runs out the result is an empty string with S_OK, which a caller cannot tell from an empty
// selection. The LONG argument is not used.
HRESULT FFInterface::GetSelection(LONG, BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        const std::shared_ptr<SocketManager> bridge = socketMan_;  // a wait may run ShutDown
        if (!bridge) vb::Raise(91);
        bridge->ReadyToSpeakFlag = false;
        bridge->GetText();
        const bool answered = WaitFor(
            *bridge, [&] { return !bridge->WaitingOnText; }, kSelectionWait);
        *result = com::AllocBstr(answered ? bridge->SelectionText : std::u16string());
        // HasFocusChanged hands this flag to clients. Clearing it again keeps a reply that set it
        // during the wait from being taken for new text to speak.
        bridge->ReadyToSpeakFlag = false;
    });
}

HRESULT FFInterface::GetSelectionPlay(BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        const std::shared_ptr<SocketManager> bridge = socketMan_;
        if (!bridge) vb::Raise(91);
        bridge->ReadyToSpeakFlag = false;
        // Taken before the request, so that an answer shows as a change: 3 before and 4 after
        // means a speech text came. Comparing the texts themselves would miss the same selection
        // played twice.
        const auto before = bridge->SpeechTextsReceived;
        bridge->GetTextPlaySelection();
        // The extension answers with a speech text (which leaves the text request outstanding);
        // a text reply ends the wait too, with nothing to play.
        auto spoken = [&] { return bridge->SpeechTextsReceived != before; };
        // The wait has two ways to end early, so its result is not used; spoken() is asked again
        // afterwards, and a text reply or a timeout gives an empty string.
        WaitFor(
            *bridge, [&] { return spoken() || !bridge->WaitingOnText; }, kPlaySelectionWait);
        *result = com::AllocBstr(spoken() ? bridge->SpeechTextOriginal : std::u16string());
        bridge->ReadyToSpeakFlag = false;
    });
}

HRESULT FFInterface::Init() {
    return Member([&] {
        auto bridge = std::make_shared<SocketManager>();
        bridge->ListenPort = host_.listenPort;
        bridge->Log = host_.log;
        bridge->ErrorRaised = host_.uncontained;
        bridge->TextReaderTicked = host_.textReaderTicked;
        bridge->StopSpeech = host_.stopSpeech;
        // These callbacks capture a plain this. A counted pointer would form a cycle, reader to
        // bridge and back, and neither would be freed; the price is that ShutDown and the
        // destructor have to empty them.
        bridge->Connection = [this](const std::u16string& info) { OnConnection(info); };
        bridge->Navigate = [this](const std::u16string& url) { OnNavigate(url); };
        bridge->StopEv = [this] { OnStop(); };
        // Set before the bridge starts, because OnConnection, SendOptions and ClearText look for
        // the bridge in socketMan_. For the same reason the callbacks are in place before
        // bridge->Init().
        socketMan_ = bridge;
        bridge->Init();
    });
}

HRESULT FFInterface::stopSpeechNow(VARIANT_BOOL* result) {
    return False(result);
}
HRESULT FFInterface::startSession(VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::AreWindowsBusy(VARIANT_BOOL* result) {
    return False(result);
}
HRESULT FFInterface::CanFastForward(VARIANT_BOOL* result) {
    return False(result);
}

HRESULT FFInterface::FastForward(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        SocketManager& bridge = Bridge();
        bridge.ReadyToSpeakFlag = false;
        bridge.FastForward();
        *result = VARIANT_TRUE;
    });
}

HRESULT FFInterface::GetSpeechArray(VARIANT* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        // An empty array rather than an empty VARIANT, so a caller can take its bounds and loop
        // over no elements.
        com::Variant empty(com::SafeArray::Vector(VT_VARIANT, 0));
        *result = empty;
        // The assignment above copied the array's pointer, not the array. VariantInit marks the
        // local as empty without freeing anything; VariantClear would destroy the array the caller
        // is about to receive.
        VariantInit(&empty);  // the array now belongs to *result
    });
}

HRESULT FFInterface::GetSpeechText(BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] { *result = com::AllocBstr(Bridge().SpeechText); });
}
// Returns the stored original of the last speech text at once. Unlike GetSelection, it sends no
// request and does not wait.
HRESULT FFInterface::GetText(BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] { *result = com::AllocBstr(Bridge().SpeechTextOriginal); });
}
// Reports whether the bridge has something ready, not a change of window focus. Reading does not
// reset the flag; ClearText and the request methods do.
HRESULT FFInterface::HasFocusChanged(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] { *result = ToVariantBool(Bridge().ReadyToSpeakFlag); });
}
HRESULT FFInterface::Hightlight(VARIANT_BOOL* result) {
    return True(result);
}

HRESULT FFInterface::Highlightword(LONG word, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        SocketManager& bridge = Bridge();
        // -1 stops first and is then still passed on to the bridge's Highlightword, like an
        // ordinary word index.
        if (word == -1) bridge.StopIt();
        bridge.Highlightword(word);
        *result = VARIANT_TRUE;
    });
}

// The coordinates are not used; the bridge is asked to hover without them.
HRESULT FFInterface::Hover(LONG, LONG, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        Bridge().Hover();
        *result = VARIANT_TRUE;
    });
}

HRESULT FFInterface::ResetFocusChanged() {
    return S_OK;
}
HRESULT FFInterface::Rewind(SHORT* result) {
    return vb::Out(result, SHORT{0});
}
HRESULT FFInterface::StartFromHWND(LONG, VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::StartFromPoint(LONG, LONG, VARIANT_BOOL* result) {
    return True(result);
}
HRESULT FFInterface::UnHighlight(VARIANT_BOOL* result) {
    return False(result);
}

HRESULT FFInterface::UnHighlightIt(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        // A bridge can exist without a listener, which raises the same error 91. The local copy
        // keeps the listener alive during the calls.
        const std::shared_ptr<WinSockHostForm> listener = Bridge().Winsock;
        if (!listener) vb::Raise(91);
        listener->StopAndRemoveSelection();
        listener->StopAndRemoveSelection();
        *result = VARIANT_TRUE;
    });
}

HRESULT FFInterface::SleepFor(double milliseconds) {
    // Written as a negated comparison so that NaN is turned away along with negative numbers;
    // milliseconds < 0 would let NaN through to llround. Halves round away from zero, so 2.5
    // sleeps 3 ms.
    if (!(milliseconds >= 0)) return S_OK;
    win::Sleep(std::chrono::milliseconds(std::llround(milliseconds)));
    return S_OK;
}

HRESULT FFInterface::moveforward(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        const std::shared_ptr<SocketManager> bridge = socketMan_;
        if (!bridge) vb::Raise(91);
        // Drops the previous sentence first, so that text found after the move is not left over
        // from before it.
        ClearText();
        // Both flags must be false before the command goes out, or an earlier answer would end the
        // wait at once. If neither is set in time, MovingForward is still false and the caller
        // gets False, the same as for a refusal.
        bridge->MovingForward = false;
        bridge->NotMovingForward = false;
        bridge->cmdSend(u"DoSelection:-1");
        WaitFor(
            *bridge, [&] { return bridge->MovingForward || bridge->NotMovingForward; },
            kNextSentenceWait);
        *result = ToVariantBool(bridge->MovingForward);
    });
}

HRESULT FFInterface::resethover(SHORT* result) {
    return vb::Out(result, SHORT{0});
}

HRESULT FFInterface::StopSpeechOnlyCalled(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = ToVariantBool(stopSpeechOnly_);
    // Reading changes the state: two calls in a row give opposite answers. This holds for a
    // property get too, so the member should be read once per decision and the value kept.
    stopSpeechOnly_ = !stopSpeechOnly_;
    return S_OK;
}

HRESULT FFInterface::GetURL(BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        const std::shared_ptr<SocketManager> bridge = socketMan_;
        if (!bridge) vb::Raise(91);
        // A known address is returned without asking the extension. The request goes out while
        // CurrentURL is empty, and here ReadyToSpeakFlag marks the reply, so it is cleared before
        // sending.
        if (bridge->CurrentURL.empty()) {
            bridge->ReadyToSpeakFlag = false;
            bridge->GetURL();
            if (!WaitFor(
                    *bridge, [&] { return bridge->ReadyToSpeakFlag; }, kAddressWait)) {
                *result = com::AllocBstr(u"");
                return;
            }
        }
        *result = com::AllocBstr(bridge->CurrentURL);
    });
}

HRESULT FFInterface::getMainURL(BSTR* result) {
    return GetURL(result);
}

HRESULT FFInterface::GetPageAsText(BSTR* result) {
    if (!result) return E_POINTER;
    return Member([&] {
        const std::shared_ptr<SocketManager> bridge = socketMan_;
        if (!bridge) vb::Raise(91);
        bridge->ReadyToSpeakFlag = false;
        // Emptied before the request, so a selection fetched earlier cannot be returned as the
        // page's text.
        bridge->SelectionText.clear();
        bridge->GetPageAsText();
        const bool answered = WaitFor(
            *bridge, [&] { return !bridge->WaitingOnText; }, kPageTextWait);
        *result = com::AllocBstr(answered ? bridge->SelectionText : std::u16string());
        bridge->ReadyToSpeakFlag = false;
    });
}

HRESULT FFInterface::ClearText() {
    // Succeeds without a bridge where other members raise error 91, because OnStop calls this
    // after an event whose handler may have run ShutDown.
    if (!socketMan_) {  // only logged
        Log(u"FFInterface.ClearText: " + vb::DescriptionOf(91));
        return S_OK;
    }
    socketMan_->ReadyToSpeakFlag = false;
    socketMan_->SpeechText.clear();
    socketMan_->SpeechTextOriginal.clear();
    return S_OK;
}

// Copies the reader's colors to the bridge and sends the settings. A vb::RuntimeError, error 91
// for a missing bridge among them, ends in the log and the caller still gets S_OK, so OnConnection
// can call this after a handler has shut the reader down.
HRESULT FFInterface::SendOptions() {
    try {
        SocketManager& bridge = Bridge();
        bridge.BgColor = BgColor;
        bridge.FgColor = FgColor;
        // selectionsOnly wins: if both host functions return true, hovering is off. If neither
        // does, or neither is set, HoverOnOff keeps its value.
        if (host_.selectionsOnly && host_.selectionsOnly())
            bridge.HoverOnOff = false;
        else if (host_.highlightWords && host_.highlightWords())
            bridge.HoverOnOff = true;
        bridge.SendSettings();
    } catch (const vb::RuntimeError& e) {
        Log(u"FFInterface.SendOptions: " + e.description());
    }
    return S_OK;
}

HRESULT FFInterface::ShutDown() {
    return Member([&] {
        // Empties the member before anything else, so calls arriving during Unload find no bridge,
        // while the local pointer keeps it alive to the end. A second ShutDown raises error 91.
        const std::shared_ptr<SocketManager> bridge = std::exchange(socketMan_, nullptr);
        if (!bridge) vb::Raise(91);
        // Emptied before Unload, so that closing the listener cannot fire events at clients that
        // asked for the end.
        bridge->Connection = nullptr;
        bridge->Navigate = nullptr;
        bridge->StopEv = nullptr;
        if (bridge->Winsock) bridge->Winsock->Unload();
    });
}

HRESULT FFInterface::get_SocketMan(IDispatch** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // No bridge is a valid answer here: the caller gets a null object and S_OK, not error 91.
    if (!socketMan_) return S_OK;  // Nothing
    return MakeSocketManagerObject(socketMan_).CopyTo(result);
}

void FFInterface::OnConnection(const std::u16string& info) {
    const com::ComPtr<FFInterface> keep(this);  // a handler may let the reader go
    // The event goes out before the options, so a handler can still set colors that SendOptions
    // then passes on. The handler may also run ShutDown, hence the fresh test of socketMan_ before
    // pumpevents.
    Fire(kEventConnection, {com::Variant(std::u16string_view(info))});
    SendOptions();
    if (socketMan_) socketMan_->pumpevents();
}

void FFInterface::OnNavigate(const std::u16string& url) {
    const com::ComPtr<FFInterface> keep(this);  // a handler may let the reader go
    const std::u16string address = url;         // a handler may start another navigation
    // Clients see halt, start, complete, in that order, so speech from the old page can end before
    // the new address is announced. Completion follows at once; nothing here waits for the page to
    // load.
    Fire(kEventHalt);
    Fire(kEventNavStart, {com::Variant(std::u16string_view(address)), com::Variant(LONG{0})});
    Fire(kEventNavComplete, {com::Variant(std::u16string_view(address)), com::Variant(LONG{0})});
}

void FFInterface::OnStop() {
    const com::ComPtr<FFInterface> keep(this);  // a handler may let the reader go
    // Fired before ClearText, so a handler can still read the text that was being spoken.
    Fire(kEventHalt);
    ClearText();
}

// The new reader has no bridge yet; members that need one raise error 91 until Init has run.
com::ComPtr<FFInterface> CreateFFInterface(FirefoxBridgeHost host) {
    return com::Make<FFInterface>(std::move(host));
}

}  // namespace vl::app::firefox
