/*
 * Turns a module's class table into registry values and takes them out again. RegisterModule
 * resolves the library path once, then passes each value through a Writer, which carries on after
 * a failure and keeps the first error as the result. UnregisterModule walks the same table and
 * rebuilds the same key names, so a class whose CLSID or ProgIDs change between the two calls
 * leaves its old keys behind.
 */
#include <string>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/module.h"

namespace vl::com {
namespace {

namespace reg = vl::win::registry;

std::u16string Replace(std::u16string text, std::u16string_view placeholder,
                       std::u16string_view by) {
    // The search resumes behind the inserted text, so a path that itself contains the placeholder
    // is not expanded again and the loop ends.
    for (std::size_t at = text.find(placeholder); at != std::u16string::npos;
         at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// Writes the values one by one and keeps the first failure.
class Writer {
public:
    void Write(reg::HKEY root, std::u16string_view key, std::u16string_view name,
               std::u16string_view value) {
        const LSTATUS status = reg::WriteString(root, key, name, value);
        // Once result_ holds a failure, SUCCEEDED is false and later errors no longer replace it.
        // An access denied status (5) is kept as 0x80070005.
        if (status != ERROR_SUCCESS && SUCCEEDED(result_)) result_ = HRESULT_FROM_WIN32(status);
    }
    void CreateKey(reg::HKEY root, std::u16string_view key) {
        LSTATUS status = ERROR_SUCCESS;
        reg::Key::Create(root, key, &status);
        if (status != ERROR_SUCCESS && SUCCEEDED(result_)) result_ = HRESULT_FROM_WIN32(status);
    }
    HRESULT result() const { return result_; }

private:
    HRESULT result_ = S_OK;
};

std::u16string ClsidKey(const CLSID& clsid) {
    return u"CLSID\\" + guid::FormatWide(clsid);
}

// Removes a ProgID key only while it still names this class (another module may own it now).
void RemoveProgId(const std::u16string& progId, const CLSID& clsid) {
    // Without this check an empty name could reach DeleteTree as HKEY_CLASSES_ROOT with no subkey.
    if (progId.empty()) return;
    const auto named = reg::ReadString(reg::HKEY_CLASSES_ROOT, progId + u"\\CLSID", u"");
    if (named && guid::Parse(*named) == clsid) reg::DeleteTree(reg::HKEY_CLASSES_ROOT, progId);
}

}  // namespace

HRESULT RegisterModule(const ModuleDefinition& module, const std::filesystem::path& library) {
    // Processes with other working directories read the registered path, so it cannot stay
    // relative. Normalizing works on the text alone: /opt/vl/lib/../x.so becomes /opt/vl/x.so.
    const std::filesystem::path absolute = std::filesystem::absolute(library).lexically_normal();
    const std::u16string path = text::FromUtf8(absolute.string());
    const reg::HKEY root = reg::HKEY_CLASSES_ROOT;
    Writer w;
    for (const ClassRegistration& c : module.classes) {
        const std::u16string key = ClsidKey(c.clsid);
        const std::u16string clsidText = guid::FormatWide(c.clsid);
        w.Write(root, key, u"", c.description);
        w.Write(root, key + u"\\InprocServer32", u"", path);
        w.Write(root, key + u"\\InprocServer32", u"ThreadingModel", c.threadingModel);
        if (!c.progId.empty()) w.Write(root, key + u"\\ProgID", u"", c.progId);
        if (!c.versionIndependentProgId.empty())
            w.Write(root, key + u"\\VersionIndependentProgID", u"", c.versionIndependentProgId);
        if (module.typeLibrary)
            w.Write(root, key + u"\\TypeLib", u"", guid::FormatWide(module.typeLibrary->libid));
        if (c.programmable) w.CreateKey(root, key + u"\\Programmable");
        // These come after the standard values, so an entry with subkey InprocServer32 and name
        // ThreadingModel replaces the one written above.
        for (const ClassValue& v : c.values)
            w.Write(root, v.subkey.empty() ? key : key + u"\\" + v.subkey, v.name,
                    Replace(v.value, u"%MODULE%", path));
        // RemoveProgId later reads this CLSID subkey to decide whether the ProgID still belongs to
        // the class; without it the key would outlive unregistration.
        if (!c.progId.empty()) {
            w.Write(root, c.progId, u"", c.description);
            w.Write(root, c.progId + u"\\CLSID", u"", clsidText);
        }
        if (!c.versionIndependentProgId.empty()) {
            w.Write(root, c.versionIndependentProgId, u"", c.description);
            w.Write(root, c.versionIndependentProgId + u"\\CLSID", u"", clsidText);
            // CurVer points at the versioned ProgID, so it is left out when the class has none.
            if (!c.progId.empty())
                w.Write(root, c.versionIndependentProgId + u"\\CurVer", u"", c.progId);
        }
    }
    if (const auto& lib = module.typeLibrary) {
        const std::u16string key =
            u"TypeLib\\" + guid::FormatWide(lib->libid) + u"\\" + lib->version;
        w.Write(root, key, u"", lib->name);
        // The TypeLib layout puts the locale (0 for neutral) above the platform, and the library's
        // own path is the value.
        w.Write(root, key + u"\\0\\win32", u"", path);
        w.Write(root, key + u"\\FLAGS", u"", u"0");
        w.Write(root, key + u"\\HELPDIR", u"", text::FromUtf8(absolute.parent_path().string()));
    }
    for (const ModuleValue& v : module.values)
        w.Write(v.root, v.key, v.name, Replace(v.value, u"%MODULE%", path));
    return w.result();
}

HRESULT UnregisterModule(const ModuleDefinition& module) {
    const reg::HKEY root = reg::HKEY_CLASSES_ROOT;
    for (const ClassRegistration& c : module.classes) {
        RemoveProgId(c.progId, c.clsid);
        RemoveProgId(c.versionIndependentProgId, c.clsid);
        reg::DeleteTree(root, ClsidKey(c.clsid));
    }
    if (const auto& lib = module.typeLibrary) {
        const std::u16string key = u"TypeLib\\" + guid::FormatWide(lib->libid);
        reg::DeleteTree(root, key + u"\\" + lib->version);
        reg::DeleteKey(root, key);  // only when no other version is left under it
    }
    for (const ModuleValue& v : module.values) {
        // The key is opened, not created, so unregistering does not bring an absent key into
        // being; a failed open skips the value.
        reg::Key key = reg::Key::Open(v.root, v.key);
        if (key) reg::DeleteValue(key.handle(), v.name);
    }
    return S_OK;
}

}  // namespace vl::com
