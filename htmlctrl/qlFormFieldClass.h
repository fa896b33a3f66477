// qlFormFieldClass: reads the current text of a form field for speaking: an input's value
// ([speakableinputs] tags, [speakableinputtypes] types), a selection list's selected option
// ([speakablelists]) or a text area's text ([speakabletextareas]). Inputs whose type is a
// password or listed in [protected] are never read. The engine makes one when it reads a form
// field and the sentence navigator embeds one, each giving it the settings store.
#pragma once

#include <string>

#include "htmlctrl/qlHtmlOpsClass.h"

namespace vl::htmlctrl {

class qlFormFieldClass {
public:
    bool setPrefs(const qlPrefsClass* prefs) {
        m_prefs = prefs;
        return m_ops.setPrefs(prefs);
    }
    bool getFormFieldText(const ElementPtr& element, std::u16string& out) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_ops;
    qlRangeHelperClass m_helper;
};

}  // namespace vl::htmlctrl
