// Type library PdfWatch: the PDF monitor. One creatable class, clsPdfWatch, with the dual
// interface _clsPdfWatch and the event interface __clsPdfWatch (PDFNav). DISPIDs number the
// members from 1 in interface order, a property's get and let sharing one. Booleans are 16-bit
// (True = -1); window handles are 32-bit; arguments are by reference unless the member says
// otherwise.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

// Describes to C++ code how to reach one COM object by two routes that must agree. Early-bound
// callers go through the vtable, whose order is the declaration order of the pure virtual
// functions. Late-bound callers go by name or DISPID through the dispatch table at the end, which
// maps each identifier back to a member pointer. A change to a member therefore has to be made in
// both places. Calls return an HRESULT, and values travel back through pointer parameters.
inline constexpr GUID LIBID_PdfWatch = MakeGuid("01F1BBC6-F611-42BA-9ECB-358DC33D70FC");
inline constexpr CLSID CLSID_clsPdfWatch = MakeGuid("C94B9F35-99B0-41A1-85F1-56E66C3170DD");

// The LONG base fixes the size at 32 bits, so get_SelWindowType can write through an eSelWindow
// pointer where a caller supplies an ordinary 32-bit integer. The numbers are part of the binary
// contract, so existing ones must keep their values.
enum eSelWindow : LONG { eWord = 0, eExcel = 1, eIE = 2 };

// IDispatch fills slots 0 to 6, so the members here run from slot 7 to slot 41. Inserting,
// removing or reordering one shifts every later slot and breaks clients already built against the
// interface.
struct _clsPdfWatch : IDispatch {
    virtual HRESULT get_SelWindowType(eSelWindow* value) = 0;  // slot 7
    // Takes its value directly while the getter takes a pointer, so the pair uses two vtable slots
    // (7 and 8) but one DISPID (1).
    virtual HRESULT put_SelWindowType(eSelWindow value) = 0;
    virtual HRESULT get_DownloadMessageA(BSTR* value) = 0;
    // Under COM's rules a BSTR passed by value still belongs to the caller, so an implementation
    // that keeps the text has to copy it; a BSTR handed out by a getter is the caller's to free.
    virtual HRESULT put_DownloadMessageA(BSTR value) = 0;
    virtual HRESULT get_IEPDFHost(LONG* value) = 0;
    virtual HRESULT put_IEPDFHost(LONG value) = 0;
    virtual HRESULT get_DownloadTitleA(BSTR* value) = 0;
    virtual HRESULT put_DownloadTitleA(BSTR value) = 0;
    virtual HRESULT get_AcrobatPath(BSTR* value) = 0;
    virtual HRESULT put_AcrobatPath(BSTR value) = 0;
    virtual HRESULT SetText(BSTR* DownloadMessage, BSTR* DownloadTitle) = 0;
    virtual HRESULT Initialise() = 0;
    virtual HRESULT StopFFNav(LONG* hwnd) = 0;
    virtual HRESULT ResumeFFNav() = 0;
    virtual HRESULT LoadPDF(BSTR* URL) = 0;
    // hwnd ends holding the window whose title was used, or 0.
    virtual HRESULT BindToBrowser(LONG* hwnd, BSTR* AcrobatPathIn, LONG* MeHwndIn) = 0;
    virtual HRESULT GetBodyText(LONG* hwnd, BSTR* text) = 0;
    virtual HRESULT IsHTMLDoc(LONG* hwnd, BSTR* text) = 0;
    virtual HRESULT GetText(LONG* hwnd, BSTR* text) = 0;
    virtual HRESULT CleanMSIEUrl(BSTR strUrl, BSTR* host) = 0;  // strUrl by value
    // Only the last parameter, valid, becomes the function result for late-bound callers; FullURL
    // comes before it and stays an ordinary by-reference argument.
    virtual HRESULT ValidateEmbedded(BSTR* URL, BSTR* FullURL, VARIANT_BOOL* valid) = 0;
    // Slots and DISPIDs drift apart because each property takes two slots: this getter is slot 28
    // and its setter slot 29, yet both are DISPID 17.
    virtual HRESULT get_SiteID(LONG* value) = 0;
    virtual HRESULT put_SiteID(LONG value) = 0;
    virtual HRESULT get_connecting(BSTR* value) = 0;
    virtual HRESULT put_connecting(BSTR value) = 0;
    virtual HRESULT get_downloading(BSTR* value) = 0;
    virtual HRESULT put_downloading(BSTR value) = 0;
    virtual HRESULT get_DownloadMessageCaption(BSTR* value) = 0;
    virtual HRESULT put_DownloadMessageCaption(BSTR value) = 0;
    virtual HRESULT get_DownloadMessageFrame1Caption(BSTR* value) = 0;
    virtual HRESULT put_DownloadMessageFrame1Caption(BSTR value) = 0;
    virtual HRESULT FileExist(BSTR* sFile, VARIANT_BOOL* exists) = 0;
    virtual HRESULT DetectPDF(BSTR* reader) = 0;
    // hKey and strValueName by value: an open key (registry handle) and a value name.
    virtual HRESULT RegQueryStringValue(LONG hKey, BSTR strValueName, BSTR* value) = 0;
    // A text in a VARIANT.
    virtual HRESULT GetString(LONG* hKey, BSTR* strPath, BSTR* strValue, VARIANT* value) = 0;
};
VL_DEFINE_IID(_clsPdfWatch, "A5572BA0-ACFD-43A8-83DC-9B52DA282341");

// Events (dispatch-only): PDFNav(URL: String by reference) is DISPID 1.
struct __clsPdfWatch : IDispatch {};
VL_DEFINE_IID(__clsPdfWatch, "4E1F2206-6B83-4B95-A5CB-243A4BC6D520");
// Equals the DISPID of SelWindowType without a clash, since identifiers only need to be unique
// within one interface.
inline constexpr DISPID DISPID_clsPdfWatch_PDFNav = 1;

// A full specialization is not implicitly inline, so the keyword is what lets several source files
// include this header without duplicate definitions.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsPdfWatch>() {
    using M = vl::com::DispatchMembers<_clsPdfWatch>;
    using I = _clsPdfWatch;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Function marks members whose last parameter is the result; Method marks those
    // without one, which is why BindToBrowser can report its window only through hwnd.
    static const vl::com::DispatchTable table{
        M::Get(u"SelWindowType", 1, &I::get_SelWindowType),
        M::Put(u"SelWindowType", 1, &I::put_SelWindowType),
        M::Get(u"DownloadMessageA", 2, &I::get_DownloadMessageA),
        M::Put(u"DownloadMessageA", 2, &I::put_DownloadMessageA),
        M::Get(u"IEPDFHost", 3, &I::get_IEPDFHost),
        M::Put(u"IEPDFHost", 3, &I::put_IEPDFHost),
        M::Get(u"DownloadTitleA", 4, &I::get_DownloadTitleA),
        M::Put(u"DownloadTitleA", 4, &I::put_DownloadTitleA),
        M::Get(u"AcrobatPath", 5, &I::get_AcrobatPath),
        M::Put(u"AcrobatPath", 5, &I::put_AcrobatPath),
        M::Method(u"SetText", 6, &I::SetText),
        M::Method(u"Initialise", 7, &I::Initialise),
        M::Method(u"StopFFNav", 8, &I::StopFFNav),
        M::Method(u"ResumeFFNav", 9, &I::ResumeFFNav),
        M::Method(u"LoadPDF", 10, &I::LoadPDF),
        M::Method(u"BindToBrowser", 11, &I::BindToBrowser),
        M::Function(u"GetBodyText", 12, &I::GetBodyText),
        M::Function(u"IsHTMLDoc", 13, &I::IsHTMLDoc),
        M::Function(u"GetText", 14, &I::GetText),
        M::Function(u"CleanMSIEUrl", 15, &I::CleanMSIEUrl),
        M::Function(u"ValidateEmbedded", 16, &I::ValidateEmbedded),
        M::Get(u"SiteID", 17, &I::get_SiteID),
        M::Put(u"SiteID", 17, &I::put_SiteID),
        M::Get(u"connecting", 18, &I::get_connecting),
        M::Put(u"connecting", 18, &I::put_connecting),
        M::Get(u"downloading", 19, &I::get_downloading),
        M::Put(u"downloading", 19, &I::put_downloading),
        M::Get(u"DownloadMessageCaption", 20, &I::get_DownloadMessageCaption),
        M::Put(u"DownloadMessageCaption", 20, &I::put_DownloadMessageCaption),
        M::Get(u"DownloadMessageFrame1Caption", 21, &I::get_DownloadMessageFrame1Caption),
        M::Put(u"DownloadMessageFrame1Caption", 21, &I::put_DownloadMessageFrame1Caption),
        M::Function(u"FileExist", 22, &I::FileExist),
        M::Function(u"DetectPDF", 23, &I::DetectPDF),
        M::Function(u"RegQueryStringValue", 24, &I::RegQueryStringValue),
        M::Function(u"GetString", 25, &I::GetString)};
    return table;
}
