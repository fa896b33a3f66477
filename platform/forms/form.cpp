/*
 * Runs a form's life: Load takes it from Unloaded through Designing to Loaded, and UnloadFor takes
 * it back after asking the form's handlers. Window messages pass from FormWindowProc through
 * FormAccess to OnMessage, which turns them into events, focus moves and key routing. Handlers may
 * unload or reload the form they run in, so code that goes on after one checks state_, generation_
 * or EventsOn() again. Controls removed while an event is in progress wait in unloaded_ instead of
 * being freed. Property accessors go through EnsureLoaded(), and geometry is read from the live
 * window while there is one.
 */
#include "platform/forms/form.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/desktop/screen.h"
#include "platform/forms/buttons.h"
#include "platform/forms/keys.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/picture.h"
#include "platform/forms/shown_painting.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tool_tip.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::forms {

namespace {

// The session is ending (log-off, shut-down); the answer TRUE lets it end.
constexpr win::UINT kMsgQueryEndSession = 0x0011;

win::LRESULT FormWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam) {
    // The form's address is stored in the window's user data once the window is made; until then,
    // messages get the default handling.
    auto* form = reinterpret_cast<Form*>(win::GetWindowUserData(hwnd));
    if (!form) return win::DefWindowProc(hwnd, message, wParam, lParam);
    return FormAccess::Message(*form, message, wParam, lParam);
}

struct FormStyles {
    win::StyleBits style;
    win::StyleBits exStyle;
};

// Works from the properties alone, so CreateFormWindow and ApplyStyles get the same answer. The
// border picks the base style, and later steps take bits away or add them. WS_CAPTION is WS_BORDER
// and WS_DLGFRAME together, so clearing it and putting one of them back leaves a border without a
// caption bar.
FormStyles StylesFor(FormBorderStyle border, bool controlBox, bool showInTaskbar, bool topmost,
                     bool noCaption) {
    using namespace win;
    FormStyles s{};
    switch (border) {
        case kBorderNone:
            s.style = WS_POPUP;
            break;
        case kBorderFixedSingle:
            s.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            break;
        case kBorderSizable:
            s.style = WS_OVERLAPPEDWINDOW;
            break;
        case kBorderFixedDialog:
            s.style = WS_CAPTION | WS_SYSMENU;
            s.exStyle = WS_EX_DLGMODALFRAME;
            break;
        case kBorderFixedToolWindow:
            s.style = WS_CAPTION | WS_SYSMENU;
            s.exStyle = WS_EX_TOOLWINDOW;
            break;
        case kBorderSizableToolWindow:
            s.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            s.exStyle = WS_EX_TOOLWINDOW;
            break;
    }
    if (!controlBox) s.style &= ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // No caption text and no control box: the language leaves out the caption bar and keeps the
    // border (a thin line for the single border, the dialog frame for the others).
    if (noCaption && !controlBox && border != kBorderNone && border != kBorderSizable &&
        border != kBorderSizableToolWindow)
        s.style =
            (s.style & ~WS_CAPTION) | (border == kBorderFixedSingle ? WS_BORDER : WS_DLGFRAME);
    if (showInTaskbar && border != kBorderNone) s.exStyle |= WS_EX_APPWINDOW;
    if (topmost) s.exStyle |= WS_EX_TOPMOST;
    s.style |= WS_CLIPCHILDREN;
    return s;
}

bool Usable(const CommandButton* button) {
    return button && button->VisibleInForm() && button->EnabledInForm();
}

}  // namespace

win::LRESULT FormAccess::Message(Form& form, win::UINT message, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    return form.OnMessage(message, wParam, lParam);
}

void RaiseNoSuchControl(std::u16string_view) {
    vb::Raise(vb::kObjectDoesNotSupportMember);
}

Form::Form(std::u16string name) : name_(std::move(name)) {
    props_.caption = name_;
}

Form::~Form() {
    unloading_ = true;
    if (hwnd_) {
        // hwnd_ is zeroed before the window is destroyed, so code run by the destruction's
        // messages finds no window to use.
        const win::HWND hwnd = std::exchange(hwnd_, 0);
        win::DestroyWindow(hwnd);
        for (auto& c : controls_)
            c->WindowGone();
    }
}

// Answers whether Form_Terminate ran; after Abandon it is withheld.
bool Form::Terminate() {
    if (abandoned_) return false;
    Form_Terminate();
    return true;
}

// Loading and unloading.

void Form::Load() {
    if (state_ != State::Unloaded) return;
    auto self = shared_from_this();  // a form is made by New<T>
    // Controls of an earlier load are freed only with no event in progress, as one of them may
    // still be on the call stack.
    if (eventDepth_ == 0) unloaded_.clear();
    state_ = State::Designing;
    // Tells this load from earlier ones. UnloadFor and RunModalLoop compare it to notice a form
    // that was unloaded and loaded again meanwhile, when state_ reads Loaded both times.
    ++generation_;
    abandoned_ = false;
    // Each load starts from the defaults, so nothing set during an earlier load carries over into
    // Design().
    props_ = Properties{};
    props_.caption = name_;
    wiring_.clear();
    tabOrder_.clear();
    activeControl_ = nullptr;
    defaultButton_ = cancelButton_ = nullptr;
    try {
        Design();
        // The form's window comes before those of the controls, which are made only now, after
        // Design() has handed them all over.
        CreateFormWindow();
        for (auto& c : controls_)
            c->CreateWindowFor();
        PlaceAtStart();
    } catch (...) {
        DestroyEverything();
        state_ = State::Unloaded;
        throw;
    }
    detail::AddLoadedForm(self);
    // Set before Form_Load, so that the handler meets a loaded form and may show it or unload it
    // again.
    state_ = State::Loaded;
    for (auto& c : controls_)
        c->AfterLoad();
    EventScope scope(*this);
    Form_Load();
}

// Takes ownership of a control during Design(); its name and index together must be new to the
// form. The tab index is the control's position in tabOrder_, so the first one with that trait
// gets 0. FittedHeight may replace the height asked for.
void Form::Adopt(std::unique_ptr<Control> control, Placement placement) {
    if (state_ != State::Designing) vb::Raise(vb::kInvalidProcedureCall);
    Control& c = *control;
    if (FindControl(c.Name(), c.index_)) vb::Raise(vb::kObjectAlreadyLoaded);
    c.left_ = placement.left;
    c.top_ = placement.top;
    c.width_ = placement.width;
    c.height_ = c.FittedHeight(placement.height);
    // UnloadElement refuses controls that carry this mark.
    c.designed_ = true;
    if (c.info().traits & kHasTabIndex) {
        c.tabIndex_ = static_cast<int>(tabOrder_.size());
        tabOrder_.push_back(&c);
    }
    controls_.push_back(std::move(control));
    // WireArray connects the elements that exist when it is called and remembers the wiring for
    // later ones, which get it here or in LoadElement. Either order of calls thus connects an
    // element once.
    for (const auto& [name, wire] : wiring_)
        if (c.InArray() && text::EqualsNoCase(name, c.Name())) wire(c);
}

void Form::WireArray(std::u16string_view name, std::function<void(Control&)> wire) {
    for (auto& c : controls_)
        if (c->InArray() && text::EqualsNoCase(name, c->Name())) wire(*c);
    wiring_.emplace_back(std::u16string(name), std::move(wire));
}

// Adds an element to a control array at run time, made from `model`. Adopt leaves the window to
// Load, but here it is made at once, after the wiring. The element starts hidden and without the
// designed_ mark, so UnloadElement accepts it.
Control& Form::LoadElement(const Control& model, int index) {
    std::unique_ptr<Control> made = model.MakeSibling();
    Control& c = *made;
    c.SetArrayIndex(index);
    c.visible_ = false;
    c.designed_ = false;
    c.hwnd_ = 0;
    if (c.info().traits & kHasTabIndex) {
        c.tabIndex_ = static_cast<int>(tabOrder_.size());
        tabOrder_.push_back(&c);
    }
    controls_.push_back(std::move(made));
    for (const auto& [name, wire] : wiring_)
        if (text::EqualsNoCase(name, c.Name())) wire(c);
    c.CreateWindowFor();
    c.AfterLoad();
    return c;
}

void Form::UnloadElement(Control& element) {
    if (element.designed_) vb::Raise(vb::kCannotUnloadDesignTimeControl);
    // Runs while the control is still in the form's lists. The pointers cleared after it do not
    // own the control and would dangle once it is freed.
    element.Unloading();
    if (activeControl_ == &element) activeControl_ = nullptr;
    if (defaultButton_ == &element) defaultButton_ = nullptr;
    if (cancelButton_ == &element) cancelButton_ = nullptr;
    RemoveFromTabOrder(element);
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [&](const auto& c) { return c.get() == &element; });
    if (it == controls_.end()) return;
    std::unique_ptr<Control> gone = std::move(*it);
    controls_.erase(it);
    if (gone->hwnd_) {
        const win::HWND hwnd = std::exchange(gone->hwnd_, 0);
        // With the user data at 0, messages sent during DestroyWindow no longer lead to the
        // control.
        win::SetWindowUserData(hwnd, 0);
        win::DestroyWindow(hwnd);
    }
    // An element can be unloaded from within its own event, so while one is in progress the object
    // is kept; otherwise it is freed on return.
    if (eventDepth_ > 0) unloaded_.push_back(std::move(gone));
}

// Asks Form_QueryUnload and then Form_Unload, and destroys the form only if both leave cancel at
// 0. False means that a handler refused, or that the form was not loaded or already being
// destroyed. True means that the load it was called for is gone, even when a handler ended it
// through a nested call.
bool Form::UnloadFor(UnloadMode mode) {
    if (state_ != State::Loaded || unloading_) return false;
    auto self = shared_from_this();
    const std::uint64_t generation = generation_;
    {
        EventScope scope(*this);
        int cancel = 0;
        Form_QueryUnload(cancel, mode);
        if (cancel != 0) return false;
        // The handler may have unloaded the form and even loaded it afresh; going on would destroy
        // the new load.
        if (state_ != State::Loaded || generation != generation_) return true;
        Form_Unload(cancel);
        if (cancel != 0) return false;
        if (state_ != State::Loaded || generation != generation_) return true;
    }
    for (auto& c : controls_)
        c->Unloading();
    if (state_ != State::Loaded || generation != generation_) return true;
    // Makes a nested UnloadFor, started by messages of the destruction, return at once.
    unloading_ = true;
    DestroyEverything();
    state_ = State::Unloaded;
    unloading_ = false;
    detail::RemoveLoadedForm(this);
    return true;
}

// Tears the form down without Form_QueryUnload or Form_Unload, and makes Terminate withhold its
// event as well.
void Form::Abandon() {
    abandoned_ = true;
    unloading_ = true;
    DestroyEverything();
    state_ = State::Unloaded;
    unloading_ = false;
}

// Shared by a failed Load, UnloadFor and Abandon; the caller sets state_ afterwards. The form's
// window goes first, then each control is told that its window is gone. The controls pass through
// unloaded_, which is emptied here only with no event in progress, so a handler's own control
// outlives the handler.
void Form::DestroyEverything() {
    if (hwnd_) {
        const win::HWND hwnd = std::exchange(hwnd_, 0);
        win::ShowWindow(hwnd, win::SW_HIDE);
        win::DestroyWindow(hwnd);
    }
    for (auto& c : controls_)
        c->WindowGone();
    tabOrder_.clear();
    activeControl_ = nullptr;
    defaultButton_ = cancelButton_ = nullptr;
    for (auto& c : controls_)
        unloaded_.push_back(std::move(c));
    controls_.clear();
    if (eventDepth_ == 0) unloaded_.clear();
}

// The window.

void Form::CreateFormWindow() {
    win::RegisterClass({.name = std::u16string(kFormClass), .proc = FormWindowProc});
    const FormStyles s = StylesFor(props_.border, props_.controlBox, props_.showInTaskbar,
                                   props_.topmost, props_.caption.empty());
    const int x = TwipsToPixelsX(props_.left), y = TwipsToPixelsY(props_.top);
    hwnd_ = win::CreateWindow(
        {.className = std::u16string(kFormClass),
         .title = props_.caption,
         .style = s.style | (props_.enabled ? 0 : win::WS_DISABLED),
         .exStyle = s.exStyle,
         .rect = {x, y, x + TwipsToPixelsX(props_.width), y + TwipsToPixelsY(props_.height)}});
    if (!hwnd_) vb::Raise(vb::kOutOfMemory);
    win::SetWindowUserData(hwnd_, reinterpret_cast<std::intptr_t>(this));
}

void Form::PlaceAtStart() {
    // Centring on the owner waits for Show, where the owner is known.
    if (props_.startUp == kStartCenterScreen) CenterOnScreen();
}

void Form::DockAligned() {
    for (auto& c : controls_)
        if (auto* box = dynamic_cast<PictureBox*>(c.get()); box && !box->Container()) box->Dock();
}

void Form::ApplyStyles() {
    if (!hwnd_) return;
    const FormStyles s = StylesFor(props_.border, props_.controlBox, props_.showInTaskbar,
                                   props_.topmost, props_.caption.empty());
    // StylesFor knows nothing of these two bits as the window has them now; without them a change
    // of border would hide a visible form.
    const win::StyleBits keep = win::GetWindowStyle(hwnd_) & (win::WS_VISIBLE | win::WS_DISABLED);
    win::SetWindowStyle(hwnd_, s.style | keep);
    win::SetWindowExStyle(hwnd_, s.exStyle & ~win::WS_EX_TOPMOST);
}

win::HWND Form::WindowOf(const Control* container) const {
    return container ? container->hWnd() : hwnd_;
}

win::LRESULT Form::OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    EventScope scope(*this);
    const win::HWND hwnd = hwnd_;
    switch (message) {
        case win::WM_CLOSE:
            // The default handling would destroy the window without asking the form's handlers, so
            // it is not called even when the unload is refused.
            UnloadFor(kFormControlMenu);
            return 0;
        case kMsgQueryEndSession:
            // The user's session is ending: the form unloads now, or answers FALSE to keep it.
            return UnloadFor(kAppWindows) ? 1 : 0;
        case win::WM_ACTIVATE:
            gdi::InvalidateRect(hwnd, std::nullopt, false);  // the caption bar's colour
            if (!EventsOn()) return 0;
            if (wParam == win::WA_INACTIVE)
                Form_Deactivate();
            else
                Form_Activate();
            return 0;
        case gdi::WM_PAINT:
            PaintForm();
            return 0;
        case win::WM_SHOWWINDOW:
            // Its controls' looks that changed while it was hidden were not painted.
            if (wParam) detail::PaintWindowTree(hwnd);
            return win::DefWindowProc(hwnd, message, wParam, lParam);
        case win::WM_SETFOCUS:
            if (EventsOn()) FocusFirstControl();
            return 0;
        case win::WM_SIZE:
            // Docking comes first, so that Form_Resize finds the picture boxes already in their
            // new places.
            DockAligned();
            if (EventsOn()) Form_Resize();
            return 0;
        case kMsgKeyDown:
        case kMsgSysKeyDown:
            RouteKeyDown(nullptr, int(wParam), ShiftNow(), message == kMsgSysKeyDown);
            return 0;
        case kMsgKeyUp:
        case kMsgSysKeyUp:
            RouteKeyUp(nullptr, int(wParam), ShiftNow());
            return 0;
        default:
            if (MouseEventOf(message).action != MouseAction::None) {
                if (EventsOn())
                    OnMouse(message, wParam, {win::LowWord(lParam), win::HighWord(lParam)});
                return 0;
            }
            return win::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The pointer over a label or an image is over the form's window: the control under it gets the
// message (a disabled one lets it through to the form); elsewhere the form's own events run.
void Form::OnMouse(win::UINT message, win::WPARAM wParam, win::POINT at) {
    if (!win::GetClientRect(hwnd_).Contains(at)) return;  // the frame or caption bar
    if (Control* c = WindowlessAt(nullptr, at)) {
        c->Mouse(message, wParam, c->PointFrom(at));
        return;
    }
    const auto [action, button] = MouseEventOf(message);
    const double x = PixelsToTwipsX(at.x), y = PixelsToTwipsY(at.y);
    switch (action) {
        case MouseAction::Move:
            detail::ToolTipPointerMoved(*this, nullptr, ButtonsOf(wParam));
            Form_MouseMove(ButtonsOf(wParam), ShiftNow(), x, y);
            return;
        case MouseAction::DoubleClick:
            // The second press of a double click arrives as this message alone; clearing pressed_
            // keeps its release from raising Form_Click again.
            pressed_ = false;
            Form_DblClick();
            return;
        case MouseAction::Down:
            detail::ToolTipButtonPressed();
            if (button == kLeftButton) pressed_ = true;
            Form_MouseDown(button, ShiftNow(), x, y);
            return;
        case MouseAction::Up:
            Form_MouseUp(button, ShiftNow(), x, y);
            // A click needs the left button's press on the form too; a release whose press went
            // elsewhere gives only Form_MouseUp. The flag is cleared before Form_Click runs.
            if (button == kLeftButton && std::exchange(pressed_, false) && EventsOn()) Form_Click();
            return;
        case MouseAction::None:
            return;
    }
}

Control* Form::WindowlessAt(const Control* container, win::POINT at) {
    // The last made is on top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control& c = **it;
        // Looks only at controls directly in `container` that have a place but no window of their
        // own; those with a window get their mouse messages there.
        if (c.Container() != container || (c.info().traits & (kHasWindow | kNoMouse)) ||
            !(c.info().traits & kHasGeometry) || !c.Visible() || !c.Enabled())
            continue;
        const win::POINT inside = c.PointFrom(at);
        if (inside.x >= 0 && inside.y >= 0 && inside.x < TwipsToPixelsX(c.Width()) &&
            inside.y < TwipsToPixelsY(c.Height()))
            return &c;
    }
    return nullptr;
}

// Showing.

void Form::Show(ShowStyle style, Form* owner) {
    // Keeps the form alive if its last other holder lets go during Form_Load or the modal loop.
    auto self = shared_from_this();
    EnsureLoaded();
    if (state_ != State::Loaded) return;  // unloaded by its own Form_Load
    const bool visible = win::IsWindowVisible(hwnd_);
    if (style == kModal && visible) vb::Raise(vb::kFormAlreadyDisplayed);
    // While a modal loop runs on this thread, a hidden form may appear modeless only if it is in a
    // modal loop of its own.
    if (style == kModeless && !visible && detail::ModalLoopsOfThisThread() > 0 && modalDepth_ == 0)
        vb::Raise(vb::kCannotShowNonModalForm);
    if (owner && owner != this) {
        modalOwner_ = owner;
        if (props_.startUp == kStartCenterOwner) CenterOn(*owner);
    }
    if (style == kModeless) {
        win::ShowWindow(hwnd_, win::SW_SHOW);
        if (!win::IsChild(hwnd_, win::GetFocus())) FocusFirstControl();
        return;
    }
    // Modal: every other enabled form of this thread is disabled until the form goes.
    std::vector<std::shared_ptr<Form>> disabled;
    for (const auto& f : Forms()) {
        if (f.get() == this || !f->hwnd_) continue;
        if (win::GetWindowThreadProcessId(f->hwnd_).thread != win::CurrentThreadId()) continue;
        // Only forms found enabled are remembered, so nested loops undo just their own work: if A
        // shows B and B shows C, A is already disabled when C appears, and the end of C's loop
        // enables B alone. props_.enabled is not touched, so Enabled() keeps giving the form's own
        // setting.
        if (win::IsWindowEnabled(f->hwnd_)) {
            win::EnableWindow(f->hwnd_, false);
            disabled.push_back(f);
        }
    }
    ++detail::ModalLoopsOfThisThread();
    ++modalDepth_;
    win::ShowWindow(hwnd_, win::SW_SHOW);
    if (!win::IsChild(hwnd_, win::GetFocus())) FocusFirstControl();
    RunModalLoop();
    --modalDepth_;
    --detail::ModalLoopsOfThisThread();
    // Done before the owner comes to the front, as a disabled window takes no input. A form
    // unloaded during the loop has no window and is passed over.
    for (const auto& f : disabled)
        if (f->hwnd_) win::EnableWindow(f->hwnd_, true);
    if (Form* o = std::exchange(modalOwner_, nullptr);
        o && o->hwnd_ && win::IsWindowVisible(o->hwnd_))
        win::SetForegroundWindow(o->hwnd_);
}

// Pumps messages until the form is unloaded, loaded afresh or no longer visible, so Hide is enough
// to make a modal Show return.
void Form::RunModalLoop() {
    const std::uint64_t generation = generation_;
    win::PumpUntil(
        [&] {
            return state_ != State::Loaded || generation != generation_ || !hwnd_ ||
                   !win::IsWindowVisible(hwnd_);
        },
        std::nullopt);
}

void Form::Hide() {
    EnsureLoaded();
    if (hwnd_) win::ShowWindow(hwnd_, win::SW_HIDE);
}

void Form::FocusFirstControl() {
    // The control that last had the focus gets it back if it can; otherwise the search starts at
    // the front of the tab order.
    if (activeControl_ && activeControl_->CanTakeFocus()) {
        activeControl_->SetFocus();
        return;
    }
    if (Control* first = NextInTabOrder(nullptr, false)) first->SetFocus();
}

// Focus, tab order and keys.

Control* Form::ActiveControl() {
    EnsureLoaded();
    return activeControl_;
}

void Form::ControlGotFocus(Control& control) {
    activeControl_ = &control;
}

// Walks tabOrder_ as a ring and returns the first other control that is a tab stop and can take
// the focus, or null after one full round. With no `from`, the start value makes the first step
// land on an end: forwards -1 + 1 = 0; backwards, with three controls, 0 - 1 = -1 wraps to 2. The
// second "+ count" is needed because % keeps the minus sign.
Control* Form::NextInTabOrder(Control* from, bool backwards) {
    const int count = static_cast<int>(tabOrder_.size());
    if (count == 0) return nullptr;
    int start = backwards ? 0 : -1;
    if (from) {
        auto it = std::find(tabOrder_.begin(), tabOrder_.end(), from);
        if (it != tabOrder_.end()) start = static_cast<int>(it - tabOrder_.begin());
    }
    for (int step = 1; step <= count; ++step) {
        const int i = ((start + (backwards ? -step : step)) % count + count) % count;
        Control* c = tabOrder_[i];
        if (c != from && c->TabStop() && c->CanTakeFocus()) return c;
    }
    return nullptr;
}

// Moves the control within tabOrder_ and renumbers them all, so that tabIndex_ stays equal to the
// position. The upper limit is taken after the removal: among four controls, index 10 becomes 3,
// the last place. A control that is not in the order is left alone.
void Form::TabIndexChanged(Control& control, int index) {
    auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
    if (it == tabOrder_.end()) return;
    tabOrder_.erase(it);
    index = std::min(index, static_cast<int>(tabOrder_.size()));
    tabOrder_.insert(tabOrder_.begin() + index, &control);
    for (int i = 0; i < static_cast<int>(tabOrder_.size()); ++i)
        tabOrder_[i]->tabIndex_ = i;
}

void Form::RemoveFromTabOrder(Control& control) {
    auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
    if (it == tabOrder_.end()) return;
    tabOrder_.erase(it);
    for (int i = 0; i < static_cast<int>(tabOrder_.size()); ++i)
        tabOrder_[i]->tabIndex_ = i;
}

// Keeps one default button at most: the one replaced loses its own flag, and null leaves the form
// with none.
void Form::SetDefaultButton(CommandButton* button) {
    if (defaultButton_ && defaultButton_ != button) defaultButton_->default_ = false;
    defaultButton_ = button;
}

void Form::SetCancelButton(CommandButton* button) {
    if (cancelButton_ && cancelButton_ != button) cancelButton_->cancel_ = false;
    cancelButton_ = button;
}

CommandButton* Form::DefaultButton() {
    EnsureLoaded();
    return defaultButton_;
}

CommandButton* Form::CancelButton() {
    EnsureLoaded();
    return cancelButton_;
}

// Offers a key in a fixed order: the form's handler if keyPreview is on, the control's handler,
// Alt combinations, the form's Tab, Return and Escape, the control's own handling, and last the
// character it types. A handler swallows the key by setting keyCode to 0. EventsOn() is asked
// after each handler, which may have unloaded the form. `control` is null for keys that reach the
// form's own window.
void Form::RouteKeyDown(Control* control, int keyCode, int shift, bool alt) {
    EventScope scope(*this);
    if (!EventsOn()) return;
    if (alt) shift |= kAltMask;
    if (props_.keyPreview) {
        Form_KeyDown(keyCode, shift);
        if (keyCode == 0 || !EventsOn()) return;
    }
    if (control) {
        control->Raise(control->KeyDown, keyCode, shift);
        if (keyCode == 0 || !EventsOn()) return;
    }
    // Alt combinations all end in this block, so they type no character. Alt+F4 unloads in the
    // same mode as the close box; for an access key, the first match in the order of creation
    // wins.
    if (shift & kAltMask) {
        if (keyCode == vbKeyF4) {
            UnloadFor(kFormControlMenu);
            return;
        }
        const char16_t key = text::Upper(char16_t(keyCode));
        for (auto& c : controls_) {
            if (text::Upper(c->AccessKey()) == key && c->VisibleInForm() && c->EnabledInForm()) {
                c->AccessKeyPressed();
                return;
            }
        }
        return;
    }
    switch (keyCode) {
        case vbKeyTab:
            // Ctrl+Tab is left to the control. Any other Tab ends here, even with nowhere to go,
            // so it does not become a character.
            if (!(shift & kCtrlMask)) {
                if (Control* next = NextInTabOrder(control, (shift & kShiftMask) != 0))
                    next->SetFocus();
                return;
            }
            break;
        case vbKeyReturn:
            // Return goes on to the control if it wants the key itself, or if the default button
            // is missing, hidden or disabled.
            if (!(control && control->WantsReturn()) && Usable(defaultButton_)) {
                defaultButton_->Pressed();
                return;
            }
            break;
        case vbKeyEscape:
            if (!(control && control->WantsEscape()) && Usable(cancelButton_)) {
                cancelButton_->Pressed();
                return;
            }
            break;
        default:
            break;
    }
    // A key that the control has used up types no character.
    if (control && control->UserKey(keyCode, shift)) return;
    if (const int ch = CharOfKey(keyCode, shift); ch != 0 && EventsOn()) RouteChar(control, ch);
}

void Form::RouteKeyUp(Control* control, int keyCode, int shift) {
    EventScope scope(*this);
    if (!EventsOn()) return;
    if (props_.keyPreview) {
        Form_KeyUp(keyCode, shift);
        if (keyCode == 0 || !EventsOn()) return;
    }
    if (control) control->Raise(control->KeyUp, keyCode, shift);
}

// The form's handler, with keyPreview on, and then the control's may swallow the character by
// setting it to 0 or put another in its place; UserChar gets what they leave.
void Form::RouteChar(Control* control, int keyAscii) {
    EventScope scope(*this);
    if (!EventsOn()) return;
    if (props_.keyPreview) {
        Form_KeyPress(keyAscii);
        if (keyAscii == 0 || !EventsOn()) return;
    }
    if (control) {
        control->Raise(control->KeyPress, keyAscii);
        if (keyAscii == 0 || !EventsOn()) return;
        control->UserChar(keyAscii);
    }
}

// Controls.

std::vector<Control*> Form::Controls() {
    EnsureLoaded();
    std::vector<Control*> all;
    for (auto& c : controls_)
        all.push_back(c.get());
    return all;
}

// Unlike Controls(), this does not load the form, so it may find no controls.
std::vector<Control*> Form::ControlsNow() const {
    std::vector<Control*> all;
    for (const auto& c : controls_)
        all.push_back(c.get());
    return all;
}

Control* Form::FindControl(std::u16string_view name, int index) {
    EnsureLoaded();
    for (auto& c : controls_)
        if (c->index_ == index && text::EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// Properties.

std::u16string Form::Caption() {
    EnsureLoaded();
    return props_.caption;
}

void Form::Caption(std::u16string_view caption) {
    EnsureLoaded();
    // StylesFor asks only whether the caption is empty, so a change from one text to another needs
    // no new styles.
    const bool barChanges = props_.caption.empty() != caption.empty();
    props_.caption = caption;
    if (hwnd_) {
        win::SetWindowText(hwnd_, caption);
        if (barChanges) ApplyStyles();
        gdi::InvalidateRect(hwnd_, std::nullopt, false);
    }
}

bool Form::Visible() {
    EnsureLoaded();
    return hwnd_ && (win::GetWindowStyle(hwnd_) & win::WS_VISIBLE);
}

void Form::Visible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

bool Form::Enabled() {
    EnsureLoaded();
    return props_.enabled;
}

void Form::Enabled(bool enabled) {
    EnsureLoaded();
    props_.enabled = enabled;
    if (hwnd_) win::EnableWindow(hwnd_, enabled);
}

int Form::Left() {
    EnsureLoaded();
    // The live window is asked first, as the user may have moved it since props_ was set; the
    // answer is converted from whole pixels.
    return hwnd_ ? PixelsToTwipsX(win::GetWindowRect(hwnd_).left) : props_.left;
}

int Form::Top() {
    EnsureLoaded();
    return hwnd_ ? PixelsToTwipsY(win::GetWindowRect(hwnd_).top) : props_.top;
}

int Form::Width() {
    EnsureLoaded();
    return hwnd_ ? PixelsToTwipsX(win::GetWindowRect(hwnd_).width()) : props_.width;
}

int Form::Height() {
    EnsureLoaded();
    return hwnd_ ? PixelsToTwipsY(win::GetWindowRect(hwnd_).height()) : props_.height;
}

void Form::Left(int twips) {
    Move(twips, Top());
}

void Form::Top(int twips) {
    Move(Left(), twips);
}

void Form::Width(int twips) {
    Move(Left(), Top(), twips);
}

void Form::Height(int twips) {
    Move(Left(), Top(), Width(), twips);
}

// Omitted sizes keep their present value, read from the live window and not from props_, which may
// be out of date after the user has resized the form. A negative size is refused before anything
// is stored, so a failed call leaves the position as it was. The single setters for left, top,
// width and height come through here.
void Form::Move(int left, int top, std::optional<int> width, std::optional<int> height) {
    EnsureLoaded();
    if ((width && *width < 0) || (height && *height < 0)) vb::Raise(vb::kInvalidPropertyValue);
    props_.left = left;
    props_.top = top;
    if (width) props_.width = *width;
    if (height) props_.height = *height;
    if (!width || !height) {
        props_.width = width.value_or(Width());
        props_.height = height.value_or(Height());
    }
    if (hwnd_)
        win::MoveWindow(hwnd_, TwipsToPixelsX(props_.left), TwipsToPixelsY(props_.top),
                        TwipsToPixelsX(props_.width), TwipsToPixelsY(props_.height));
}

int Form::ScaleWidth() {
    EnsureLoaded();
    return hwnd_ ? PixelsToTwipsX(win::GetClientRect(hwnd_).width()) : 0;
}

int Form::ScaleHeight() {
    EnsureLoaded();
    return hwnd_ ? PixelsToTwipsY(win::GetClientRect(hwnd_).height()) : 0;
}

win::HWND Form::hWnd() {
    EnsureLoaded();
    return hwnd_;
}

FormBorderStyle Form::BorderStyle() {
    EnsureLoaded();
    return props_.border;
}

void Form::BorderStyle(FormBorderStyle style) {
    EnsureLoaded();
    props_.border = style;
    ApplyStyles();
}

void Form::StartUpPosition(enum StartUpPosition position) {
    EnsureLoaded();
    props_.startUp = position;
}

bool Form::ControlBox() {
    EnsureLoaded();
    return props_.controlBox;
}

void Form::ControlBox(bool on) {
    EnsureLoaded();
    props_.controlBox = on;
    ApplyStyles();
}

bool Form::ShowInTaskbar() {
    EnsureLoaded();
    return props_.showInTaskbar;
}

void Form::ShowInTaskbar(bool on) {
    EnsureLoaded();
    props_.showInTaskbar = on;
    ApplyStyles();
}

bool Form::Topmost() {
    EnsureLoaded();
    return hwnd_ ? (win::GetWindowExStyle(hwnd_) & win::WS_EX_TOPMOST) != 0 : props_.topmost;
}

void Form::Topmost(bool on) {
    EnsureLoaded();
    props_.topmost = on;
    // The zeros for place and size are ignored because of the flags; only the window's rank
    // changes, and the form is not activated.
    if (hwnd_)
        win::SetWindowPos(hwnd_, on ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

std::u16string Form::Icon() {
    EnsureLoaded();
    return props_.icon;
}

void Form::Icon(std::u16string_view pictureFile) {
    EnsureLoaded();
    // Loaded only as a check: the picture is not kept, and an error leaves the earlier icon name
    // in place.
    if (!pictureFile.empty()) LoadPicture(pictureFile);  // errors 53 and 481
    props_.icon = pictureFile;
}

void Form::CenterOnScreen() {
    EnsureLoaded();
    const int w = Width(), h = Height();
    // Worked out in twips: a screen 15360 wide and a form 4800 wide give a left of 5280. A form
    // larger than the screen gets a negative position.
    Move((PixelsToTwipsX(desktop::ScreenWidth()) - w) / 2,
         (PixelsToTwipsY(desktop::ScreenHeight()) - h) / 2);
}

void Form::CenterOn(Form& owner) {
    EnsureLoaded();
    const int w = Width(), h = Height();
    // An owner at 3000 that is 9000 wide and a form 4000 wide give 3000 + 2500 = 5500.
    Move(owner.Left() + (owner.Width() - w) / 2, owner.Top() + (owner.Height() - h) / 2);
}

int Form::WindowState() {
    EnsureLoaded();
    return props_.windowState;
}

void Form::WindowState(int state) {
    EnsureLoaded();
    if (state < 0 || state > 2) vb::Raise(vb::kInvalidPropertyValue);
    props_.windowState = state;
}

bool Form::KeyPreview() {
    EnsureLoaded();
    return props_.keyPreview;
}

void Form::KeyPreview(bool on) {
    EnsureLoaded();
    props_.keyPreview = on;
}

const Font& Form::GetFont() {
    EnsureLoaded();
    return props_.font;
}

void Form::SetFont(const Font& font) {
    EnsureLoaded();
    props_.font = font;
}

OLE_COLOR Form::ForeColor() {
    EnsureLoaded();
    return props_.foreColor;
}

void Form::ForeColor(OLE_COLOR colour) {
    EnsureLoaded();
    props_.foreColor = colour;
}

OLE_COLOR Form::BackColor() {
    EnsureLoaded();
    return props_.backColor;
}

void Form::BackColor(OLE_COLOR colour) {
    EnsureLoaded();
    props_.backColor = colour;
    if (hwnd_) gdi::InvalidateRect(hwnd_, std::nullopt, false);
}

}  // namespace vl::forms
