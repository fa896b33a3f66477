// Type library "FirstRun": the install-time queries the main program asks at every start. One
// creatable class, WizardClass, with the dual interface _WizardClass and no events; every member
// gives its value through a last, out-only parameter.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_FirstRun = MakeGuid("A2E47229-B370-4A85-8483-53984528B7B2");
inline constexpr CLSID CLSID_WizardClass = MakeGuid("718F9304-90B1-4CFC-8181-E64CFC5DEED4");

struct _WizardClass : IDispatch {
    // Runs the first-run wizard: "True" when the user finished it, "False" when cancelled.
    virtual HRESULT ShowWizard(BSTR* result) = 0;  // slot 7
    // Whether the wizard was finished on this machine (its marker file exists).
    virtual HRESULT WizardRan(VARIANT_BOOL* result) = 0;
    // "VL3", "VL31", "VL4" or empty: the earlier version installed; msg1 is neither read nor
    // changed.
    virtual HRESULT CheckForPreviousVL(BSTR* msg1, BSTR* result) = 0;
    // The PDF viewer's major version; 1 for a viewer of another maker.
    virtual HRESULT GetPDFVersion(LONG* result) = 0;
    // Whether the PDF reading plug-in lies in the viewer's "plug_ins" folder.
    virtual HRESULT CheckForPagePlay(VARIANT_BOOL* result) = 0;
    // The viewer's executable as the lookup gives it (it may carry quotation marks).
    virtual HRESULT GetPDFPath(BSTR* result) = 0;  // slot 12
};
VL_DEFINE_IID(_WizardClass, "91BBCC38-F032-48C3-AAFE-64CD26A9FEE3");

// Late binding: DISPIDs 0x60030000 upward in interface order.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_WizardClass>() {
    using M = vl::com::DispatchMembers<_WizardClass>;
    static const vl::com::DispatchTable table{
        M::Function(u"ShowWizard", 0x60030000, &_WizardClass::ShowWizard),
        M::Function(u"WizardRan", 0x60030001, &_WizardClass::WizardRan),
        M::Function(u"CheckForPreviousVL", 0x60030002, &_WizardClass::CheckForPreviousVL),
        M::Function(u"GetPDFVersion", 0x60030003, &_WizardClass::GetPDFVersion),
        M::Function(u"CheckForPagePlay", 0x60030004, &_WizardClass::CheckForPagePlay),
        M::Function(u"GetPDFPath", 0x60030005, &_WizardClass::GetPDFPath)};
    return table;
}
