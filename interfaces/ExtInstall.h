// Type library "ExtInstall": the browser add-on installer. One creatable class, clsInjectPlugins,
// with the dual interface _clsInjectPlugins and no events. DISPIDs number the members from
// 0x60030000 in interface order; Booleans are 16-bit (True = -1); arguments are by reference
// unless the member says otherwise, and a member's value comes through its last, out-only
// parameter.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_ExtInstall = MakeGuid("255027EB-1396-42D9-9DD5-590C27015BF9");
inline constexpr CLSID CLSID_clsInjectPlugins = MakeGuid("CFF03F5A-5A28-45CE-B16F-BD43DC7BA1AD");

struct _clsInjectPlugins : IDispatch {
    // Whether the PDF viewer's reading plug-in is installed in the viewer's "plug_ins" folder.
    virtual HRESULT IsPDFPlugInInstalled(VARIANT_BOOL* result) = 0;  // slot 7
    // Stages the PDF plug-in and hands it to the copier; a Boolean in a VARIANT.
    virtual HRESULT InjectPDFPlugin(BSTR* ReturnMessage, VARIANT* result) = 0;
    // Keeps the Firefox extension installed and up to date; False when Firefox is missing.
    virtual HRESULT InjectFireFoxPlugin(BSTR* ReturnMessage, VARIANT_BOOL* result) = 0;
    // A value of the key strPath under the root hKey, as text in a VARIANT.
    virtual HRESULT GetString(LONG* hKey, BSTR* strPath, BSTR* strValue, VARIANT* result) = 0;
    // hKey and strValueName by value: an open key (registry handle) and a value name.
    virtual HRESULT RegQueryStringValue(LONG hKey, BSTR strValueName, BSTR* result) = 0;
    virtual HRESULT InstallFirefox4Plugin(VARIANT_BOOL* result) = 0;
    // The runs of digits (blnNum True) or of everything else in strA, joined.
    virtual HRESULT fnGetCharacters(BSTR* strA, VARIANT_BOOL* blnNum, BSTR* result) = 0;
    virtual HRESULT DownloadFireFoxFile(BSTR* sSourceUrl, BSTR* sLocalFile,
                                        VARIANT_BOOL* result) = 0;
    // The older browsers' file set is not offered: always False.
    virtual HRESULT DownloadFireFoxPlugins(VARIANT_BOOL* result) = 0;
    virtual HRESULT DirExists(BSTR* DirName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExists(BSTR* sFullPath, VARIANT_BOOL* result) = 0;  // slot 17
};
VL_DEFINE_IID(_clsInjectPlugins, "D5D0BA14-FC23-4ADF-AB78-7477872854CC");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsInjectPlugins>() {
    using M = vl::com::DispatchMembers<_clsInjectPlugins>;
    using I = _clsInjectPlugins;
    static const vl::com::DispatchTable table{
        M::Function(u"IsPDFPlugInInstalled", 0x60030000, &I::IsPDFPlugInInstalled),
        M::Function(u"InjectPDFPlugin", 0x60030001, &I::InjectPDFPlugin),
        M::Function(u"InjectFireFoxPlugin", 0x60030002, &I::InjectFireFoxPlugin),
        M::Function(u"GetString", 0x60030003, &I::GetString),
        M::Function(u"RegQueryStringValue", 0x60030004, &I::RegQueryStringValue),
        M::Function(u"InstallFirefox4Plugin", 0x60030005, &I::InstallFirefox4Plugin),
        M::Function(u"fnGetCharacters", 0x60030006, &I::fnGetCharacters),
        M::Function(u"DownloadFireFoxFile", 0x60030007, &I::DownloadFireFoxFile),
        M::Function(u"DownloadFireFoxPlugins", 0x60030008, &I::DownloadFireFoxPlugins),
        M::Function(u"DirExists", 0x60030009, &I::DirExists),
        M::Function(u"FileExists", 0x6003000A, &I::FileExists)};
    return table;
}
