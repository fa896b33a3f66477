// CLinkscoutCtrl, the URL finder control: getUrl gives the address a window shows and refills
// the process's frame list (FrameList.h), which getNumUrls and getUrlN read. `error` and
// `adthreshold` are plain values of each control; it raises no events. Addresses travel as the
// page gives them (see README: no round trip through the ANSI code page).
#pragma once

#include "interfaces/LINKSCOUTLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"

namespace vl::linkscout {

inline constexpr std::u16string_view kProgId = u"LINKSCOUT.LinkscoutCtrl.1";

class CLinkscoutCtrl final : public com::Object<com::Dispinterface<_DLinkscout, CLinkscoutCtrl>,
                                                com::ConnectionPointContainer> {
public:
    static const com::DispatchTable& DispatchTable();

    HRESULT get_error(VARIANT_BOOL* value);
    HRESULT put_error(VARIANT_BOOL value);
    HRESULT get_adthreshold(LONG* value);
    HRESULT put_adthreshold(LONG value);
    HRESULT getUrl(LONG hwnd, BSTR* url);
    HRESULT getNSurl(LONG hwnd, BSTR* url);
    HRESULT getNumUrls(LONG* count);
    HRESULT getUrlN(LONG n, BSTR* url);

private:
    VARIANT_BOOL error_ = VARIANT_FALSE;
    LONG adthreshold_ = 32;
    com::ConnectionPoint events_{*this, IID__DLinkscoutEvents};
};

HRESULT CreateLinkscoutCtrl(REFIID iid, void** object);

}  // namespace vl::linkscout
