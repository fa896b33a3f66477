/*
 * Copies into a second class table those doubles whose CLSID has no server path, an empty one or
 * this library's own, and registers that table.
 */
#include "app/doubles/RegisterDoubles.h"

#include "app/doubles/Doubles.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/win/registry.h"

namespace vl::doubles {

HRESULT RegisterWhereNoRealComponent(const std::filesystem::path& library) {
    namespace reg = win::registry;
    // A relative or dotted spelling would not match a full path in the registry, and a rebuild
    // would skip its own classes.
    const std::filesystem::path self = std::filesystem::absolute(library).lexically_normal();
    com::ModuleDefinition free;
    for (const com::ClassRegistration& c : DoublesModule().classes) {
        const auto holder =
            reg::ReadString(reg::HKEY_CLASSES_ROOT,
                            u"CLSID\\" + guid::FormatWide(c.clsid) + u"\\InprocServer32", u"");
        if (!holder || holder->empty() || std::filesystem::path(text::ToUtf8(*holder)) == self)
            free.classes.push_back(c);
    }
    return com::RegisterModule(free, self);
}

}  // namespace vl::doubles
