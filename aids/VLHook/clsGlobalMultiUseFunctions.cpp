/*
 * Answers a message number with its name from MessageNameOf, in a new string that the caller owns
 * and has to free.
 */
#include "aids/VLHook/clsGlobalMultiUseFunctions.h"

#include "aids/VLHook/MessageNames.h"
#include "platform/com/bstr.h"

namespace vl::vlhook {

HRESULT clsGlobalMultiUseFunctions::GetWMMessageName(LONG nMsg, BSTR* name) {
    if (!name) return E_POINTER;
    *name = com::AllocBstr(MessageNameOf(nMsg));
    return S_OK;
}

HRESULT CreateClsGlobalMultiUseFunctions(REFIID iid, void** object) {
    return com::CreateInstance<clsGlobalMultiUseFunctions>(iid, object);
}

}  // namespace vl::vlhook
