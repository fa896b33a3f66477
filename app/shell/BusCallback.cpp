#include "app/shell/BusCallback.h"

namespace vl::app {

HRESULT BusCallback::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

}  // namespace vl::app
