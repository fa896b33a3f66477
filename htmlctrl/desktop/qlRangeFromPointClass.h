// qlRangeFromPointClass: what can be read under a screen point of a browser's document window.
// `build` finds the element under the point, going down into frames (each frame's page asked at
// the point relative to that frame), and fills a unit record with what can be read there: an
// image's alternative text, a title, an image-map area's text, a form field's text, an equation,
// accessible text, or the element's own text range with its rectangle (text code 0: the caller
// makes the sentence). A record that fails can be left with the window, the point, whether it is
// framed and the text U+FFFF (a special text that could not be read).
//
// Coordinates: the point is on the screen; the document window's rectangle makes it a window
// point; `elementFromPoint` takes layout pixels, so window points are divided by the browser
// zoom first. The record's offset is where the frame's client area lies in the document window,
// in window pixels, as range rectangles and moveToPoint of the frame's page count them.
#pragma once

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlTagRulesClass.h"

namespace vl::htmlctrl {

class qlRangeFromPointClass {
public:
    bool setPrefs(const qlPrefsClass* prefs);
    // fullBuild: an equation is read whole (start from a point) rather than named (hover).
    bool build(win::HWND window, long x, long y, qlHtmlInfoClass& unit, bool fullBuild);
    // The browser zoom: the current user's "ZoomFactor" / 100,000; 0 when none is stored.
    static double getZoomFactor();
    // (x, y): window pixels, divided by the zoom before the page is asked; null when nothing is
    // there.
    ElementPtr elementFromPointZoomed(const DocumentPtr& document, long x, long y) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    struct Hit;
    struct Point {
        win::HWND window;
        long x, y;  // the screen point
        bool fullBuild;
    };
    // (x, y): the window point. Fills `hit` (its document is the top page on entry).
    bool walkFrames(long x, long y, qlHtmlInfoClass& unit, Hit& hit) const;
    bool readSpecialText(const ElementPtr& element, const std::u16string& tag, const Point& point,
                         qlHtmlInfoClass& unit, bool& result) const;
    bool readEquation(const ElementPtr& element, qlHtmlInfoClass& unit, bool fullBuild) const;
    bool readTextRange(const Hit& hit, const Point& point, qlHtmlInfoClass& unit) const;

    qlHtmlOpsClass m_ops;
    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;
    qlTagRulesClass m_tagRules;
};

}  // namespace vl::htmlctrl
