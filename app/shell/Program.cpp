#include "app/shell/Program.h"

#include "app/mainform/frmMainAct.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/frmWindows8Notify.h"
#include "app/shell/modHook.h"
#include "platform/forms/event_errors.h"

namespace vl::app {
namespace {

// A form that is loaded when its program goes would outlive it among the loaded forms.
void UnloadIfLoaded(forms::Form* form) noexcept {
    try {
        if (form && form->IsLoaded()) form->Unload();
    } catch (...) {
        // An unload that fails leaves nothing else to do.
    }
}

template <class FormType>
FormType& Instance(std::shared_ptr<FormType>& form, Program& program) {
    if (!form) {
        form = forms::New<FormType>();
        form->SetProgram(program);
    }
    return *form;
}

}  // namespace

Program::Program()
    : eventErrors_(
          forms::ReportEventErrors([this](std::u16string_view where, const vb::ErrorInfo& error) {
              LogUncontained(*this, where, error);
          })) {}

Program::~Program() {
    // A main form still loaded goes with its program; the program's end is then no news.
    onEnd = nullptr;
    UnloadIfLoaded(mainForm_.get());
    UnloadIfLoaded(messageWindow_.get());
    UnloadIfLoaded(windows8Notice_.get());
    // The hooks call back into this program: they go with it.
    modHook::RemoveFocusHook(*this);
    modMain::RemoveMouseHook(*this);
}

void Program::End(int status) {
    if (exitStatus_) return;
    exitStatus_ = status;
    if (onEnd) onEnd();
}

frmVLMessage& Program::MessageWindow() {
    return Instance(messageWindow_, *this);
}

frmWindows8Notify& Program::Windows8Notice() {
    return Instance(windows8Notice_, *this);
}

void Program::ShowMessageWindow() {
    MessageWindow().ShowMessage();
}

void Program::UnloadMessageWindows() {
    UnloadIfLoaded(messageWindow_.get());
}

void Program::UnloadWindows8Notice() {
    UnloadIfLoaded(windows8Notice_.get());
}

}  // namespace vl::app
