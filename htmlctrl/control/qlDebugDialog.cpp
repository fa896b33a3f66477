/*
 * Keeps a capped list of time-stamped trace lines and mirrors it in a small window while that
 * window is loaded. The lines belong to the dialog object, not the window, so they outlast closing
 * it and Form_Load fills the list from them again. Row n of the list box must be line n of
 * m_lines, since the selection is looked up by row; adding, dropping and clearing therefore change
 * both. The window's buttons and options act by calling back into the dialog through its owner
 * pointer.
 */
#include "htmlctrl/control/qlDebugDialog.h"

#include <cstdio>

#include "htmlctrl/qlPrefsClass.h"
#include "platform/base/text.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/message_box.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/win/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::htmlctrl {
namespace {

// The window's layout in dialog units of its 8-point font, as twips.
forms::Placement Units(int x, int y, int width, int height) {
    constexpr double kTwipsPerUnitX = 22.5, kTwipsPerUnitY = 24.375;
    // Fractions are cut off, not rounded: Units(247, 2, 50, 12) gives 5557, 48, 1125 and 292
    // twips.
    return {int(x * kTwipsPerUnitX), int(y * kTwipsPerUnitY), int(width * kTwipsPerUnitX),
            int(height * kTwipsPerUnitY)};
}

// The prefix takes 10 characters, such as "09:05:07" and two spaces, so it fits the 16-byte buffer
// with its terminating null.
std::u16string TimePrefix() {
    const win::LocalDateTime now = win::LocalNow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d  ", now.hour, now.minute, now.second);
    return text::FromUtf8(text);
}

// The length test keeps size() - 4 from wrapping round on a short path. Only A to Z are folded,
// which is enough for this ending: "log.TXT" passes.
bool EndsWithTxt(std::u16string_view path) {
    if (path.size() < 4) return false;
    std::u16string end(path.substr(path.size() - 4));
    for (char16_t& c : end)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return end == u".txt";
}

constexpr int kEscapeKey = 27;

}  // namespace

// The result is dereferenced unchecked, so this name and those in the accessors below must match
// the ones Design gives its controls.
forms::ListBox& qlDebugDialog::Window::list() {
    return *static_cast<forms::ListBox*>(FindControl(u"lstLines"));
}

forms::CheckBox& qlDebugDialog::Window::hoverTrace() {
    return *static_cast<forms::CheckBox*>(FindControl(u"chkHoverTrace"));
}

forms::OptionButton& qlDebugDialog::Window::option(bool errorsOnly) {
    return *static_cast<forms::OptionButton*>(
        FindControl(errorsOnly ? u"optErrorsOnly" : u"optAllEvents"));
}

// Names are built from the caption in the same way as in Design: "Save" finds cmdSave.
forms::CommandButton& qlDebugDialog::Window::button(std::u16string_view caption) {
    return *static_cast<forms::CommandButton*>(FindControl(u"cmd" + std::u16string(caption)));
}

void qlDebugDialog::Window::Design() {
    Caption(u"HTML debug window");
    BorderStyle(forms::kBorderFixedSingle);
    Width(Units(0, 0, 305, 0).width);
    Height(Units(0, 0, 0, 106).height);
    // Lets the form see keys before the focused control does, so that Escape reaches Form_KeyDown
    // from the list or a button too.
    KeyPreview(true);
    auto& lines = Add<forms::ListBox>(u"lstLines", Units(0, 0, 244, 73));
    lines.DblClick = [this] { m_owner->showSelected(); };
    // The click handler copies act, since this helper's parameters are gone by the time a button
    // is pressed.
    const auto button = [this](const char16_t* caption, int y, void (qlDebugDialog::*act)()) {
        auto& b =
            Add<forms::CommandButton>(u"cmd" + std::u16string(caption), Units(247, y, 50, 12));
        b.Caption(caption);
        b.Click = [this, act] { (m_owner->*act)(); };
    };
    button(u"Start", 2, &qlDebugDialog::start);
    button(u"Stop", 16, &qlDebugDialog::stop);
    button(u"Clear", 30, &qlDebugDialog::clear);
    button(u"Save", 44, &qlDebugDialog::save);
    button(u"Copy", 58, &qlDebugDialog::copy);
    auto& errors = Add<forms::OptionButton>(u"optErrorsOnly", Units(16, 78, 49, 10));
    errors.Caption(u"Errors only");
    errors.Click = [this] { m_owner->setErrorsOnly(true); };
    auto& all = Add<forms::OptionButton>(u"optAllEvents", Units(80, 78, 47, 10));
    all.Caption(u"All events");
    all.Click = [this] { m_owner->setErrorsOnly(false); };
    Add<forms::CheckBox>(u"chkHoverTrace", Units(188, 78, 53, 10)).Caption(u"Hover trace");
}

void qlDebugDialog::Window::Form_Load() {
    option(m_owner->errorsOnly()).Value(true);
    for (const std::u16string& line : m_owner->lines())
        list().AddItem(line);
    // Selects the newest line; an empty list is left alone, as its last row would be -1.
    if (list().ListCount() > 0) list().ListIndex(list().ListCount() - 1);
}

void qlDebugDialog::Window::Form_KeyDown(int& keyCode, int) {
    if (keyCode == kEscapeKey) Unload();
}

qlDebugDialog::qlDebugDialog() = default;
qlDebugDialog::~qlDebugDialog() = default;

bool qlDebugDialog::isVisible() const {
    return m_window && m_window->IsLoaded() && m_window->Visible();
}

win::HWND qlDebugDialog::window() const {
    return m_window && m_window->IsLoaded() ? m_window->hWnd() : 0;
}

void qlDebugDialog::open(const qlPrefsClass* prefs) {
    if (isVisible()) return;
    if (!m_window) {
        m_window = forms::New<Window>();
        // Must come before Load, because Form_Load already reads the lines and the filter through
        // the owner.
        m_window->setOwner(*this);
    }
    m_window->Load();
    m_window->Show();
    const qlPrefsClass& settings = qlPrefsClass::orNone(prefs);
    const long x = settings.getIntDefault(u"debug", u"windowx", 0);
    const long y = settings.getIntDefault(u"debug", u"windowy", 0);
    // On top at its place, without taking the keyboard from whoever has it.
    const win::HWND focus = win::GetFocus();
    m_window->Topmost(true);
    // The flags make the zero size and the zero insert-after handle count for nothing, so the
    // window keeps its size and its topmost place and only moves.
    win::SetWindowPos(m_window->hWnd(), 0, int(x), int(y), 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    if (focus) win::SetFocus(focus);
}

void qlDebugDialog::close() {
    if (isVisible()) m_window->Unload();
}

// The filter works when a line arrives, not when it is shown: an ordinary line that comes while
// only errors are wanted is not kept, and switching to all events later does not bring it back.
void qlDebugDialog::addLine(std::u16string_view text, bool isError) {
    if (!m_started || (!isError && m_errorsOnly)) return;
    std::u16string line = TimePrefix() + std::u16string(text);
    const bool shown = m_window && m_window->IsLoaded();
    // At the limit the oldest line goes from the store and the list together, which keeps rows and
    // lines in step.
    if (m_lines.size() >= kMaxLines) {
        m_lines.pop_front();
        if (shown) m_window->list().RemoveItem(0);
    }
    m_lines.push_back(line);
    if (!shown) return;
    forms::ListBox& list = m_window->list();
    list.AddItem(line);
    list.ListIndex(list.ListCount() - 1);
}

// Passed on as an error so that the errors-only filter lets it through; it still needs recording
// to be started.
void qlDebugDialog::addHoverLine(std::u16string_view text) {
    if (hoverTraceTicked()) addLine(text, true);
}

bool qlDebugDialog::hoverTraceTicked() const {
    return m_window && m_window->IsLoaded() && m_window->hoverTrace().Value() == 1;
}

void qlDebugDialog::clear() {
    m_lines.clear();
    if (m_window && m_window->IsLoaded()) m_window->list().Clear();
}

// Points into m_lines, so the result is good only until that line is dropped or the list cleared.
// Null means that no window is loaded or no row is selected, which ListIndex reports as -1.
const std::u16string* qlDebugDialog::selectedLine() const {
    if (!m_window || !m_window->IsLoaded()) return nullptr;
    const int row = m_window->list().ListIndex();
    if (row < 0 || std::size_t(row) >= m_lines.size()) return nullptr;
    return &m_lines[row];
}

// Writes every kept line, not just the selected one, in the ANSI code page. A chosen "log" becomes
// "log.txt"; cancelling writes nothing.
void qlDebugDialog::save() {
    desktop::SaveFileDialogRequest request;
    request.filterName = u"Text files files (*.txt)";
    request.filterPattern = u"*.txt";
    const auto chosen = desktop::ShowSaveFileDialog(request);
    if (!chosen) return;
    std::u16string path = *chosen;
    if (!EndsWithTxt(path)) path += u".txt";
    std::string bytes;
    for (const std::u16string& line : m_lines)
        bytes += text::ToAnsi(line) + "\r\n";
    win::files::WriteAll(path, bytes);
}

void qlDebugDialog::copy() {
    const std::u16string* line = selectedLine();
    if (!line || !win::OpenClipboard(window())) return;
    // Has to follow a successful open and precede the new text, and the clipboard must be closed
    // afterwards or other programs could not open it.
    win::EmptyClipboard();
    win::SetClipboardText(*line);
    win::CloseClipboard();
}

void qlDebugDialog::showSelected() {
    const std::u16string* line = selectedLine();
    if (!line) return;
    desktop::MessageBox(window(), *line, u"Debug message",
                        desktop::kOkOnly | desktop::kInformation);
}

// One dialog for the whole process, created on the first call, so all callers share its lines and
// its window.
qlDebugDialog& qlDebugWindow() {
    static qlDebugDialog dialog;
    return dialog;
}

}  // namespace vl::htmlctrl
