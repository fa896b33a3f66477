/*
 * Copies the two debug switches out of a settings store at the moment the store is handed over,
 * and builds each shared object on the first call for it.
 */
#include "htmlctrl/qlSwitchesClass.h"

#include "htmlctrl/qlPrefsClass.h"

namespace vl::htmlctrl {

void qlSwitchesClass::setPrefs(const qlPrefsClass* prefs) {
    prefs_ = prefs;
    const auto& store = qlPrefsClass::orNone(prefs);
    debugScreen_ = store.getBool(u"debug", u"debugscreen", false);
    debugFile_ = store.getBool(u"debug", u"debugfile", false);
}

qlSwitchesClass& qlSwitches() {
    static qlSwitchesClass switches;
    return switches;
}

qlBuildOptionsClass& qlBuildOptions() {
    static qlBuildOptionsClass options;
    return options;
}

}  // namespace vl::htmlctrl
