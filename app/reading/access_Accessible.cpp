// The hover reader's accessibility reading: the object under the pointer, read once while it
// stays there.
#include <array>
#include <cstdint>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain_site.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"
#include "platform/forms/control_kind.h"
#include "platform/oleacc/lookup.h"
#include "platform/oleacc/role_text.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app {
namespace {

bool ContainsNoCase(std::u16string_view text, std::u16string_view word) {
    return vb::InStr(vb::LCase(text), vb::LCase(word)) > 0;
}

bool ContainsAnyNoCase(std::u16string_view text, const auto& words) {
    for (std::u16string_view word : words)
        if (ContainsNoCase(text, word)) return true;
    return false;
}

// A system text read into a 128-character buffer, blanks trimmed.
std::u16string BufferText(std::u16string_view text) {
    return vb::Trim(text.substr(0, 127));
}

}  // namespace

void VLConds::ReadAccessibleAtPoint(win::POINT point) {
    ProgramState& s = program_.state;
    const win::HWND top = modHook::GetTopLevelWindow(win::WindowFromPoint(point));
    const bool ownForm = win::GetClassName(top) == forms::kFormClass;

    com::ComPtr<IAccessible> object;
    com::Variant child;
    if (FAILED(oleacc::AccessibleObjectFromPoint(point, object.put(), &child)) || !object)
        return;  // the text of the last call stands, so nothing new is raised
    com::Variant role, state;
    std::int32_t roleNumber = -1;
    std::u16string roleText;
    if (SUCCEEDED(object->get_accRole(child, &role))) {
        if (role.vt == VT_BSTR) {
            roleText = BufferText(com::View(role.bstrVal));
        } else {
            roleNumber = role.ToLong();
            roleText = BufferText(oleacc::GetRoleText(static_cast<std::uint32_t>(roleNumber)));
        }
    }
    std::u16string stateText;
    if (SUCCEEDED(object->get_accState(child, &state)))
        stateText = BufferText(oleacc::GetStateText(static_cast<std::uint32_t>(state.ToLong())));
    s.modHook.gstrAccRole = roleText;

    // Panes, cells, dialogs, menus and the frames of our own forms are containers, not text:
    // moving over one forgets the last text, so that coming back reads it again. Menus are told
    // by role number, since their English role texts ("popup menu", "menu item") hold neither
    // of the words compared for roles given as text.
    constexpr std::array<std::u16string_view, 5> kContainerWords{u"Pane", u"menupopup", u"menuitem",
                                                                 u"cell", u"dialog"};
    if (ContainsAnyNoCase(roleText, kContainerWords) ||
        roleNumber == oleacc::ROLE_SYSTEM_MENUPOPUP || roleNumber == oleacc::ROLE_SYSTEM_MENUITEM ||
        (ownForm && ContainsNoCase(roleText, u"grouping"))) {
        s.modHook.gstrAccText.clear();
        s.modMain.gstrLastAccText.clear();
        return;
    }

    // Editable text is read by its contents; other objects, read-only and linked text by name.
    constexpr std::array<std::u16string_view, 3> kFixedTextStates{u"read only", u"selectable",
                                                                  u"linked"};
    const bool editable =
        ContainsNoCase(roleText, u"text") && !ContainsAnyNoCase(stateText, kFixedTextStates) &&
        (!ContainsNoCase(stateText, u"traversed") || s.modMain.gstrClassUnderMouse == u"ComboLBox");
    com::Bstr text;
    const HRESULT read =
        editable ? object->get_accValue(child, text.put()) : object->get_accName(child, text.put());
    if (SUCCEEDED(read)) s.modHook.gstrAccText = std::u16string(text.view());

    const std::u16string& found = s.modHook.gstrAccText;
    if (found == s.modMain.gstrLastAccText) return;
    if (s.modMain.gblnSpeakingOwnText && (found == u"Vocaline" || found == u"Context")) return;
    s.modMain.gstrLastAccText = found;
    if (AccessibilityText)
        AccessibilityText(roleText, found, SpeakingStatus::Selection, 0, TextCode::Point);
}

void VLConds::ReadOwnControl(win::POINT point) {
    if (form_ && form_->chkShowIcon->Value() == 1) modHook::ShowSpeechCursors(program_);
    auto& dwell = OwnControlDwell;
    if (++dwell.Ticks < 5) return;
    try {
        if (dwell.LastText == program_.state.modMain.gstrLastAccText) {
            ReadAccessibleAtPoint(point);
            dwell.LastText.clear();
        } else {
            dwell.LastText = program_.state.modMain.gstrLastAccText;
        }
    } catch (...) {
        dwell.LastText.clear();
    }
    dwell.Ticks = 0;
}

void VLConds::ReadFlashInIE(win::POINT point, win::HWND /*window*/) {
    auto& m = program_.state.modMain;
    if (BoxValue(&frmMainAct::chkSpeech) == 0 || m.gblnSpeakSelections) return;
    vb::ResumeNext next;
    next([&] { FindWindowHandles(m.glngHwndUnderMouse); });
    if (FormVisible() || m.gblnPronsOpen) return;
    bool allowed = false;
    next([&] { allowed = modMain::ValidBrowserURL(program_, m.glngIEServerHwnd); });
    if (!allowed) return;
    if (BoxValue(&frmMainAct::chkShowIcon) == 1)
        next([&] { modHook::ShowSpeechCursors(program_); });
    next([&] { ReadAccessibleAtPoint(point); });
}

void VLConds::AccReadBrowser(win::HWND window, win::HWND /*topWindow*/, win::POINT point) {
    // The window functions walk their argument: the caller's window stays as it was.
    win::HWND walked = window;
    if (!program_.state.modMain.gblnOverFirefox) {
        win::HWND probe = window;
        if (FindIEServerWindow(probe) == 0) return;  // no page at or above the window
    }
    FindWindowHandles(walked);
    AccReadPage(point);
}

void VLConds::AccReadPage(win::POINT point) {
    auto& m = program_.state.modMain;
    if (FormVisible() || m.gblnPronsOpen) return;
    bool allowed = false;
    vb::ResumeNext next;
    next([&] { allowed = modMain::ValidBrowserURL(program_, m.glngIEServerHwnd); });
    if (!allowed) return;
    if (BoxValue(&frmMainAct::chkShowIcon) == 1)
        next([&] { modHook::ShowSpeechCursors(program_); });
    next([&] { ReadAccessibleAtPoint(point); });
}

}  // namespace vl::app
