// Forms: a top-level window with its controls, the language's lifecycle and the loaded-forms
// collection.
//
// A form is a class deriving from Form that builds its controls in Design and handles its own
// events by overriding the Form_ members:
//
//     class frmAbout : public vl::forms::Form {
//     public:
//         frmAbout() : Form(u"frmAbout") {}
//         vl::forms::Ref<vl::forms::CommandButton> cmdOK{*this, u"cmdOK"};
//     protected:
//         void Design() override {
//             Caption(u"About");
//             auto& ok = Add<CommandButton>(u"cmdOK", {120, 120, 1215, 375});
//             ok.Caption(u"OK");
//             ok.Click = [this] { Unload(); };
//         }
//     };
//     auto about = vl::forms::New<frmAbout>();   // Form_Initialize runs
//     about->cmdOK->Caption();                   // first use loads it (Form_Load), hidden
//     about->Show(vl::forms::kModal);            // shows it and pumps until it hides or unloads
//
// Lifecycle, as the language has it:
//   - New<T> makes the instance and runs Form_Initialize. The first use of the form's members
//     or of a control (through Ref or Array) loads it: Design builds the controls with their
//     designed properties, the window and the controls' windows are made, hidden, the form joins
//     the loaded forms (Forms()), then Form_Load runs. Load() does the same explicitly.
//   - Unload: Form_QueryUnload(cancel, mode), then Form_Unload(cancel); either may cancel by
//     setting cancel to non-zero, and then nothing changes. Otherwise the window is hidden and
//     destroyed with every control, and the form leaves the loaded forms. Its own members (the
//     derived class's data) stay; the next use loads it again with designed controls.
//   - Form_Terminate runs when the instance itself ends: when the last shared_ptr to it goes,
//     the collection of loaded forms holding one while it is loaded (so a form released by its
//     creator while loaded terminates right after its unload).
//   - End() ends the program at once: no QueryUnload, Unload or Terminate events.
//
// Threads: a form lives on the thread that loads it; its members are called on that thread.
// The loaded-forms collection may be read from any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/check.h"
#include "platform/forms/control.h"
#include "platform/forms/font.h"
#include "platform/vb/error.h"
#include "platform/win/message_types.h"

namespace vl::forms {

class CommandButton;

// Show's style, and how QueryUnload learns why the form is closing.
enum ShowStyle : int { kModeless = 0, kModal = 1 };
enum UnloadMode : int {
    kFormControlMenu = 0,  // the user's close box (or Alt+F4)
    kFormCode = 1,         // the Unload statement
    kAppWindows = 2,       // the user's session is ending (log-off, shut-down)
    kAppTaskManager = 3,   // the task manager closes the program
};
enum FormBorderStyle : int {
    kBorderNone = 0,
    kBorderFixedSingle = 1,
    kBorderSizable = 2,
    kBorderFixedDialog = 3,
    kBorderFixedToolWindow = 4,
    kBorderSizableToolWindow = 5,
};
enum StartUpPosition : int {
    kStartManual = 0,
    kStartCenterOwner = 1,
    kStartCenterScreen = 2,
};

// A control's place and size in twips, as designed.
struct Placement {
    int left = 0;
    int top = 0;
    int width = 1215;
    int height = 495;
};

class Form : public std::enable_shared_from_this<Form> {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    const std::u16string& Name() const { return name_; }
    bool IsLoaded() const { return state_ == State::Loaded; }

    // Loads the form when it is not loaded (a no-op otherwise). Error 360 is not raised: loading
    // a loaded form does nothing, as the language's Load statement does.
    void Load();
    // Runs QueryUnload with kFormCode, then Unload; false when either cancelled (or the form was
    // not loaded).
    bool Unload() { return UnloadFor(kFormCode); }
    bool UnloadFor(UnloadMode mode);

    // Loads the form if needed and shows it. Modal: the other forms of the thread are disabled
    // and the call pumps the thread's messages (timers tick, other windows work) until the form
    // is hidden or unloaded, or the program ends; then those forms are enabled again. Error 400
    // when a visible form is shown modally, 401 when a modeless form is shown while a modal one
    // is up.
    void Show(ShowStyle style = kModeless, Form* owner = nullptr);
    void Hide();
    // Draws the form and its controls now.
    void Refresh();

    // The form's properties; reading or setting any of them loads the form.
    std::u16string Caption();
    void Caption(std::u16string_view caption);
    bool Visible();
    void Visible(bool visible);
    bool Enabled();
    void Enabled(bool enabled);
    // The window's rectangle in twips, screen coordinates.
    int Left();
    int Top();
    int Width();
    int Height();
    void Left(int twips);
    void Top(int twips);
    void Width(int twips);
    void Height(int twips);
    void Move(int left, int top, std::optional<int> width = {}, std::optional<int> height = {});
    // The client area's size in twips.
    int ScaleWidth();
    int ScaleHeight();
    win::HWND hWnd();
    FormBorderStyle BorderStyle();
    void BorderStyle(FormBorderStyle style);
    void StartUpPosition(enum StartUpPosition position);
    bool ControlBox();
    void ControlBox(bool on);
    bool ShowInTaskbar();
    void ShowInTaskbar(bool on);
    // Kept above every window that is not topmost (the topmost band of the z-order).
    bool Topmost();
    void Topmost(bool on);
    // The icon's picture file ("" none), as the window's icon.
    std::u16string Icon();
    void Icon(std::u16string_view pictureFile);
    // Centres the form on the screen's work area, or on `owner`'s window.
    void CenterOnScreen();
    void CenterOn(Form& owner);
    // 0 normal, 1 minimised, 2 maximised. The model desktop draws no minimised windows: the
    // state is kept for the code that reads it.
    int WindowState();
    void WindowState(int state);
    // The form's keys go to the form's own KeyDown/KeyPress/KeyUp before the control's.
    bool KeyPreview();
    void KeyPreview(bool on);
    const Font& GetFont();
    void SetFont(const Font& font);
    OLE_COLOR ForeColor();
    void ForeColor(OLE_COLOR colour);
    OLE_COLOR BackColor();
    void BackColor(OLE_COLOR colour);

    // False while the form is hosted by a design environment: user controls then see
    // Ambient().UserMode False, raise no events of their own, and timers do not run.
    bool UserMode() const { return userMode_; }
    void SetUserMode(bool on) { userMode_ = on; }

    // The size of a text in the form's font, in twips: the widest line and the height of all
    // lines (lines split at CR LF, CR or LF).
    int TextWidth(std::u16string_view text);
    int TextHeight(std::u16string_view text);

    // The control with the focus while the form is active (null: none).
    Control* ActiveControl();
    // The form's default button (Enter) and cancel button (Esc); null when none.
    CommandButton* DefaultButton();
    CommandButton* CancelButton();

    // The form's controls in the order they were made (a control array's elements in index
    // order where they were designed; elements loaded later at the end).
    std::vector<Control*> Controls();
    // The same without loading the form: none while it is not loaded (for the toolkit's own
    // code, which must not load a form as a side effect).
    std::vector<Control*> ControlsNow() const;
    // The control of that name (letter case ignored); for an array, the element of `index`.
    // Null when there is none.
    Control* FindControl(std::u16string_view name, int index = -1);

    // For the toolkit's files.
    bool Designing() const { return state_ == State::Designing; }
    bool EventsOn() const { return state_ == State::Loaded && !unloading_; }
    std::uint64_t LoadGeneration() const { return generation_; }
    // The control that takes the focus after `from` in the tab order (before it when
    // `backwards`); null when none can.
    Control* NextInTabOrder(Control* from, bool backwards);
    void ControlGotFocus(Control& control);
    // A key that reached a control's (or the form's) window: KeyPreview, the control's own
    // events, then Tab, Enter, Esc and access keys. Answers whether it was used.
    void RouteKeyDown(Control* control, int keyCode, int shift, bool alt);
    void RouteKeyUp(Control* control, int keyCode, int shift);
    void RouteChar(Control* control, int keyAscii);
    void SetDefaultButton(CommandButton* button);
    void SetCancelButton(CommandButton* button);
    void TabIndexChanged(Control& control, int index);
    int NextTabIndex();
    void RemoveFromTabOrder(Control& control);
    win::HWND WindowOf(const Control* container) const;
    // The visible, enabled windowless control (label, image) at a point of a container's client
    // area (null container: the form's), the one on top; null when none is there.
    Control* WindowlessAt(const Control* container, win::POINT at);
    // Control arrays (control_array.h): an element made at run time, one taken away, and the
    // handlers set on every element of an array, those made later included.
    Control& LoadElement(const Control& model, int index);
    void WireArray(std::u16string_view name, std::function<void(Control&)> wire);
    void UnloadElement(Control& element);
    // Ends the form without events (End).
    void Abandon();
    // Counts events and messages running in the form's controls (see unloaded_).
    void BeginEvent() { ++eventDepth_; }
    void EndEvent() {
        VL_CHECK(eventDepth_ > 0, "an event ended in a form that had none running");
        --eventDepth_;
    }
    // Also keeps the form alive: a handler may release the form's last holder (its unload
    // drops the loaded forms' one), and the message or event goes on in the form until the
    // scope ends.
    class EventScope {
    public:
        explicit EventScope(Form& form) : form_(form), keep_(form.weak_from_this().lock()) {
            form_.BeginEvent();
        }
        ~EventScope() { form_.EndEvent(); }
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        Form& form_;
        std::shared_ptr<Form> keep_;
    };

protected:
    explicit Form(std::u16string name);

    // Builds the controls with their designed properties; form properties set here are the
    // designed ones. Runs at every load, before the windows exist; nothing raises events here.
    virtual void Design() {}

    template <class T, class... Args>
    T& Add(std::u16string name, Placement placement, Args&&... args) {
        return AddTo<T>(nullptr, std::move(name), placement, std::forward<Args>(args)...);
    }
    template <class T, class... Args>
    T& AddTo(Control* container, std::u16string name, Placement placement, Args&&... args) {
        return AddElement<T>(container, std::move(name), -1, placement,
                             std::forward<Args>(args)...);
    }
    // An element of a control array designed with the form.
    template <class T, class... Args>
    T& AddElement(Control* container, std::u16string name, int index, Placement placement,
                  Args&&... args) {
        static_assert(std::is_base_of_v<Control, T>);
        auto control = std::make_unique<T>(ControlSite{*this, std::move(name), index, container},
                                           std::forward<Args>(args)...);
        T& made = *control;
        Adopt(std::move(control), placement);
        return made;
    }

    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {}
    virtual void Form_Unload(int& /*cancel*/) {}
    virtual void Form_Terminate() {}
    virtual void Form_KeyDown(int& /*keyCode*/, int /*shift*/) {}
    virtual void Form_KeyUp(int& /*keyCode*/, int /*shift*/) {}
    virtual void Form_KeyPress(int& /*keyAscii*/) {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    virtual void Form_MouseMove(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    // A button pressed or released on the form's own surface (not on a control).
    virtual void Form_MouseDown(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void Form_MouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}

private:
    template <class T>
    friend std::shared_ptr<T> New();
    friend struct FormAccess;
    enum class State { Unloaded, Designing, Loaded };

    void EnsureLoaded() {
        if (state_ == State::Unloaded) Load();
    }
    void Adopt(std::unique_ptr<Control> control, Placement placement);
    win::LRESULT OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void CreateFormWindow();
    void PaintForm();
    void PlaceAtStart();
    void DestroyEverything();
    void RunModalLoop();
    void FocusFirstControl();
    void OnMouse(win::UINT message, win::WPARAM wParam, win::POINT clientPixels);
    void ApplyStyles();
    // Picture boxes with Align set follow the client area's edges (static_controls.h).
    void DockAligned();
    bool Terminate();

    const std::u16string name_;
    State state_ = State::Unloaded;
    bool unloading_ = false;
    bool pressed_ = false;  // the left button went down on the form itself
    bool abandoned_ = false;
    std::uint64_t generation_ = 0;
    win::HWND hwnd_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    // Controls of an earlier load, kept while an event may still be running in one of them.
    std::vector<std::unique_ptr<Control>> unloaded_;
    int eventDepth_ = 0;
    std::vector<std::pair<std::u16string, std::function<void(Control&)>>> wiring_;
    int swallowChar_ = 0;
    std::vector<Control*> tabOrder_;
    Control* activeControl_ = nullptr;
    CommandButton* defaultButton_ = nullptr;
    CommandButton* cancelButton_ = nullptr;
    int modalDepth_ = 0;
    bool userMode_ = true;

    // The form's own properties: reset to the defaults at each load, then designed.
    struct Properties {
        std::u16string caption;
        std::u16string icon;
        int left = 0, top = 0, width = 4800, height = 3600;  // twips
        FormBorderStyle border = kBorderSizable;
        enum StartUpPosition startUp = kStartManual;
        bool controlBox = true;
        bool showInTaskbar = true;
        bool topmost = false;
        bool keyPreview = false;
        bool enabled = true;
        int windowState = 0;
        Font font{};
        OLE_COLOR foreColor = 0x80000012u;  // the system's button text
        OLE_COLOR backColor = 0x8000000Fu;  // and button face
    };
    Properties props_;
    Form* modalOwner_ = nullptr;
};

// Makes a form instance and runs its Form_Initialize. The instance's Form_Terminate runs when
// the last reference goes (see above).
template <class T>
std::shared_ptr<T> New() {
    static_assert(std::is_base_of_v<Form, T>);
    std::shared_ptr<T> form(new T(), [](T* f) {
        static_cast<Form*>(f)->Terminate();
        delete f;
    });
    static_cast<Form&>(*form).Form_Initialize();
    return form;
}

// A named control of a form, resolved at each use: using it loads the form. Error 438 when the
// form has no control of that name, 13 when it is of another kind.
template <class T>
class Ref {
public:
    Ref(Form& form, std::u16string name) : form_(form), name_(std::move(name)) {}
    T& get() const;
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

private:
    Form& form_;
    std::u16string name_;
    mutable T* cached_ = nullptr;
    mutable std::uint64_t generation_ = 0;
};

// The loaded forms, in the order they were loaded.
std::vector<std::shared_ptr<Form>> Forms();
// The loaded form of that name (letter case ignored), or null.
std::shared_ptr<Form> FindForm(std::u16string_view name);

// The form as it shows on the screen (frame, caption bar and every control), drawn now and
// written as a PNG file; false when it cannot be written. A loaded form that is hidden is shown
// without activation for the picture and hidden again.
bool SaveAsPng(Form& form, const std::filesystem::path& path);

// DoEvents: runs the calling thread's waiting messages, then answers the number of loaded forms.
int DoEvents();

// End: every loaded form's window is destroyed without events, the collection is emptied, and
// the program ends (std::exit(0)) unless SetEndAction put something else in its place.
void End();
// What End does after the forms are gone (null: exit the process). Tests and the run scenario
// record the end instead of ending the process.
void SetEndAction(std::function<void()> action);

// Details the template above needs.
struct FormAccess {
    static void EnsureLoaded(Form& form) { form.EnsureLoaded(); }
    static win::LRESULT Message(Form& form, win::UINT message, win::WPARAM wParam,
                                win::LPARAM lParam);
};
[[noreturn]] void RaiseNoSuchControl(std::u16string_view name);

template <class T>
T& Ref<T>::get() const {
    FormAccess::EnsureLoaded(form_);
    if (!cached_ || generation_ != form_.LoadGeneration()) {
        Control* control = form_.FindControl(name_);
        if (!control) RaiseNoSuchControl(name_);
        cached_ = dynamic_cast<T*>(control);
        if (!cached_) vb::Raise(vb::kTypeMismatch);
        generation_ = form_.LoadGeneration();
    }
    return *cached_;
}

}  // namespace vl::forms
