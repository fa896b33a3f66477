/*
 * Puts a COM object in front of the process's one definition window. The property puts store the
 * word and the folder in the record that all objects share, and EnableForm loads the window, whose
 * load handler reads both, so they have to be set before it. The object then listens for the
 * window's close events and passes each on to its host as OKClicked until it is destroyed.
 */
#include "services/VLDictionary/clsDict.h"

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/com_member.h"
#include "platform/vb/trap.h"
#include "platform/win/window_input.h"
#include "services/VLDictionary/frmDictDefs.h"

namespace vl::vldictionary {
namespace {

class clsDictObject final : public com::Object<com::Dual<_clsDict>, com::ConnectionPointContainer> {
public:
    ~clsDictObject() override {
        // Released: the window's later close events no longer reach this object.
        if (connection_) DefsWindow().Disconnect(connection_);
    }

    HRESULT put_DefWord(BSTR word) override {
        Shared().DefWord = vb::In(word);
        return S_OK;
    }
    HRESULT EnableForm(VARIANT* result) override {
        return vb::ComMember(kClsDictProgId, [&] {
            frmDictDefs& window = DefsWindow();
            // A missing Dictionary.ini raises error 53 here, which ComMember returns as the
            // HRESULT; Show is not reached and no event fires.
            window.Load();
            vb::ErrorNumberOf([&] { window.Show(); });
            window.Topmost(true);
            win::SetForegroundWindow(window.hWnd());
            // Ids start at 1, so 0 means not connected; a second EnableForm must not add a
            // listener, or one close would fire OKClicked twice.
            if (!connection_) connection_ = window.Connect([this] { Closed(); });
            LONG hwnd = LONG(window.hWnd());
            events_.FireDispatch(DISPID_clsDict_FormShown, {com::Variant::ByRef(VT_I4, &hwnd)});
            visible_ = true;
            if (result) VariantInit(result);
        });
    }
    HRESULT OKClicked() override { return S_OK; }
    HRESULT FrmShown(LONG*) override { return S_OK; }
    HRESULT put_DataPath(BSTR folder) override {
        Shared().DataPath = vb::In(folder);
        return S_OK;
    }
    HRESULT get_IsVisible(VARIANT_BOOL* visible) override {
        return vb::Out(visible, VARIANT_BOOL(visible_ ? VARIANT_TRUE : VARIANT_FALSE));
    }
    HRESULT isUrlBlank(VARIANT_BOOL* blank) override {
        return vb::ComMember(kClsDictProgId, [&] {
            const bool empty = LastDictionaryLine(Shared().DataPath).empty();
            vb::Out(blank, VARIANT_BOOL(empty ? VARIANT_TRUE : VARIANT_FALSE));
        });
    }

private:
    void Closed() {
        // The host may release the object in its handler; it lives until the event is over.
        const com::ComPtr<_clsDict> hold(this);
        // Cleared before the event, so a handler that reads get_IsVisible already gets False.
        visible_ = false;
        events_.FireDispatch(DISPID_clsDict_OKClicked, {});
    }

    bool visible_ = false;
    int connection_ = 0;
    com::ConnectionPoint events_{*this, IID___clsDict};
};

}  // namespace

HRESULT CreateClsDict(REFIID iid, void** object) {
    return com::CreateInstance<clsDictObject>(iid, object);
}

}  // namespace vl::vldictionary
