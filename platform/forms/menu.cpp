/*
 * Finds a menu's sub-items by filtering the form's controls on their container, raises Click for a
 * permitted pick, and adds Checked to the properties reached by name, leaving other names to the
 * base class.
 */
#include "platform/forms/menu.h"

#include "platform/forms/form.h"
#include "platform/forms/late_binding.h"

namespace vl::forms {

std::unique_ptr<Control> Menu::MakeSibling() const {
    return std::unique_ptr<Menu>(new Menu(*this));
}

std::vector<Menu*> Menu::Items() const {
    std::vector<Menu*> items;
    // Direct sub-items only: an item one level deeper has its own parent menu as container.
    for (Control* c : form_.ControlsNow())
        if (auto* m = dynamic_cast<Menu*>(c); m && m->Container() == this) items.push_back(m);
    return items;
}

void Menu::Pick() {
    if (VisibleInForm() && EnabledInForm()) Raise(Click);
}

bool Menu::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Checked")) return CaptionedControl::GetOwn(name, out);
    out = com::Variant(checked_);
    return true;
}

bool Menu::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Checked")) return CaptionedControl::LetOwn(name, value);
    Checked(BoolOf(value));
    return true;
}

}  // namespace vl::forms
