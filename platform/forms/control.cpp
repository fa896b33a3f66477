/*
 * Carries what controls share: place, look, focus, input, events and properties by name.
 * ControlWindowProc finds the control in the window's user data and hands messages to Message,
 * which sends keys to the form and mouse messages to Mouse, on the control itself or on a
 * windowless one inside it. The traits in info() decide what a kind has, such as a window,
 * geometry or a font. Members hold the state, with places in twips, and are pushed to the window
 * if there is one, so most properties can be set before CreateWindowFor runs.
 */
#include "platform/forms/control.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/forms/event_errors.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/shown_painting.h"
#include "platform/forms/tool_tip.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::forms {

namespace {

// The flag marks the number as an index into the system colours and not an RGB value.
constexpr OLE_COLOR kButtonFace = colour::kSystemColourFlag | colour::COLOR_BTNFACE;
constexpr OLE_COLOR kButtonText = colour::kSystemColourFlag | colour::COLOR_BTNTEXT;

// One window procedure for every control window: the control is in the window's user data.
win::LRESULT ControlWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                               win::LPARAM lParam) {
    auto* control = reinterpret_cast<Control*>(win::GetWindowUserData(hwnd));
    // Messages that come before CreateWindowFor has stored the pointer, or after the destructor
    // has zeroed it, get the default handling.
    if (!control) return win::DefWindowProc(hwnd, message, wParam, lParam);
    return control->Message(message, wParam, lParam);
}

void EnsureWindowClass(std::u16string_view name) {
    // A second registration of the same name fails harmlessly.
    win::RegisterClass({.name = std::u16string(name), .proc = ControlWindowProc});
}

}  // namespace

Control::Control(const ControlSite& site, ControlKind kind)
    : form_(site.form),
      kind_(kind),
      name_(site.name),
      index_(site.index),
      container_(site.container),
      foreColor_(kButtonText),
      backColor_(kButtonFace) {
    // A null container means that the control sits directly on the form; any other must be of a
    // kind that can hold controls.
    if (container_ && !(container_->info().traits & kIsContainer))
        vb::Raise(vb::kInvalidPropertyValue);
}

// Copies properties and the shared handlers, but not hwnd_, pressed_ or tabIndex_: a window
// belongs to one control, which destroys it. index_ is the model's too, so the copy alone does not
// tell the two apart.
Control::Control(const Control& model)
    : form_(model.form_),
      kind_(model.kind_),
      name_(model.name_),
      index_(model.index_),
      container_(model.container_),
      left_(model.left_),
      top_(model.top_),
      width_(model.width_),
      height_(model.height_),
      visible_(model.visible_),
      enabled_(model.enabled_),
      font_(model.font_),
      foreColor_(model.foreColor_),
      backColor_(model.backColor_),
      tabStop_(model.tabStop_),
      toolTip_(model.toolTip_),
      tag_(model.tag_),
      mousePointer_(model.mousePointer_) {
    GotFocus = model.GotFocus;
    LostFocus = model.LostFocus;
    KeyDown = model.KeyDown;
    KeyUp = model.KeyUp;
    KeyPress = model.KeyPress;
    MouseDown = model.MouseDown;
    MouseUp = model.MouseUp;
    MouseMove = model.MouseMove;
}

Control::~Control() {
    if (hwnd_) {
        // Zeroed first, so that messages sent during DestroyWindow do not reach an object whose
        // derived part is already gone.
        win::SetWindowUserData(hwnd_, 0);
        win::DestroyWindow(hwnd_);
    }
}

// A kind that does not override this, such as the tab strip, cannot be copied, and asking for a
// sibling raises an error.
std::unique_ptr<Control> Control::MakeSibling() const {
    vb::Raise(vb::kInvalidProcedureCall);
}

int Control::Index() const {
    // A negative index_ marks a control that is not part of a control array.
    if (index_ < 0) vb::Raise(343, {}, u"Object not an array");
    return index_;
}

std::u16string Control::TypeName() const {
    return std::u16string(info().typeName);
}

// Holds a shared pointer to the form, so a handler that drops the last other reference cannot
// destroy it before EndEvent has run. lock() gives null, without throwing, if no shared pointer
// owns the form.
Control::EventGuard::EventGuard(Form& form) : form_(form), keep_(form.weak_from_this().lock()) {
    form_.BeginEvent();
}

Control::EventGuard::~EventGuard() {
    form_.EndEvent();
}

// Builds a name such as Form1.Slider1(2)_Change, with the number only for a member of a control
// array. The function is noexcept, so an exception escaping from the string work would end the
// program.
void Control::ReportEventError(std::u16string_view event) const noexcept {
    std::u16string where;
    try {
        where = form_.Name() + u"." + name_;
        if (index_ >= 0) where += u"(" + text::FromUtf8(std::to_string(index_)) + u")";
        where += u"_" + std::u16string(event);
    } catch (...) {
        where.clear();  // no room for the name: the event's alone
    }
    detail::ReportEventError(where.empty() ? event : std::u16string_view(where));
}

bool Control::EventsOn() const {
    return form_.EventsOn();
}

void Control::Move(int left, int top, int width, int height) {
    if (width < 0 || height < 0) vb::Raise(vb::kInvalidPropertyValue);
    // Fitted before it is stored, so height_ may differ from the height passed in.
    height = FittedHeight(height);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyWindowPosition();
    // Called once both the members and the window have the new place.
    Moved();
    Invalidate();
}

win::RECT Control::PixelRectInForm() const {
    int x = TwipsToPixelsX(left_);
    int y = TwipsToPixelsY(top_);
    // left_ and top_ count from the container, so the offsets of the containers up to the form are
    // added. Each is converted on its own, as each window is placed, since converting the sum
    // could round differently.
    for (const Control* c = container_; c; c = c->container_) {
        x += TwipsToPixelsX(c->left_);
        y += TwipsToPixelsY(c->top_);
    }
    return {x, y, x + TwipsToPixelsX(width_), y + TwipsToPixelsY(height_)};
}

void Control::Visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    ApplyWindowVisibility();
    // Focus is passed on only if this is the form's active control and its window has the keyboard
    // focus, so hiding it while another window is in use takes nothing from there.
    if (!visible && form_.ActiveControl() == this && hwnd_ == win::GetFocus()) {
        if (Control* next = form_.NextInTabOrder(this, false)) next->SetFocus();
    }
    Invalidate();
}

// One hidden container hides what is in it, though the inner control's own visible_ stays true.
bool Control::VisibleInForm() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_) return false;
    return true;
}

void Control::Enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (hwnd_) win::EnableWindow(hwnd_, enabled);
    EnabledChanged();
    Invalidate();
    // What sits in a container draws greyed while the container is disabled, whatever its own
    // state: its look changes with the container's, so it is drawn again too. (Invalidating the
    // container's window repaints only that window and the windowless controls it draws.)
    if (!(info().traits & kIsContainer)) return;
    // IsInside climbs through the containers, so controls nested several levels down are redrawn
    // as well.
    for (Control* c : form_.ControlsNow())
        if (c != this && c->IsInside(*this)) c->Invalidate();
}

bool Control::IsInside(const Control& container) const {
    for (const Control* c = container_; c; c = c->container_)
        if (c == &container) return true;
    return false;
}

bool Control::EnabledInForm() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return true;
}

void Control::SetFont(const Font& font) {
    font_ = font;
    // Runs after font_ is replaced, so that an override can measure with the new font.
    FontChanged();
    Invalidate();
}

void Control::ForeColor(OLE_COLOR colour) {
    foreColor_ = colour;
    Invalidate();
}

void Control::BackColor(OLE_COLOR colour) {
    backColor_ = colour;
    Invalidate();
}

void Control::TabIndex(int index) {
    if (!(info().traits & kHasTabIndex)) vb::Raise(vb::kObjectDoesNotSupportMember);
    if (index < 0) vb::Raise(vb::kInvalidPropertyValue);
    // tabIndex_ is not set here; the change is handed to the form, since the tab order is shared
    // by its controls.
    form_.TabIndexChanged(*this, index);
}

bool Control::CanTakeFocus() const {
    // The members answer for the control and its containers. The window calls add the live state:
    // IsWindowVisible also looks at parent windows, so a control on a hidden form is refused.
    return (info().traits & kTakesFocus) && hwnd_ && VisibleInForm() && EnabledInForm() &&
           win::IsWindowVisible(hwnd_) && win::IsWindowEnabled(hwnd_);
}

void Control::SetFocus() {
    if (!CanTakeFocus()) vb::Raise(vb::kInvalidProcedureCall);
    // No member changes here. WM_SETFOCUS comes back to Message, which tells the form and raises
    // GotFocus.
    win::SetFocus(hwnd_);
}

void Control::Refresh() {
    Invalidate();
    // A windowless control is repainted through the window that draws it: its container's, or the
    // form's when container_ is null.
    if (const win::HWND hwnd = hwnd_ ? hwnd_ : form_.WindowOf(container_)) gdi::UpdateWindow(hwnd);
}

void Control::ZOrder(int position) {
    // 0 brings the control to the front and 1 sends it to the back. The check comes first, so a
    // bad position is refused for a windowless control too, which otherwise ignores the call.
    if (position != 0 && position != 1) vb::Raise(vb::kInvalidProcedureCall);
    if (!(info().traits & kHasWindow)) return;
    if (!hwnd_) vb::Raise(vb::kInvalidProcedureCall);  // in Design, before the windows are made
    win::SetWindowPos(hwnd_, position == 0 ? win::HWND_TOP : win::HWND_BOTTOM, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    // Each window keeps its own surface, which the screen is composed from in z-order: nothing
    // needs painting again.
}

void Control::Invalidate() {
    // A window that does not show is not painted: it paints its look when it shows.
    if (hwnd_) {
        if (win::IsWindowVisible(hwnd_)) gdi::InvalidateRect(hwnd_, std::nullopt, false);
        return;
    }
    // A windowless control is drawn by the window it sits in.
    if (!(info().traits & kHasGeometry)) return;
    // left_ and top_ are relative to this same window, so the rectangle needs no offsets from
    // containers further out.
    const win::HWND container = form_.WindowOf(container_);
    if (container && win::IsWindowVisible(container))
        gdi::InvalidateRect(
            container,
            win::RECT{TwipsToPixelsX(left_), TwipsToPixelsY(top_), TwipsToPixelsX(left_ + width_),
                      TwipsToPixelsY(top_ + height_)},
            false);
}

void Control::AfterLoad() {}

bool Control::UserKey(int, int) {
    return false;
}

bool Control::UserChar(int) {
    return false;
}

void Control::AccessKeyPressed() {
    // Asking first makes the access key of a hidden or disabled control do nothing, where SetFocus
    // alone would raise an error.
    if (CanTakeFocus()) SetFocus();
}

// Window.

void Control::CreateWindowFor() {
    // A second call does nothing, so the existing window is neither replaced nor leaked.
    if (!(info().traits & kHasWindow) || hwnd_) return;
    EnsureWindowClass(info().windowClass);
    // This becomes the parent, so a container needs its window before the controls inside it get
    // theirs.
    const win::HWND parent = form_.WindowOf(container_);
    win::StyleBits style = win::WS_CHILD | win::WS_CLIPSIBLINGS | WindowStyle();
    // Both states may have been set while there was no window, so the style has to carry them in.
    if (visible_) style |= win::WS_VISIBLE;
    if (!enabled_) style |= win::WS_DISABLED;
    const int x = TwipsToPixelsX(left_), y = TwipsToPixelsY(top_);
    hwnd_ =
        win::CreateWindow({.className = std::u16string(info().windowClass),
                           .title = WindowTitle(),
                           .style = style,
                           .rect = {x, y, x + TwipsToPixelsX(width_), y + TwipsToPixelsY(height_)},
                           .parent = parent});
    // From here on ControlWindowProc can find the control.
    if (hwnd_) win::SetWindowUserData(hwnd_, reinterpret_cast<std::intptr_t>(this));
}

void Control::WindowGone() {
    // Only forgets the handle of a window that no longer exists, which leaves the destructor
    // nothing to destroy.
    hwnd_ = 0;
}

void Control::ApplyWindowPosition() {
    if (!hwnd_) return;
    const int x = TwipsToPixelsX(left_), y = TwipsToPixelsY(top_);
    win::MoveWindow(hwnd_, x, y, TwipsToPixelsX(width_), TwipsToPixelsY(height_));
}

void Control::ApplyWindowVisibility() {
    // SW_SHOWNA shows the window without activating it, so making a control visible does not move
    // the focus.
    if (hwnd_) win::ShowWindow(hwnd_, visible_ ? win::SW_SHOWNA : win::SW_HIDE);
}

win::LRESULT Control::Message(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    Form::EventScope scope(form_);
    // A local copy gives EndPaint the same handle as BeginPaint even if hwnd_ changes in between.
    const win::HWND hwnd = hwnd_;
    switch (message) {
        case gdi::WM_PAINT: {
            gdi::PAINTSTRUCT paint;
            if (auto dc = gdi::BeginPaint(hwnd, paint)) {
                Paint(*dc);
                // Windowless controls are drawn after the container's own look, and so on top of
                // it.
                if (info().traits & kIsContainer) PaintWindowless(form_, this, *dc);
            }
            gdi::EndPaint(hwnd, paint);
            return 0;
        }
        case win::WM_SHOWWINDOW:
            // What changed in it while it was hidden was not painted.
            if (wParam) detail::PaintWindowTree(hwnd);
            return OnMessage(message, wParam, lParam);
        case win::WM_SETFOCUS:
            // The form and the derived class are told before GotFocus is raised, so the handler
            // runs when their state is up to date.
            form_.ControlGotFocus(*this);
            FocusChanged(true);
            Invalidate();
            Raise(GotFocus);
            return 0;
        case win::WM_KILLFOCUS:
            FocusChanged(false);
            Invalidate();
            Raise(LostFocus);
            return 0;
        case kMsgKeyDown:
        case kMsgSysKeyDown:
            // Keys go to the form and not straight to UserKey. The last argument marks a system
            // key, one pressed with Alt held.
            form_.RouteKeyDown(this, int(wParam), ShiftNow(), message == kMsgSysKeyDown);
            return 0;
        case kMsgKeyUp:
        case kMsgSysKeyUp:
            form_.RouteKeyUp(this, int(wParam), ShiftNow());
            return 0;
        default:
            if (MouseEventOf(message).action != MouseAction::None) {
                // A container's window takes the messages of the windowless controls in it.
                const win::POINT at{win::LowWord(lParam), win::HighWord(lParam)};
                Control* target =
                    (info().traits & kIsContainer) ? form_.WindowlessAt(this, at) : nullptr;
                if (!target) target = this;
                // A windowless target gets the point from its own corner, as a control with a
                // window would: (50, 40) in the container becomes (20, 30) for a control placed at
                // pixel (30, 10).
                target->Mouse(message, wParam, target == this ? at : target->PointFrom(at));
                return 0;
            }
            return OnMessage(message, wParam, lParam);
    }
}

void Control::Mouse(win::UINT message, win::WPARAM wParam, win::POINT at) {
    const auto [action, button] = MouseEventOf(message);
    const double x = PixelsToTwipsX(at.x), y = PixelsToTwipsY(at.y);
    switch (action) {
        case MouseAction::Move:
            detail::ToolTipPointerMoved(form_, this, ButtonsOf(wParam));
            // A drag needs a press that began on this control and a left button still down, so a
            // release that never arrived here does not leave it dragging. It runs before
            // MouseMove, whose handler then sees the moved state.
            if (pressed_ && (ButtonsOf(wParam) & kLeftButton) && form_.EventsOn()) UserDrag(at);
            Raise(MouseMove, ButtonsOf(wParam), ShiftNow(), x, y);
            return;
        case MouseAction::DoubleClick:
            // True means the control has dealt with the double click. Otherwise it counts as
            // another press, so fast clicking still raises MouseDown each time.
            if (UserDoubleClick(at)) return;
            [[fallthrough]];
        case MouseAction::Down:
            detail::ToolTipButtonPressed();
            if (button == kLeftButton) {
                pressed_ = true;
                // Focus moves before UserPress and MouseDown, so what a focus change sets off
                // comes ahead of the press.
                if (CanTakeFocus() && win::GetFocus() != hwnd_) SetFocus();
                // The form's event switch also holds back the control's own response: with events
                // off, a press does not move a slider.
                if (form_.EventsOn()) UserPress(at);
            }
            Raise(MouseDown, button, ShiftNow(), x, y);
            return;
        case MouseAction::Up: {
            // The control settles first, then MouseUp is raised, then the click follows. pressed_
            // is still needed here and is cleared below, before UserClick runs; the release of
            // another button leaves it set.
            if (button == kLeftButton && pressed_ && form_.EventsOn()) UserRelease(at);
            Raise(MouseUp, button, ShiftNow(), x, y);
            // A click is a press and a release on the same control.
            const bool clicked = button == kLeftButton && std::exchange(pressed_, false);
            if (clicked && form_.EventsOn()) UserClick(at);
            return;
        }
        case MouseAction::None:
            return;
    }
}

win::POINT Control::PointFrom(win::POINT inContainer) const {
    return {inContainer.x - TwipsToPixelsX(left_), inContainer.y - TwipsToPixelsY(top_)};
}

win::LRESULT Control::OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd_, message, wParam, lParam);
}

// Late binding.

com::Variant Control::Get(std::u16string_view property) const {
    com::Variant out;
    // The kind's own members are asked first, so GetOwn can give a shared name a meaning of its
    // own.
    if (GetOwn(property, out) || GetShared(property, out)) return out;
    vb::Raise(vb::kObjectDoesNotSupportMember);
}

void Control::Let(std::u16string_view property, const com::Variant& value) {
    // Name, Index and hWnd are missing from LetShared, so writing one that LetOwn does not take
    // ends in the same error as an unknown name.
    if (LetOwn(property, value) || LetShared(property, value)) return;
    vb::Raise(vb::kObjectDoesNotSupportMember);
}

bool Control::GetOwn(std::u16string_view, com::Variant&) const {
    return false;
}

bool Control::LetOwn(std::u16string_view, const com::Variant&) {
    return false;
}

bool Control::GetShared(std::u16string_view name, com::Variant& out) const {
    // A name counts only if the kind has the trait behind it: FontName on a kind without kHasFont
    // is not found, even though font_ exists in each control.
    const std::uint32_t traits = info().traits;
    if (IsMember(name, u"Name")) {
        out = com::Variant(std::u16string_view(name_));
    } else if (IsMember(name, u"Index")) {
        // Read through Index() and not index_, so a control outside an array raises error 343
        // instead of giving a negative number.
        out = com::Variant(LONG(Index()));
    } else if (IsMember(name, u"Tag")) {
        out = com::Variant(std::u16string_view(tag_));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Left")) {
        out = com::Variant(LONG(left_));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Top")) {
        out = com::Variant(LONG(top_));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Width")) {
        out = com::Variant(LONG(width_));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Height")) {
        out = com::Variant(LONG(height_));
    } else if ((traits & kHasVisible) && IsMember(name, u"Visible")) {
        out = com::Variant(visible_);
    } else if ((traits & kHasEnabled) && IsMember(name, u"Enabled")) {
        out = com::Variant(enabled_);
    } else if ((traits & kHasFont) && IsMember(name, u"FontName")) {
        out = com::Variant(std::u16string_view(font_.Name));
    } else if ((traits & kHasFont) && IsMember(name, u"FontSize")) {
        out = com::Variant(font_.Size);
    } else if ((traits & kHasFont) && IsMember(name, u"FontBold")) {
        out = com::Variant(font_.Bold);
    } else if ((traits & kHasFont) && IsMember(name, u"FontItalic")) {
        out = com::Variant(font_.Italic);
    } else if ((traits & kHasFont) && IsMember(name, u"FontUnderline")) {
        out = com::Variant(font_.Underline);
    } else if ((traits & kHasFont) && IsMember(name, u"FontStrikethru")) {
        out = com::Variant(font_.Strikethrough);
    } else if ((traits & kHasGeometry) && IsMember(name, u"MousePointer")) {
        out = com::Variant(LONG(mousePointer_));
    } else if ((traits & kHasColours) && IsMember(name, u"ForeColor")) {
        out = com::Variant(LONG(foreColor_));
    } else if ((traits & kHasColours) && IsMember(name, u"BackColor")) {
        out = com::Variant(LONG(backColor_));
    } else if ((traits & kHasTabIndex) && IsMember(name, u"TabIndex")) {
        out = com::Variant(LONG(tabIndex_));
    } else if ((traits & kTakesFocus) && IsMember(name, u"TabStop")) {
        out = com::Variant(tabStop_);
    } else if ((traits & kHasToolTip) && IsMember(name, u"ToolTipText")) {
        out = com::Variant(std::u16string_view(toolTip_));
    } else if ((traits & kHasWindow) && IsMember(name, u"hWnd")) {
        out = com::Variant(LONG(hwnd_));
    } else {
        return false;
    }
    return true;
}

bool Control::LetShared(std::u16string_view name, const com::Variant& value) {
    const std::uint32_t traits = info().traits;
    if (IsMember(name, u"Tag")) {
        tag_ = value.ToString();
    } else if ((traits & kHasGeometry) && IsMember(name, u"Left")) {
        Left(LongOf(value));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Top")) {
        Top(LongOf(value));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Width")) {
        Width(LongOf(value));
    } else if ((traits & kHasGeometry) && IsMember(name, u"Height")) {
        const int height = LongOf(value);
        // Move silently fits a height, but a late-bound write that would be altered is refused. If
        // FittedHeight turns 300 into 315, writing 300 raises error 383 and writing 315 passes.
        if (FittedHeight(height) != height) vb::Raise(383, {}, u"'Height' property is read-only");
        Height(height);
    } else if ((traits & kHasVisible) && IsMember(name, u"Visible")) {
        Visible(BoolOf(value));
    } else if ((traits & kHasEnabled) && IsMember(name, u"Enabled")) {
        Enabled(BoolOf(value));
    } else if ((traits & kHasFont) && IsMember(name, u"FontName")) {
        // Each font member is changed on a copy that is then set whole, so the write passes
        // through SetFont with its FontChanged and repaint.
        Font f = font_;
        f.Name = value.ToString();
        SetFont(f);
    } else if ((traits & kHasFont) && IsMember(name, u"FontSize")) {
        Font f = font_;
        f.Size = value.ToDouble(f.Size);
        SetFont(f);
    } else if ((traits & kHasFont) && IsMember(name, u"FontBold")) {
        Font f = font_;
        f.Bold = BoolOf(value);
        SetFont(f);
    } else if ((traits & kHasFont) && IsMember(name, u"FontItalic")) {
        Font f = font_;
        f.Italic = BoolOf(value);
        SetFont(f);
    } else if ((traits & kHasFont) && IsMember(name, u"FontUnderline")) {
        Font f = font_;
        f.Underline = BoolOf(value);
        SetFont(f);
    } else if ((traits & kHasFont) && IsMember(name, u"FontStrikethru")) {
        Font f = font_;
        f.Strikethrough = BoolOf(value);
        SetFont(f);
    } else if ((traits & kHasGeometry) && IsMember(name, u"MousePointer")) {
        MousePointer(LongOf(value));
    } else if ((traits & kHasColours) && IsMember(name, u"ForeColor")) {
        // The system-colour flag is the top bit, so such a colour arrives as a negative LONG; the
        // conversion keeps its bits.
        ForeColor(OLE_COLOR(LongOf(value)));
    } else if ((traits & kHasColours) && IsMember(name, u"BackColor")) {
        BackColor(OLE_COLOR(LongOf(value)));
    } else if ((traits & kHasTabIndex) && IsMember(name, u"TabIndex")) {
        TabIndex(LongOf(value));
    } else if ((traits & kTakesFocus) && IsMember(name, u"TabStop")) {
        TabStop(BoolOf(value));
    } else if ((traits & kHasToolTip) && IsMember(name, u"ToolTipText")) {
        ToolTipText(value.ToString());
    } else {
        return false;
    }
    return true;
}

}  // namespace vl::forms
