/*
 * Lets an interface pointer registered in one apartment be fetched from another by a DWORD cookie.
 * Each entry pairs the pointer with the apartment that registered it, which decides whether a
 * fetch queries the object directly or makes a proxy. Entries stay until they are revoked or their
 * apartment's entries are released, in one table shared by the whole process, so a cookie is not
 * tied to one GlobalInterfaceTable instance.
 */
#include "platform/com/global_interface_table.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/try.h"
#include "platform/com/apartment_proxy.h"
#include "platform/com/object.h"

namespace vl::com {
namespace {

struct Registration {
    ComPtr<IUnknown> object;  // answers the registered interface
    ApartmentRef apartment;
};

struct Table {
    std::mutex mutex;
    std::map<DWORD, Registration> entries;
    DWORD next = 0x100;
};

Table& TheTable() {
    static auto* table = new Table;  // lives as long as the process: no release at its exit
    return *table;
}

class GlobalInterfaceTable final : public Object<IGlobalInterfaceTable> {
public:
    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) override {
        if (!cookie) return E_INVALIDARG;
        *cookie = 0;
        if (!object) return E_INVALIDARG;
        ApartmentRef apartment = CurrentApartment();
        if (!apartment) return CO_E_NOTINITIALIZED;
        ComPtr<IUnknown> asked;
        // Asked before locking, because QueryInterface runs the object's code, which could call
        // back into this table and deadlock.
        VL_RETURN_IF_FAILED(object->QueryInterface(iid, asked.put_void()));
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        *cookie = t.next;
        // Cookies step 0x100, 0x200 and so on; 0xFFFFFF00 + 0x100 wraps to 0, which is skipped
        // because 0 marks a failed registration.
        t.next = t.next + 0x100 ? t.next + 0x100 : 0x100;
        t.entries.emplace(*cookie, Registration{std::move(asked), std::move(apartment)});
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        Registration removed;
        {
            Table& t = TheTable();
            std::lock_guard lock(t.mutex);
            const auto it = t.entries.find(cookie);
            if (it == t.entries.end()) return E_INVALIDARG;
            removed = std::move(it->second);
            t.entries.erase(it);
        }
        // Goes through the registering apartment, and after the lock, since a last release can run
        // a destructor that uses this table.
        removed.apartment->Release(removed.object.Detach());
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        const ApartmentRef caller = CurrentApartment();
        if (!caller) return CO_E_NOTINITIALIZED;
        Registration entry;
        {
            Table& t = TheTable();
            std::lock_guard lock(t.mutex);
            const auto it = t.entries.find(cookie);
            if (it == t.entries.end()) return E_INVALIDARG;
            // The copy holds its own reference, so a revoke on another thread cannot destroy the
            // object before it is queried below.
            entry.object = it->second.object;
            entry.apartment = it->second.apartment;
        }
        HRESULT hr;
        if (entry.apartment == caller || entry.apartment->kind() == ApartmentKind::MultiThreaded)
            hr = entry.object->QueryInterface(iid, out);
        else
            hr = MakeProxy(entry.object.get(), iid, entry.apartment, out);
        entry.apartment->Release(entry.object.Detach());
        return hr;
    }
};

}  // namespace

HRESULT CreateGlobalInterfaceTable(REFIID iid, void** out) {
    return CreateInstance<GlobalInterfaceTable>(iid, out);
}

namespace detail {

void ReleaseGlobalEntriesOf(const Apartment& apartment) {
    std::vector<Registration> ending;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        for (auto it = t.entries.begin(); it != t.entries.end();) {
            if (it->second.apartment.get() == &apartment) {
                // Moved out because erasing the entry would otherwise release the object under the
                // lock.
                ending.push_back(std::move(it->second));
                it = t.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // `ending` releases the objects here, in their apartment, outside the lock.
}

}  // namespace detail
}  // namespace vl::com
