/*
 * Turns COM calls into changes of the shared mask windows. Members that take pointers refuse null
 * with E_POINTER, then do their work inside vb::ComMember, checking values before applying them.
 * Opacity and colour go to all three windows, thickness to the underline alone. Show and Hide act
 * on the windows and keep showing_ in step, while the mode only decides which windows the next
 * Show brings up.
 */
#include "aids/Shadeover/clsShadeover.h"

#include "aids/Shadeover/MaskWindow.h"
#include "aids/Shadeover/modShadeover.h"
#include "platform/com/object.h"
#include "platform/vb/com_member.h"

namespace vl::shadeover {
namespace {

constexpr int kMaxOpacity = 10;     // alpha 250; 11 would not fit a byte
constexpr int kMaxThickness = 327;  // x 100 twips still a 16-bit integer

// Values are checked before any window changes, so a bad one fails the call with every window
// as it was.
void CheckOpacity(int opacity) {
    if (opacity < 0 || opacity > kMaxOpacity) vb::Raise(vb::kOverflow);
}
void CheckThickness(int thickness) {
    // The size is tested before the sign, so -400 raises the overflow error and -5 the
    // invalid-value error. The limit itself fits: 327 x 100 = 32700, while 328 would give 32800,
    // above 32767.
    if (thickness < -kMaxThickness || thickness > kMaxThickness) vb::Raise(vb::kOverflow);
    if (thickness < 0) vb::Raise(vb::kInvalidPropertyValue);
}

void ApplyOpacity(int opacity) {
    // Asking for the windows makes those that do not exist yet, so after this call all three are
    // loaded, though still hidden.
    for (MaskWindow* w : {&TopMask(), &BottomMask(), &UnderlineMouse()})
        w->setOpacity(opacity);
}
void ApplyColour(LONG colour) {
    for (MaskWindow* w : {&TopMask(), &BottomMask(), &UnderlineMouse()})
        w->SetColor(static_cast<OLE_COLOR>(colour));
}

class clsShadeoverObject final : public com::Object<com::Dual<_clsShadeover>> {
public:
    clsShadeoverObject() { ObjectMade(); }
    ~clsShadeoverObject() override { ObjectGone(); }

    HRESULT get_Showing(VARIANT_BOOL* showing) override { return vb::OutBool(showing, showing_); }
    HRESULT put_Showing(VARIANT_BOOL showing) override {
        // Sets the flag alone and touches no window. After a put of true, Show returns early until
        // Hide has cleared the flag.
        showing_ = FromVariantBool(showing);
        return S_OK;
    }
    HRESULT ShowMask() override {
        return vb::ComMember(kShadeoverProgId, [&] { Show(); });
    }
    HRESULT hideMask() override {
        return vb::ComMember(kShadeoverProgId, [&] { Hide(); });
    }
    HRESULT MaskClick(VARIANT_BOOL* ShowMaskIn) override {
        if (!ShowMaskIn) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] {
            on_ = FromVariantBool(*ShowMaskIn);
            on_ ? Show() : Hide();
        });
    }
    HRESULT SetMaskProperties(SHORT* Opacity, LONG* Color, SHORT* Thickness,
                              VARIANT_BOOL* UnderlineMask) override {
        if (!Opacity || !Color || !Thickness || !UnderlineMask) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] {
            // Both checks come before the first Apply call: opacity 5 with thickness 400 must fail
            // without having changed the opacity.
            CheckOpacity(*Opacity);
            CheckThickness(*Thickness);
            ApplyOpacity(*Opacity);
            ApplyColour(*Color);
            UnderlineMouse().setThickness(*Thickness);
            underlineMask_ = FromVariantBool(*UnderlineMask);
        });
    }
    HRESULT setOpacity(SHORT* Opacity) override {
        if (!Opacity) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] {
            CheckOpacity(*Opacity);
            ApplyOpacity(*Opacity);
        });
    }
    HRESULT setColour(LONG* Colour) override {
        if (!Colour) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] { ApplyColour(*Colour); });
    }
    HRESULT setThickness(SHORT* Thickness) override {
        if (!Thickness) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] {
            CheckThickness(*Thickness);
            UnderlineMouse().setThickness(*Thickness);
        });
    }
    HRESULT mskUnderlineStatusChange(VARIANT_BOOL* UnderlineMouse) override {
        if (!UnderlineMouse) return E_POINTER;
        return vb::ComMember(kShadeoverProgId, [&] {
            underlineMask_ = FromVariantBool(*UnderlineMouse);
            // With the switch off the new mode is only stored, even if ShowMask has put windows on
            // the screen.
            if (!on_) return;
            // Hide must come first: it takes down the old mode's windows and clears showing_,
            // without which Show would return at once.
            Hide();
            Show();
        });
    }

private:
    void Show() {
        if (showing_) return;
        // True picks the two bands and false the underline, whatever the flag's name suggests.
        if (underlineMask_) {
            TopMask().ShowWithoutActivation();
            BottomMask().ShowWithoutActivation();
        } else {
            UnderlineMouse().ShowWithoutActivation();
        }
        showing_ = true;
    }
    void Hide() {
        // Hides every window that exists, not just the current mode's, since the mode may have
        // changed since Show.
        HideWindows();
        showing_ = false;
    }

    bool showing_ = false;
    bool on_ = false;
    bool underlineMask_ = false;
};

}  // namespace

HRESULT CreateClsShadeover(REFIID iid, void** object) {
    return com::CreateInstance<clsShadeoverObject>(iid, object);
}

}  // namespace vl::shadeover
