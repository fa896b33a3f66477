// Type library "Translator": the translation window. One creatable class, TranslatorClass, with
// the dual interface _TranslatorClass (an older identity answers the same members) and the event
// interface __TranslatorClass. Arguments are by reference; a member's value comes through its
// last, out-only parameter. Booleans are 16-bit (True = -1); window handles are 32-bit.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/safearray.h"

inline constexpr GUID LIBID_Translator = MakeGuid("DDBF1E1E-2716-4933-898A-9B2C94D5E6FD");
inline constexpr CLSID CLSID_TranslatorClass = MakeGuid("90202556-AF6F-444C-A5B9-7682D0B314BA");

struct _TranslatorClass : IDispatch {
    // Takes an array of texts and does nothing with it.
    virtual HRESULT SetDialogLanguages(SAFEARRAY** DialogText) = 0;  // slot 7
    // Shows the translation of val, fetched from the translation address URL; the languages and
    // colours come from the settings, the other arguments are not used.
    virtual HRESULT doLookup(BSTR* val, BSTR* valsource, BSTR* valDest, BSTR* valFg, BSTR* valBg,
                             BSTR* SourceLanguages, BSTR* DestLanguages, BSTR* URL) = 0;
    virtual HRESULT getText(BSTR* result) = 0;
    virtual HRESULT GetNumber(SHORT* result) = 0;
    virtual HRESULT getDayOfYear(BSTR* result) = 0;
    // A text in a VARIANT.
    virtual HRESULT Encode(BSTR* p_strFirst, BSTR* p_strSecond, SHORT* p_nRnd, VARIANT* result) = 0;
    virtual HRESULT GetWindowHwnd(LONG* result) = 0;
    virtual HRESULT IsTransShowing(VARIANT_BOOL* result) = 0;  // slot 14
};
VL_DEFINE_IID(_TranslatorClass, "E89CFF5E-4370-41A8-90C8-8963DA4C1928");
inline constexpr IID IID__TranslatorClass_Earlier =
    MakeGuid("961EE592-E1E1-49B6-9C3A-948C190B2610");

// Events (dispatch-only): Translate(SourceLang, DestLang, Word: String by reference) is DISPID
// 1; it is never raised.
struct __TranslatorClass : IDispatch {};
VL_DEFINE_IID(__TranslatorClass, "E912A8BA-3C03-4A0C-8F00-1E9A1C958B2A");
inline constexpr DISPID DISPID_TranslatorClass_Translate = 1;

// Late binding: DISPIDs 0x60030000 upward in interface order. SetDialogLanguages, which does
// nothing, has its DISPID but is reached only through the interface.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_TranslatorClass>() {
    using M = vl::com::DispatchMembers<_TranslatorClass>;
    using I = _TranslatorClass;
    static const vl::com::DispatchTable table{
        M::Method(u"doLookup", 0x60030001, &I::doLookup),
        M::Function(u"getText", 0x60030002, &I::getText),
        M::Function(u"GetNumber", 0x60030003, &I::GetNumber),
        M::Function(u"getDayOfYear", 0x60030004, &I::getDayOfYear),
        M::Function(u"Encode", 0x60030005, &I::Encode),
        M::Function(u"GetWindowHwnd", 0x60030006, &I::GetWindowHwnd),
        M::Function(u"IsTransShowing", 0x60030007, &I::IsTransShowing)};
    return table;
}
