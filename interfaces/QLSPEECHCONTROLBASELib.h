// Type library QLSPEECHCONTROLBASELib 1.0 (qlSpeechControlBase): the contract between the speech
// service and its engine plug-ins, and the records every engine creates and reads.
//
// Word arrays cross these interfaces as VARIANTs holding a one-dimensional SAFEARRAY with lower
// bound 0: VT_ARRAY|VT_BSTR of prepared texts for IqlSpeech.Speak on engines, VT_ARRAY|VT_DISPATCH
// of IqlVoice for IqlVoiceManagerForPlugins.Voices. An engine reports progress through
// IqlVTBLSpeechEvents.OnSpeech(lWord, lSession): lWord >= 0 is the index of the word being
// spoken, -2 speech started, -1 speech ended, was stopped or paused; other negative values are
// the engine's own notices. lSession is the caller's session number, returned unchanged.
//
// Engine plug-ins register under HKLM "SOFTWARE\Quillon Systems\SpeechPlugins1" (see
// speech/common/SpeechPlugins.h).
#pragma once

#include <span>
#include <string_view>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/error_info.h"

// Defines what a speech engine must implement and what it exchanges with the service that drives
// it. The service hands an engine its configuration, lists its voices and selects one, then passes
// prepared words with a settings record to Speak; progress comes back through a separate vtable
// event interface, marked with the caller's session number. Voices, settings and configuration are
// themselves COM objects, described at the end by constant class records. The dispatch tables
// repeat the DISPIDs noted beside the members, so both places must agree.
inline constexpr GUID LIBID_QLSPEECHCONTROLBASELib =
    MakeGuid("5a18ecfe-38b4-41c5-8253-f38dc035d503");

struct IqlConfigurationSettings;

// ---- records ---------------------------------------------------------------------------------

// One voice as an engine offers it and the plug-in manager lists it.
struct IqlVoice : IDispatch {
    virtual HRESULT get_Id(LONG* id) = 0;                                 // 1
    // As with any BSTR a COM getter returns, the caller owns the string and frees it with
    // SysFreeString.
    virtual HRESULT get_Name(BSTR* name) = 0;                             // 2
    virtual HRESULT get_VoiceType(BSTR* type) = 0;                        // 3
    // Tells a caller whether to expect word events from this voice, so code that waits for
    // OnSpeech should look here first.
    virtual HRESULT get_SupportsEvents(VARIANT_BOOL* supports) = 0;       // 4
    virtual HRESULT get_SupportsSavingToMp3(VARIANT_BOOL* supports) = 0;  // 5
};
VL_DEFINE_IID(IqlVoice, "01bc9aa2-42b6-46c8-b1a7-22e4cf0f8bbb");

// Hidden: how engines and the plug-in manager fill a voice.
struct IqlVoicePrivate : IDispatch {
    // The DISPIDs are those of the getters in IqlVoice. They don't clash because each interface
    // has its own dispatch table; the split keeps the setters out of the interface that ordinary
    // readers of a voice use.
    virtual HRESULT put_Id(LONG id) = 0;                                 // 1
    virtual HRESULT put_Name(BSTR name) = 0;                             // 2
    virtual HRESULT put_VoiceType(BSTR type) = 0;                        // 3
    virtual HRESULT put_SupportsEvents(VARIANT_BOOL supports) = 0;       // 4
    virtual HRESULT put_SupportsSavingToMp3(VARIANT_BOOL supports) = 0;  // 5
};
VL_DEFINE_IID(IqlVoicePrivate, "463bc569-7c5f-4bb3-be0b-b54b6a50c739");

// The settings of one speech request.
struct IqlSpeechSettings : IDispatch {
    // Getter and setter share one DISPID, as COM properties do; Invoke tells them apart by its
    // property-get or property-put flag. In the vtable they are two slots, getter first.
    virtual HRESULT get_BookmarksEnabled(VARIANT_BOOL* enabled) = 0;       // 1
    virtual HRESULT put_BookmarksEnabled(VARIANT_BOOL enabled) = 0;        // 1
    virtual HRESULT get_PronunciationsEnabled(VARIANT_BOOL* enabled) = 0;  // 2
    virtual HRESULT put_PronunciationsEnabled(VARIANT_BOOL enabled) = 0;   // 2
    // The flag and the path in Mp3File are separate properties, so a request to save has to set
    // both.
    virtual HRESULT get_SaveToMp3(VARIANT_BOOL* save) = 0;                 // 3
    virtual HRESULT put_SaveToMp3(VARIANT_BOOL save) = 0;                  // 3
    virtual HRESULT get_Mp3File(BSTR* file) = 0;                           // 4
    virtual HRESULT put_Mp3File(BSTR file) = 0;                            // 4
    // A window handle carried as a signed 32-bit LONG. In a 64-bit process it has to be
    // sign-extended when turned back into an HWND, as LongToHandle does.
    virtual HRESULT get_WindowHandle(LONG* window) = 0;                    // 5
    virtual HRESULT put_WindowHandle(LONG window) = 0;                     // 5
    virtual HRESULT get_SitesID(BSTR* id) = 0;                             // 6
    virtual HRESULT put_SitesID(BSTR id) = 0;                              // 6
};
VL_DEFINE_IID(IqlSpeechSettings, "b409c8b7-b504-4983-8aea-a4e133889837");

// The engine configuration of config.ini and lang.ini.
struct IqlConfigurationSettings : IDispatch {
    // The one writable member: a client chooses the file, while the values are read-only through
    // this interface.
    virtual HRESULT put_ConfigurationFile(BSTR path) = 0;          // 1
    // The caller owns the returned VARIANT and releases its contents with VariantClear.
    virtual HRESULT get_SpeechServers(VARIANT* servers) = 0;       // 2
    virtual HRESULT get_StreamingLogFile(BSTR* path) = 0;          // 3
    virtual HRESULT get_ValidPronunciationChars(BSTR* chars) = 0;  // 4
    virtual HRESULT get_Locale(BSTR* locale) = 0;                  // 5
    // In milliseconds, so 30000 means half a minute.
    virtual HRESULT get_VoiceTimeout(LONG* ms) = 0;                // 6
    virtual HRESULT get_SpeechTimeout(LONG* ms) = 0;               // 7
    virtual HRESULT get_BlankChars(BSTR* chars) = 0;               // 8
};
VL_DEFINE_IID(IqlConfigurationSettings, "1b0bc2a0-ac95-4293-807b-eecb11cef7cc");

// The MP3 progress window of the speech-server engine.
struct IqlProgressDialog : IDispatch {
    virtual HRESULT Show(LONG lHandle) = 0;      // 1
    // Passed by value in spite of the pointer-like prefix. The interface states no range for it.
    virtual HRESULT SetProgress(LONG pVal) = 0;  // 2
    virtual HRESULT Close() = 0;                 // 3
    virtual HRESULT SetText(BSTR bstrText) = 0;  // 4
};
VL_DEFINE_IID(IqlProgressDialog, "ea2e7494-7668-4738-a426-3bfbf49fa01b");

// ---- the engine contract ---------------------------------------------------------------------

struct IqlSpeech : IDispatch {
    // With three words and lSession 7, a voice that supports events reports OnSpeech(-2, 7), then
    // word indexes 0, 1 and 2, and at last OnSpeech(-1, 7). The array and the settings object are
    // the caller's: an engine that goes on using them after it returns has to copy the array and
    // AddRef the settings.
    virtual HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                          IqlSpeechSettings* poSpeechSettings) = 0;  // 501
    // The end notice is -1 for a stop, a pause and a natural end alike, so a listener that must
    // tell them apart has to remember which call it made.
    virtual HRESULT Stop() = 0;                                      // 502
    // There is no resume member. Speech goes on through another Speak, whose word indexes count
    // from 0 in the array passed to that call.
    virtual HRESULT Pause() = 0;                                     // 503
    // Separate from creating the object, so the holder decides when the engine starts up and gets
    // an HRESULT for it; Uninitialise is its counterpart.
    virtual HRESULT Initialise() = 0;                                // 504
    virtual HRESULT Uninitialise() = 0;                              // 505
};
VL_DEFINE_IID(IqlSpeech, "1f6d74d1-a5d0-4544-9af7-1e66b4ae3826");

// What an engine has to offer about voices. IqlVoiceManager inherits it, so a member added here
// would also shift the slots of that interface.
struct IqlVoiceManagerForPlugins : IDispatch {
    virtual HRESULT get_Voices(VARIANT* pvarVoices) = 0;  // 701
    virtual HRESULT put_Voice(BSTR voice) = 0;            // 702
    // Speed, volume and pitch are plain signed LONGs, and the interface fixes no range or unit for
    // them.
    virtual HRESULT put_Speed(LONG speed) = 0;            // 703
    virtual HRESULT put_Volume(LONG volume) = 0;          // 704
    virtual HRESULT put_Pitch(LONG pitch) = 0;            // 705
};
VL_DEFINE_IID(IqlVoiceManagerForPlugins, "096461b0-ff35-4cd5-9897-ee3a8c6b821b");

// The speech service's own voice members: the plug-in members first, then selection by id and
// voice details.
struct IqlVoiceManager : IqlVoiceManagerForPlugins {
    // The inherited members come first in the vtable: slots 0 to 6 are IUnknown and IDispatch, 7
    // to 11 the five plug-in members, so this one is slot 12.
    virtual HRESULT put_VoiceById(LONG id) = 0;                            // 806
    // The voice comes back as an interface pointer that the caller has to Release.
    virtual HRESULT VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) = 0;  // 807
    virtual HRESULT VoiceDetailsById(LONG lId, IqlVoice** poVoice) = 0;    // 808
};
VL_DEFINE_IID(IqlVoiceManager, "8c36ebb6-0b1d-46e2-b108-bc2626c7c286");

struct IqlPluginConfig : IDispatch {
    // An engine that keeps the settings object beyond this call has to AddRef it, and release the
    // old one when another is set.
    virtual HRESULT put_ConfigurationSettings(IqlConfigurationSettings* settings) = 0;  // 802
};
VL_DEFINE_IID(IqlPluginConfig, "2cb69477-db69-4214-9a37-915182b1b877");

// Word events, vtable only (no dispatch).
struct IqlVTBLSpeechEvents : IUnknown {
    // The session number lets a listener drop a late notice: after a new request with session 8,
    // an OnSpeech with session 7 belongs to the earlier one. Test for lWord >= 0 before using it
    // as an index, since notices are negative.
    virtual HRESULT OnSpeech(LONG lWord, LONG lSession) = 0;  // member identifier 601
};
VL_DEFINE_IID(IqlVTBLSpeechEvents, "852a4bd5-2580-461e-ba84-a9fe4df23c9c");

// ---- dispatch tables -------------------------------------------------------------------------

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoice>() {
    using M = DispatchMembers<IqlVoice>;
    // The properties are entered as Get alone, so a voice is read-only to late-bound callers of
    // this interface; writing goes through the table of IqlVoicePrivate.
    static const DispatchTable table{
        M::Get(u"Id", 1, &IqlVoice::get_Id), M::Get(u"Name", 2, &IqlVoice::get_Name),
        M::Get(u"VoiceType", 3, &IqlVoice::get_VoiceType),
        M::Get(u"SupportsEvents", 4, &IqlVoice::get_SupportsEvents),
        M::Get(u"SupportsSavingToMp3", 5, &IqlVoice::get_SupportsSavingToMp3)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoicePrivate>() {
    using M = DispatchMembers<IqlVoicePrivate>;
    static const DispatchTable table{
        M::Put(u"Id", 1, &IqlVoicePrivate::put_Id), M::Put(u"Name", 2, &IqlVoicePrivate::put_Name),
        M::Put(u"VoiceType", 3, &IqlVoicePrivate::put_VoiceType),
        M::Put(u"SupportsEvents", 4, &IqlVoicePrivate::put_SupportsEvents),
        M::Put(u"SupportsSavingToMp3", 5, &IqlVoicePrivate::put_SupportsSavingToMp3)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSpeechSettings>() {
    using M = DispatchMembers<IqlSpeechSettings>;
    using I = IqlSpeechSettings;
    // Twelve entries for six DISPIDs: each property appears once as Get and once as Put under the
    // same name and number. Giving the halves different numbers would split one property in two.
    static const DispatchTable table{
        M::Get(u"BookmarksEnabled", 1, &I::get_BookmarksEnabled),
        M::Put(u"BookmarksEnabled", 1, &I::put_BookmarksEnabled),
        M::Get(u"PronunciationsEnabled", 2, &I::get_PronunciationsEnabled),
        M::Put(u"PronunciationsEnabled", 2, &I::put_PronunciationsEnabled),
        M::Get(u"SaveToMp3", 3, &I::get_SaveToMp3),
        M::Put(u"SaveToMp3", 3, &I::put_SaveToMp3),
        M::Get(u"Mp3File", 4, &I::get_Mp3File),
        M::Put(u"Mp3File", 4, &I::put_Mp3File),
        M::Get(u"WindowHandle", 5, &I::get_WindowHandle),
        M::Put(u"WindowHandle", 5, &I::put_WindowHandle),
        M::Get(u"SitesID", 6, &I::get_SitesID),
        M::Put(u"SitesID", 6, &I::put_SitesID)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlConfigurationSettings>() {
    using M = DispatchMembers<IqlConfigurationSettings>;
    using I = IqlConfigurationSettings;
    static const DispatchTable table{
        M::Put(u"ConfigurationFile", 1, &I::put_ConfigurationFile),
        M::Get(u"SpeechServers", 2, &I::get_SpeechServers),
        M::Get(u"StreamingLogFile", 3, &I::get_StreamingLogFile),
        M::Get(u"ValidPronunciationChars", 4, &I::get_ValidPronunciationChars),
        M::Get(u"Locale", 5, &I::get_Locale),
        M::Get(u"VoiceTimeout", 6, &I::get_VoiceTimeout),
        M::Get(u"SpeechTimeout", 7, &I::get_SpeechTimeout),
        M::Get(u"BlankChars", 8, &I::get_BlankChars)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlProgressDialog>() {
    using M = DispatchMembers<IqlProgressDialog>;
    using I = IqlProgressDialog;
    static const DispatchTable table{
        M::Method(u"Show", 1, &I::Show), M::Method(u"SetProgress", 2, &I::SetProgress),
        M::Method(u"Close", 3, &I::Close), M::Method(u"SetText", 4, &I::SetText)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSpeech>() {
    using M = DispatchMembers<IqlSpeech>;
    using I = IqlSpeech;
    static const DispatchTable table{
        M::Method(u"Speak", 501, &I::Speak), M::Method(u"Stop", 502, &I::Stop),
        M::Method(u"Pause", 503, &I::Pause), M::Method(u"Initialise", 504, &I::Initialise),
        M::Method(u"Uninitialise", 505, &I::Uninitialise)};
    return table;
}

namespace vl::com::detail {
// The plug-in voice members, shared by both voice manager interfaces' tables.
template <typename T>
std::vector<DispatchMember> VoiceManagerForPluginsMembers() {
    using M = DispatchMembers<T>;
    using I = IqlVoiceManagerForPlugins;
    // T is the interface the table is for, while the member pointers name the base interface that
    // declares them; this fits both users because T is that interface or derives from it. Each
    // call returns a new vector, so one table can be extended without changing the other.
    return {M::Get(u"Voices", 701, &I::get_Voices), M::Put(u"Voice", 702, &I::put_Voice),
            M::Put(u"Speed", 703, &I::put_Speed), M::Put(u"Volume", 704, &I::put_Volume),
            M::Put(u"Pitch", 705, &I::put_Pitch)};
}
}  // namespace vl::com::detail

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoiceManagerForPlugins>() {
    static const DispatchTable table(
        detail::VoiceManagerForPluginsMembers<IqlVoiceManagerForPlugins>());
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoiceManager>() {
    // The lambda runs once, when the static is initialised, and lets the list be built step by
    // step while the table itself stays const.
    static const DispatchTable table([] {
        using M = DispatchMembers<IqlVoiceManager>;
        using I = IqlVoiceManager;
        // Starting from the shared members keeps 701 to 705 callable through IqlVoiceManager as
        // well, which then has eight entries in all.
        auto members = detail::VoiceManagerForPluginsMembers<I>();
        members.push_back(M::Put(u"VoiceById", 806, &I::put_VoiceById));
        // Function rather than Method, because the last parameter hands back the voice as the
        // result.
        members.push_back(M::Function(u"VoiceDetails", 807, &I::VoiceDetails));
        members.push_back(M::Function(u"VoiceDetailsById", 808, &I::VoiceDetailsById));
        return members;
    }());
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPluginConfig>() {
    using M = DispatchMembers<IqlPluginConfig>;
    static const DispatchTable table{
        M::Put(u"ConfigurationSettings", 802, &IqlPluginConfig::put_ConfigurationSettings)};
    return table;
}

// ---- classes ---------------------------------------------------------------------------------

namespace vl::speech {
// A class of the speech libraries: its identity, how it registers (threading model "Both") and
// exactly which interfaces it answers besides IUnknown.
struct SpeechClassInfo {
    CLSID clsid;
    std::u16string_view progId;                    // "<Library>.<class>.1"
    std::u16string_view versionIndependentProgId;  // "<Library>.<class>"
    std::u16string_view description;               // "<class> Class"
    // A span does not own its elements, so it must point at an array that outlives the record. The
    // constexpr arrays below have static storage and meet that.
    std::span<const IID> interfaces;
};
}  // namespace vl::speech

inline constexpr CLSID CLSID_qlConfigurationSettings =
    MakeGuid("bf79e3e0-87df-41d0-b9d5-f5875b732c99");
inline constexpr CLSID CLSID_qlSpeechSettings = MakeGuid("c38ab374-a266-49cf-840a-a34520af0c98");
inline constexpr CLSID CLSID_qlVoice = MakeGuid("4905585d-2dc7-4d9a-8ffa-a1c2c6447139");
inline constexpr CLSID CLSID_qlProgressDialog = MakeGuid("dc483764-1b87-42cf-8746-d0bc6c34f1df");

namespace vl::speech {

inline constexpr IID kqlConfigurationSettingsInterfaces[] = {IID_IqlConfigurationSettings,
                                                             IID_IDispatch, IID_ISupportErrorInfo};
inline constexpr IID kqlSpeechSettingsInterfaces[] = {IID_IqlSpeechSettings, IID_IDispatch,
                                                      IID_ISupportErrorInfo};
// Lists IqlVoicePrivate too, so that the code filling a voice can get from the readable interface
// to the setters by QueryInterface.
inline constexpr IID kqlVoiceInterfaces[] = {IID_IqlVoice, IID_IDispatch, IID_IqlVoicePrivate,
                                             IID_ISupportErrorInfo};
inline constexpr IID kqlProgressDialogInterfaces[] = {IID_IqlProgressDialog, IID_IDispatch,
                                                      IID_ISupportErrorInfo};

// The values are given by position: class id, versioned ProgID, version-independent ProgID,
// description, interfaces. The three strings have the same type, so swapping two of them would
// still compile and register the class under the wrong names.
inline constexpr SpeechClassInfo kqlConfigurationSettings{
    CLSID_qlConfigurationSettings, u"QlSpeechControlBase.qlConfigurationSettings.1",
    u"QlSpeechControlBase.qlConfigurationSettings", u"qlConfigurationSettings Class",
    kqlConfigurationSettingsInterfaces};
inline constexpr SpeechClassInfo kqlSpeechSettings{
    CLSID_qlSpeechSettings, u"QlSpeechControlBase.qlSpeechSettings.1",
    u"QlSpeechControlBase.qlSpeechSettings", u"qlSpeechSettings Class",
    kqlSpeechSettingsInterfaces};
inline constexpr SpeechClassInfo kqlVoice{CLSID_qlVoice, u"QlSpeechControlBase.qlVoice.1",
                                          u"QlSpeechControlBase.qlVoice", u"qlVoice Class",
                                          kqlVoiceInterfaces};
inline constexpr SpeechClassInfo kqlProgressDialog{
    CLSID_qlProgressDialog, u"QlSpeechControlBase.qlProgressDialog.1",
    u"QlSpeechControlBase.qlProgressDialog", u"qlProgressDialog Class",
    kqlProgressDialogInterfaces};

}  // namespace vl::speech
