/*
 * Gives other programs the toolbar as a COM object: its methods act on the process's toolbar
 * window, and the window's events come back through ToolbarEvents and leave through a connection
 * point. Methods run their work inside Member, which yields the HRESULT. The object starts
 * unconnected, and showBar, HideBar or one of several mask setters connects it to the window; from
 * then on clicks reach its clients. Tooltips and the user's hide both travel through the hand-over
 * file followed by the Hide event.
 */
#include "aids/Toolbar/clsToolbar.h"

#include <cmath>

#include "aids/Toolbar/HandOver.h"
#include "aids/Toolbar/Toolbar.h"
#include "aids/Toolbar/modToolbar.h"
#include "platform/com/object.h"
#include "platform/forms/twips.h"
#include "platform/vb/com_member.h"
#include "platform/win/window.h"

namespace vl::toolbar {
namespace {

using com::Variant;

class clsToolbarObject final
    : public com::Object<com::AlsoAnswers<com::Dual<_clsToolbar>, IID__clsToolbar_Earlier1>,
                         com::ConnectionPointContainer>,
      public ToolbarEvents {
public:
    // Leaves the window's listener list before the window is closed, since that list holds a plain
    // pointer to this object.
    ~clsToolbarObject() override {
        if (Toolbar* bar = ExistingToolbar()) bar->Disconnect(*this);
        CloseToolbar();
    }

    // The interface declares these members, so the class has to answer them; callers get E_NOTIMPL
    // and nothing changes.
    HRESULT Unnamed07() override { return E_NOTIMPL; }
    HRESULT Unnamed08() override { return E_NOTIMPL; }
    HRESULT Unnamed09() override { return E_NOTIMPL; }
    HRESULT Unnamed10() override { return E_NOTIMPL; }
    HRESULT Unnamed11() override { return E_NOTIMPL; }
    HRESULT Unnamed12() override { return E_NOTIMPL; }
    HRESULT Unnamed13() override { return E_NOTIMPL; }
    HRESULT Unnamed14() override { return E_NOTIMPL; }
    HRESULT Unnamed15() override { return E_NOTIMPL; }

    // Takes effect only if set before the window is built, since the layout is chosen then. The
    // same holds for SetShowTrans.
    HRESULT SetShowDict(VARIANT_BOOL* show) override {
        return Member(show, [&] { ToolbarWindow().SetShowDict(FromVariantBool(*show)); });
    }
    HRESULT showBar() override {
        return Member([&] {
            Toolbar& bar = BuiltToolbar();
            // A bar already on screen is left entirely alone: no redraw, no call to the mask and
            // no connecting.
            if (bar.Visible()) return;
            win::ShowWindow(bar.hWnd(), win::SW_SHOW);
            bar.Refresh();  // every button drawn now, not only those touched since the build
            // The mask follows its button: if the button was down when the bar was hidden, showing
            // the bar brings the mask back.
            if (bar.chkMask->Value() == forms::CheckBox::kChecked) bar.ShowMask();
            Connect();
        });
    }
    HRESULT HideBar() override {
        return Member([&] {
            Toolbar& bar = BuiltToolbar();
            // Must come before Hide, because it does nothing once the window is invisible. The
            // Hide below is the form's own, not the hide button's click, so no Hide event is
            // raised.
            bar.SetFocusNonImageButton();
            Connect();
            bar.Hide();
        });
    }
    HRESULT SetMaskProperties(SHORT* Opacity, LONG* Color, SHORT* Thickness,
                              VARIANT_BOOL* UnderlineMask) override {
        // Member checks a single pointer, so the four are tested here before the body reads them.
        if (!Opacity || !Color || !Thickness || !UnderlineMask) return E_POINTER;
        return Member([&] {
            ToolbarWindow().SetupMask(*Opacity, *Color, *Thickness,
                                      FromVariantBool(*UnderlineMask));
            Connect();
        });
    }
    HRESULT mskOpacityChange(SHORT* Opacity) override {
        return Member(Opacity, [&] {
            ToolbarWindow().mskOpacityChange(*Opacity);
            Connect();
        });
    }
    HRESULT mskColourChange(LONG* Colour) override {
        return Member(Colour, [&] {
            ToolbarWindow().mskColourChange(*Colour);
            Connect();
        });
    }
    HRESULT mskUnderlineThicknessChange(SHORT* Thick) override {
        return Member(Thick, [&] {
            ToolbarWindow().mskUnderlineThicknessChange(*Thick);
            Connect();
        });
    }
    HRESULT mskUnderlineStatusChange(VARIANT_BOOL* Mask) override {
        return Member(Mask, [&] {
            ToolbarWindow().mskUnderlineStatusChange(FromVariantBool(*Mask));
            Connect();
        });
    }
    HRESULT SetHover(VARIANT_BOOL* State) override {
        return Member(State, [&] {
            Toolbar& bar = ToolbarWindow();
            // Stored before the window is asked for in built form, so a build started by the next
            // line already loads with this state. For a window built earlier, that line changes
            // the button, and a real change runs the Hover click.
            bar.HoverChecked = FromVariantBool(*State);
            BuiltToolbar().SetHoverButtonState(bar.HoverChecked);
        });
    }
    HRESULT EnableHoverButton() override {
        return Member([] { BuiltToolbar().btnHover->Enabled(true); });
    }
    HRESULT DisableHoverButton() override {
        return Member([] { BuiltToolbar().btnHover->Enabled(false); });
    }
    // Normally sets the eight tooltips, but the first two strings can instead form a command.
    // "MP3Button" with "Off" disables MP3 and leaves all tooltips as they were; a second string
    // other than "On" or "Off" changes nothing. The remaining six pointers must be non-null even
    // then.
    HRESULT SetTooltipStrings(BSTR* HoverB, BSTR* PlayB, BSTR* TranslateB, BSTR* DictionaryB,
                              BSTR* MaskB, BSTR* MP3B, BSTR* optionsB, BSTR* CloseB) override {
        // Ordered as ButtonId, because the loop below uses the index as the button's id.
        BSTR* texts[kButtonCount] = {HoverB, PlayB, TranslateB, DictionaryB,
                                     MaskB,  MP3B,  optionsB,   CloseB};
        for (BSTR* text : texts)
            if (!text) return E_POINTER;
        return Member([&] {
            Toolbar& bar = BuiltToolbar();
            const std::u16string first = vb::In(*HoverB), second = vb::In(*PlayB);
            // Two forms switch one button instead ("On" and "Off", exactly so).
            if (first == u"PlayButton" || first == u"MP3Button") {
                forms::ButtonControl& button = bar.Button(first == u"PlayButton" ? kPlay : kMp3);
                if (second == u"On") button.Enabled(true);
                if (second == u"Off") button.Enabled(false);
                return;
            }
            for (int id = 0; id < kButtonCount; ++id)
                bar.Button(ButtonId(id)).ToolTipText(vb::In(*texts[id]));
        });
    }
    // True loads 4.gif and disables the other buttons that EnablePlaySelection covers; false loads
    // 3.gif and enables them. Play itself keeps its enabled state, so it can still be pressed in
    // either case. While Hover is down just the picture changes.
    HRESULT SetPlayButtonGraphic(VARIANT_BOOL* StopBtn) override {
        return Member(StopBtn, [&] {
            const bool stop = FromVariantBool(*StopBtn);
            BuiltToolbar().btnPlay->SetPicture(
                forms::LoadPicture(ProgramFile(stop ? u"4.gif" : u"3.gif")));
            EnablePlaySelection(!stop);
        });
    }
    HRESULT GetX(LONG* result) override {
        if (!result) return E_POINTER;
        return Member([&] { *result = BuiltToolbar().Left(); });
    }
    HRESULT GetY(LONG* result) override {
        if (!result) return E_POINTER;
        return Member([&] { *result = BuiltToolbar().Top(); });
    }
    // Takes the units GetX and GetY return, so a position read from them can be given back
    // unchanged.
    HRESULT SetPosition(LONG* X, LONG* Y) override {
        if (!X || !Y) return E_POINTER;
        return Member([&] { BuiltToolbar().Move(*X, *Y); });
    }
    HRESULT SetShowTrans(VARIANT_BOOL* show) override {
        return Member(show, [&] { ToolbarWindow().SetShowTrans(FromVariantBool(*show)); });
    }
    HRESULT SetShow(VARIANT_BOOL* showIn) override {
        return Member(showIn, [&] { ToolbarWindow().SetShow(FromVariantBool(*showIn)); });
    }
    // The Mask button stays as it is, so if it is down the mask returns the next time showBar
    // shows a hidden bar.
    HRESULT HideMask() override {
        return Member([] { ToolbarWindow().HideMask(); });
    }
    HRESULT EnablePlaySelectionButtons(VARIANT_BOOL* Enabled) override {
        return Member(Enabled, [&] { EnablePlaySelection(FromVariantBool(*Enabled)); });
    }

    // The window's events, while connected.
    void ShowSettings() override {
        Fire(DISPID_clsToolbar_ShowSettings);
        // The options may have changed the mask: it shows again as they now say.
        Toolbar& bar = ToolbarWindow();
        // A handler of the event may have closed the window, so IsLoaded is tested before the
        // button is touched. Hiding before showing makes the mask start afresh even if it was
        // already up.
        if (bar.IsLoaded() && bar.chkMask->Value() == forms::CheckBox::kChecked) {
            bar.HideMask();
            bar.ShowMask();
        }
    }
    void Translate() override { Fire(DISPID_clsToolbar_Translate); }
    void DictionaryLookup() override { Fire(DISPID_clsToolbar_DictionaryLookup); }
    void HoverOff() override { Fire(DISPID_clsToolbar_HoverOff); }
    // Clients get the state by reference as a VARIANT_BOOL, where true is -1. What they leave in
    // it is converted back into state, and so reaches the listeners after this one.
    void HoverOn(bool& state) override {
        VARIANT_BOOL value = ToVariantBool(state);
        events_.FireDispatch(DISPID_clsToolbar_HoverOn, {Variant::ByRef(VT_BOOL, &value)});
        state = FromVariantBool(value);
    }
    void Mp3() override { Fire(DISPID_clsToolbar_MP3); }
    void Play() override { Fire(DISPID_clsToolbar_Play); }
    // The window has hidden itself: the main program must hear it whatever the write did, or it
    // would take the bar for showing. A missing file reads as the empty text, the hide's own.
    void Hide() override {
        HandOver(u"");
        Fire(DISPID_clsToolbar_Hide);
    }
    // A tooltip whose text could not be written raises nothing: the main program would take
    // whatever the key held (a stale text, or the empty one, the user's hide).
    void ScreenRead(std::u16string& text) override {
        // The write comes before the event, as a client may read the file while handling it. The
        // Hide event serves both cases: an empty text means the user hid the bar, any other is a
        // tooltip to speak.
        if (HandOver(text)) Fire(DISPID_clsToolbar_Hide);
    }

private:
    template <class Body>
    HRESULT Member(Body&& body) {
        return vb::ComMember(kToolbarProgId, std::forward<Body>(body));
    }
    // Refuses a null argument before the body runs, so the bodies can read through the pointer
    // unchecked and the window stays untouched.
    template <class T, class Body>
    HRESULT Member(T* argument, Body&& body) {
        if (!argument) return E_POINTER;
        return Member(std::forward<Body>(body));
    }

    // Events raised before this reach nobody.
    void Connect() {
        // The flag is set after the window has accepted the object, so if getting the window
        // raises an error, a later call tries again.
        if (connected_) return;
        ToolbarWindow().Connect(*this);
        connected_ = true;
    }
    void Fire(DISPID id) { events_.FireDispatch(id, {}); }
    // While Hover is down the hover rule decides; Play and MP3 are never touched here.
    static void EnablePlaySelection(bool enabled) {
        // Covers six buttons. Passing true enables all six whatever disabled them before, and with
        // Hover down neither value has an effect.
        Toolbar& bar = BuiltToolbar();
        if (bar.btnHover->Value() == forms::CheckBox::kChecked) return;
        for (ButtonId id : {kHover, kDictionary, kOptions, kTranslate, kMask, kHide})
            bar.Button(id).Enabled(enabled);
    }

    com::ConnectionPoint events_{*this, IID___clsToolbar};
    bool connected_ = false;
};

}  // namespace

HRESULT CreateClsToolbar(REFIID iid, void** object) {
    return com::CreateInstance<clsToolbarObject>(iid, object);
}

}  // namespace vl::toolbar
