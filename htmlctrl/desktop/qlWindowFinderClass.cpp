/*
 * Tells windows apart by comparing their class names with one built-in name and with the
 * preference lists, and searches the desktop for windows that pass. The list tests go through
 * classListed, which needs setPrefs to have been called; isIEWindow knows its built-in name
 * without it. windowFromPoint and searchWindows build on isIEWindow. findIEWindow runs
 * searchWindows first and then reads the lists it filled, which are mutable state of the shared
 * instance, so each search replaces the results of the one before.
 */
#include "htmlctrl/desktop/qlWindowFinderClass.h"

#include "htmlctrl/desktop/qlFindHtmlWindowDialog.h"
#include "htmlctrl/qlPrefsClass.h"
#include "platform/base/text.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::htmlctrl {
namespace {

constexpr std::size_t kClassNameChars = 256;
constexpr std::size_t kTitleChars = 255;

}  // namespace

// The answer is true even when no name came back, so callers judge by an empty `out`.
bool qlWindowFinderClass::getClassName(win::HWND window, std::u16string& out) const {
    out = win::GetClassName(window).substr(0, kClassNameChars);
    return true;
}

bool qlWindowFinderClass::classListed(win::HWND window, const char16_t* section) const {
    if (!m_prefs) return false;
    std::u16string name;
    getClassName(window, name);
    // An empty name is turned away before the lookup, so a window whose class could not be read
    // never counts as listed.
    return !name.empty() && m_prefs->isListed(name, section);
}

win::HWND qlWindowFinderClass::windowFromPoint(long x, long y) const {
    const win::POINT point{int(x), int(y)};
    if (!m_digForWindow) return win::WindowFromPoint(point);
    win::HWND found = 0;
    // The callback answers true to go on and false to stop, so the first match wins and `found`
    // stays 0 when nothing matches.
    win::EnumChildWindows(win::GetDesktopWindow(), [&](win::HWND window) {
        if (!isIEWindow(window) || !win::GetWindowRect(window).Contains(point)) return true;
        found = window;
        return false;
    });
    return found;
}

bool qlWindowFinderClass::isIEWindow(win::HWND window) const {
    std::u16string name;
    getClassName(window, name);
    if (name.empty()) return false;
    // The name is lowered first, so this literal has to stay in lower case to match.
    if (text::Lower(name) == u"internet explorer_server") return true;
    return classListed(window, u"ieclasses");
}

bool qlWindowFinderClass::isIECombo(win::HWND window) const {
    return classListed(window, u"iecombos") && isIEWindow(win::GetParent(window));
}

bool qlWindowFinderClass::isIEComboDropDown(win::HWND window) const {
    return classListed(window, u"iecombodropdown");
}

bool qlWindowFinderClass::isIEListBox(win::HWND window) const {
    return classListed(window, u"ielistbox");
}

bool qlWindowFinderClass::isIE7QuickTabs(win::HWND window) const {
    return classListed(window, u"ie7quicktabs") && hasIEFrameAncestor(window);
}

bool qlWindowFinderClass::hasIEFrameAncestor(win::HWND window) const {
    if (!m_prefs) return false;
    for (win::HWND w = window; w; w = win::GetParent(w))
        if (classListed(w, u"ieframeclass")) return true;
    return false;
}

bool qlWindowFinderClass::isFlash(win::HWND window) const {
    return classListed(window, u"flash");
}

bool qlWindowFinderClass::isInForegroundWindow(win::HWND window) const {
    const win::HWND foreground = win::GetForegroundWindow();
    if (!foreground) return false;
    if (window == foreground) return true;
    bool found = false;
    win::EnumChildWindows(foreground, [&](win::HWND child) {
        // `found` is overwritten for each child, which works only because the enumeration stops at
        // the match; going on would reset it to false.
        found = child == window;
        return !found;
    });
    return found;
}

void qlWindowFinderClass::searchWindows() const {
    // Both lists are emptied here and filled in pairs below, so the same index in each means the
    // same window.
    m_titles.clear();
    m_windows.clear();
    win::EnumChildWindows(win::GetDesktopWindow(), [&](win::HWND window) {
        if (!isIEWindow(window) || !win::IsWindowVisible(window)) return true;
        const auto title =
            win::GetWindowText(win::GetParent(win::GetParent(window))).substr(0, kTitleChars);
        if (title.empty()) return true;
        m_titles.push_back(title);
        m_windows.push_back(window);
        return true;
    });
}

win::HWND qlWindowFinderClass::findIEWindow() const {
    searchWindows();
    if (m_windows.size() == 1) return m_windows.front();
    // The dialog is handed this finder right after the search, while its lists are fresh.
    return qlFindHtmlWindowDialog::doModal(*this);
}

qlWindowFinderClass& qlWindowFinder() {
    static qlWindowFinderClass finder;
    return finder;
}

}  // namespace vl::htmlctrl
