// The test knob's class table.
#include "platform/com/module.h"
#include "platform/forms/tests/knob/knob.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    // Built on the first call and kept as a static, so each call returns a reference to the same
    // table, and that reference outlives the call.
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_Knob,
                     .create = CreatorOf<Knob>,
                     .description = u"Knob Class",
                     .progId = u"VlFormsTest.Knob.1",
                     .versionIndependentProgId = u"VlFormsTest.Knob",
                     .programmable = true}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VlFormsKnobLib, u"1.0", u"VlFormsKnobLib"}};
    return module;
}
