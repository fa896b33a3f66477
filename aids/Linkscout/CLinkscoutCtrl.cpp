/*
 * Callers reach the members by name or DISPID through one static table. The properties read and
 * write two fields of the object, while the URL methods work through the process-wide frame list.
 * A caller runs getUrl first, which stores the frames of the window it read, then getNumUrls for
 * the count and getUrlN for the entries from 0. Because the list is shared, a getUrl on another
 * control in between changes what those two return.
 */
#include "aids/Linkscout/CLinkscoutCtrl.h"

#include "aids/Linkscout/FrameList.h"
#include "aids/Linkscout/UrlFinder.h"
#include "platform/com/bstr.h"

namespace vl::linkscout {
namespace {

HRESULT Answer(std::u16string_view text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = com::AllocBstr(text);
    return S_OK;
}

}  // namespace

const com::DispatchTable& CLinkscoutCtrl::DispatchTable() {
    using M = com::DispatchMembers<CLinkscoutCtrl>;
    static const com::DispatchTable table{
        M::Get(u"error", DISPID_Linkscout_error, &CLinkscoutCtrl::get_error),
        M::Put(u"error", DISPID_Linkscout_error, &CLinkscoutCtrl::put_error),
        M::Get(u"adthreshold", DISPID_Linkscout_adthreshold, &CLinkscoutCtrl::get_adthreshold),
        M::Put(u"adthreshold", DISPID_Linkscout_adthreshold, &CLinkscoutCtrl::put_adthreshold),
        M::Function(u"getUrl", DISPID_Linkscout_getUrl, &CLinkscoutCtrl::getUrl),
        M::Function(u"getNSurl", DISPID_Linkscout_getNSurl, &CLinkscoutCtrl::getNSurl),
        M::Function(u"getNumUrls", DISPID_Linkscout_getNumUrls, &CLinkscoutCtrl::getNumUrls),
        M::Function(u"getUrlN", DISPID_Linkscout_getUrlN, &CLinkscoutCtrl::getUrlN)};
    return table;
}

HRESULT CLinkscoutCtrl::get_error(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = error_;
    return S_OK;
}

HRESULT CLinkscoutCtrl::put_error(VARIANT_BOOL value) {
    error_ = value;
    return S_OK;
}

HRESULT CLinkscoutCtrl::get_adthreshold(LONG* value) {
    if (!value) return E_POINTER;
    *value = adthreshold_;
    return S_OK;
}

HRESULT CLinkscoutCtrl::put_adthreshold(LONG value) {
    adthreshold_ = value;
    return S_OK;
}

HRESULT CLinkscoutCtrl::getUrl(LONG hwnd, BSTR* url) {
    // Tested before the reading, so a null pointer leaves error_ and the shared list as they were.
    if (!url) return E_POINTER;
    error_ = VARIANT_FALSE;
    FoundUrl found = FindUrl(static_cast<win::HWND>(hwnd));
    // Done after an empty reading too, so the frames of the call before do not linger.
    FrameList::Process().Replace(std::move(found.frames));
    return Answer(found.url, url);
}

HRESULT CLinkscoutCtrl::getNSurl(LONG, BSTR* url) {
    return Answer(u"", url);
}

HRESULT CLinkscoutCtrl::getNumUrls(LONG* count) {
    if (!count) return E_POINTER;
    *count = FrameList::Process().Count();
    return S_OK;
}

HRESULT CLinkscoutCtrl::getUrlN(LONG n, BSTR* url) {
    // A number outside the list answers "" with S_OK: with two frames, 0 and 1 give addresses, -1
    // and 2 give "".
    return Answer(FrameList::Process().At(n).value_or(u""), url);
}

HRESULT CreateLinkscoutCtrl(REFIID iid, void** object) {
    return com::CreateInstance<CLinkscoutCtrl>(iid, object);
}

}  // namespace vl::linkscout
