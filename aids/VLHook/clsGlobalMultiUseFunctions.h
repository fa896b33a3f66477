// clsGlobalMultiUseFunctions: the library's global functions (a host calls them without naming
// an object): GetWMMessageName.
#pragma once

#include "interfaces/VLHook.h"
#include "platform/com/object.h"

namespace vl::vlhook {

class clsGlobalMultiUseFunctions final
    : public com::Object<com::Dual<_clsGlobalMultiUseFunctions>> {
public:
    HRESULT GetWMMessageName(LONG nMsg, BSTR* name) override;
};

HRESULT CreateClsGlobalMultiUseFunctions(REFIID iid, void** object);

}  // namespace vl::vlhook
