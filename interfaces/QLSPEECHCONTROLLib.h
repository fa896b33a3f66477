// Type library QLSPEECHCONTROLLib 1.0 (qlSpeechControl), which imports QLSPEECHCONTROLBASELib:
// the speech manager that the main program uses, the plug-in manager, the configuration and
// pronunciation managers and their records.
//
// The speech manager's IqlSpeech.Speak takes VT_ARRAY|VT_DISPATCH of IqlWord (lower bound 0);
// the plug-in manager passes VT_ARRAY|VT_BSTR of prepared texts on to the engines.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"

// Declares COM contracts for speaking text and for the configuration and pronunciation data behind
// it, and supplies the metadata that lets objects be created by class and called by name. An
// abstract interface fixes the vtable order, and a DispatchTableOf specialisation, where there is
// one, ties the same members to names and DISPIDs for late-bound callers. The constants at the end
// tie a CLSID and its ProgIDs to the interfaces that an object of that class offers. Several
// objects have a public interface and a "Private" one, so a caller moves between the two with
// QueryInterface on the same object. A member that is added, moved or renumbered must be changed
// in both its interface and its table.
inline constexpr GUID LIBID_QLSPEECHCONTROLLib = MakeGuid("1cf0177e-8218-4eb7-805f-1cb40ae29f99");

// The interfaces below refer to one another before they are defined. They do so through pointers,
// for which an incomplete type is enough, so these declarations free the sections from having to
// follow dependency order.
struct IqlPronunciationManager;
struct IqlConfigManager;
struct IqlConfigManagerPrivate;
struct IqlVoiceManagerConfig;
struct IqlPronunciations;

// ---- the speech manager ----------------------------------------------------------------------

struct IqlSpeechManager : IDispatch {
    // An interface pointer handed out through a ** parameter carries a reference that the caller
    // must release, as COM's rules require. The same holds for the other getters of this kind
    // below.
    virtual HRESULT get_Pronunciations(IqlPronunciationManager** manager) = 0;  // 1
    // Gives the public side of the configuration, where the paths are set. The reading side,
    // IqlConfigManagerPrivate, is listed for the same class, so it can be reached from this
    // pointer with QueryInterface.
    virtual HRESULT get_ConfigManager(IqlConfigManager** manager) = 0;          // 2
};
// Supplies the IID_ constant for the interface, which the interface arrays near the end refer to.
// An IID stands for a fixed vtable layout: if members are reordered or their signatures change
// under the same IID, clients built earlier call the wrong slot.
VL_DEFINE_IID(IqlSpeechManager, "952f7776-aa38-4c0d-8809-58f8fb86870d");

// Dispatch-only event interface: OnSpeech(long lWord, long lSession), DISPID 1.
struct _IqlSpeechManagerEvents : IDispatch {};
VL_DEFINE_IID(_IqlSpeechManagerEvents, "a024306d-6ddf-444e-81e9-f04c8886146b");
// The event has no vtable member, so this number is what identifies it to a sink's Invoke.
// Positional arguments travel in reverse in DISPPARAMS: for OnSpeech(lWord, lSession), rgvarg[0]
// holds lSession and rgvarg[1] holds lWord.
inline constexpr DISPID DISPID_IqlSpeechManagerEvents_OnSpeech = 1;

// ---- the plug-in manager ---------------------------------------------------------------------

struct IqlPluginManager : IDispatch {
    virtual HRESULT get_Voices(VARIANT* pvarVoices) = 0;  // 101
    // Voice, speed, volume, pitch and VoiceById have a put and no get, so a caller that needs a
    // current value later has to remember what it set.
    virtual HRESULT put_Voice(BSTR voice) = 0;            // 102
    virtual HRESULT put_Speed(LONG speed) = 0;            // 103
    virtual HRESULT put_Volume(LONG volume) = 0;          // 104
    virtual HRESULT put_Pitch(LONG pitch) = 0;            // 105
    // The settings pointer is an input although it comes last, so the table registers Speak as a
    // Method, with no return value. Success or failure comes back in the HRESULT alone.
    virtual HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                          IqlSpeechSettings* poSpeechSettings) = 0;        // 106
    virtual HRESULT Stop() = 0;                                            // 107
    // There is no separate resume member in this interface, so callers cannot expect one next to
    // Pause and Stop.
    virtual HRESULT Pause() = 0;                                           // 108
    // Selects by number what put_Voice selects by name. It has a name of its own because a
    // dispatch name cannot be overloaded on the argument type; VoiceDetails and VoiceDetailsById
    // are split in the same way.
    virtual HRESULT put_VoiceById(LONG id) = 0;                            // 109
    virtual HRESULT VoiceDetails(BSTR bstrVoice, IqlVoice** poVoice) = 0;  // 110
    virtual HRESULT VoiceDetailsById(LONG lId, IqlVoice** poVoice) = 0;    // 111
};
VL_DEFINE_IID(IqlPluginManager, "037b3d32-216f-4821-aff2-1c926c88a66e");

// Hidden; IDispatch-based but not dual: called through the vtable only.
struct IqlPluginManagerPrivate : IDispatch {
    // Takes the reading side of the configuration, not the IqlConfigManager on which the paths are
    // set. Both belong to the same configuration class, so a holder of the public pointer must
    // query for this one first.
    virtual HRESULT Initialise(IqlConfigManagerPrivate* piConfigMgrPrv) = 0;  // 1
    // Takes a plain vtable sink, not a dispatch event interface. Both the event sink class and the
    // speech manager class list IqlVTBLSpeechEvents, so an object of either class can supply this
    // pointer.
    virtual HRESULT SetOnSpeech(IqlVTBLSpeechEvents* pISpeechEvents) = 0;     // 2
};
VL_DEFINE_IID(IqlPluginManagerPrivate, "16d65e6b-d395-4203-963f-9adb00d88512");

// The event sink between the current engine and the speech manager; its interfaces have no
// members (it does its work through IqlVTBLSpeechEvents).
struct IqlEventSink : IDispatch {};
VL_DEFINE_IID(IqlEventSink, "bb39a024-2fa7-4be5-babd-e9a07de0f303");
struct _IqlEventSinkEvents : IDispatch {};
VL_DEFINE_IID(_IqlEventSinkEvents, "32608634-3330-4753-bee7-60bdc1eb93ae");
struct _IqlPluginManagerEvents : IDispatch {};
VL_DEFINE_IID(_IqlPluginManagerEvents, "bf6129d7-00e8-4be8-81b0-8cc536d10791");

// ---- configuration ---------------------------------------------------------------------------

// The data files, set by the main program once at start-up.
struct IqlConfigManager : IDispatch {
    // The four members take paths and cannot be read back here. What the files hold is read
    // through IqlConfigManagerPrivate.
    virtual HRESULT put_SafeVoicesFile(BSTR path) = 0;     // 1
    virtual HRESULT put_VoiceMap(BSTR path) = 0;           // 2
    virtual HRESULT put_ConfigurationFile(BSTR path) = 0;  // 3
    // Not the counterpart of get_SubFile in the private interface, despite the shared name: this
    // one takes a path as a BSTR, while that one returns substitutions in a VARIANT. Writing one
    // and reading the other does not give the same value back.
    virtual HRESULT put_SubFile(BSTR path) = 0;            // 4
};
VL_DEFINE_IID(IqlConfigManager, "7f7b39d4-214c-4fc1-801c-8bde33126461");

// Hidden: what the speech manager and the plug-in manager read of the data files.
struct IqlConfigManagerPrivate : IDispatch {
    // The record comes back as an object with getters for the id, the bookmark flag, pitch, volume
    // and speed, so one lookup by voice name gives all five settings.
    virtual HRESULT VoiceConfig(BSTR bstrVoice, IqlVoiceManagerConfig** config) = 0;     // 231
    virtual HRESULT MappedVoiceFromVoice(BSTR bstrVoice, BSTR* mappedVoice) = 0;         // 232
    virtual HRESULT get_ConfigurationSettings(IqlConfigurationSettings** settings) = 0;  // 233
    // The reverse of MappedVoiceFromVoice, but a round trip is exact only while mapped names are
    // unique. If voices A and B both map to X, this call can return just one name for X, so either
    // A or B does not come back as itself.
    virtual HRESULT VoiceFromMappedVoice(BSTR bstrMappedVoice, BSTR* voice) = 0;         // 234
    // Turns a numeric id into a voice name, the form that VoiceConfig and MappedVoiceFromVoice
    // take.
    virtual HRESULT VoiceFromId(LONG lId, BSTR* voice) = 0;                              // 235
    virtual HRESULT get_SubFile(VARIANT* substitutions) = 0;                             // 236
};
VL_DEFINE_IID(IqlConfigManagerPrivate, "51539ab9-9ef1-4749-9e95-f9ea8047d290");

// One line of safevoices.ini.
struct IqlVoiceManagerConfig : IDispatch {
    virtual HRESULT get_Id(LONG* id) = 0;                            // 1
    // A VARIANT_BOOL is true as -1 (VARIANT_TRUE), not 1, so test it against VARIANT_FALSE and do
    // not compare it with 1 or with C++ true.
    virtual HRESULT get_WithBookmarks(VARIANT_BOOL* bookmarks) = 0;  // 2
    virtual HRESULT get_Pitch(LONG* pitch) = 0;                      // 3
    virtual HRESULT get_Volume(LONG* volume) = 0;                    // 4
    virtual HRESULT get_Speed(LONG* speed) = 0;                      // 5
};
VL_DEFINE_IID(IqlVoiceManagerConfig, "a1b18247-af60-444a-a574-07ba0b21bd1f");

// The writing half of the record. The public interface has getters only, so a client that holds
// just that one cannot alter the values.
struct IqlVoiceManagerConfigPrivate : IDispatch {
    // All five values arrive in one call, in the order of the public getters. The last three are
    // all LONG, so swapped arguments still compile. IqlPluginManager declares the same settings in
    // the opposite order (speed, volume, pitch), which makes it easy to mix them up when copying
    // from one to the other.
    virtual HRESULT Initialise(LONG lId, VARIANT_BOOL vbWithBookmarks, LONG lPitch, LONG lVolume,
                               LONG lSpeed) = 0;  // 1
};
VL_DEFINE_IID(IqlVoiceManagerConfigPrivate, "06fac366-9c5d-419c-a312-4fd0b5445da5");

// ---- pronunciations --------------------------------------------------------------------------

// One pronunciation file (a list of sections of word=pronunciation entries).
struct IqlPronunciations : IDispatch {
    virtual HRESULT AddPronunciation(BSTR bstrWord, BSTR bstrPronunciation) = 0;  // 101
    // Takes VARIANTs where AddPronunciation takes BSTRs, so one call can carry more than a single
    // string. The signature does not fix the layout inside them, so caller and implementation must
    // agree on it.
    virtual HRESULT AddPronunciationWithContext(VARIANT varWords,
                                                VARIANT varPronunciations) = 0;  // 102
    // DISPIDs do not follow the vtable here: this is the third member with number 192, while
    // SetActiveSection is the fifth with 103. Sorting the declarations by number would move the
    // slots and break callers that use the vtable.
    virtual HRESULT RemovePronunciation(BSTR bstrWordToRemove) = 0;              // 192
    virtual HRESULT RemovePronunciationWithContext(VARIANT varWords) = 0;        // 193
    // Setting the active section is public, but reading it back is done with get_ActiveSection on
    // IqlPronunciationsPrivate.
    virtual HRESULT SetActiveSection(BSTR bstrSectionToActivate) = 0;            // 103
    virtual HRESULT get_Pronunciations(VARIANT* entries) = 0;                    // 104
};
VL_DEFINE_IID(IqlPronunciations, "d573b6ac-ee9b-4bd0-92f9-63a074236042");

struct IqlPronunciationsPrivate : IDispatch {
    virtual HRESULT Pronunciation(BSTR bstrWord, BSTR* pronunciation) = 0;        // 190
    virtual HRESULT put_ValidPronunciationChars(BSTR chars) = 0;                  // 191
    // DISPID 192 is also RemovePronunciation in IqlPronunciations, and 193 is likewise used in
    // both interfaces. A number therefore has meaning only together with its interface: sent to
    // the wrong one, 192 would remove a word instead of reloading the list.
    virtual HRESULT ReloadPronunciationFile() = 0;                                // 192
    virtual HRESULT ContextPronunciations(VARIANT varWords, VARIANT* prons) = 0;  // 193
    // There is no out parameter, so the result of the comparison can come back only in the
    // HRESULT. A late-bound caller gets no return value from it, since the table registers it as a
    // Method.
    virtual HRESULT CompareWords(BSTR bstrWord1, BSTR bstrWord2) = 0;             // 194
    virtual HRESULT get_ActiveSection(BSTR* section) = 0;                         // 195
};
VL_DEFINE_IID(IqlPronunciationsPrivate, "be66473d-40fe-4c97-9fff-5ae50757da30");

struct IqlPronunciationManager : IDispatch {
    // Hands back the list object for the file, so the caller can edit its entries at once. The
    // file string is also what RemovePronunciationFile and PronunciationsForFile take to name a
    // list.
    virtual HRESULT AddPronunciationFile(BSTR bstrFile, IqlPronunciations** list) = 0;   // 150
    virtual HRESULT RemovePronunciationFile(BSTR bstrFile) = 0;                          // 151
    virtual HRESULT PronunciationsForFile(BSTR bstrFile, IqlPronunciations** list) = 0;  // 152
    // The words are passed by value, in spite of the pvar prefix, so the caller still owns that
    // VARIANT and clears it. The result is a new VARIANT that the caller must clear too. No file
    // is named, so the caller does not choose which list answers.
    virtual HRESULT Pronunciations(VARIANT pvarWords, VARIANT* pvarProns) = 0;           // 153
};
VL_DEFINE_IID(IqlPronunciationManager, "35bab6d6-1897-4f8e-95df-899618ba3efc");

struct IqlPronunciationManagerPrivate : IDispatch {
    // Has the same name as the member of IqlPronunciationsPrivate but a different DISPID, 1 here
    // and 191 there. This one is called on the manager, the other on a single list.
    virtual HRESULT put_ValidPronunciationChars(BSTR chars) = 0;  // 1
    virtual HRESULT ReloadAllPronunciationsFromFiles() = 0;       // 2
    virtual HRESULT get_SiteIdString(BSTR* siteId) = 0;           // 3
};
VL_DEFINE_IID(IqlPronunciationManagerPrivate, "06e022d2-47cf-436a-a32e-e4cf3f0680b8");

// ---- records ---------------------------------------------------------------------------------

// One word to speak.
struct IqlWord : IDispatch {
    virtual HRESULT get_Word(BSTR* word) = 0;          // 1
    // Getter and setter share DISPID 1, as COM expects of one property; the invoke flags (property
    // get or property put) tell them apart.
    virtual HRESULT put_Word(BSTR word) = 0;           // 1
    virtual HRESULT get_Preword(BSTR* preword) = 0;    // 2
    virtual HRESULT put_Preword(BSTR preword) = 0;     // 2
    virtual HRESULT get_Postword(BSTR* postword) = 0;  // 3
    virtual HRESULT put_Postword(BSTR postword) = 0;   // 3
};
VL_DEFINE_IID(IqlWord, "b60baedd-b9a2-4d86-80e3-653a2604d565");

// A word/pronunciation pair of the pronunciation editor.
struct IqlPronunciation : IDispatch {
    virtual HRESULT get_Word(BSTR* word) = 0;                    // 801
    virtual HRESULT get_Pronunciation(BSTR* pronunciation) = 0;  // 802
};
VL_DEFINE_IID(IqlPronunciation, "1bbc4068-52f1-48a8-b07a-2800f742b335");

// Holds the setters for the properties that IqlPronunciation exposes as read-only. The numbers 801
// and 802 are the same in both, so a property keeps its DISPID whichever interface is used.
struct IqlPronunciationPrivate : IDispatch {
    virtual HRESULT put_Word(BSTR word) = 0;                    // 801
    virtual HRESULT put_Pronunciation(BSTR pronunciation) = 0;  // 802
};
VL_DEFINE_IID(IqlPronunciationPrivate, "eef05265-5c88-4489-9fcc-27d9d728fbcb");

// ---- dispatch tables -------------------------------------------------------------------------

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSpeechManager>() {
    using M = DispatchMembers<IqlSpeechManager>;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid; C++ makes this first initialisation thread-safe. The entries hold pointers to
    // pure virtual members, and a call through them still reaches the override of the actual
    // object. Names and numbers are repeated here by hand, and the compiler does not check them
    // against the trailing comments in the interface.
    static const DispatchTable table{
        M::Get(u"Pronunciations", 1, &IqlSpeechManager::get_Pronunciations),
        M::Get(u"ConfigManager", 2, &IqlSpeechManager::get_ConfigManager)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPluginManager>() {
    using M = DispatchMembers<IqlPluginManager>;
    using I = IqlPluginManager;
    // Function marks members whose last parameter is the result, such as VoiceDetails, and Method
    // those without one, such as Speak. The settings have Put entries alone, so a script can
    // assign Speed but not read it.
    static const DispatchTable table{M::Get(u"Voices", 101, &I::get_Voices),
                                     M::Put(u"Voice", 102, &I::put_Voice),
                                     M::Put(u"Speed", 103, &I::put_Speed),
                                     M::Put(u"Volume", 104, &I::put_Volume),
                                     M::Put(u"Pitch", 105, &I::put_Pitch),
                                     M::Method(u"Speak", 106, &I::Speak),
                                     M::Method(u"Stop", 107, &I::Stop),
                                     M::Method(u"Pause", 108, &I::Pause),
                                     M::Put(u"VoiceById", 109, &I::put_VoiceById),
                                     M::Function(u"VoiceDetails", 110, &I::VoiceDetails),
                                     M::Function(u"VoiceDetailsById", 111, &I::VoiceDetailsById)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlEventSink>() {
    // The interface adds nothing to IDispatch, so the table is empty and no name or DISPID
    // resolves through it.
    static const DispatchTable table{};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlConfigManager>() {
    using M = DispatchMembers<IqlConfigManager>;
    using I = IqlConfigManager;
    static const DispatchTable table{M::Put(u"SafeVoicesFile", 1, &I::put_SafeVoicesFile),
                                     M::Put(u"VoiceMap", 2, &I::put_VoiceMap),
                                     M::Put(u"ConfigurationFile", 3, &I::put_ConfigurationFile),
                                     M::Put(u"SubFile", 4, &I::put_SubFile)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlConfigManagerPrivate>() {
    using M = DispatchMembers<IqlConfigManagerPrivate>;
    using I = IqlConfigManagerPrivate;
    // Get and Function entries both end in an out parameter. They differ in how a late-bound
    // caller sees them: ConfigurationSettings and SubFile are read as properties, while the
    // lookups are called with an argument.
    static const DispatchTable table{
        M::Function(u"VoiceConfig", 231, &I::VoiceConfig),
        M::Function(u"MappedVoiceFromVoice", 232, &I::MappedVoiceFromVoice),
        M::Get(u"ConfigurationSettings", 233, &I::get_ConfigurationSettings),
        M::Function(u"VoiceFromMappedVoice", 234, &I::VoiceFromMappedVoice),
        M::Function(u"VoiceFromId", 235, &I::VoiceFromId),
        M::Get(u"SubFile", 236, &I::get_SubFile)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoiceManagerConfig>() {
    using M = DispatchMembers<IqlVoiceManagerConfig>;
    using I = IqlVoiceManagerConfig;
    static const DispatchTable table{
        M::Get(u"Id", 1, &I::get_Id), M::Get(u"WithBookmarks", 2, &I::get_WithBookmarks),
        M::Get(u"Pitch", 3, &I::get_Pitch), M::Get(u"Volume", 4, &I::get_Volume),
        M::Get(u"Speed", 5, &I::get_Speed)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlVoiceManagerConfigPrivate>() {
    using M = DispatchMembers<IqlVoiceManagerConfigPrivate>;
    static const DispatchTable table{
        M::Method(u"Initialise", 1, &IqlVoiceManagerConfigPrivate::Initialise)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciations>() {
    using M = DispatchMembers<IqlPronunciations>;
    using I = IqlPronunciations;
    // Entries are in vtable order, with 192 and 193 between 102 and 103. Since each entry carries
    // its own DISPID, the position in this list does not determine the number.
    static const DispatchTable table{
        M::Method(u"AddPronunciation", 101, &I::AddPronunciation),
        M::Method(u"AddPronunciationWithContext", 102, &I::AddPronunciationWithContext),
        M::Method(u"RemovePronunciation", 192, &I::RemovePronunciation),
        M::Method(u"RemovePronunciationWithContext", 193, &I::RemovePronunciationWithContext),
        M::Method(u"SetActiveSection", 103, &I::SetActiveSection),
        M::Get(u"Pronunciations", 104, &I::get_Pronunciations)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciationsPrivate>() {
    using M = DispatchMembers<IqlPronunciationsPrivate>;
    using I = IqlPronunciationsPrivate;
    // Kept apart from the IqlPronunciations table because the two overlap at 192 and 193; merged
    // into one table, those numbers would be ambiguous.
    static const DispatchTable table{
        M::Function(u"Pronunciation", 190, &I::Pronunciation),
        M::Put(u"ValidPronunciationChars", 191, &I::put_ValidPronunciationChars),
        M::Method(u"ReloadPronunciationFile", 192, &I::ReloadPronunciationFile),
        M::Function(u"ContextPronunciations", 193, &I::ContextPronunciations),
        M::Method(u"CompareWords", 194, &I::CompareWords),
        M::Get(u"ActiveSection", 195, &I::get_ActiveSection)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciationManager>() {
    using M = DispatchMembers<IqlPronunciationManager>;
    using I = IqlPronunciationManager;
    static const DispatchTable table{
        M::Function(u"AddPronunciationFile", 150, &I::AddPronunciationFile),
        M::Method(u"RemovePronunciationFile", 151, &I::RemovePronunciationFile),
        M::Function(u"PronunciationsForFile", 152, &I::PronunciationsForFile),
        M::Function(u"Pronunciations", 153, &I::Pronunciations)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciationManagerPrivate>() {
    using M = DispatchMembers<IqlPronunciationManagerPrivate>;
    using I = IqlPronunciationManagerPrivate;
    static const DispatchTable table{
        M::Put(u"ValidPronunciationChars", 1, &I::put_ValidPronunciationChars),
        M::Method(u"ReloadAllPronunciationsFromFiles", 2, &I::ReloadAllPronunciationsFromFiles),
        M::Get(u"SiteIdString", 3, &I::get_SiteIdString)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlWord>() {
    using M = DispatchMembers<IqlWord>;
    using I = IqlWord;
    // Each property has two entries with the same name and number, one for reading and one for
    // writing. Dropping either would make the property write-only or read-only for late-bound
    // callers, while vtable callers would notice nothing.
    static const DispatchTable table{
        M::Get(u"Word", 1, &I::get_Word),         M::Put(u"Word", 1, &I::put_Word),
        M::Get(u"Preword", 2, &I::get_Preword),   M::Put(u"Preword", 2, &I::put_Preword),
        M::Get(u"Postword", 3, &I::get_Postword), M::Put(u"Postword", 3, &I::put_Postword)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciation>() {
    using M = DispatchMembers<IqlPronunciation>;
    static const DispatchTable table{
        M::Get(u"Word", 801, &IqlPronunciation::get_Word),
        M::Get(u"Pronunciation", 802, &IqlPronunciation::get_Pronunciation)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlPronunciationPrivate>() {
    using M = DispatchMembers<IqlPronunciationPrivate>;
    // Put entries only: reading Word or Pronunciation late-bound needs the table of
    // IqlPronunciation, which has the matching Get entries.
    static const DispatchTable table{
        M::Put(u"Word", 801, &IqlPronunciationPrivate::put_Word),
        M::Put(u"Pronunciation", 802, &IqlPronunciationPrivate::put_Pronunciation)};
    return table;
}

// ---- classes ---------------------------------------------------------------------------------
// The speech manager and the plug-in manager answer voice members through IqlVoiceManager only,
// not by the identity of IqlVoiceManagerForPlugins. The speech manager's connection points are
// _IqlSpeechManagerEvents (default) and IqlVTBLSpeechEvents.

inline constexpr CLSID CLSID_qlSpeechManager = MakeGuid("064404e7-51ec-453a-b2d3-91dc7c460b7b");
// Clients and the registry know a class by this value, so changing it cuts off existing
// registrations and callers even if the code still builds.
inline constexpr CLSID CLSID_qlPluginManager = MakeGuid("6ff5e007-925d-4d1c-9616-7c305647b4cd");
inline constexpr CLSID CLSID_qlEventSink = MakeGuid("123631d1-1aa3-4f1d-977d-f986d4e26802");
inline constexpr CLSID CLSID_qlConfigManager = MakeGuid("f6d19fb7-3335-4338-abab-240258716833");
inline constexpr CLSID CLSID_qlVoiceConfig = MakeGuid("905e4482-3812-4a77-9c41-60f8391055a9");
inline constexpr CLSID CLSID_qlPronunciationManager =
    MakeGuid("800cd48a-9234-470f-94e0-0994b89d662c");
inline constexpr CLSID CLSID_qlPronunciations = MakeGuid("80a47c67-b0b9-412f-bc5a-29553836bb97");
inline constexpr CLSID CLSID_qlPronunciation = MakeGuid("d74572d7-7566-4ecc-8af3-7d35588ae4a0");
inline constexpr CLSID CLSID_qlWord = MakeGuid("5de406f0-134d-490d-a313-477c6f7f1d83");

namespace vl::speech {

// The class's own default interface comes first and IDispatch second, an order that the other
// arrays below share. IUnknown is not listed, although every COM object must answer it, so the
// array is not the full set of IIDs that can be queried.
inline constexpr IID kqlSpeechManagerInterfaces[] = {
    IID_IqlSpeechManager, IID_IDispatch,           IID_IqlSpeech,
    IID_IqlVoiceManager,  IID_IqlVTBLSpeechEvents, IID_IConnectionPointContainer,
    IID_ISupportErrorInfo};
// Unlike the speech manager, this class does not list IqlVTBLSpeechEvents; it is given such a sink
// through IqlPluginManagerPrivate::SetOnSpeech, which is why the private interface is listed.
inline constexpr IID kqlPluginManagerInterfaces[] = {IID_IqlPluginManager,
                                                     IID_IDispatch,
                                                     IID_IqlSpeech,
                                                     IID_IqlVoiceManager,
                                                     IID_IqlPluginManagerPrivate,
                                                     IID_IConnectionPointContainer,
                                                     IID_ISupportErrorInfo};
inline constexpr IID kqlEventSinkInterfaces[] = {
    IID_IqlEventSink, IID_IDispatch, IID_IqlVTBLSpeechEvents, IID_IConnectionPointContainer,
    IID_ISupportErrorInfo};
// The public and private interfaces sit on one object, so paths set through the first and data
// read through the second concern the same configuration. There is no IConnectionPointContainer,
// so clients cannot subscribe to change events.
inline constexpr IID kqlConfigManagerInterfaces[] = {
    IID_IqlConfigManager, IID_IDispatch, IID_IqlConfigManagerPrivate, IID_ISupportErrorInfo};
inline constexpr IID kqlVoiceConfigInterfaces[] = {IID_IqlVoiceManagerConfig, IID_IDispatch,
                                                   IID_IqlVoiceManagerConfigPrivate,
                                                   IID_ISupportErrorInfo};
inline constexpr IID kqlPronunciationManagerInterfaces[] = {
    IID_IqlPronunciationManager, IID_IDispatch, IID_IqlPronunciationManagerPrivate,
    IID_ISupportErrorInfo};
inline constexpr IID kqlPronunciationsInterfaces[] = {
    IID_IqlPronunciations, IID_IDispatch, IID_IqlPronunciationsPrivate, IID_ISupportErrorInfo};
inline constexpr IID kqlPronunciationInterfaces[] = {
    IID_IqlPronunciation, IID_IDispatch, IID_IqlPronunciationPrivate, IID_ISupportErrorInfo};
// Has no private interface, because IqlWord already carries its own setters; a qlPronunciation, by
// contrast, needs IqlPronunciationPrivate to be filled.
inline constexpr IID kqlWordInterfaces[] = {IID_IqlWord, IID_IDispatch, IID_ISupportErrorInfo};

// The values are, in order, the CLSID, the ProgID with its version, the ProgID without one, the
// readable class name and the interface array. The three strings are easy to swap unnoticed. The
// array has to be defined above, since it is part of a constant initialiser.
inline constexpr SpeechClassInfo kqlSpeechManager{
    CLSID_qlSpeechManager, u"QlSpeechControl.qlSpeechManager.1", u"QlSpeechControl.qlSpeechManager",
    u"qlSpeechManager Class", kqlSpeechManagerInterfaces};
inline constexpr SpeechClassInfo kqlPluginManager{
    CLSID_qlPluginManager, u"QlSpeechControl.qlPluginManager.1", u"QlSpeechControl.qlPluginManager",
    u"qlPluginManager Class", kqlPluginManagerInterfaces};
inline constexpr SpeechClassInfo kqlEventSink{CLSID_qlEventSink, u"QlSpeechControl.qlEventSink.1",
                                              u"QlSpeechControl.qlEventSink", u"qlEventSink Class",
                                              kqlEventSinkInterfaces};
inline constexpr SpeechClassInfo kqlConfigManager{
    CLSID_qlConfigManager, u"QlSpeechControl.qlConfigManager.1", u"QlSpeechControl.qlConfigManager",
    u"qlConfigManager Class", kqlConfigManagerInterfaces};
inline constexpr SpeechClassInfo kqlVoiceConfig{
    CLSID_qlVoiceConfig, u"QlSpeechControl.qlVoiceConfig.1", u"QlSpeechControl.qlVoiceConfig",
    u"qlVoiceConfig Class", kqlVoiceConfigInterfaces};
inline constexpr SpeechClassInfo kqlPronunciationManager{
    CLSID_qlPronunciationManager, u"QlSpeechControl.qlPronunciationManager.1",
    u"QlSpeechControl.qlPronunciationManager", u"qlPronunciationManager Class",
    kqlPronunciationManagerInterfaces};
inline constexpr SpeechClassInfo kqlPronunciations{
    CLSID_qlPronunciations, u"QlSpeechControl.qlPronunciations.1",
    u"QlSpeechControl.qlPronunciations", u"qlPronunciations Class", kqlPronunciationsInterfaces};
inline constexpr SpeechClassInfo kqlPronunciation{
    CLSID_qlPronunciation, u"QlSpeechControl.qlPronunciation.1", u"QlSpeechControl.qlPronunciation",
    u"qlPronunciation Class", kqlPronunciationInterfaces};
inline constexpr SpeechClassInfo kqlWord{CLSID_qlWord, u"QlSpeechControl.qlWord.1",
                                         u"QlSpeechControl.qlWord", u"qlWord Class",
                                         kqlWordInterfaces};

}  // namespace vl::speech
