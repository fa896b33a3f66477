// Menus of a form: items with a caption, a tick and sub-items. They have no window of their own;
// a click on an item (Menu::Click from code, or the user's pick) raises its Click.
#pragma once

#include <functional>
#include <memory>

#include "platform/forms/captioned.h"

namespace vl::forms {

class Menu : public CaptionedControl {
public:
    explicit Menu(const ControlSite& site) : CaptionedControl(site, ControlKind::Menu) {}
    std::unique_ptr<Control> MakeSibling() const override;
    bool Checked() const { return checked_; }
    void Checked(bool checked) { checked_ = checked; }
    // The item's sub-items, in the order they were made.
    std::vector<Menu*> Items() const;
    // The user picks the item: Click, when it is enabled and visible.
    void Pick();

    std::function<void()> Click;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    bool checked_ = false;
};

}  // namespace vl::forms
