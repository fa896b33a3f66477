/*
 * Puts the PDF monitor behind a COM interface: each call is converted, passed to the clsPdfWatch
 * held inside, and its result converted back. Events take the opposite way, from the monitor's
 * PDFNav function to the sinks on the connection point. Arguments come by reference in the forms
 * language's manner, so the methods differ in how they take a null pointer: some fail with
 * E_POINTER, others do nothing or give an empty answer. The settings are plain stored values that
 * the monitor reads when a navigation or download needs them.
 */
#include "services/PdfWatch/clsPdfWatchObject.h"

#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/com_member.h"
#include "services/PdfWatch/clsPdfWatch.h"

namespace vl::pdfwatch {
namespace {

class clsPdfWatchObject final
    : public com::Object<com::Dual<_clsPdfWatch>, com::ConnectionPointContainer> {
public:
    clsPdfWatchObject() {
        // The function captures this, which is sound because watch_ is a member and cannot outlive
        // the object.
        watch_.PDFNav = [this](std::u16string& url) {
            BSTR raw = com::AllocBstr(url);  // a sink may replace it (by reference)
            events_.FireDispatch(DISPID_clsPdfWatch_PDFNav, {com::Variant::ByRef(VT_BSTR, &raw)});
            // Read back before the string is freed, and from raw, not from the first allocation: a
            // sink that replaced the text has left its own string there, and that is the one to
            // free.
            url = com::View(raw);
            SysFreeString(raw);
        };
    }

    HRESULT get_SelWindowType(::eSelWindow* value) override {
        return vb::Out(value, ::eSelWindow(watch_.SelWindowType));
    }
    HRESULT put_SelWindowType(::eSelWindow value) override {
        // The two enumerations are matched by number, and a number outside the named ones is
        // stored as it is.
        watch_.SelWindowType = pdfwatch::eSelWindow(value);
        return S_OK;
    }
    HRESULT get_DownloadMessageA(BSTR* value) override {
        return vb::Out(value, watch_.DownloadMessageA);
    }
    HRESULT put_DownloadMessageA(BSTR value) override {
        watch_.DownloadMessageA = vb::In(value);
        return S_OK;
    }
    HRESULT get_IEPDFHost(LONG* value) override { return vb::Out(value, LONG(watch_.IEPDFHost)); }
    HRESULT put_IEPDFHost(LONG value) override {
        watch_.IEPDFHost = value;
        return S_OK;
    }
    HRESULT get_DownloadTitleA(BSTR* value) override {
        return vb::Out(value, watch_.DownloadTitleA);
    }
    HRESULT put_DownloadTitleA(BSTR value) override {
        watch_.DownloadTitleA = vb::In(value);
        return S_OK;
    }
    HRESULT get_AcrobatPath(BSTR* value) override { return vb::Out(value, watch_.AcrobatPath); }
    HRESULT put_AcrobatPath(BSTR value) override {
        watch_.AcrobatPath = vb::In(value);
        return S_OK;
    }
    HRESULT SetText(BSTR* DownloadMessage, BSTR* DownloadTitle) override {
        // Both references are checked before either is read, so a failed call changes neither
        // text.
        if (!DownloadMessage || !DownloadTitle) return E_POINTER;
        watch_.SetText(com::View(*DownloadMessage), com::View(*DownloadTitle));
        return S_OK;
    }
    HRESULT Initialise() override {
        watch_.Initialise();
        return S_OK;
    }
    HRESULT StopFFNav(LONG* hwnd) override {
        // A missing window is no error here: nothing is posted and the call succeeds.
        if (hwnd) watch_.StopFFNav(win::HWND(*hwnd));
        return S_OK;
    }
    HRESULT ResumeFFNav() override { return S_OK; }
    HRESULT LoadPDF(BSTR* URL) override {
        if (!URL) return E_POINTER;
        return vb::ComMember(kPdfWatchProgId, [&] { watch_.LoadPDF(vb::In(*URL)); });
    }
    HRESULT BindToBrowser(LONG* hwnd, BSTR* AcrobatPathIn, LONG* MeHwndIn) override {
        if (!hwnd || !AcrobatPathIn || !MeHwndIn) return E_POINTER;
        return vb::ComMember(kPdfWatchProgId, [&] {
            // BindToBrowser changes its window argument while climbing, so it works on a local
            // handle. The caller's variable is written only after it returns, and keeps its value
            // if an exception ends the call.
            win::HWND window = win::HWND(*hwnd);
            watch_.BindToBrowser(window, vb::In(*AcrobatPathIn), win::HWND(*MeHwndIn));
            *hwnd = LONG(window);
        });
    }
    HRESULT GetBodyText(LONG* hwnd, BSTR* text) override {
        if (!hwnd) return E_POINTER;
        win::HWND window = win::HWND(*hwnd);
        // The monitor turns standard exceptions into "" itself. The window goes back to the caller
        // as well, since reading the text may bind first and so move it up to a parent.
        const std::u16string body = watch_.GetBodyText(window);
        *hwnd = LONG(window);
        return vb::Out(text, body);
    }
    // A fixed answer; the window reference is not read, so it may be null.
    HRESULT IsHTMLDoc(LONG*, BSTR* text) override { return vb::Out(text, u""); }
    HRESULT GetText(LONG*, BSTR* text) override { return vb::Out(text, u""); }
    HRESULT CleanMSIEUrl(BSTR strUrl, BSTR* host) override {
        return vb::Out(host, clsPdfWatch::CleanMSIEUrl(com::View(strUrl)));
    }
    HRESULT ValidateEmbedded(BSTR*, BSTR*, VARIANT_BOOL* valid) override {
        return vb::OutBool(valid, false);
    }
    HRESULT get_SiteID(LONG* value) override { return vb::Out(value, LONG(watch_.SiteID)); }
    // An existing downloader takes the new number at the next LoadPDF or catch in the watched
    // window, not at a catch in a window opened from it.
    HRESULT put_SiteID(LONG value) override {
        watch_.SiteID = value;
        return S_OK;
    }
    HRESULT get_connecting(BSTR* value) override { return vb::Out(value, watch_.connecting); }
    // The downloader copies this text and the other download captions when it is made, so the host
    // has to set them before the first download.
    HRESULT put_connecting(BSTR value) override {
        watch_.connecting = vb::In(value);
        return S_OK;
    }
    HRESULT get_downloading(BSTR* value) override { return vb::Out(value, watch_.downloading); }
    HRESULT put_downloading(BSTR value) override {
        watch_.downloading = vb::In(value);
        return S_OK;
    }
    HRESULT get_DownloadMessageCaption(BSTR* value) override {
        return vb::Out(value, watch_.DownloadMessageCaption);
    }
    HRESULT put_DownloadMessageCaption(BSTR value) override {
        watch_.DownloadMessageCaption = vb::In(value);
        return S_OK;
    }
    HRESULT get_DownloadMessageFrame1Caption(BSTR* value) override {
        return vb::Out(value, watch_.DownloadMessageFrame1Caption);
    }
    HRESULT put_DownloadMessageFrame1Caption(BSTR value) override {
        watch_.DownloadMessageFrame1Caption = vb::In(value);
        return S_OK;
    }
    HRESULT FileExist(BSTR* sFile, VARIANT_BOOL* exists) override {
        // A null reference answers false instead of failing.
        return vb::OutBool(exists, sFile && clsPdfWatch::FileExist(com::View(*sFile)));
    }
    // The result is only returned: AcrobatPath stays as it is until the host sets it.
    HRESULT DetectPDF(BSTR* reader) override { return vb::Out(reader, watch_.DetectPDF()); }
    HRESULT RegQueryStringValue(LONG hKey, BSTR strValueName, BSTR* value) override {
        // Predefined root keys have the top bit set, so they arrive as negative LONGs; the cast
        // restores them, as with -2147483648 and 0x80000000.
        return vb::Out(
            value, clsPdfWatch::RegQueryStringValue(std::uint32_t(hKey), com::View(strValueName)));
    }
    HRESULT GetString(LONG* hKey, BSTR* strPath, BSTR* strValue, VARIANT* value) override {
        if (!value) return E_POINTER;
        // Only the result pointer is required. A missing input gives the same empty text as a key
        // that cannot be opened.
        const std::u16string text =
            hKey && strPath && strValue
                ? clsPdfWatch::GetString(std::uint32_t(*hKey), com::View(*strPath),
                                         com::View(*strValue))
                : u"";
        return com::Variant(text).Detach(value);
    }

private:
    clsPdfWatch watch_;
    // Declared after watch_, so it is destroyed first; the monitor's destructor only unsubscribes
    // and raises no event, so it does not need the sinks any more.
    com::ConnectionPoint events_{*this, IID___clsPdfWatch};
};

}  // namespace

// The module's class table holds this function as the creator, which lets the class itself stay
// local to these lines.
HRESULT CreateClsPdfWatch(REFIID iid, void** object) {
    return com::CreateInstance<clsPdfWatchObject>(iid, object);
}

}  // namespace vl::pdfwatch
