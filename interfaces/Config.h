// Type library "Config": the settings classes of the data folder. Every class is creatable and
// has one dual interface, the class name after an underscore, whose members follow the standard
// dispatch entries in this order; callers bind by that order. A property's get comes before its
// let. Yes/no values are VARIANT_BOOL; 16-bit numbers SHORT, 32-bit ones LONG.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

// Names the library as a whole, apart from the classes and interfaces in it. Clients and
// registrations hold these GUIDs as plain values, so changing one cuts off whatever was set up
// with the old value.
inline constexpr GUID LIBID_Config = MakeGuid("C247DF49-DF39-4B13-A2AA-148AF59EC4D4");

// A CLSID says which object to create; the interface asked of that object has an IID of its own,
// given after each struct below. The nine class ids match the nine interfaces one for one. The two
// kinds are not interchangeable, though both are GUIDs.
inline constexpr CLSID CLSID_clsINI = MakeGuid("7E4D939B-554A-4328-A704-350EDFF74C3D");
// One class with four interface ids: the current one after its struct and the three earlier ones
// below.
inline constexpr CLSID CLSID_clsMiscSet = MakeGuid("238FF98A-C742-47EE-9F27-2708A9853851");
inline constexpr CLSID CLSID_clsTRSet = MakeGuid("383545E5-5ECD-4DA4-A5B9-273181B6E9DD");
inline constexpr CLSID CLSID_clsSites = MakeGuid("7273BAA9-7AFE-466D-8A41-789F7BA305E6");
inline constexpr CLSID CLSID_clsGran = MakeGuid("21DCDA19-7213-4726-B4D4-9538B887C38F");
inline constexpr CLSID CLSID_clsSRSites = MakeGuid("41B5C9A5-C75D-4C37-AC46-60B84B1BCFCB");
inline constexpr CLSID CLSID_clsVersion = MakeGuid("802FD4E3-29B9-491B-9A1D-3DA565C2DE3B");
inline constexpr CLSID CLSID_clsProns = MakeGuid("149F6349-D564-4DC8-9EA8-F9B420570DF8");
// Creatable like the others, although its interface adds nothing to IDispatch.
inline constexpr CLSID CLSID_clsVoice = MakeGuid("CE152D67-D18B-46C0-86B7-26B099A2CCFA");

// Earlier identities of interfaces, answered by the same object with the same members. The text
// reader window and the translator bind _clsMiscSet through the third.
inline constexpr IID IID__clsMiscSet_Earlier1 = MakeGuid("F540DFD4-E837-4923-AD13-B70953FDA536");
// A client that asks with an earlier id calls the members by their position in today's
// _clsMiscSet. While these ids are answered, no member of that interface may be moved, removed or
// given other parameters, or such a client would call the wrong function.
inline constexpr IID IID__clsMiscSet_Earlier2 = MakeGuid("92D03D1F-1B2A-47B8-8F57-AA4A205181F6");
inline constexpr IID IID__clsMiscSet_Earlier3 = MakeGuid("EBEA97D1-840F-4EF4-96A0-4771BB839983");
// The slot order of _clsTRSet serves this id and the current one alike, so the same restriction
// holds there.
inline constexpr IID IID__clsTRSet_Earlier1 = MakeGuid("8C19565A-C54D-4938-97F7-CC86CAC71ABB");
// Ties _clsSites in the same way.
inline constexpr IID IID__clsSites_Earlier1 = MakeGuid("E1FFB78E-F7D5-48F2-BCEF-6D7440A21476");

// The value reader: set the file, the section and the key (texts by reference), then read.
struct _clsINI : IDispatch {
    // The lets of this interface take the address of the caller's string, while the text lets of
    // the other interfaces take the BSTR itself. IUnknown and IDispatch fill slots 0 to 6 of the
    // function table, so this member is slot 7 and ReadINISettings is slot 10.
    virtual HRESULT put_Section(BSTR* section) = 0;
    // Write-only, like the section and the file: a client cannot ask which key is set and has to
    // remember it.
    virtual HRESULT put_Key(BSTR* key) = 0;
    // Takes the file itself. This is the only interface with members that has no DataFolder
    // property.
    virtual HRESULT put_ININame(BSTR* path) = 0;
    // The value as text, or the integer 0 when the read failed.
    virtual HRESULT ReadINISettings(VARIANT* value) = 0;
};
// Gives the interface its IID. The type is named here, so the line has to come after the struct.
VL_DEFINE_IID(_clsINI, "8C71D1E3-0FB1-4BD5-8023-0A8ECD94E0A5");

// The user's options (settings.ini / Default.ini) and the switches of Config.ini.
struct _clsMiscSet : IDispatch {
    // Slot 7, with its let in slot 8. By COM's rules the caller frees a BSTR it gets from a get
    // and keeps ownership of one it passes to a let; this holds for the text properties here.
    virtual HRESULT get_VoiceID(BSTR* value) = 0;
    virtual HRESULT put_VoiceID(BSTR value) = 0;
    virtual HRESULT get_Speed(LONG* value) = 0;
    virtual HRESULT put_Speed(LONG value) = 0;
    // Stands among the properties in slot 11. It has no result besides the HRESULT, so that is the
    // only sign of a failed write.
    virtual HRESULT WriteToSettings() = 0;
    // A VARIANT_BOOL is -1 for true and 0 for false. Clients should compare with VARIANT_FALSE, or
    // use VARIANT_TRUE, rather than test for 1.
    virtual HRESULT get_Auto(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Auto(VARIANT_BOOL value) = 0;
    virtual HRESULT get_UseVoice(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_UseVoice(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Highlight(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Highlight(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Continue(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Continue(VARIANT_BOOL value) = 0;
    virtual HRESULT get_AlwaysStart(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_AlwaysStart(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ShowIcons(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ShowIcons(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Update(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Update(VARIANT_BOOL value) = 0;
    virtual HRESULT get_HighFore(LONG* value) = 0;
    virtual HRESULT put_HighFore(LONG value) = 0;
    virtual HRESULT get_HighBack(LONG* value) = 0;
    virtual HRESULT put_HighBack(LONG value) = 0;
    virtual HRESULT get_UseCTRL(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_UseCTRL(VARIANT_BOOL value) = 0;
    virtual HRESULT get_AltKey(BSTR* value) = 0;
    virtual HRESULT put_AltKey(BSTR value) = 0;
    virtual HRESULT get_TextReader(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TextReader(VARIANT_BOOL value) = 0;
    // Although its result says nothing, the member has to keep its place in slot 36: without it
    // DataFolder and everything declared after it would move up by one, and bound clients would
    // call the wrong members.
    virtual HRESULT GetMisc(VARIANT* result) = 0;  // always empty
    // There is no matching get, so the folder cannot be read back through this interface.
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    virtual HRESULT get_Selection(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Selection(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Identify(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Identify(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Advanced(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Advanced(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ReadBrowse(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ReadBrowse(VARIANT_BOOL value) = 0;
    virtual HRESULT get_HyperText(BSTR* value) = 0;
    virtual HRESULT put_HyperText(BSTR value) = 0;
    virtual HRESULT get_UseHotKey(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_UseHotKey(VARIANT_BOOL value) = 0;
    // A signed 16-bit value, from -32768 to 32767. The properties of this width are marked with
    // Shorts() in the dispatch table, so a change of type here has to be made there too.
    virtual HRESULT get_HotKeyCode(SHORT* value) = 0;
    virtual HRESULT put_HotKeyCode(SHORT value) = 0;
    virtual HRESULT get_Defaults(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Defaults(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DialogSmall(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_DialogSmall(VARIANT_BOOL value) = 0;
    virtual HRESULT get_MaskUnderline(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_MaskUnderline(VARIANT_BOOL value) = 0;
    virtual HRESULT get_MaskOpacity(SHORT* value) = 0;
    virtual HRESULT put_MaskOpacity(SHORT value) = 0;
    virtual HRESULT get_MaskUnderlineThickness(SHORT* value) = 0;
    virtual HRESULT put_MaskUnderlineThickness(SHORT value) = 0;
    virtual HRESULT get_MaskColor(LONG* value) = 0;
    virtual HRESULT put_MaskColor(LONG value) = 0;
    virtual HRESULT get_DictionaryOn(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_DictionaryOn(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TranslatorOn(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TranslatorOn(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TranslateTo(BSTR* value) = 0;
    virtual HRESULT put_TranslateTo(BSTR value) = 0;
    virtual HRESULT get_TranslateFrom(BSTR* value) = 0;
    virtual HRESULT put_TranslateFrom(BSTR value) = 0;
    virtual HRESULT get_TranslateURL(BSTR* value) = 0;
    virtual HRESULT put_TranslateURL(BSTR value) = 0;
    virtual HRESULT get_DictionaryURL(BSTR* value) = 0;
    virtual HRESULT put_DictionaryURL(BSTR value) = 0;
    virtual HRESULT get_TranslateToVoiceList(BSTR* value) = 0;
    virtual HRESULT put_TranslateToVoiceList(BSTR value) = 0;
    virtual HRESULT get_TranslateFromVoiceList(BSTR* value) = 0;
    virtual HRESULT put_TranslateFromVoiceList(BSTR value) = 0;
    virtual HRESULT get_WholePageMP3(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_WholePageMP3(VARIANT_BOOL value) = 0;
    // A method that gives back a text, not a property, so the dispatch table enters it as a
    // Function and not as a Get.
    virtual HRESULT GetLocale(BSTR* locale) = 0;
    // Y comes before X, in slots 83 and 84 against 85 and 86. Both pairs have the same signatures,
    // so swapping them would compile without complaint and make clients already bound exchange the
    // two coordinates.
    virtual HRESULT get_ToolbarY(LONG* value) = 0;
    virtual HRESULT put_ToolbarY(LONG value) = 0;
    virtual HRESULT get_ToolbarX(LONG* value) = 0;
    virtual HRESULT put_ToolbarX(LONG value) = 0;
    // A text where the other switches are VARIANT_BOOL. Both of its values are non-empty strings,
    // so a client has to compare the text and cannot just test for something being there.
    virtual HRESULT get_ShowBar(BSTR* value) = 0;  // "True" or "False"
    virtual HRESULT put_ShowBar(BSTR value) = 0;
    virtual HRESULT get_OnlinePDF(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_OnlinePDF(VARIANT_BOOL value) = 0;
    virtual HRESULT get_PDFViewerURL(BSTR* value) = 0;
    virtual HRESULT put_PDFViewerURL(BSTR value) = 0;
    virtual HRESULT get_PDFProxyURL(BSTR* value) = 0;
    // The last slot, 94: the seven inherited entries are followed by 88 members. Of these, 42
    // pairs of get and let and four single members make up the 46 names in the dispatch table.
    virtual HRESULT put_PDFProxyURL(BSTR value) = 0;
};
VL_DEFINE_IID(_clsMiscSet, "15E46961-3F29-48DC-A55B-AD00FE839EDA");

// The text reader window's options (TRSet.ini / DefaultTRSet.ini).
struct _clsTRSet : IDispatch {
    // The write is slot 7 and the read slot 8, with the same signature. Exchanging them would
    // still compile, but a bound client that meant to read would then write. The variant carries
    // no status, so a caller has only the HRESULT to go by.
    virtual HRESULT WriteTRSet(VARIANT* result) = 0;  // always empty
    virtual HRESULT GetTRSet(VARIANT* result) = 0;    // always empty
    virtual HRESULT get_TRFName(BSTR* value) = 0;
    virtual HRESULT put_TRFName(BSTR value) = 0;
    // The one 16-bit property of this interface; the sizes and positions of the window are LONG.
    virtual HRESULT get_TRFSize(SHORT* value) = 0;
    virtual HRESULT put_TRFSize(SHORT value) = 0;
    virtual HRESULT get_TRFBold(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRFBold(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TRFItalic(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRFItalic(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TRFUnderline(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRFUnderline(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TRFStrikethru(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRFStrikethru(VARIANT_BOOL value) = 0;
    // Top, width and height stand together, but the left edge follows only after DataFolder, in
    // slot 28. Moving it up to join them would shift DataFolder and break clients that bind by
    // position.
    virtual HRESULT get_TRTop(LONG* value) = 0;
    virtual HRESULT put_TRTop(LONG value) = 0;
    virtual HRESULT get_TRWidth(LONG* value) = 0;
    virtual HRESULT put_TRWidth(LONG value) = 0;
    virtual HRESULT get_TRHeight(LONG* value) = 0;
    virtual HRESULT put_TRHeight(LONG value) = 0;
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    virtual HRESULT get_TRLeft(LONG* value) = 0;
    virtual HRESULT put_TRLeft(LONG value) = 0;
    virtual HRESULT get_TRTrans(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRTrans(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TRFloat(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRFloat(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TRSingle(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_TRSingle(VARIANT_BOOL value) = 0;
    // Ends the interface at slots 36 and 37. The 31 members have 17 names between them: 14 pairs
    // and three single members.
    virtual HRESULT get_Defaults(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Defaults(VARIANT_BOOL value) = 0;
};
VL_DEFINE_IID(_clsTRSet, "B326F310-8F42-4C4D-983E-B6FA4F2F9F4E");

// The site list (Sites.ini) and the options of the site a page belongs to.
struct _clsSites : IDispatch {
    // Takes no address, so the answer is about what the object already holds; SetURL is the member
    // through which it is given one.
    virtual HRESULT get_VerifyURL(VARIANT_BOOL* listed) = 0;
    // A property with a let only, despite its name: a client assigns to SetURL and does not call
    // it.
    virtual HRESULT put_SetURL(BSTR url) = 0;
    virtual HRESULT put_SetPass(BSTR key) = 0;
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    // Read-only here, while the GetID of _clsSRSites is write-only. The put_ or get_ prefix tells
    // the direction, not the word that follows it.
    virtual HRESULT get_GetID(BSTR* id) = 0;
    // Both parameters are addresses of strings: the caller passes its URL by reference and
    // receives the host through the last pointer.
    virtual HRESULT CleanMSIEUrl(BSTR* strURL, BSTR* host) = 0;
    // A LONG, whereas the VoiceID of _clsMiscSet is a text, so one has to be converted before the
    // two can be compared.
    virtual HRESULT get_SiteVoiceID(LONG* voice) = 0;
    // This and the three gets after it take no site as an argument. They answer for the site the
    // object was given before, so a client moving on to another page has to set the new address
    // first.
    virtual HRESULT get_DoPronOnThisSite(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_DoGranOnThisSite(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_DoPDFOnThisSite(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_DoFramesOnThisSite(VARIANT_BOOL* value) = 0;
};
VL_DEFINE_IID(_clsSites, "C43F32C1-4538-4629-8F15-7D7E0D51EF50");

// The per-site page rules (gran.ini).
struct _clsGran : IDispatch {
    // SetID, DataFolder and URLPath are inputs, while GranRules and SetVoice give results. The
    // declarations mix the two kinds: their order fixes the slots and is not the order in which to
    // call them.
    virtual HRESULT put_SetID(BSTR id) = 0;
    // Returns its yes or no through the pointer. The HRESULT tells only whether the call worked,
    // so a caller has to look at both.
    virtual HRESULT GranRules(VARIANT_BOOL* covered) = 0;
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    virtual HRESULT put_URLPath(BSTR url) = 0;
    // Despite its name this is read: there is no let, and the voice number comes out through the
    // pointer.
    virtual HRESULT get_SetVoice(LONG* voice) = 0;
};
VL_DEFINE_IID(_clsGran, "3DF69F52-6D27-49C5-915F-C77F34EFDCB0");

// The screen-read sites (SRsites.ini).
struct _clsSRSites : IDispatch {
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    // The client writes the id here, whatever the name suggests, and then reads the answer from
    // CheckSR.
    virtual HRESULT put_GetID(BSTR id) = 0;
    // Takes no argument, so it depends on the folder and the id having been set on this object.
    virtual HRESULT get_CheckSR(VARIANT_BOOL* listed) = 0;
};
VL_DEFINE_IID(_clsSRSites, "0540C9E1-4919-4346-8752-AE33B288F6AF");

// The version file (version.ini).
struct _clsVersion : IDispatch {
    // Gives nothing back itself; the contents of the file are read through the gets below.
    virtual HRESULT ReadINI(VARIANT* result) = 0;  // always empty
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    // From here on there are only gets, so a client can look at the version data but cannot change
    // it through this interface. The three numbers come from separate calls.
    virtual HRESULT get_MajVer(LONG* value) = 0;
    virtual HRESULT get_MinVer(LONG* value) = 0;
    virtual HRESULT get_Revision(LONG* value) = 0;
    virtual HRESULT get_GetMsg(BSTR* value) = 0;
    virtual HRESULT get_GetUrl(BSTR* value) = 0;
    virtual HRESULT get_Silent(VARIANT_BOOL* value) = 0;
};
VL_DEFINE_IID(_clsVersion, "E5E107EF-1727-4EC6-B605-4FAB64AEB015");

// The user's pronunciation list (userprons.ini) as a recordset of Original and Replacement.
struct _clsProns : IDispatch {
    // Write is slot 7 and read is slot 8, and neither takes an argument. Swapping the two lines
    // would compile, yet a bound client that asks to read the list would then write it.
    virtual HRESULT WriteProns() = 0;
    virtual HRESULT ReadProns() = 0;
    virtual HRESULT put_DataFolder(BSTR folder) = 0;
    // Hands out an interface pointer. By COM's rules the caller owns the reference it receives and
    // has to release it.
    virtual HRESULT get_UserProns(IDispatch** table) = 0;
    // The caller keeps its own reference to the table it passes. By the same rules, an object that
    // holds on to the pointer after the call has to add a reference for itself.
    virtual HRESULT put_UserProns(IDispatch* table) = 0;
};
VL_DEFINE_IID(_clsProns, "0892A51F-D0E0-4DE9-8D49-1FDCC96D909B");

// A class with no members.
struct _clsVoice : IDispatch {};
// An interface without members still needs an id, because QueryInterface tells interfaces apart by
// id alone.
VL_DEFINE_IID(_clsVoice, "9F2BED2A-569E-44CA-A101-E3F4003ED67A");

// Late binding: DISPIDs number the members from 1 in interface order (a get and its let share one).

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsINI>() {
    using M = vl::com::DispatchMembers<_clsINI>;
    // A late-bound client turns a name into a number and then calls by that number: "Key" gives 2,
    // and 2 leads to put_Key. The three properties have Put entries only, so there is nothing to
    // read them with. As a local static, the table is built on the first call, once even when
    // several threads arrive together.
    static const vl::com::DispatchTable table{
        M::Put(u"Section", 1, &_clsINI::put_Section), M::Put(u"Key", 2, &_clsINI::put_Key),
        M::Put(u"ININame", 3, &_clsINI::put_ININame),
        M::Function(u"ReadINISettings", 4, &_clsINI::ReadINISettings)};
    // The reference stays valid after the call, since the table lives until the program ends.
    return table;
}

// A full specialization of a function template is not inline by itself. The keyword lets several
// source files include this header without a clash of definitions at link time. The specialization
// also has to be declared before the first use of DispatchTableOf for this interface.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsMiscSet>() {
    using M = vl::com::DispatchMembers<_clsMiscSet>;
    // The get and the let of a property share a number, and the kind of access in the call decides
    // between them. So 88 entries use the numbers 1 to 46, and these count names, not slots:
    // AltKey is number 14, but its get is slot 32. Shorts() marks the entries of HotKeyCode,
    // MaskOpacity and MaskUnderlineThickness, the three properties declared as SHORT. A member
    // added to the struct needs its entry here as well, or late-bound clients will not find it.
    static const vl::com::DispatchTable table{
        M::Get(u"VoiceID", 1, &_clsMiscSet::get_VoiceID),
        M::Put(u"VoiceID", 1, &_clsMiscSet::put_VoiceID),
        M::Get(u"Speed", 2, &_clsMiscSet::get_Speed),
        M::Put(u"Speed", 2, &_clsMiscSet::put_Speed),
        M::Method(u"WriteToSettings", 3, &_clsMiscSet::WriteToSettings),
        M::Get(u"Auto", 4, &_clsMiscSet::get_Auto),
        M::Put(u"Auto", 4, &_clsMiscSet::put_Auto),
        M::Get(u"UseVoice", 5, &_clsMiscSet::get_UseVoice),
        M::Put(u"UseVoice", 5, &_clsMiscSet::put_UseVoice),
        M::Get(u"Highlight", 6, &_clsMiscSet::get_Highlight),
        M::Put(u"Highlight", 6, &_clsMiscSet::put_Highlight),
        M::Get(u"Continue", 7, &_clsMiscSet::get_Continue),
        M::Put(u"Continue", 7, &_clsMiscSet::put_Continue),
        M::Get(u"AlwaysStart", 8, &_clsMiscSet::get_AlwaysStart),
        M::Put(u"AlwaysStart", 8, &_clsMiscSet::put_AlwaysStart),
        M::Get(u"ShowIcons", 9, &_clsMiscSet::get_ShowIcons),
        M::Put(u"ShowIcons", 9, &_clsMiscSet::put_ShowIcons),
        M::Get(u"Update", 10, &_clsMiscSet::get_Update),
        M::Put(u"Update", 10, &_clsMiscSet::put_Update),
        M::Get(u"HighFore", 11, &_clsMiscSet::get_HighFore),
        M::Put(u"HighFore", 11, &_clsMiscSet::put_HighFore),
        M::Get(u"HighBack", 12, &_clsMiscSet::get_HighBack),
        M::Put(u"HighBack", 12, &_clsMiscSet::put_HighBack),
        M::Get(u"UseCTRL", 13, &_clsMiscSet::get_UseCTRL),
        M::Put(u"UseCTRL", 13, &_clsMiscSet::put_UseCTRL),
        M::Get(u"AltKey", 14, &_clsMiscSet::get_AltKey),
        M::Put(u"AltKey", 14, &_clsMiscSet::put_AltKey),
        M::Get(u"TextReader", 15, &_clsMiscSet::get_TextReader),
        M::Put(u"TextReader", 15, &_clsMiscSet::put_TextReader),
        M::Function(u"GetMisc", 16, &_clsMiscSet::GetMisc),
        M::Put(u"DataFolder", 17, &_clsMiscSet::put_DataFolder),
        M::Get(u"Selection", 18, &_clsMiscSet::get_Selection),
        M::Put(u"Selection", 18, &_clsMiscSet::put_Selection),
        M::Get(u"Identify", 19, &_clsMiscSet::get_Identify),
        M::Put(u"Identify", 19, &_clsMiscSet::put_Identify),
        M::Get(u"Advanced", 20, &_clsMiscSet::get_Advanced),
        M::Put(u"Advanced", 20, &_clsMiscSet::put_Advanced),
        M::Get(u"ReadBrowse", 21, &_clsMiscSet::get_ReadBrowse),
        M::Put(u"ReadBrowse", 21, &_clsMiscSet::put_ReadBrowse),
        M::Get(u"HyperText", 22, &_clsMiscSet::get_HyperText),
        M::Put(u"HyperText", 22, &_clsMiscSet::put_HyperText),
        M::Get(u"UseHotKey", 23, &_clsMiscSet::get_UseHotKey),
        M::Put(u"UseHotKey", 23, &_clsMiscSet::put_UseHotKey),
        M::Get(u"HotKeyCode", 24, &_clsMiscSet::get_HotKeyCode).Shorts(),
        M::Put(u"HotKeyCode", 24, &_clsMiscSet::put_HotKeyCode).Shorts(),
        M::Get(u"Defaults", 25, &_clsMiscSet::get_Defaults),
        M::Put(u"Defaults", 25, &_clsMiscSet::put_Defaults),
        M::Get(u"DialogSmall", 26, &_clsMiscSet::get_DialogSmall),
        M::Put(u"DialogSmall", 26, &_clsMiscSet::put_DialogSmall),
        M::Get(u"MaskUnderline", 27, &_clsMiscSet::get_MaskUnderline),
        M::Put(u"MaskUnderline", 27, &_clsMiscSet::put_MaskUnderline),
        M::Get(u"MaskOpacity", 28, &_clsMiscSet::get_MaskOpacity).Shorts(),
        M::Put(u"MaskOpacity", 28, &_clsMiscSet::put_MaskOpacity).Shorts(),
        M::Get(u"MaskUnderlineThickness", 29, &_clsMiscSet::get_MaskUnderlineThickness).Shorts(),
        M::Put(u"MaskUnderlineThickness", 29, &_clsMiscSet::put_MaskUnderlineThickness).Shorts(),
        M::Get(u"MaskColor", 30, &_clsMiscSet::get_MaskColor),
        M::Put(u"MaskColor", 30, &_clsMiscSet::put_MaskColor),
        M::Get(u"DictionaryOn", 31, &_clsMiscSet::get_DictionaryOn),
        M::Put(u"DictionaryOn", 31, &_clsMiscSet::put_DictionaryOn),
        M::Get(u"TranslatorOn", 32, &_clsMiscSet::get_TranslatorOn),
        M::Put(u"TranslatorOn", 32, &_clsMiscSet::put_TranslatorOn),
        M::Get(u"TranslateTo", 33, &_clsMiscSet::get_TranslateTo),
        M::Put(u"TranslateTo", 33, &_clsMiscSet::put_TranslateTo),
        M::Get(u"TranslateFrom", 34, &_clsMiscSet::get_TranslateFrom),
        M::Put(u"TranslateFrom", 34, &_clsMiscSet::put_TranslateFrom),
        M::Get(u"TranslateURL", 35, &_clsMiscSet::get_TranslateURL),
        M::Put(u"TranslateURL", 35, &_clsMiscSet::put_TranslateURL),
        M::Get(u"DictionaryURL", 36, &_clsMiscSet::get_DictionaryURL),
        M::Put(u"DictionaryURL", 36, &_clsMiscSet::put_DictionaryURL),
        M::Get(u"TranslateToVoiceList", 37, &_clsMiscSet::get_TranslateToVoiceList),
        M::Put(u"TranslateToVoiceList", 37, &_clsMiscSet::put_TranslateToVoiceList),
        M::Get(u"TranslateFromVoiceList", 38, &_clsMiscSet::get_TranslateFromVoiceList),
        M::Put(u"TranslateFromVoiceList", 38, &_clsMiscSet::put_TranslateFromVoiceList),
        M::Get(u"WholePageMP3", 39, &_clsMiscSet::get_WholePageMP3),
        M::Put(u"WholePageMP3", 39, &_clsMiscSet::put_WholePageMP3),
        M::Function(u"GetLocale", 40, &_clsMiscSet::GetLocale),
        M::Get(u"ToolbarY", 41, &_clsMiscSet::get_ToolbarY),
        M::Put(u"ToolbarY", 41, &_clsMiscSet::put_ToolbarY),
        M::Get(u"ToolbarX", 42, &_clsMiscSet::get_ToolbarX),
        M::Put(u"ToolbarX", 42, &_clsMiscSet::put_ToolbarX),
        M::Get(u"ShowBar", 43, &_clsMiscSet::get_ShowBar),
        M::Put(u"ShowBar", 43, &_clsMiscSet::put_ShowBar),
        M::Get(u"OnlinePDF", 44, &_clsMiscSet::get_OnlinePDF),
        M::Put(u"OnlinePDF", 44, &_clsMiscSet::put_OnlinePDF),
        M::Get(u"PDFViewerURL", 45, &_clsMiscSet::get_PDFViewerURL),
        M::Put(u"PDFViewerURL", 45, &_clsMiscSet::put_PDFViewerURL),
        M::Get(u"PDFProxyURL", 46, &_clsMiscSet::get_PDFProxyURL),
        M::Put(u"PDFProxyURL", 46, &_clsMiscSet::put_PDFProxyURL)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsTRSet>() {
    using M = vl::com::DispatchMembers<_clsTRSet>;
    // Numbers hold only within one interface: Defaults is 17 here and 25 in _clsMiscSet. A client
    // that keeps a number must not use it on an object of another class. TRFSize, the one SHORT,
    // is again marked on both of its entries.
    static const vl::com::DispatchTable table{
        M::Function(u"WriteTRSet", 1, &_clsTRSet::WriteTRSet),
        M::Function(u"GetTRSet", 2, &_clsTRSet::GetTRSet),
        M::Get(u"TRFName", 3, &_clsTRSet::get_TRFName),
        M::Put(u"TRFName", 3, &_clsTRSet::put_TRFName),
        M::Get(u"TRFSize", 4, &_clsTRSet::get_TRFSize).Shorts(),
        M::Put(u"TRFSize", 4, &_clsTRSet::put_TRFSize).Shorts(),
        M::Get(u"TRFBold", 5, &_clsTRSet::get_TRFBold),
        M::Put(u"TRFBold", 5, &_clsTRSet::put_TRFBold),
        M::Get(u"TRFItalic", 6, &_clsTRSet::get_TRFItalic),
        M::Put(u"TRFItalic", 6, &_clsTRSet::put_TRFItalic),
        M::Get(u"TRFUnderline", 7, &_clsTRSet::get_TRFUnderline),
        M::Put(u"TRFUnderline", 7, &_clsTRSet::put_TRFUnderline),
        M::Get(u"TRFStrikethru", 8, &_clsTRSet::get_TRFStrikethru),
        M::Put(u"TRFStrikethru", 8, &_clsTRSet::put_TRFStrikethru),
        M::Get(u"TRTop", 9, &_clsTRSet::get_TRTop),
        M::Put(u"TRTop", 9, &_clsTRSet::put_TRTop),
        M::Get(u"TRWidth", 10, &_clsTRSet::get_TRWidth),
        M::Put(u"TRWidth", 10, &_clsTRSet::put_TRWidth),
        M::Get(u"TRHeight", 11, &_clsTRSet::get_TRHeight),
        M::Put(u"TRHeight", 11, &_clsTRSet::put_TRHeight),
        M::Put(u"DataFolder", 12, &_clsTRSet::put_DataFolder),
        M::Get(u"TRLeft", 13, &_clsTRSet::get_TRLeft),
        M::Put(u"TRLeft", 13, &_clsTRSet::put_TRLeft),
        M::Get(u"TRTrans", 14, &_clsTRSet::get_TRTrans),
        M::Put(u"TRTrans", 14, &_clsTRSet::put_TRTrans),
        M::Get(u"TRFloat", 15, &_clsTRSet::get_TRFloat),
        M::Put(u"TRFloat", 15, &_clsTRSet::put_TRFloat),
        M::Get(u"TRSingle", 16, &_clsTRSet::get_TRSingle),
        M::Put(u"TRSingle", 16, &_clsTRSet::put_TRSingle),
        M::Get(u"Defaults", 17, &_clsTRSet::get_Defaults),
        M::Put(u"Defaults", 17, &_clsTRSet::put_Defaults)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsSites>() {
    using M = vl::com::DispatchMembers<_clsSites>;
    // No name here has both a get and a let, so eleven entries use eleven numbers and number and
    // slot run in step: the slot is the number plus 6, from VerifyURL in 7 to DoFramesOnThisSite
    // in 17.
    static const vl::com::DispatchTable table{
        M::Get(u"VerifyURL", 1, &_clsSites::get_VerifyURL),
        M::Put(u"SetURL", 2, &_clsSites::put_SetURL),
        M::Put(u"SetPass", 3, &_clsSites::put_SetPass),
        M::Put(u"DataFolder", 4, &_clsSites::put_DataFolder),
        M::Get(u"GetID", 5, &_clsSites::get_GetID),
        M::Function(u"CleanMSIEUrl", 6, &_clsSites::CleanMSIEUrl),
        M::Get(u"SiteVoiceID", 7, &_clsSites::get_SiteVoiceID),
        M::Get(u"DoPronOnThisSite", 8, &_clsSites::get_DoPronOnThisSite),
        M::Get(u"DoGranOnThisSite", 9, &_clsSites::get_DoGranOnThisSite),
        M::Get(u"DoPDFOnThisSite", 10, &_clsSites::get_DoPDFOnThisSite),
        M::Get(u"DoFramesOnThisSite", 11, &_clsSites::get_DoFramesOnThisSite)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsGran>() {
    using M = vl::com::DispatchMembers<_clsGran>;
    // GranRules is entered as a Function because it is a method with a result, and SetVoice as a
    // Get because only its get exists. The kind of an entry follows the declaration, not the name.
    static const vl::com::DispatchTable table{M::Put(u"SetID", 1, &_clsGran::put_SetID),
                                              M::Function(u"GranRules", 2, &_clsGran::GranRules),
                                              M::Put(u"DataFolder", 3, &_clsGran::put_DataFolder),
                                              M::Put(u"URLPath", 4, &_clsGran::put_URLPath),
                                              M::Get(u"SetVoice", 5, &_clsGran::get_SetVoice)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsSRSites>() {
    using M = vl::com::DispatchMembers<_clsSRSites>;
    // GetID is a Put with number 2 here and a Get with number 5 in _clsSites, so entries cannot be
    // copied between the two tables by name.
    static const vl::com::DispatchTable table{
        M::Put(u"DataFolder", 1, &_clsSRSites::put_DataFolder),
        M::Put(u"GetID", 2, &_clsSRSites::put_GetID),
        M::Get(u"CheckSR", 3, &_clsSRSites::get_CheckSR)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsVersion>() {
    using M = vl::com::DispatchMembers<_clsVersion>;
    // DataFolder is number 2 in this table, but 17 in _clsMiscSet, 12 in _clsTRSet, 4 in _clsSites
    // and 1 in _clsSRSites. Late-bound clients therefore have to look the name up on the object
    // they are using.
    static const vl::com::DispatchTable table{
        M::Function(u"ReadINI", 1, &_clsVersion::ReadINI),
        M::Put(u"DataFolder", 2, &_clsVersion::put_DataFolder),
        M::Get(u"MajVer", 3, &_clsVersion::get_MajVer),
        M::Get(u"MinVer", 4, &_clsVersion::get_MinVer),
        M::Get(u"Revision", 5, &_clsVersion::get_Revision),
        M::Get(u"GetMsg", 6, &_clsVersion::get_GetMsg),
        M::Get(u"GetUrl", 7, &_clsVersion::get_GetUrl),
        M::Get(u"Silent", 8, &_clsVersion::get_Silent)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsProns>() {
    using M = vl::com::DispatchMembers<_clsProns>;
    // WriteProns and ReadProns are entered as Method, like WriteToSettings, because they have
    // neither an argument nor a result; Function is used for members that give something back. The
    // two UserProns entries share number 4, so five entries use four numbers.
    static const vl::com::DispatchTable table{M::Method(u"WriteProns", 1, &_clsProns::WriteProns),
                                              M::Method(u"ReadProns", 2, &_clsProns::ReadProns),
                                              M::Put(u"DataFolder", 3, &_clsProns::put_DataFolder),
                                              M::Get(u"UserProns", 4, &_clsProns::get_UserProns),
                                              M::Put(u"UserProns", 4, &_clsProns::put_UserProns)};
    return table;
}

// Given although there is nothing to list, so that the table of _clsVoice can be asked for in the
// same way as the others.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsVoice>() {
    // The empty member list is written out as a typed vector, since there is no entry from which
    // its type could be seen.
    static const vl::com::DispatchTable table{std::vector<vl::com::DispatchMember>{}};
    return table;
}
