// The test component's class table.
#include "platform/com/module.h"
#include "tests/com_test_component/test_calc.h"

// Built on the first call and shared by later ones. The registry contents that ComponentTest
// checks come from these entries, so names changed here must change there too; the value under
// HKEY_LOCAL_MACHINE repeats the text of CLSID_TestCalc by hand.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_TestCalc,
                     .create = CreatorOf<TestCalc>,
                     .description = u"TestCalc Class",
                     .progId = u"VlComTest.TestCalc.1",
                     .versionIndependentProgId = u"VlComTest.TestCalc",
                     .programmable = true}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VlComTestLib, u"1.0", u"VlComTestLib"},
        .values = {{win::registry::HKEY_LOCAL_MACHINE, u"Software\\Quillon Systems\\VlComTest",
                    u"TestCalc", u"{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A11}"}}};
    return module;
}
