// The floating toolbar's events, as the form's handlers. The toolbar raises them on the
// user-interface thread, from its button clicks; each handler runs inside its own boundary, and
// the toolbar is never told about the program's errors. A button whose handler the form does not
// have yet raises an event that nobody answers.
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "interfaces/prjToolbar.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"

namespace vl::app {
namespace {

class ToolbarEvents final : public com::Object<com::Dispinterface<__clsToolbar, ToolbarEvents>> {
public:
    ToolbarEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(&program), form_(std::move(form)) {}
    static const com::DispatchTable& DispatchTable() {
        static const com::DispatchTable table{com::DispatchMembers<ToolbarEvents>::Method(
            u"Play", DISPID_clsToolbar_Play, &ToolbarEvents::Play)};
        return table;
    }
    HRESULT Play() {
        return Handle(u"VLToolbar_Play", [](frmMainAct& form) { form.VLToolbar_Play(); });
    }

private:
    template <class Handler>
    HRESULT Handle(std::u16string_view where, Handler handler) {
        const auto form = std::static_pointer_cast<frmMainAct>(form_.lock());
        if (!form || !form->IsLoaded()) return S_OK;
        return ContainedCall(*program_, where, [&] { handler(*form); });
    }

    Program* program_;  // outlives its main form
    std::weak_ptr<forms::Form> form_;
};

}  // namespace

void frmMainAct::AdviseToolbarEvents() {
    auto& f = program().state.frmMainAct;
    com::ComPtr<IConnectionPointContainer> points;
    com::ComPtr<IConnectionPoint> point;
    Check(f.VLToolbar->QueryInterface(IID_IConnectionPointContainer, points.put_void()));
    Check(points->FindConnectionPoint(IID___clsToolbar, point.put()));
    // The toolbar holds the listener until the toolbar object is released (the unload).
    auto sink = com::Make<ToolbarEvents>(program(), weak_from_this());
    DWORD cookie = 0;
    Check(point->Advise(sink.get(), &cookie));
}

}  // namespace vl::app
