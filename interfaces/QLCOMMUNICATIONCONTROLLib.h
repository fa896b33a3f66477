// Type library QLCOMMUNICATIONCONTROLLib 1.0 (qlCommunicationControl): the settings bus. A
// controller broadcasts the user's settings and a few commands; receivers in every process of
// the user deliver them to the callbacks registered with them. docs/named-objects.md describes
// the bus's shared memory and events, for peers outside this code base.
//
// Callbacks are called through their vtables, on the thread that created the receiver.
#pragma once

#include <string_view>
#include "platform/base/colour.h"

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

// Declares the COM contract by which one object announces setting changes and commands and another
// passes them on. A put or command on a controller interface becomes a numbered bus event; the
// receiver is told of it through a private member without arguments, and then calls the callback
// member for that event. The numbering ties the sides together: events 1 to 16 use their own
// number as DISPID in the first interface of each kind, events 17 to 22 use the number less 16 in
// the second. The dispatch tables repeat these numbers, so an interface and its table must change
// together.
inline constexpr GUID LIBID_QLCOMMUNICATIONCONTROLLib =
    MakeGuid("D7D7880E-9D4D-400A-9E23-0406C547139D");

// The underlying type is fixed to LONG, so a mode has the same 32-bit size in a vtable call as any
// other LONG argument. The language does not stop a caller from casting another number to it, so a
// switch over the mode needs a default.
enum qlTextReaderMode : LONG { trmTicker = 0, trmFloating = 1, trmWord = 2 };

// Declared ahead because AddCallback takes a pointer to it before its definition near the end of
// the interfaces.
struct IqlCommunicationReceiverCallback;

// ---- the writing end -------------------------------------------------------------------------

// Every member broadcasts one value or command (the DISPID is the bus event) and then pumps the
// calling thread's messages for 50 ms.
struct IqlCommunicationController : IDispatch {
    // Order is part of the binary contract: IUnknown and IDispatch fill vtable slots 0 to 6, so
    // this member is slot 7 and a member's slot is its DISPID plus 6. Inserting or moving a member
    // breaks clients built against the old order. The 50 ms pump also means that five puts in a
    // row take about 250 ms, and that window messages or incoming COM calls can re-enter the
    // caller before a put returns.
    virtual HRESULT put_Voice(BSTR voice) = 0;                                   // 1
    virtual HRESULT put_Speed(LONG speed) = 0;                                   // 2
    // VARIANT_BOOL is a 16-bit value whose true is -1, not 1. Pass VARIANT_TRUE or VARIANT_FALSE,
    // and test a received value against VARIANT_FALSE.
    virtual HRESULT put_SpeechEnabled(VARIANT_BOOL enabled) = 0;                 // 3
    virtual HRESULT put_CustomPointersEnabled(VARIANT_BOOL enabled) = 0;         // 4
    virtual HRESULT put_ColouringEnabled(VARIANT_BOOL enabled) = 0;              // 5
    // Carries no value, and neither does the callback for event 6: listeners learn that the
    // pronunciations changed, not which ones.
    virtual HRESULT PronunciationsChanged() = 0;                                 // 6
    virtual HRESULT put_TextReaderEnabled(VARIANT_BOOL enabled) = 0;             // 7
    virtual HRESULT put_TranslucentTextReaderEnabled(VARIANT_BOOL enabled) = 0;  // 8
    // An OLE_COLOR holds red in its lowest byte, so pure red is 0x000000FF and pure blue
    // 0x00FF0000. With the top bit set it names a system colour instead, and has to be translated
    // before its bytes are read as RGB.
    virtual HRESULT put_FGColour(OLE_COLOR colour) = 0;                          // 9
    virtual HRESULT put_BGColour(OLE_COLOR colour) = 0;                          // 10
    virtual HRESULT put_TextReaderMode(qlTextReaderMode mode) = 0;               // 11
    virtual HRESULT put_ContinuousReading(VARIANT_BOOL enabled) = 0;             // 12
    virtual HRESULT put_WatchSelections(VARIANT_BOOL enabled) = 0;               // 13
    virtual HRESULT put_IdentifyHyperlinks(VARIANT_BOOL enabled) = 0;            // 14
    // Not the same event as put_Speaking of IqlCommunicationController2: this one is event 15,
    // that one is event 21, and they end in different callback members.
    virtual HRESULT put_SpeakingState(VARIANT_BOOL speaking) = 0;                // 15
    virtual HRESULT SpeechShortcutStateChanged() = 0;                            // 16
};
// A COM interface is immutable under its IID. Adding, removing or reordering members calls for a
// new interface with its own IID, in the way the six later commands sit in
// IqlCommunicationController2.
VL_DEFINE_IID(IqlCommunicationController, "DD343614-5093-4030-9944-1EE90EB9DF62");

// Bus events 17 to 22.
struct IqlCommunicationController2 : IDispatch {
    // DISPIDs start again at 1 here, so the bus event is the DISPID plus 16: this member is event
    // 17 and StopSpeech, DISPID 6, is event 22.
    virtual HRESULT DoDictionaryLookup() = 0;                 // 1
    virtual HRESULT DoTranslate() = 0;                        // 2
    virtual HRESULT SaveToMp3() = 0;                          // 3
    // OLE_HANDLE is 32 bits wide in 64-bit processes too. Window handles have only 32 significant
    // bits, so one survives the trip, but it has to be widened back to an HWND explicitly. As
    // event 20 it reaches OnSpeakSelection.
    virtual HRESULT SpeakSelection(OLE_HANDLE ohHandle) = 0;  // 4
    virtual HRESULT put_Speaking(VARIANT_BOOL speaking) = 0;  // 5
    virtual HRESULT StopSpeech() = 0;                         // 6
};
VL_DEFINE_IID(IqlCommunicationController2, "81C8FF1F-DF6D-4C8D-9A32-FBCF11BC841B");

// The controller's source interface: no members, nothing is raised through it.
struct _IqlCommunicationControllerEvents : IDispatch {};
VL_DEFINE_IID(_IqlCommunicationControllerEvents, "C36AD067-AFD2-4DFC-BD52-3F1EC993F6F4");

// ---- the receiving end -----------------------------------------------------------------------

struct IqlCommunicationReceiver : IDispatch {
    // The cookie written to lCookie is what RemoveCallback takes, so the caller has to keep it for
    // as long as the callback is registered. There is no parameter for
    // IqlCommunicationReceiverCallback2; an object that also wants events 17 to 22 offers that
    // interface beside this one.
    virtual HRESULT AddCallback(IqlCommunicationReceiverCallback* poCallback,
                                LONG* lCookie) = 0;     // 1
    virtual HRESULT RemoveCallback(LONG dwCookie) = 0;  // 2
};
VL_DEFINE_IID(IqlCommunicationReceiver, "18772C62-7272-4884-8E15-1E7A00C8EDDC");

// Hidden: how a bus event reaches the receiver's apartment, one member per event 1 to 16.
struct IqlCommunicationReceiverPrivate : IDispatch {
    // None of these members takes an argument, even where the matching callback member does. The
    // call only says which event happened; the value does not travel with it. Event 2, for
    // example, arrives as OnSpeedChangedPrv() and leaves as OnSpeedChanged(lSpeed).
    virtual HRESULT OnVoiceChangedPrv() = 0;                         // 1
    virtual HRESULT OnSpeedChangedPrv() = 0;                         // 2
    virtual HRESULT OnSpeechEnabledChangedPrv() = 0;                 // 3
    virtual HRESULT OnCustomPointerEnabledChangedPrv() = 0;          // 4
    // This name lacks the "Changed" of its neighbours, as does OnColouringEnabled in the callback
    // interface. Late-bound callers look members up by name, so the spelling has to stay.
    virtual HRESULT OnColouringEnabledPrv() = 0;                     // 5
    virtual HRESULT OnPronunciationsChangedPrv() = 0;                // 6
    virtual HRESULT OnTextReaderEnabledChangedPrv() = 0;             // 7
    virtual HRESULT OnTranslucentTextReaderEnabledChangedPrv() = 0;  // 8
    virtual HRESULT OnFGColorChangedPrv() = 0;                       // 9
    virtual HRESULT OnBGColorChangedPrv() = 0;                       // 10
    virtual HRESULT OnTextReaderModeChangedPrv() = 0;                // 11
    virtual HRESULT OnContinuousReadingChangedPrv() = 0;             // 12
    virtual HRESULT OnWatchSelectionsChangedPrv() = 0;               // 13
    virtual HRESULT OnIdentifyHyperlinksChangedPrv() = 0;            // 14
    virtual HRESULT OnSpeakingStateChangedPrv() = 0;                 // 15
    virtual HRESULT OnSpeechShortcutStateChangedPrv() = 0;           // 16
};
VL_DEFINE_IID(IqlCommunicationReceiverPrivate, "F451D267-1F24-46E8-8E17-9BFEE43A4534");

// Hidden: bus events 17 to 22.
struct IqlCommunicationReceiverPrivate2 : IDispatch {
    // Event 17; as in IqlCommunicationController2, the event number is the DISPID plus 16.
    virtual HRESULT OnDictionaryLookupPrv() = 0;  // 1
    virtual HRESULT OnTranslatePrv() = 0;         // 2
    virtual HRESULT OnSaveToMp3Prv() = 0;         // 3
    virtual HRESULT OnSpeakSelectionPrv() = 0;    // 4
    virtual HRESULT OnSpeakingChangedPrv() = 0;   // 5
    virtual HRESULT OnStopSpeechPrv() = 0;        // 6
};
VL_DEFINE_IID(IqlCommunicationReceiverPrivate2, "AF92342C-C9C3-487E-9285-4F3381C353B3");

// The receiver's default source (dispatch only): OnSpeakingStateChanged(VARIANT_BOOL newVal) at
// DISPID 1, raised after the callbacks of bus event 15.
struct _IqlCommunicationReceiverEvents : IDispatch {};
VL_DEFINE_IID(_IqlCommunicationReceiverEvents, "5B55C254-7C40-45EE-BBC9-F9A61927230D");
// The source interface above has no C++ members because its event is raised through
// IDispatch::Invoke with this DISPID. The number is separate from the callback interface, where
// the member of the same name has DISPID 15.
inline constexpr DISPID DISPID_IqlCommunicationReceiverEvents_OnSpeakingStateChanged = 1;

// The same event for sinks called through their vtable.
struct IqlVTBLCommunicationReceiverEvents : IUnknown {
    // Derived from IUnknown, so it is slot 3 of the vtable and needs no dispatch table. A sink
    // written in C++ can implement this one method rather than decode Invoke arguments.
    virtual HRESULT OnSpeakingStateChanged(VARIANT_BOOL newVal) = 0;
};
VL_DEFINE_IID(IqlVTBLCommunicationReceiverEvents, "6FA2B1BA-527C-49FE-B2BF-2E9E41BEF7A6");

// ---- what callback objects implement ---------------------------------------------------------

// Members 1 to 16 are bus events 1 to 16.
struct IqlCommunicationReceiverCallback : IDispatch {
    // By COM's rules an in-parameter BSTR belongs to the caller, so an implementation that keeps
    // the voice name has to copy it and must not free it.
    virtual HRESULT OnVoiceChanged(BSTR bstrNewVoice) = 0;                              // 1
    virtual HRESULT OnSpeedChanged(LONG lSpeed) = 0;                                    // 2
    virtual HRESULT OnSpeechEnabledChanged(VARIANT_BOOL vbEnabled) = 0;                 // 3
    virtual HRESULT OnCustomPointerEnabledChanged(VARIANT_BOOL vbEnabled) = 0;          // 4
    virtual HRESULT OnColouringEnabled(VARIANT_BOOL vbEnabled) = 0;                     // 5
    virtual HRESULT OnPronunciationsChanged() = 0;                                      // 6
    virtual HRESULT OnTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) = 0;             // 7
    virtual HRESULT OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) = 0;  // 8
    // Spelt "Color" on the receiving side and "Colour" on the controller; event number 9 is what
    // links the two, not the name.
    virtual HRESULT OnFGColorChanged(OLE_COLOR oFGColor) = 0;                           // 9
    virtual HRESULT OnBGColorChanged(OLE_COLOR oBGColor) = 0;                           // 10
    virtual HRESULT OnTextReaderModeChanged(qlTextReaderMode eTextReaderMode) = 0;      // 11
    virtual HRESULT OnContinuousReadingChanged(VARIANT_BOOL newVal) = 0;                // 12
    virtual HRESULT OnWatchSelectionsChanged(VARIANT_BOOL newVal) = 0;                  // 13
    virtual HRESULT OnIdentifyHyperlinksChanged(VARIANT_BOOL newVal) = 0;               // 14
    virtual HRESULT OnSpeakingStateChanged(VARIANT_BOOL newVal) = 0;                    // 15
    virtual HRESULT OnSpeechShortcutStateChanged() = 0;                                 // 16
};
VL_DEFINE_IID(IqlCommunicationReceiverCallback, "3298E0DE-DBCF-47EF-ABE4-A49F29055750");

// Optional: members 1 to 6 are bus events 17 to 22.
struct IqlCommunicationReceiverCallback2 : IDispatch {
    // DISPID 1 stands for event 17 here but for event 1, OnVoiceChanged, in the first callback
    // interface. An object implementing both has to keep the two dispatch tables apart.
    virtual HRESULT OnDictionaryLookup() = 0;                      // 1
    virtual HRESULT OnTranslate() = 0;                             // 2
    virtual HRESULT OnSaveToMp3() = 0;                             // 3
    virtual HRESULT OnSpeakSelection(OLE_HANDLE ohWinHandle) = 0;  // 4
    // Event 21, sent by put_Speaking; OnSpeakingStateChanged in the first callback interface
    // belongs to event 15.
    virtual HRESULT OnSpeakingChanged(VARIANT_BOOL newVal) = 0;    // 5
    virtual HRESULT OnStopSpeech() = 0;                            // 6
};
VL_DEFINE_IID(IqlCommunicationReceiverCallback2, "07ECB5C1-6C3D-43B8-AABF-B64E7F368659");

// ---- classes ---------------------------------------------------------------------------------

inline constexpr CLSID CLSID_qlCommunicationController =
    MakeGuid("753F9D04-82BD-4512-BC98-AC900C3B0CD4");
inline constexpr CLSID CLSID_qlCommunicationReceiver =
    MakeGuid("0F07F638-8A68-4641-8AAB-4D73A6F63DA0");

// The versioned ProgID is the version-independent one with ".1" added, so the two strings of a
// class have to be changed together.
inline constexpr std::u16string_view kqlCommunicationControllerProgId =
    u"QlCommunicationControl.qlCommunicationController.1";
inline constexpr std::u16string_view kqlCommunicationControllerVersionIndependentProgId =
    u"QlCommunicationControl.qlCommunicationController";
inline constexpr std::u16string_view kqlCommunicationReceiverProgId =
    u"QlCommunicationControl.qlCommunicationReceiver.1";
inline constexpr std::u16string_view kqlCommunicationReceiverVersionIndependentProgId =
    u"QlCommunicationControl.qlCommunicationReceiver";

// What each class answers to QueryInterface (besides IUnknown); IDispatch is that of the first
// interface.
inline constexpr IID kqlCommunicationControllerInterfaces[] = {
    IID_IqlCommunicationController, IID_IDispatch, IID_IqlCommunicationController2};
// The private interfaces are listed although they are hidden, because a caller can reach them only
// if QueryInterface answers for them. IConnectionPointContainer is here and not in the
// controller's list, as the receiver raises events and the controller raises none. The callback
// interfaces are absent: client objects implement those.
inline constexpr IID kqlCommunicationReceiverInterfaces[] = {
    IID_IqlCommunicationReceiver, IID_IDispatch, IID_IqlCommunicationReceiverPrivate,
    IID_IqlCommunicationReceiverPrivate2, IID_IConnectionPointContainer};

// ---- dispatch tables of the dual interfaces --------------------------------------------------

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationController>() {
    using I = IqlCommunicationController;
    using M = DispatchMembers<I>;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes the initialisation of a local static thread-safe. Each entry ties a name
    // and DISPID to a member: a script's assignment to Speed finds DISPID 2 and ends in put_Speed.
    // Put entries are property writes and Method entries are calls, so Speed can be assigned but
    // not read.
    static const DispatchTable table{
        M::Put(u"Voice", 1, &I::put_Voice),
        M::Put(u"Speed", 2, &I::put_Speed),
        M::Put(u"SpeechEnabled", 3, &I::put_SpeechEnabled),
        M::Put(u"CustomPointersEnabled", 4, &I::put_CustomPointersEnabled),
        M::Put(u"ColouringEnabled", 5, &I::put_ColouringEnabled),
        M::Method(u"PronunciationsChanged", 6, &I::PronunciationsChanged),
        M::Put(u"TextReaderEnabled", 7, &I::put_TextReaderEnabled),
        M::Put(u"TranslucentTextReaderEnabled", 8, &I::put_TranslucentTextReaderEnabled),
        M::Put(u"FGColour", 9, &I::put_FGColour),
        M::Put(u"BGColour", 10, &I::put_BGColour),
        M::Put(u"TextReaderMode", 11, &I::put_TextReaderMode),
        M::Put(u"ContinuousReading", 12, &I::put_ContinuousReading),
        M::Put(u"WatchSelections", 13, &I::put_WatchSelections),
        M::Put(u"IdentifyHyperlinks", 14, &I::put_IdentifyHyperlinks),
        M::Put(u"SpeakingState", 15, &I::put_SpeakingState),
        M::Method(u"SpeechShortcutStateChanged", 16, &I::SpeechShortcutStateChanged)};
    return table;
}

// An explicit specialisation has to be declared before anything uses DispatchTableOf for this
// interface, which is why the tables stand in the header beside the interfaces.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationController2>() {
    using I = IqlCommunicationController2;
    using M = DispatchMembers<I>;
    // Speaking is the one property among commands here, so late-bound callers assign it and call
    // the others.
    static const DispatchTable table{M::Method(u"DoDictionaryLookup", 1, &I::DoDictionaryLookup),
                                     M::Method(u"DoTranslate", 2, &I::DoTranslate),
                                     M::Method(u"SaveToMp3", 3, &I::SaveToMp3),
                                     M::Method(u"SpeakSelection", 4, &I::SpeakSelection),
                                     M::Put(u"Speaking", 5, &I::put_Speaking),
                                     M::Method(u"StopSpeech", 6, &I::StopSpeech)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationReceiver>() {
    using I = IqlCommunicationReceiver;
    using M = DispatchMembers<I>;
    // AddCallback goes in as a Function because its last parameter is a result, the cookie;
    // RemoveCallback returns nothing but its HRESULT and goes in as a Method.
    static const DispatchTable table{M::Function(u"AddCallback", 1, &I::AddCallback),
                                     M::Method(u"RemoveCallback", 2, &I::RemoveCallback)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationReceiverPrivate>() {
    using I = IqlCommunicationReceiverPrivate;
    using M = DispatchMembers<I>;
    // The DISPIDs equal the bus event numbers, so a wrong number here would deliver one event as
    // another without any compile error: all sixteen members have the same signature.
    static const DispatchTable table{
        M::Method(u"OnVoiceChangedPrv", 1, &I::OnVoiceChangedPrv),
        M::Method(u"OnSpeedChangedPrv", 2, &I::OnSpeedChangedPrv),
        M::Method(u"OnSpeechEnabledChangedPrv", 3, &I::OnSpeechEnabledChangedPrv),
        M::Method(u"OnCustomPointerEnabledChangedPrv", 4, &I::OnCustomPointerEnabledChangedPrv),
        M::Method(u"OnColouringEnabledPrv", 5, &I::OnColouringEnabledPrv),
        M::Method(u"OnPronunciationsChangedPrv", 6, &I::OnPronunciationsChangedPrv),
        M::Method(u"OnTextReaderEnabledChangedPrv", 7, &I::OnTextReaderEnabledChangedPrv),
        M::Method(u"OnTranslucentTextReaderEnabledChangedPrv", 8,
                  &I::OnTranslucentTextReaderEnabledChangedPrv),
        M::Method(u"OnFGColorChangedPrv", 9, &I::OnFGColorChangedPrv),
        M::Method(u"OnBGColorChangedPrv", 10, &I::OnBGColorChangedPrv),
        M::Method(u"OnTextReaderModeChangedPrv", 11, &I::OnTextReaderModeChangedPrv),
        M::Method(u"OnContinuousReadingChangedPrv", 12, &I::OnContinuousReadingChangedPrv),
        M::Method(u"OnWatchSelectionsChangedPrv", 13, &I::OnWatchSelectionsChangedPrv),
        M::Method(u"OnIdentifyHyperlinksChangedPrv", 14, &I::OnIdentifyHyperlinksChangedPrv),
        M::Method(u"OnSpeakingStateChangedPrv", 15, &I::OnSpeakingStateChangedPrv),
        M::Method(u"OnSpeechShortcutStateChangedPrv", 16, &I::OnSpeechShortcutStateChangedPrv)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationReceiverPrivate2>() {
    using I = IqlCommunicationReceiverPrivate2;
    using M = DispatchMembers<I>;
    static const DispatchTable table{
        M::Method(u"OnDictionaryLookupPrv", 1, &I::OnDictionaryLookupPrv),
        M::Method(u"OnTranslatePrv", 2, &I::OnTranslatePrv),
        M::Method(u"OnSaveToMp3Prv", 3, &I::OnSaveToMp3Prv),
        M::Method(u"OnSpeakSelectionPrv", 4, &I::OnSpeakSelectionPrv),
        M::Method(u"OnSpeakingChangedPrv", 5, &I::OnSpeakingChangedPrv),
        M::Method(u"OnStopSpeechPrv", 6, &I::OnStopSpeechPrv)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationReceiverCallback>() {
    using I = IqlCommunicationReceiverCallback;
    using M = DispatchMembers<I>;
    // Callbacks are called through their vtables, so this table serves those who reach a callback
    // object through IDispatch. Its numbers follow the bus events 1 to 16.
    static const DispatchTable table{
        M::Method(u"OnVoiceChanged", 1, &I::OnVoiceChanged),
        M::Method(u"OnSpeedChanged", 2, &I::OnSpeedChanged),
        M::Method(u"OnSpeechEnabledChanged", 3, &I::OnSpeechEnabledChanged),
        M::Method(u"OnCustomPointerEnabledChanged", 4, &I::OnCustomPointerEnabledChanged),
        M::Method(u"OnColouringEnabled", 5, &I::OnColouringEnabled),
        M::Method(u"OnPronunciationsChanged", 6, &I::OnPronunciationsChanged),
        M::Method(u"OnTextReaderEnabledChanged", 7, &I::OnTextReaderEnabledChanged),
        M::Method(u"OnTranslucentTextReaderEnabledChanged", 8,
                  &I::OnTranslucentTextReaderEnabledChanged),
        M::Method(u"OnFGColorChanged", 9, &I::OnFGColorChanged),
        M::Method(u"OnBGColorChanged", 10, &I::OnBGColorChanged),
        M::Method(u"OnTextReaderModeChanged", 11, &I::OnTextReaderModeChanged),
        M::Method(u"OnContinuousReadingChanged", 12, &I::OnContinuousReadingChanged),
        M::Method(u"OnWatchSelectionsChanged", 13, &I::OnWatchSelectionsChanged),
        M::Method(u"OnIdentifyHyperlinksChanged", 14, &I::OnIdentifyHyperlinksChanged),
        M::Method(u"OnSpeakingStateChanged", 15, &I::OnSpeakingStateChanged),
        M::Method(u"OnSpeechShortcutStateChanged", 16, &I::OnSpeechShortcutStateChanged)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlCommunicationReceiverCallback2>() {
    using I = IqlCommunicationReceiverCallback2;
    using M = DispatchMembers<I>;
    // Numbers 1 to 6 again, for events 17 to 22; OnStopSpeech with DISPID 6 is event 22.
    static const DispatchTable table{M::Method(u"OnDictionaryLookup", 1, &I::OnDictionaryLookup),
                                     M::Method(u"OnTranslate", 2, &I::OnTranslate),
                                     M::Method(u"OnSaveToMp3", 3, &I::OnSaveToMp3),
                                     M::Method(u"OnSpeakSelection", 4, &I::OnSpeakSelection),
                                     M::Method(u"OnSpeakingChanged", 5, &I::OnSpeakingChanged),
                                     M::Method(u"OnStopSpeech", 6, &I::OnStopSpeech)};
    return table;
}
