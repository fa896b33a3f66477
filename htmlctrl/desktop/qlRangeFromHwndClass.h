// qlRangeFromHwndClass: the unit to read when reading starts from a window rather than a point.
// When the window's page, or a page in one of its frames, has a selection, the unit is that
// selection, in its own document. Otherwise, unless a selection is required, it is the first
// clean sentence of the page's first speakable element ([speakseek] tags with text that the page
// shows); when the top page is not readable, the whole text of the first speakable element of
// the first frame that has one.
#pragma once

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"

namespace vl::htmlctrl {

class qlRangeFromHwndClass {
public:
    bool setPrefs(const qlPrefsClass* prefs);
    // True when the record holds a unit; otherwise the record is left cleared.
    bool build(win::HWND window, qlHtmlInfoClass& unit);
    bool buildWithNoSelection(win::HWND window, const DocumentPtr& document, qlHtmlInfoClass& unit);
    bool getFirstSpeakableElement(const DocumentPtr& document, ElementPtr& out) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    // The selection's range and the element holding its start; false (traced) on failure.
    bool readSelection(RangePtr& range, ElementPtr& parent) const;
    bool buildFromTopDocument(win::HWND window, const DocumentPtr& document, qlHtmlInfoClass& unit);
    bool buildFromFrames(win::HWND window, const DocumentPtr& document, qlHtmlInfoClass& unit);

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_ops;
    qlRangeHelperClass m_helper;
    DocumentPtr m_selectionDocument;  // where the last search found a selection
};

}  // namespace vl::htmlctrl
