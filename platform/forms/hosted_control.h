// COM controls hosted on a form: an object made by CLSID or ProgID through the registry, called
// by DISPID, whose events arrive by DISPID through its connection point.
//
//     auto& sock = Add<vl::forms::HostedControl>(u"sckBridge", {}, u"VlFormsTest.Knob");
//     sock.OnEvent(1, [this](vl::forms::EventArguments& args) { Knob_Turned(args); });
//     LONG value = 5;
//     sock.Call(2, {vl::com::Variant::ByRef(VT_I4, &value)});    // by reference: value changes
//
// The object is made when the control is made (in the form's Design) on the form's thread, which
// must have initialised COM; failures raise error 429 ("ActiveX component can't create object")
// for a class that is not registered, else the HRESULT itself. Its events are advised when the
// form has loaded and unadvised when it unloads; a handler runs on the thread that fires the
// event. Calls that fail raise run-time errors: 438 for a member the object lacks, 13 for an
// argument of the wrong kind, 450 for a wrong number of arguments, and for an error the object
// raised, its own number (the low word of a 0x800A.... code) and description.
//
// The language's extender members (Name, Index, Left, Top, Width, Height, Visible, TabIndex,
// TabStop, Tag, ToolTipText) come first in Get/Let; other names go to the object through
// GetIDsOfNames.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/guid.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/forms/control.h"

struct IConnectionPoint;

namespace vl::forms {

// The arguments of an event, in their natural order (first argument first). A by-reference
// argument can be set; the object sees the new value when the handler returns.
class EventArguments {
public:
    explicit EventArguments(DISPPARAMS* params) : params_(params) {}
    int size() const;
    com::Variant Value(int index) const;  // a by-reference argument is read through
    // Error 5 for an argument passed by value, 13 for a value of the wrong kind.
    void Set(int index, const com::Variant& value);

private:
    VARIANTARG& At(int index) const;
    DISPPARAMS* params_;
};

class HostedControl : public Control {
public:
    HostedControl(const ControlSite& site, std::u16string_view progIdOrClsid,
                  const IID& events = IID{});
    ~HostedControl() override;

    // The object itself (the language's .Object).
    IDispatch* Object() const { return object_.get(); }
    // The class's name: the ProgID without its library part and version ("Knob").
    std::u16string TypeName() const override;

    // Arguments in natural order; com::Variant::ByRef passes one by reference.
    com::Variant Invoke(DISPID id, WORD flags, std::vector<com::Variant> args = {});
    com::Variant Call(DISPID id, std::vector<com::Variant> args = {}) {
        return Invoke(id, DISPATCH_METHOD, std::move(args));
    }
    com::Variant GetProperty(DISPID id) { return Invoke(id, DISPATCH_PROPERTYGET); }
    void PutProperty(DISPID id, com::Variant value);
    // The object's DISPID for a member name; error 438 when it has none.
    DISPID DispIdOf(std::u16string_view name);

    using EventHandler = std::function<void(EventArguments&)>;
    // The handler of the event with this DISPID (replacing one set before).
    void OnEvent(DISPID id, EventHandler handler);

    void AfterLoad() override;
    void Unloading() override;
    // For the event sink: runs the handler of `id`, when events are on.
    void EventArrived(DISPID id, DISPPARAMS* params);

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    void Advise();
    void Unadvise();

    std::u16string progId_;
    com::ComPtr<IDispatch> object_;
    IID events_{};
    com::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    com::ComPtr<IDispatch> sink_;
    std::map<DISPID, EventHandler> handlers_;
};

}  // namespace vl::forms
