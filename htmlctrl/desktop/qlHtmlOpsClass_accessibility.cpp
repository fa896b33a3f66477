// Accessibility readers of qlHtmlOpsClass: what the browser draws outside the page's document
// (combo boxes, list boxes, drop-down lists, Flash) and text read at a screen point.
#include <cstdio>
#include <vector>

#include "htmlctrl/desktop/accessible_point.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "platform/base/text.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::htmlctrl {
namespace {

constexpr long kRoleText = 42;
constexpr win::UINT kListBoxGetItemHeight = 0x01A1;  // LB_GETITEMHEIGHT

std::u16string FailureCode(HRESULT code) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(code));
    return u"Failed: " + text::FromUtf8(digits);
}

// The value begins with an [ignoreacc] entry, both lower-cased.
bool IgnoredValue(const qlPrefsClass& prefs, std::u16string_view value) {
    std::vector<std::u16string> entries;
    if (!prefs.getList(u"ignoreacc", entries)) return false;
    const std::u16string lower = text::Lower(value);
    for (const auto& entry : entries)
        if (lower.starts_with(text::Lower(entry))) return true;
    return false;
}

}  // namespace

bool qlHtmlOpsClass::getComboText(win::HWND, long x, long y, qlHtmlInfoClass& unit) const {
    const auto object = qlAccessiblePoint::lookup(x, y);
    if (!object) {
        traceExitError(u"getComboText: Failed getting IAccessible");
        return false;
    }
    unit.setTextCode(TextCode::ListText);
    unit.setText(object->value().value_or(u""));
    return true;
}

bool qlHtmlOpsClass::readAccessibleName(std::u16string_view reader, long x, long y,
                                        qlHtmlInfoClass& unit, long textCode, bool flash) const {
    const std::u16string lookupFailed = std::u16string(reader) + u": Failed getting IAccessible";
    const auto object = qlAccessiblePoint::lookup(x, y);
    if (!object) {
        flash ? trace(lookupFailed) : traceExitError(lookupFailed);
        return false;
    }
    if (flash) {
        if (const auto at = object->location())
            unit.setBounds(at->left, at->top, at->left + at->width, at->top + at->height);
    }
    const auto role = object->role();
    if (!role.read()) {
        if (flash) {
            traceHex(u"Failure code", long(std::uint32_t(role.status)));
            trace(lookupFailed);
        } else {
            traceExitError(FailureCode(role.status));
        }
        return false;
    }
    unit.setTextCode(textCode);
    unit.setText(object->name().value_or(u""));
    return true;
}

bool qlHtmlOpsClass::getComboDDText(win::HWND, long x, long y, qlHtmlInfoClass& unit) const {
    return readAccessibleName(u"getComboDDText", x, y, unit, TextCode::DropDownText, false);
}

bool qlHtmlOpsClass::getListboxText(win::HWND, long x, long y, qlHtmlInfoClass& unit) const {
    return readAccessibleName(u"getListboxText", x, y, unit, TextCode::ListText, false);
}

bool qlHtmlOpsClass::getFlashText(win::HWND, long x, long y, qlHtmlInfoClass& unit) const {
    return readAccessibleName(u"getFlashText", x, y, unit, TextCode::FormField, true);
}

bool qlHtmlOpsClass::accTextFromPoint(win::HWND, long x, long y, std::u16string& out,
                                      long checkRole) const {
    const auto object = qlAccessiblePoint::lookup(x, y);
    if (!object) return false;
    object->location();  // read as the platform's readers do; not used
    if (checkRole == 1) {
        const auto role = object->role();
        if (!role.read()) {
            traceExitError(u"accTextFromPoint: Failed getting role");
            return false;
        }
        if (role.isNumber && role.number != kRoleText) {
            traceExitError(u"accTextFromPoint: role mismatch");
            return false;
        }
    }
    out = object->value().value_or(u"");
    // A value html.ini lists as not to be read (a page's or a link's address) gives way to the
    // object's name (the page's title, the link's text) where it has one; a value with no name
    // to stand for it (a drop-down's option that begins like an address) is read as it is.
    if (IgnoredValue(prefs(), out)) {
        std::u16string name = object->name().value_or(u"");
        if (!name.empty()) out = std::move(name);
    }
    if (out.empty()) out = object->name().value_or(u"");
    return true;
}

long qlHtmlOpsClass::accRoleFromPoint(win::HWND, long x, long y) const {
    trace(u"qlHtmlOpsClass::accRoleFromPoint - enter");
    const auto object = qlAccessiblePoint::lookup(x, y);
    if (!object) return 0;
    const auto role = object->role();
    if (!role.read()) {
        traceExitError(u"qlHtmlOpsClass::accRoleFromPoint - failed getting role");
        return 0;
    }
    if (!role.isNumber)
        traceExitError(u"qlHtmlOpsClass::accRoleFromPoint - Incorrect variant type");
    traceInt(u"Role identified", role.number);
    traceExit(u"qlHtmlOpsClass::accRoleFromPoint - got role");
    return role.number;
}

bool qlHtmlOpsClass::getListboxItemRect(win::HWND listBox, qlRect& out, long, long y) const {
    qlRect window;
    if (!getWindowBounds(listBox, window)) return false;
    const long itemHeight = long(win::SendMessage(listBox, kListBoxGetItemHeight, 0, 0));
    // Any height of 0 or less is a failure: rows are found by dividing by it.
    if (itemHeight <= 0) return false;
    out.left = window.left;
    out.right = window.right;
    out.top = window.top + itemHeight * ((y - window.top) / itemHeight);
    out.bottom = out.top + itemHeight - 1;
    return true;
}

bool qlHtmlOpsClass::getWindowBounds(win::HWND window, qlRect& out) const {
    if (!win::IsWindow(window)) return false;
    const auto rect = win::GetWindowRect(window);
    out = {rect.left, rect.top, rect.right, rect.bottom};
    return true;
}

}  // namespace vl::htmlctrl
