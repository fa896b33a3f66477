/*
 * Runs a user control's lifecycle and passes the form's calls on to its constituents, which the
 * form does not list itself. The sited flag is true from AfterLoad to Unloading and decides
 * whether Resize and Terminate are called.
 */
#include "platform/forms/user_control.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::forms {

UserControl::UserControl(const ControlSite& site, std::u16string className)
    : Control(site, ControlKind::UserControl), className_(std::move(className)) {}

UserControl::~UserControl() = default;

UserControl::AmbientProperties UserControl::Ambient() const {
    return {.UserMode = form_.UserMode()};
}

PropertyBag UserControl::SaveProperties() {
    PropertyBag bag;
    UserControl_WriteProperties(bag);
    changed_.clear();
    return bag;
}

// Names are compared without case, so "Caption" and "caption" are kept once, in the first
// spelling.
void UserControl::PropertyChanged(std::u16string_view name) {
    const bool known = std::any_of(changed_.begin(), changed_.end(),
                                   [&](const auto& n) { return text::EqualsNoCase(n, name); });
    if (!known) changed_.emplace_back(name);
}

void UserControl::CreateWindowFor() {
    Control::CreateWindowFor();
    for (auto& c : constituents_)
        c->CreateWindowFor();
}

void UserControl::AfterLoad() {
    UserControl_Initialize();
    if (saved_.empty())
        UserControl_InitProperties();
    else
        UserControl_ReadProperties(saved_);
    // Set only after the properties are in, so that moves before this point do not call
    // UserControl_Resize.
    sited_ = true;
    UserControl_Resize();
    for (auto& c : constituents_)
        c->AfterLoad();
}

void UserControl::Moved() {
    if (sited_) UserControl_Resize();
}

// Constituents unload before UserControl_Terminate runs; clearing the flag keeps a second call
// from terminating again.
void UserControl::Unloading() {
    for (auto& c : constituents_)
        c->Unloading();
    if (sited_) UserControl_Terminate();
    sited_ = false;
}

void UserControl::WindowGone() {
    Control::WindowGone();
    for (auto& c : constituents_)
        c->WindowGone();
}

}  // namespace vl::forms
