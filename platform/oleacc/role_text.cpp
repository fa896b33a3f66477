/*
 * Turns accessibility role numbers and state bits into English words. Both functions index a fixed
 * table by position, so the order of the entries has to follow the numbering of the constants in
 * accessible.h.
 */
#include "platform/oleacc/role_text.h"

#include <string_view>

namespace vl::oleacc {
namespace {

// Indexed by role number, from 1.
constexpr std::u16string_view kRoleTexts[] = {
    u"title bar",     u"menu bar",
    u"scroll bar",    u"grip",
    u"sound",         u"cursor",
    u"caret",         u"alert",
    u"window",        u"client",
    u"popup menu",    u"menu item",
    u"tool tip",      u"application",
    u"document",      u"pane",
    u"chart",         u"dialog",
    u"border",        u"grouping",
    u"separator",     u"tool bar",
    u"status bar",    u"table",
    u"column header", u"row header",
    u"column",        u"row",
    u"cell",          u"link",
    u"help balloon",  u"character",
    u"list",          u"list item",
    u"outline",       u"outline item",
    u"tab",           u"property page",
    u"indicator",     u"graphic",
    u"text",          u"editable text",
    u"push button",   u"check box",
    u"radio button",  u"combo box",
    u"drop down",     u"progress bar",
    u"dial",          u"hot key field",
    u"slider",        u"spin box",
    u"diagram",       u"animation",
    u"equation",      u"drop down button",
    u"menu button",   u"grid drop down button",
    u"white space",   u"page tab list",
    u"clock",         u"split button",
    u"IP address",    u"outline button",
};

// Indexed by bit number, from the lowest.
constexpr std::u16string_view kStateTexts[] = {
    u"unavailable",
    u"selected",
    u"focused",
    u"pressed",
    u"checked",
    u"mixed",
    u"read only",
    u"hot tracked",
    u"default",
    u"expanded",
    u"collapsed",
    u"busy",
    u"floating",
    u"marqueed",
    u"animated",
    u"invisible",
    u"offscreen",
    u"sizeable",
    u"moveable",
    u"self voicing",
    u"focusable",
    u"selectable",
    u"linked",
    u"traversed",
    u"multiple selectable",
    u"extended selectable",
    u"alert low",
    u"alert medium",
    u"alert high",
    u"protected",
    u"has popup",
};

}  // namespace

std::u16string GetRoleText(std::uint32_t role) {
    // Role 1 reads entry 0 and role 64 the last one. The lower bound keeps 0 from wrapping round
    // to a huge index.
    if (role >= 1 && role <= std::size(kRoleTexts)) return std::u16string(kRoleTexts[role - 1]);
    return u"unknown object";
}

std::u16string GetStateText(std::uint32_t state) {
    // Zero has no bit for the loop to find and would otherwise give an empty text.
    if (state == 0) return u"normal";
    std::u16string text;
    // Words come out from the lowest bit up, whatever was set first: 0x00100004 has bits 2 and 20
    // and gives "focused, focusable".
    for (std::size_t bit = 0; bit < std::size(kStateTexts); ++bit) {
        if (!(state & (std::uint32_t(1) << bit))) continue;
        // The separator goes before each word but the first, so none is left at the end.
        if (!text.empty()) text += u", ";
        text += kStateTexts[bit];
    }
    // Bit 31 has no entry, so it adds no word; a state with only that bit gives an empty text.
    return text;
}

}  // namespace vl::oleacc
