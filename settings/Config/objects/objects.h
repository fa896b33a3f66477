// The COM classes of the Config type library: each wraps its settings class, the one place that
// knows how its members cross the interface.
#pragma once

#include <span>
#include <string_view>

#include "interfaces/Config.h"
#include "platform/vb/com_member.h"

namespace vl::config {

struct ConfigClass {
    const CLSID* clsid;
    std::u16string_view name;  // the class name; its ProgID is "Config." followed by it
    HRESULT (*create)(REFIID iid, void** object);
};

// Every creatable class of the library.
std::span<const ConfigClass> ConfigClasses();

HRESULT CreateClsINI(REFIID iid, void** object);
HRESULT CreateClsMiscSet(REFIID iid, void** object);
HRESULT CreateClsTRSet(REFIID iid, void** object);
HRESULT CreateClsSites(REFIID iid, void** object);
HRESULT CreateClsGran(REFIID iid, void** object);
HRESULT CreateClsSRSites(REFIID iid, void** object);
HRESULT CreateClsVersion(REFIID iid, void** object);
HRESULT CreateClsProns(REFIID iid, void** object);
HRESULT CreateClsVoice(REFIID iid, void** object);

// The wrapped class, and the get and let of its properties.
template <class Core>
class Properties {
protected:
    HRESULT Get(std::u16string Core::*m, BSTR* out) const { return vb::Out(out, core_.*m); }
    HRESULT Get(bool Core::*m, VARIANT_BOOL* out) const { return vb::OutBool(out, core_.*m); }
    HRESULT Get(std::int32_t Core::*m, LONG* out) const { return vb::Out(out, core_.*m); }
    HRESULT Get(std::int16_t Core::*m, SHORT* out) const { return vb::Out(out, core_.*m); }
    HRESULT Let(std::u16string Core::*m, BSTR value) { return Set(m, vb::In(value)); }
    HRESULT Let(bool Core::*m, VARIANT_BOOL value) { return Set(m, FromVariantBool(value)); }
    HRESULT Let(std::int32_t Core::*m, LONG value) { return Set(m, value); }
    HRESULT Let(std::int16_t Core::*m, SHORT value) { return Set(m, value); }
    // A let-only text property that the class takes through a setter.
    HRESULT Let(void (Core::*let)(std::u16string_view), BSTR value) {
        (core_.*let)(com::View(value));
        return S_OK;
    }

    Core core_;

private:
    template <class T, class V>
    HRESULT Set(T Core::*m, V&& value) {
        core_.*m = std::forward<V>(value);
        return S_OK;
    }
};

}  // namespace vl::config
