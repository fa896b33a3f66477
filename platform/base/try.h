// Error propagation written once: a chain of calls that answer HRESULT or LSTATUS reads as its
// steps, each answering the first failure unchanged.
//
//   HRESULT Speak(...) {
//       VL_RETURN_IF_FAILED(FillSitesId(*settings));
//       VL_RETURN_IF_FAILED(LoadSubstitutions());
//       return plugins_->Speak(...);
//   }
//
// HRESULT and LSTATUS are one type, so each has its own macro: VL_RETURN_IF_FAILED returns an
// HRESULT that FAILED (S_FALSE and other successes go on), VL_RETURN_IF_ERROR an LSTATUS other
// than ERROR_SUCCESS.
#pragma once

#include "platform/base/hresult.h"

#define VL_RETURN_IF_FAILED(expression)                                                     \
    do {                                                                                    \
        if (const HRESULT vlHresult_ = (expression); FAILED(vlHresult_)) return vlHresult_; \
    } while (false)

#define VL_RETURN_IF_ERROR(expression)                                                            \
    do {                                                                                          \
        if (const LSTATUS vlStatus_ = (expression); vlStatus_ != ERROR_SUCCESS) return vlStatus_; \
    } while (false)
