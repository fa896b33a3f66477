// The main form's hot-key control: placed hidden, saved with no key and switched off, so that no
// shortcut is live before the options apply the user's.
#include "app/mainform/frmMainAct.h"
#include "platform/com/variant.h"

namespace vl::app {

void frmMainAct::DesignHotKey() {
    auto& hotKey = Add<VBHotKey>(u"HotKey", {0, 0, VBHotKey::kSizeTwips, VBHotKey::kSizeTwips});
    hotKey.SetProgram(program());
    hotKey.Visible(false);  // nothing to show, and no pointer moves taken from the tab strip
    hotKey.HotkeyPressed = [this] { HotKey_HotkeyPressed(); };
    forms::PropertyBag saved;
    saved.WriteProperty(u"VKey", com::Variant(LONG(0)), com::Variant(LONG(65)));
    saved.WriteProperty(u"WinKey", com::Variant(false), com::Variant(true));
    saved.WriteProperty(u"Enabled", com::Variant(false), com::Variant(true));
    hotKey.SetSavedProperties(std::move(saved));
}

}  // namespace vl::app
