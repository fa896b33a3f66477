/*
 * Keeps one shared record of what colouring has changed, and switches the browser's selection
 * activity button through a DWORD that is written only when the key opens.
 */
#include "htmlctrl/desktop/qlColourSavings.h"

#include "platform/win/registry.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kServicesKey = u"Software\\Microsoft\\Internet Explorer\\Services";
constexpr std::u16string_view kButtonValue = u"SelectionActivityButtonDisable";

// The browser's own key: it is only opened, never made, so a machine without it keeps none.
win::registry::Key ServicesKey() {
    return win::registry::Key::Open(win::registry::HKEY_CURRENT_USER, kServicesKey);
}

}  // namespace

qlColourSavings& colourSavings() {
    static qlColourSavings savings;
    return savings;
}

bool disableSelectionButton() {
    namespace reg = win::registry;
    const reg::Key key = ServicesKey();
    if (!key) return false;
    // A missing value counts like 0: both go on to write 1. A nonzero value answers false and is
    // left alone, so true tells the caller that this call made the change.
    const auto value = reg::ReadDword(key.handle(), u"", kButtonValue);
    if (value && *value != 0) return false;
    return reg::SetValue(key.handle(), kButtonValue, reg::DwordValue(1)) == ERROR_SUCCESS;
}

void enableSelectionButton() {
    namespace reg = win::registry;
    if (const reg::Key key = ServicesKey())
        reg::SetValue(key.handle(), kButtonValue, reg::DwordValue(0));
}

}  // namespace vl::htmlctrl
