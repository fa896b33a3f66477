// User controls: controls written in the forms language itself (the hover reader is one), with
// their own properties kept in a property bag, their own events and their own constituent
// controls.
//
//     class VLConds : public vl::forms::UserControl {
//     public:
//         explicit VLConds(const vl::forms::ControlSite& site) : UserControl(site, u"VLConds") {}
//         std::function<void(std::u16string)> AccessibilityText;   // an event of its own
//     protected:
//         void UserControl_ReadProperties(const vl::forms::PropertyBag& bag) override {
//             interval_ = bag.ReadProperty(u"Interval", 100).ToLong();
//         }
//         ... RaiseEvent(AccessibilityText, text);
//     };
//
// Lifecycle, as the language has it, on the form's load (after the form's window exists and
// before Form_Load): UserControl_Initialize; then UserControl_ReadProperties with the properties
// the form was designed with (SetSavedProperties in the form's Design), or
// UserControl_InitProperties when there are none; then UserControl_Resize. Resize again after
// every change of size. UserControl_Terminate when the form unloads (not on End).
//
// User mode against design mode: Ambient().UserMode is True while the program runs, False when
// the form is hosted by a design environment (Form::SetUserMode(false)). In design mode the
// control's own events are not raised (RaiseEvent does nothing) and its constituent timers do
// not run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/property_bag.h"

namespace vl::forms {

class UserControl : public Control {
public:
    ~UserControl() override;

    // The language's TypeName: the control's class name.
    std::u16string TypeName() const override { return className_; }

    struct AmbientProperties {
        bool UserMode = true;
    };
    AmbientProperties Ambient() const;

    // The properties the form was designed with; the form's Design gives them.
    void SetSavedProperties(PropertyBag bag) { saved_ = std::move(bag); }
    // What the form would save now: a bag that UserControl_WriteProperties fills.
    PropertyBag SaveProperties();
    // The names PropertyChanged was told of since the last save.
    const std::vector<std::u16string>& ChangedProperties() const { return changed_; }

    // The inner size in twips.
    int ScaleWidth() const { return Width(); }
    int ScaleHeight() const { return Height(); }

    // For the form.
    void CreateWindowFor() override;
    void AfterLoad() override;
    void Unloading() override;
    void WindowGone() override;

protected:
    UserControl(const ControlSite& site, std::u16string className);

    virtual void UserControl_Initialize() {}
    virtual void UserControl_InitProperties() {}
    virtual void UserControl_ReadProperties(const PropertyBag&) {}
    virtual void UserControl_WriteProperties(PropertyBag&) {}
    virtual void UserControl_Resize() {}
    virtual void UserControl_Terminate() {}

    // A property's value changed: the host will save the properties again.
    void PropertyChanged(std::u16string_view name);

    // Raises one of the control's own events, in user mode once the form has loaded.
    template <class Handler, class... Args>
    void RaiseEvent(const Handler& handler, Args&&... args) {
        if (Ambient().UserMode) Raise(handler, std::forward<Args>(args)...);
    }

    // A control inside the user control (one of its constituents), made when the user control
    // is made; it is not one of the form's controls.
    template <class T>
    T& Constituent(std::u16string name, Placement placement) {
        auto control = std::make_unique<T>(ControlSite{form_, std::move(name), -1, this});
        T& made = *control;
        made.Move(placement.left, placement.top, placement.width, placement.height);
        constituents_.push_back(std::move(control));
        return made;
    }

    void Moved() override;

private:
    const std::u16string className_;
    PropertyBag saved_;
    std::vector<std::u16string> changed_;
    std::vector<std::unique_ptr<Control>> constituents_;
    bool sited_ = false;
};

}  // namespace vl::forms
