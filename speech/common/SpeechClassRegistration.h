// A speech class's registration from its identity in the type library header.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/module.h"

namespace vl::speech {

inline com::ClassRegistration Registration(const SpeechClassInfo& info, com::Creator create) {
    return {.clsid = info.clsid,
            .create = create,
            .description = std::u16string(info.description),
            .progId = std::u16string(info.progId),
            .versionIndependentProgId = std::u16string(info.versionIndependentProgId),
            .threadingModel = u"Both"};
}

}  // namespace vl::speech
