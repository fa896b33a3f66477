// qlHtmlOpsClass: the control's operations on a page's document, embedded by value in the
// engine and most other classes. It reads html.ini through the control's settings store and
// makes its document calls through the range helpers.
#pragma once

#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl {

class qlHtmlOpsClass {
public:
    bool setPrefs(const qlPrefsClass* prefs) {
        m_prefs = prefs;
        return true;
    }

protected:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }

    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;
};

}  // namespace vl::htmlctrl
