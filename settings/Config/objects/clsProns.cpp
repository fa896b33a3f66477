/*
 * Exposes a clsProns object to COM callers. Reading, writing and the table property run inside
 * vb::ComMember, which gives the caller an HRESULT. The pronunciation table crosses as a recordset
 * object: wrapped by ado::RecordsetObject on the way out, unwrapped by ado::TableOf on the way in.
 */
#include "settings/Config/clsProns.h"

#include "platform/ado/recordset_object.h"
#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kPronsProgId = u"Config.clsProns";

class clsPronsObject final : public com::Object<com::Dual<_clsProns>>, Properties<clsProns> {
public:
    HRESULT WriteProns() override {
        return vb::ComMember(kPronsProgId, [&] { core_.WriteProns(); });
    }
    HRESULT ReadProns() override {
        return vb::ComMember(kPronsProgId, [&] { core_.ReadProns(); });
    }
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsProns::DataFolder, folder); }
    HRESULT get_UserProns(IDispatch** table) override {
        if (!table) return E_POINTER;
        *table = nullptr;
        return vb::ComMember(kPronsProgId,
                             [&] { *table = ado::RecordsetObject(core_.UserProns()).Detach(); });
    }
    // The table must be a recordset of this process; any other object is a type mismatch.
    HRESULT put_UserProns(IDispatch* table) override {
        return vb::ComMember(kPronsProgId, [&] {
            auto held = ado::TableOf(table);
            // A null table skips this check and goes on to the setter.
            if (table && !held) vb::Raise(vb::kTypeMismatch);
            core_.UserProns(std::move(held));
        });
    }
};

}  // namespace

HRESULT CreateClsProns(REFIID iid, void** object) {
    return com::CreateInstance<clsPronsObject>(iid, object);
}

}  // namespace vl::config
