#include "htmlctrl/desktop/qlColourSavings.h"

#include "platform/win/registry.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kServicesKey = u"Software\\Microsoft\\Internet Explorer\\Services";
constexpr std::u16string_view kButtonValue = u"SelectionActivityButtonDisable";

}  // namespace

qlColourSavings& colourSavings() {
    static qlColourSavings savings;
    return savings;
}

bool disableSelectionButton() {
    namespace reg = win::registry;
    const auto value = reg::ReadDword(reg::HKEY_CURRENT_USER, kServicesKey, kButtonValue);
    if (value && *value != 0) return false;
    return reg::WriteDword(reg::HKEY_CURRENT_USER, kServicesKey, kButtonValue, 1) == ERROR_SUCCESS;
}

void enableSelectionButton() {
    namespace reg = win::registry;
    reg::WriteDword(reg::HKEY_CURRENT_USER, kServicesKey, kButtonValue, 0);
}

}  // namespace vl::htmlctrl
