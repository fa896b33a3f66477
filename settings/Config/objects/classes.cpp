/*
 * Holds the table of classes that the component offers, each with its class identifier, its name
 * and the function that makes an instance. The module definition walks it through ConfigClasses to
 * register them.
 */
#include <array>

#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

// clsVoice has no members: only its identity.
class clsVoiceObject final : public com::Object<com::Dual<_clsVoice>> {};

// The name follows "Config." in the ProgID, so "clsINI" is registered as "Config.clsINI"; renaming
// an entry breaks callers that create the class by ProgID.
constexpr std::array<ConfigClass, 9> kClasses{{
    {&CLSID_clsINI, u"clsINI", CreateClsINI},
    {&CLSID_clsMiscSet, u"clsMiscSet", CreateClsMiscSet},
    {&CLSID_clsTRSet, u"clsTRSet", CreateClsTRSet},
    {&CLSID_clsSites, u"clsSites", CreateClsSites},
    {&CLSID_clsGran, u"clsGran", CreateClsGran},
    {&CLSID_clsSRSites, u"clsSRSites", CreateClsSRSites},
    {&CLSID_clsVersion, u"clsVersion", CreateClsVersion},
    {&CLSID_clsProns, u"clsProns", CreateClsProns},
    {&CLSID_clsVoice, u"clsVoice", CreateClsVoice},
}};

}  // namespace

HRESULT CreateClsVoice(REFIID iid, void** object) {
    return com::CreateInstance<clsVoiceObject>(iid, object);
}

// The span views a table with static lifetime, so it stays valid after the call.
std::span<const ConfigClass> ConfigClasses() {
    return kClasses;
}

}  // namespace vl::config
