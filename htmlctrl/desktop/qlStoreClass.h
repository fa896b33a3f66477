// qlStoreClass: the colour store. Before a unit is coloured (qlHtmlOpsClass::hiliteRange) the
// engine stores it here, with the colours of the FONT elements in its element that the
// colouring overwrites; `restore` takes the colouring off in the unit's own page, gives back the
// element's inline colours and the FONT colours, and switches the browser's selection activity
// button back on when colouring switched it off. Every path of `restore` gives those back, so a
// failed undo never leaves the user's browser setting changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"

namespace vl::html {
class FontElement;
}

namespace vl::htmlctrl {

class qlStoreClass {
public:
    bool setPrefs(const qlPrefsClass* prefs);
    bool isStored() const { return m_stored; }
    bool store(const qlHtmlInfoClass& unit);
    // True when the page's colouring was taken off; what else was saved is given back in any
    // case. `colourOnly` does not change what is done.
    bool restore(bool colourOnly);
    // The element's FONT colours, its own and every FONT below it, replacing what was stored.
    bool storeElementFonts(const ElementPtr& element);
    bool storeFont(const ElementPtr& element);
    bool restoreElementFonts();
    std::size_t storedFontCount() const { return m_fonts.size(); }

    win::HWND m_hwnd = 0;  // set by the engine before restore; not used by the store itself

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }
    // Takes the colouring off the stored range; false (traced) when it could not be.
    bool uncolour();
    bool uncolourByScript(const RangePtr& range);
    struct StoredFont {
        std::shared_ptr<html::FontElement> element;
        std::u16string color;
    };

    const qlPrefsClass* m_prefs = nullptr;
    bool m_stored = false;
    DocumentPtr m_document;
    qlHtmlInfoClass m_unit;
    qlHtmlOpsClass m_ops;
    qlRangeHelperClass m_helper;
    std::vector<StoredFont> m_fonts;
};

}  // namespace vl::htmlctrl
