// qlDebugDialog: the always-on-top "HTML debug window" in which a developer watches the control's
// trace lines as they happen (html.ini [debug] "debugscreen" opens it through the trace log).
//
// The object keeps the lines (at most kMaxLines, oldest dropped first, each with its local time),
// whether capture is started and whether only error lines are shown; the window shows them in a
// list box with Start, Stop, Clear, Save and Copy, "Errors only"/"All events" and a "Hover trace"
// box. Hover lines count as error lines while the box is ticked and are dropped otherwise.
//
// Decisions:
//  - The kept state outlives the window: a window made again (after the user closed it, or after
//    debugscreen went off and on) lists the kept lines and shows the kept filter; only its
//    "Hover trace" box starts unticked.
//  - The list box and the kept lines always hold the same texts, so Copy and a double-click take
//    the line at the list box's selected row.
//  - Save and Copy fail silently.
// It runs on the control's thread.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "htmlctrl/qlDebugLogClass.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/win/window_types.h"

namespace vl::htmlctrl {

class qlDebugDialog : public qlDebugScreen {
public:
    static constexpr std::size_t kMaxLines = 2000;

    qlDebugDialog();
    ~qlDebugDialog() override;

    // The trace log's side.
    void open(const qlPrefsClass* prefs) override;
    void close() override;
    void addLine(std::u16string_view text, bool isError) override;
    void addHoverLine(std::u16string_view text) override;

    // The user's commands.
    void start() { m_started = true; }
    void stop() { m_started = false; }
    void clear();
    void setErrorsOnly(bool on) { m_errorsOnly = on; }
    void save();
    void copy();
    void showSelected();

    bool started() const { return m_started; }
    bool errorsOnly() const { return m_errorsOnly; }
    const std::deque<std::u16string>& lines() const { return m_lines; }
    bool isVisible() const;
    win::HWND window() const;

    class Window;
    // The window while it exists (tests drive its controls).
    Window* form() const { return m_window.get(); }

private:
    bool hoverTraceTicked() const;
    // The list box's selected line, or null.
    const std::u16string* selectedLine() const;

    std::shared_ptr<Window> m_window;
    std::deque<std::u16string> m_lines;
    bool m_started = true;
    bool m_errorsOnly = true;
};

class qlDebugDialog::Window : public forms::Form {
public:
    Window() : Form(u"qlDebugDialog") {}
    void setOwner(qlDebugDialog& owner) { m_owner = &owner; }

    forms::ListBox& list();
    forms::CheckBox& hoverTrace();
    forms::OptionButton& option(bool errorsOnly);  // "Errors only" or "All events"
    forms::CommandButton& button(std::u16string_view caption);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    qlDebugDialog* m_owner = nullptr;
};

// The library's one debug window.
qlDebugDialog& qlDebugWindow();

}  // namespace vl::htmlctrl
