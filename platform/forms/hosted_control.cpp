/*
 * Carries calls, failures and events between a COM automation object and the language's terms.
 * Property and method calls pass through HostedControl::Invoke, where a failed HRESULT becomes a
 * run-time error by way of RaiseFailure. Events come the other way: the object calls the sink,
 * which passes the DISPID and raw parameters to EventArrived, and that finds the handler in
 * handlers_ and wraps the parameters for it. The constructor makes the object, AfterLoad connects
 * the sink, and Unloading or the destructor cuts it off; point_ being set is what marks the
 * control as connected.
 */
#include "platform/forms/hosted_control.h"

#include <atomic>

#include "platform/base/text.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/forms/late_binding.h"
#include "platform/vb/error.h"

namespace vl::forms {

namespace {

// The error a failed call or creation raises in the language.
[[noreturn]] void RaiseFailure(HRESULT hr, const EXCEPINFO* info = nullptr) {
    // The cases below leave by exception, so no case falls through into the next; the shared
    // labels are HRESULTs that the language does not tell apart.
    switch (hr) {
        case DISP_E_MEMBERNOTFOUND:
        case DISP_E_UNKNOWNNAME:
            vb::Raise(vb::kObjectDoesNotSupportMember);
        case DISP_E_TYPEMISMATCH:
            vb::Raise(vb::kTypeMismatch);
        case DISP_E_OVERFLOW:
            vb::Raise(vb::kOverflow);
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTOPTIONAL:
            vb::Raise(450, {}, u"Wrong number of arguments or invalid property assignment");
        default:
            break;
    }
    // The object fills info only with DISP_E_EXCEPTION; for other codes its fields say nothing
    // about the failure.
    if (hr == DISP_E_EXCEPTION && info) {
        const HRESULT code = info->scode;
        // A code 0x800A01B6 carries the language's own number in its low word, 0x01B6, and raises
        // 438. A code outside the 0x800A range, such as 0x80004005, is raised whole.
        const std::int32_t number =
            (std::uint32_t(code) & 0xFFFF0000u) == 0x800A0000u ? code & 0xFFFF : code;
        vb::Raise(number, com::View(info->bstrSource), com::View(info->bstrDescription));
    }
    vb::Raise(hr);
}

// The sink the object fires its events into: it answers IUnknown, IDispatch and the event
// interface, and hands each call to its control until the control lets it go.
class EventSink final : public IDispatch {
public:
    // The sink starts with one reference, its maker's, and keeps a plain pointer to the control.
    // The object may hold the sink longer than the control lives, so the control must call Detach
    // before it goes.
    EventSink(HostedControl& control, const IID& events) : control_(&control), events_(events) {}

    void Detach() { control_ = nullptr; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // events_ is answered with the IDispatch pointer, since the event interface is a
        // dispinterface whose events all come through Invoke.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        // After Detach a late event is answered with success and dropped, without touching the
        // control.
        if (!control_) return S_OK;
        // No exception may cross the COM call back into the object, so whatever the handler throws
        // is caught here and the object sees S_OK either way.
        try {
            control_->EventArrived(member, params);
        } catch (...) {
            // An error in the host's handler stays in the host: the language reports it there.
            vb::Err().Set(vb::CurrentErrorInfo());
        }
        return S_OK;
    }

private:
    HostedControl* control_;
    const IID events_;
    std::atomic<ULONG> references_{1};
};

}  // namespace

// Event arguments.

int EventArguments::size() const {
    // A null parameter block counts as no arguments, so At refuses every index before it would
    // read params_.
    return params_ ? static_cast<int>(params_->cArgs) : 0;
}

VARIANTARG& EventArguments::At(int index) const {
    if (index < 0 || index >= size()) vb::Raise(vb::kSubscriptOutOfRange);
    // With three arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0].
    return params_->rgvarg[params_->cArgs - 1 - index];  // rgvarg holds them last-first
}

com::Variant EventArguments::Value(int index) const {
    const VARIANTARG& arg = At(index);
    if (!(arg.vt & VT_BYREF)) return com::Variant(static_cast<const VARIANT&>(arg));
    VARIANT copy;
    // VariantCopyInd clears its destination before it writes, so the copy must hold a valid empty
    // variant first.
    VariantInit(&copy);
    VariantCopyInd(&copy, &arg);
    // Adopt takes over what the copy owns, a string for instance, so nothing here frees it.
    return com::Variant::Adopt(copy);
}

void EventArguments::Set(int index, const com::Variant& value) {
    VARIANTARG& arg = At(index);
    if (!(arg.vt & VT_BYREF)) vb::Raise(vb::kInvalidProcedureCall);
    const VARTYPE kind = arg.vt & ~VT_BYREF;
    // A by-reference VARIANT takes a value of whatever type it is given; the typed references
    // below need the value converted to their own type first.
    if (kind == VT_VARIANT) {
        VariantCopy(arg.pvarVal, &value);
        return;
    }
    HRESULT hr = S_OK;
    com::Variant coerced = value.As(kind, &hr);
    if (FAILED(hr)) vb::Raise(vb::kTypeMismatch);
    switch (kind) {
        case VT_I2:
            *arg.piVal = coerced.iVal;
            break;
        case VT_I4:
            *arg.plVal = coerced.lVal;
            break;
        case VT_R8:
            *arg.pdblVal = coerced.dblVal;
            break;
        case VT_BOOL:
            *arg.pboolVal = coerced.boolVal;
            break;
        case VT_BSTR:
            // The string the reference holds is replaced, so the old one is freed first. The new
            // one then passes to the object's side, and coerced is marked empty so that its
            // destructor does not free the string just handed over.
            SysFreeString(*arg.pbstrVal);
            *arg.pbstrVal = std::exchange(coerced.bstrVal, nullptr);
            coerced.vt = VT_EMPTY;
            break;
        default:
            vb::Raise(vb::kTypeMismatch);
    }
}

// The control.

HostedControl::HostedControl(const ControlSite& site, std::u16string_view progIdOrClsid,
                             const IID& events)
    : Control(site, ControlKind::HostedControl), progId_(progIdOrClsid), events_(events) {
    // Creation does not connect events; that waits for AfterLoad, so an event fired before then
    // reaches no handler.
    const HRESULT hr = com::CoCreate(progIdOrClsid, object_);
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == CO_E_DLLNOTFOUND)
        vb::Raise(429);
    if (FAILED(hr)) RaiseFailure(hr);
}

HostedControl::~HostedControl() {
    // Unloading has normally done this already, and then it does nothing; it is here for a control
    // destroyed without being unloaded.
    Unadvise();
}

std::u16string HostedControl::TypeName() const {
    // "VlFormsTest.Knob.1" loses its library part at the first dot and its version at the next,
    // leaving "Knob". A name without a dot stays whole, and a CLSID in braces, which holds no
    // class name, gives "Object".
    std::u16string_view name = progId_;
    if (!name.empty() && name.front() == u'{') return u"Object";
    if (auto dot = name.find(u'.'); dot != std::u16string_view::npos) name.remove_prefix(dot + 1);
    if (auto dot = name.find(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
    return std::u16string(name);
}

com::Variant HostedControl::Invoke(DISPID id, WORD flags, std::vector<com::Variant> args) {
    // The object may serve its caller's thread while it waits, and the form may unload this
    // control there: com::Invoke keeps the object alive to the end of its call, and nothing
    // here touches the control after it.
    com::Variant result;
    EXCEPINFO info{};
    const HRESULT hr =
        com::Invoke(object_.get(), id, flags, std::move(args), &result, &info, nullptr);
    if (FAILED(hr)) {
        // RaiseFailure leaves by exception and only views the strings in info, so a destructor
        // frees them during unwinding, once the error has been raised from them.
        struct Cleared {
            EXCEPINFO* info;
            ~Cleared() { ClearExcepInfo(info); }
        } cleared{&info};
        RaiseFailure(hr, &info);
    }
    return result;
}

void HostedControl::PutProperty(DISPID id, com::Variant value) {
    std::vector<com::Variant> args;
    args.push_back(std::move(value));
    Invoke(id, DISPATCH_PROPERTYPUT, std::move(args));
}

DISPID HostedControl::DispIdOf(std::u16string_view name) {
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(com::GetDispId(object_.get(), name, id))) vb::Raise(vb::kObjectDoesNotSupportMember);
    return id;
}

void HostedControl::OnEvent(DISPID id, EventHandler handler) {
    handlers_[id] = std::move(handler);
}

void HostedControl::EventArrived(DISPID id, DISPPARAMS* params) {
    auto it = handlers_.find(id);
    // An event that has no handler is ignored.
    if (it == handlers_.end()) return;
    EventArguments args(params);
    Raise(it->second, args);
}

void HostedControl::AfterLoad() {
    Advise();
}

void HostedControl::Unloading() {
    Unadvise();
}

void HostedControl::Advise() {
    // A second call while connected does nothing, so the object never holds two sinks of this
    // control and no event arrives twice.
    if (point_) return;
    com::ComPtr<IConnectionPointContainer> container;
    if (FAILED(object_->QueryInterface(IID_IConnectionPointContainer, container.put_void())))
        return;  // an object without events
    if (events_ == IID{}) {
        // No event interface named: the first the object offers.
        com::ComPtr<IEnumConnectionPoints> points;
        if (FAILED(container->EnumConnectionPoints(points.put()))) return;
        ULONG fetched = 0;
        if (points->Next(1, point_.put(), &fetched) != S_OK) return;
        // The sink must answer QueryInterface for this very interface, so its identifier is
        // fetched before the sink is made. It stays in events_, and a later connection then asks
        // for it by name.
        point_->GetConnectionInterface(&events_);
    } else if (FAILED(container->FindConnectionPoint(events_, point_.put()))) {
        return;
    }
    auto* sink = new EventSink(*this, events_);
    // sink_ takes over the reference the sink was born with; the object adds its own in Advise.
    sink_.Attach(sink);
    if (FAILED(point_->Advise(sink_.get(), &cookie_))) {
        // A refused connection is undone completely: point_ must be empty again, or Unadvise would
        // later pass on a cookie that was never given.
        sink->Detach();
        sink_.reset();
        point_.reset();
    }
}

void HostedControl::Unadvise() {
    if (!point_) return;
    // The object is told first, while the sink still stands. Detach then covers an object that
    // keeps its reference, whose later events find no control.
    point_->Unadvise(cookie_);
    static_cast<EventSink*>(sink_.get())->Detach();
    sink_.reset();
    point_.reset();
    cookie_ = 0;
}

bool HostedControl::GetOwn(std::u16string_view name, com::Variant& out) const {
    for (auto extender : {u"Name", u"Index", u"Left", u"Top", u"Width", u"Height", u"Visible",
                          u"TabIndex", u"TabStop", u"Tag", u"ToolTipText"})
        if (IsMember(name, extender)) return false;
    // Reading a property is a call into the object and goes through the non-const Invoke, hence
    // the cast. A name the object lacks raises 438 in DispIdOf, so false comes back only for the
    // extender names above.
    auto& self = const_cast<HostedControl&>(*this);
    out = self.GetProperty(self.DispIdOf(name));
    return true;
}

bool HostedControl::LetOwn(std::u16string_view name, const com::Variant& value) {
    for (auto extender : {u"Left", u"Top", u"Width", u"Height", u"Visible", u"TabIndex", u"TabStop",
                          u"Tag", u"ToolTipText"})
        if (IsMember(name, extender)) return false;
    PutProperty(DispIdOf(name), value);
    return true;
}

}  // namespace vl::forms
