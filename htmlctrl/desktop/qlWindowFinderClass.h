// qlWindowFinderClass: which windows the control works on. It finds the window under a screen
// point, tells by its window class whether a window is a browser document window, a page's
// combo box, drop-down list or list box, a quick-tabs thumbnail window or a Flash player, tests
// whether a window belongs to the foreground window, and finds the browser document windows of
// the desktop (`findIEWindow`), letting the user pick one in the "Find HTML Window" dialog when
// there is not exactly one.
//
// Only "Internet Explorer_server" is built in; every other class comes from html.ini lists
// ([ieclasses], [iecombos], [iecombodropdown], [ielistbox], [ie7quicktabs], [ieframeclass],
// [flash]), so the list tests answer false until the finder has the settings store.
//
// One instance serves the whole library (qlWindowFinder()); it belongs to the control's
// user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win/window_types.h"

namespace vl::htmlctrl {

class qlPrefsClass;

class qlWindowFinderClass {
public:
    bool setPrefs(const qlPrefsClass* prefs) {
        m_prefs = prefs;
        return true;
    }
    void setDigForWindow(bool on) { m_digForWindow = on; }
    bool digForWindow() const { return m_digForWindow; }

    bool getClassName(win::HWND window, std::u16string& out) const;  // at most 256 characters
    // Without digForWindow the window the platform finds at the point; with it the first
    // browser document window (in enumeration order) whose rectangle holds the point, whatever
    // covers it, or none.
    win::HWND windowFromPoint(long x, long y) const;
    win::HWND windowAtPoint(win::POINT point) const { return windowFromPoint(point.x, point.y); }

    bool isIEWindow(win::HWND window) const;
    bool isIECombo(win::HWND window) const;  // and its parent is a document window
    bool isIEComboDropDown(win::HWND window) const;
    bool isIEListBox(win::HWND window) const;
    bool isIE7QuickTabs(win::HWND window) const;  // inside a browser frame window
    // The window or one of its ancestors is a browser frame window.
    bool hasIEFrameAncestor(win::HWND window) const;
    bool isFlash(win::HWND window) const;
    bool isInForegroundWindow(win::HWND window) const;

    // The document window of the one browser that shows a titled page, or the one the user
    // picks in the dialog when there are none or several; 0 when the user picks none.
    win::HWND findIEWindow() const;

    // The window search behind findIEWindow: every visible document window whose browser frame
    // (its parent's parent) has a title, in enumeration order. The lists keep the last search.
    void searchWindows() const;
    const std::vector<std::u16string>& foundTitles() const { return m_titles; }
    const std::vector<win::HWND>& foundWindows() const { return m_windows; }

private:
    bool classListed(win::HWND window, const char16_t* section) const;

    const qlPrefsClass* m_prefs = nullptr;
    bool m_digForWindow = false;
    mutable std::vector<std::u16string> m_titles;
    mutable std::vector<win::HWND> m_windows;
};

// The library's one window finder.
qlWindowFinderClass& qlWindowFinder();

}  // namespace vl::htmlctrl
