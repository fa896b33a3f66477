// A component's module: the declarative table of its classes, from which the exports object
// (linked into every component by vocaline_com_component) answers DllGetClassObject,
// DllRegisterServer, DllUnregisterServer and DllCanUnloadNow. A component's module file is:
//
//     const vl::com::ModuleDefinition& vl::com::ThisModule() {
//         static const ModuleDefinition module{
//             .classes = {{.clsid = CLSID_qlVoice, .create = CreatorOf<qlVoice>,
//                          .description = u"qlVoice Class",
//                          .progId = u"QlSpeechControlBase.qlVoice.1",
//                          .versionIndependentProgId = u"QlSpeechControlBase.qlVoice"}},
//             .typeLibrary = TypeLibraryRegistration{LIBID_QLSPEECHCONTROLBASELib, u"1.0",
//                                                  u"QLSPEECHCONTROLBASELib"}};
//         return module;
//     }
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/win/registry.h"

namespace vl::com {

// A value written under a class's CLSID key; "%MODULE%" in `value` stands for the library path.
struct ClassValue {
    std::u16string subkey{};  // below HKCR\CLSID\{clsid}; empty for the key itself
    std::u16string name{};    // empty for the default value
    std::u16string value{};
};

struct ClassRegistration {
    CLSID clsid{};
    Creator create = nullptr;
    std::u16string description{};               // default value of the CLSID and ProgID keys
    std::u16string progId{};                    // e.g. "QlSpeechControl.qlWord.1"; empty: none
    std::u16string versionIndependentProgId{};  // e.g. "QlSpeechControl.qlWord", with CurVer
    std::u16string threadingModel = u"Both";
    bool programmable = false;  // the empty "Programmable" subkey
    std::vector<ClassValue> values{};
};

struct TypeLibraryRegistration {
    GUID libid{};
    std::u16string version = u"1.0";
    std::u16string name{};  // the type library's name
};

// A text value outside the class keys (e.g. an engine plug-in's entry under SpeechPlugins1).
// Unregistration removes the value, never the key.
struct ModuleValue {
    win::registry::HKEY root = win::registry::HKEY_LOCAL_MACHINE;
    std::u16string key{};
    std::u16string name{};
    std::u16string value{};  // "%MODULE%" stands for the library path
};

struct ModuleDefinition {
    std::vector<ClassRegistration> classes{};
    std::optional<TypeLibraryRegistration> typeLibrary{};
    std::vector<ModuleValue> values{};
};

// Defined by each component's module file.
const ModuleDefinition& ThisModule();

// A class factory for one of the module's classes (CLASS_E_CLASSNOTAVAILABLE for another).
// Inline, so that the factory belongs to the component that asks.
inline HRESULT GetClassObject(const ModuleDefinition& module, REFCLSID clsid, REFIID iid,
                              void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ClassRegistration& c : module.classes)
        if (c.clsid == clsid) return CreateInstance<ClassFactory>(iid, out, c.create);
    return CLASS_E_CLASSNOTAVAILABLE;
}
// Writes the registration: for each class HKCR\CLSID\{clsid} (description, InprocServer32 = the
// library's absolute path with ThreadingModel, ProgID, VersionIndependentProgID, TypeLib,
// Programmable, its own values), HKCR\<ProgID> (description, CLSID) and HKCR\<version-independent
// ProgID> (description, CLSID, CurVer); the type library under HKCR\TypeLib\{libid}\<version>;
// the module's values. The first failure is answered as an HRESULT.
HRESULT RegisterModule(const ModuleDefinition& module, const std::filesystem::path& library);
// Removes the class keys whole, the ProgID keys that still name the class, the type library's
// version key and the module's values; what is already gone is no error.
HRESULT UnregisterModule(const ModuleDefinition& module);

}  // namespace vl::com
