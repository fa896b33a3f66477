// A control: one named member of a form (or one element of a control array), with its window
// (a child of the form's window, or of the frame or picture box it sits in) unless its kind is
// windowless (labels, images, image lists, timers, menus), whose look the form draws itself.
//
// Lifetime. Controls are made by their form's Design (form.h) each time the form loads, with
// their designed properties, and destroyed with the form's window when it unloads; so a control
// reference is good only while its form stays loaded. Everything runs on the form's thread.
//
// Events are std::function members named as the language names them (Click, Change, KeyDown ...).
// A form wires them in Design; they are not raised while the form is being designed (properties
// set there raise nothing), nor after the form has begun to unload. Handlers may do anything,
// including pumping messages and unloading the form (the control then stays valid until the
// handler returns).
//
// Values set from code raise the events a user's change raises, and a set to the value the
// control already has raises nothing (see each kind in controls.h).
//
// Late binding. Get and Let reach a property by its name, as the language's late-bound calls and
// the localisation loops do; a property the control's kind lacks raises error 438 ("Object
// doesn't support this property or method"). Typed members below are for code that knows the
// kind. Positions and sizes are in twips, in the container's client coordinates.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/colour.h"
#include "platform/com/variant.h"
#include "platform/forms/control_kind.h"
#include "platform/forms/font.h"
#include "platform/win/window_types.h"

namespace vl::gdi {
class DC;
}

namespace vl::forms {

class Form;

// Where a new control goes: its name, its index in a control array (-1: not in one), and the
// control it sits in (null: the form).
struct ControlSite {
    Form& form;
    std::u16string name;
    int index = -1;
    class Control* container = nullptr;
};

// Buttons and the Shift argument of mouse and key events, as the language numbers them.
enum MouseButtons : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
enum ShiftState : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };

class Control {
public:
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const std::u16string& Name() const { return name_; }
    // The element's index in its control array; error 343 ("Object not an array") outside one.
    int Index() const;
    bool InArray() const { return index_ >= 0; }
    ControlKind kind() const { return kind_; }
    const KindInfo& info() const { return InfoOf(kind_); }
    // The language's TypeName: the kind's name ("CheckBox"), a user control's class name.
    virtual std::u16string TypeName() const;
    Form& Parent() const { return form_; }
    Control* Container() const { return container_; }
    // The control's window; 0 for a windowless kind.
    win::HWND hWnd() const { return hwnd_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Left(int twips) { Move(twips, top_, width_, height_); }
    void Top(int twips) { Move(left_, twips, width_, height_); }
    void Width(int twips) { Move(left_, top_, twips, height_); }
    void Height(int twips) { Move(left_, top_, width_, twips); }
    void Move(int left, int top, int width, int height);
    // The rectangle in pixels, in the form's client coordinates (through every container).
    win::RECT PixelRectInForm() const;

    bool Visible() const { return visible_; }
    void Visible(bool visible);
    // Visible itself, in a visible container (the form's own visibility aside).
    bool VisibleInForm() const;
    bool Enabled() const { return enabled_; }
    // A container's change redraws everything in it, which draws as EnabledInForm says.
    void Enabled(bool enabled);
    // Enabled itself, in enabled containers: what the control draws and what a click reaches.
    bool EnabledInForm() const;
    // Whether the control sits in `container`, directly or through containers in it.
    bool IsInside(const Control& container) const;

    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    OLE_COLOR ForeColor() const { return foreColor_; }
    void ForeColor(OLE_COLOR colour);
    OLE_COLOR BackColor() const { return backColor_; }
    void BackColor(OLE_COLOR colour);

    // The tab order: TabIndex is unique and consecutive among the form's controls that have
    // one; setting it moves the control and renumbers the others.
    int TabIndex() const { return tabIndex_; }
    void TabIndex(int index);
    bool TabStop() const { return tabStop_; }
    void TabStop(bool tabStop) { tabStop_ = tabStop; }
    const std::u16string& ToolTipText() const { return toolTip_; }
    void ToolTipText(std::u16string_view text) { toolTip_ = text; }
    // The pointer shown over the control (0 default, 1 arrow, ... as the language numbers
    // them); the screen's pointer (screen.h) overrides it while set.
    int MousePointer() const { return mousePointer_; }
    void MousePointer(int pointer) { mousePointer_ = pointer; }
    const std::u16string& Tag() const { return tag_; }
    void Tag(std::u16string_view tag) { tag_ = tag; }

    // Whether the keyboard focus may come here now: a kind that takes it, visible and enabled in
    // a visible, enabled form.
    bool CanTakeFocus() const;
    // Gives it the focus; error 5 ("Invalid procedure call or argument") when it cannot take it.
    void SetFocus();
    // Draws the control now (a windowless one: the window it sits in).
    void Refresh();
    // Where the control lies among the windowed controls beside it in its container: 0 in front
    // of them, 1 behind them (the language's ZOrder). A control made later in Design lies behind
    // those made before it. Error 5 for another position, or before the windows are made (in
    // Design; Form_Load may call it). Windowless controls are drawn by their container in the
    // order they were made, behind every window; this leaves them so.
    void ZOrder(int position = 0);

    com::Variant Get(std::u16string_view property) const;
    void Let(std::u16string_view property, const com::Variant& value);

    std::function<void()> GotFocus, LostFocus;
    std::function<void(int&keyCode, int shift)> KeyDown, KeyUp;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int button, int shift, double x, double y)> MouseDown, MouseUp, MouseMove;

    // For the form and the toolkit's own files.
    win::LRESULT Message(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    virtual void CreateWindowFor();  // at load, once the container's window exists
    virtual void WindowGone();       // the form's window has been destroyed with the control's
    virtual void AfterLoad();        // once every control exists and events are on
    virtual void Unloading() {}      // the form unloads (or the element goes), events still on
    // Draws the control's look into `dc`, whose origin is the control's top-left corner.
    virtual void Paint(gdi::DC& dc) const;
    // Draws the windowless controls that sit in `container` (null: the form itself), into the
    // container's client context.
    static void PaintWindowless(Form& form, const Control* container, gdi::DC& dc);
    // A mouse message at a point of the control (pixels, control client coordinates): from the
    // control's window, or, for a windowless control, from the window it sits in. Raises
    // MouseDown, MouseUp and MouseMove, then the click or double click.
    void Mouse(win::UINT message, win::WPARAM wParam, win::POINT at);
    // A point of the window the control sits in, in the control's client coordinates.
    win::POINT PointFrom(win::POINT inContainer) const;
    // What the left button going down at a point of the control does (pixels, control client
    // coordinates) before MouseDown is raised: a list box selects the row there, so that the
    // form's MouseDown and MouseUp see the row the user chose.
    virtual void UserPress(win::POINT) {}
    // The pointer moving while the left button that went down on the control is held, and that
    // button coming up (pixels, control client coordinates), before MouseMove and MouseUp are
    // raised: a slider's thumb follows the pointer, so the form's MouseUp sees where it ended.
    virtual void UserDrag(win::POINT) {}
    virtual void UserRelease(win::POINT) {}
    // What a press of the user's at a point of the control does (pixels, control client
    // coordinates), after MouseDown/MouseUp, when the left button went down and up on it.
    virtual void UserClick(win::POINT) {}
    // What the second press of a double click does in kinds that have DblClick (they raise it
    // and answer true; the release that follows clicks nothing). Other kinds answer false, and
    // the second press is a press again, so a double click on a button clicks it twice.
    virtual bool UserDoubleClick(win::POINT) { return false; }
    // A key that the control itself handles once its events have seen it (true: handled).
    virtual bool UserKey(int keyCode, int shift);
    virtual bool UserChar(int keyAscii);
    // Whether the control takes Enter itself (a multi-line text box, an open drop-down list), so
    // no default button is clicked; and Escape (an open drop-down list), so no cancel button is.
    virtual bool WantsReturn() const { return false; }
    virtual bool WantsEscape() const { return false; }
    // The caption with the access key ("&Play": P) the form's Alt keys look for; 0 when none.
    virtual char16_t AccessKey() const { return 0; }
    // What the access key does when it reaches this control: moves the focus here, clicks.
    virtual void AccessKeyPressed();

    // A new element of the control's array, with the control's properties and events but no
    // window (the form gives it its index and place); error 5 for kinds that cannot be copied.
    virtual std::unique_ptr<Control> MakeSibling() const;
    void SetArrayIndex(int index) { index_ = index; }

protected:
    Control(const ControlSite& site, ControlKind kind);
    // For MakeSibling: everything but the window and the place in the tab order.
    Control(const Control& model);

    bool EventsOn() const;
    // Raises an event. While it runs, the form keeps its controls alive even if the handler
    // unloads it, so the control that raised it may go on.
    template <class Handler, class... Args>
    void Raise(const Handler& handler, Args&&... args) {
        if (!handler || !EventsOn()) return;
        const EventGuard guard(form_);
        handler(std::forward<Args>(args)...);
    }
    // Raises an event that the thread's message loop brings (a timer's tick, a socket's
    // notification): an error its handler lets out ends here and is reported as
    // "<form>.<control>_<event>" (event_errors.h).
    template <class Handler, class... Args>
    void RaiseFromLoop(std::u16string_view event, const Handler& handler, Args&&... args) noexcept {
        try {
            Raise(handler, std::forward<Args>(args)...);
        } catch (...) {
            ReportEventError(event);
        }
    }
    void ReportEventError(std::u16string_view event) const noexcept;
    class EventGuard {
    public:
        explicit EventGuard(Form& form);
        ~EventGuard();
        EventGuard(const EventGuard&) = delete;
        EventGuard& operator=(const EventGuard&) = delete;

    private:
        Form& form_;
        std::shared_ptr<Form> keep_;  // nor may the handler's release of the form end it
    };

    // The kind's own members by name; false when the kind has no such member.
    virtual bool GetOwn(std::u16string_view name, com::Variant& out) const;
    virtual bool LetOwn(std::u16string_view name, const com::Variant& value);
    // The kind's window procedure; the base handles focus, mouse and key routing.
    virtual win::LRESULT OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    virtual win::StyleBits WindowStyle() const { return 0; }
    // The window's title (a caption or text) at creation.
    virtual std::u16string WindowTitle() const { return {}; }
    virtual void Moved() {}  // after a Move, before the redraw
    // The height a kind takes when asked for `height` (a combo box's comes from its font).
    virtual int FittedHeight(int height) const { return height; }
    virtual void EnabledChanged() {}
    virtual void FontChanged() {}
    // The control's window got or lost the keyboard focus, before GotFocus or LostFocus runs.
    virtual void FocusChanged(bool /*has*/) {}
    void Invalidate();  // the control's look changed

    Form& form_;

private:
    bool GetShared(std::u16string_view name, com::Variant& out) const;
    bool LetShared(std::u16string_view name, const com::Variant& value);
    friend class Form;
    void ApplyWindowPosition();
    void ApplyWindowVisibility();

    const ControlKind kind_;
    const std::u16string name_;
    int index_;
    Control* const container_;
    win::HWND hwnd_ = 0;
    int left_ = 0, top_ = 0, width_ = 1215, height_ = 495;
    bool visible_ = true;
    bool enabled_ = true;
    Font font_{};
    OLE_COLOR foreColor_;
    OLE_COLOR backColor_;
    int tabIndex_ = -1;
    bool designed_ = false;  // made by the form's Design, not loaded into an array later
    bool tabStop_ = true;
    std::u16string toolTip_;
    std::u16string tag_;
    int mousePointer_ = 0;
    bool pressed_ = false;  // the left button went down on the control and is not up yet
};

}  // namespace vl::forms
