/*
 * Keeps the process-wide list of loaded forms and the action that ends the program, both behind
 * one lock. The list shares ownership, so a form stays alive at least until it is removed or End
 * takes the list. Work that may run a form's code is done on pointers taken out under the lock,
 * after it is released.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/base/guarded.h"
#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/loaded_forms.h"
#include "platform/win/message_queue.h"

namespace vl::forms {

namespace {

struct LoadedForms {
    std::vector<std::shared_ptr<Form>> forms;
    std::function<void()> endAction;
};

Guarded<LoadedForms>& Loaded() {
    // Never destroyed: forms may outlive static teardown.
    static auto* loaded = new Guarded<LoadedForms>;
    return *loaded;
}

}  // namespace

void detail::AddLoadedForm(std::shared_ptr<Form> form) {
    Loaded().Lock()->forms.push_back(std::move(form));
}

void detail::RemoveLoadedForm(const Form* form) {
    std::shared_ptr<Form> last;  // released after the lock: it may terminate the form
    {
        const auto loaded = Loaded().Lock();
        auto& forms = loaded->forms;
        auto it = std::find_if(forms.begin(), forms.end(),
                               [&](const auto& f) { return f.get() == form; });
        // A form not in the list, as after End has emptied it, is left alone.
        if (it == forms.end()) return;
        last = std::move(*it);
        forms.erase(it);
    }
}

// The caller changes the count through the reference; each thread has its own, starting at 0.
int& detail::ModalLoopsOfThisThread() {
    thread_local int loops = 0;
    return loops;
}

// A copy: the caller can walk it while forms load or unload, and it keeps them alive meanwhile.
std::vector<std::shared_ptr<Form>> Forms() {
    return Loaded().Lock()->forms;
}

std::shared_ptr<Form> FindForm(std::u16string_view name) {
    const auto loaded = Loaded().Lock();
    for (const auto& form : loaded->forms)
        if (text::EqualsNoCase(form->Name(), name)) return form;
    return nullptr;
}

int DoEvents() {
    win::DoEvents();
    // Counted after the messages are handled, so forms they unloaded are not in it.
    return static_cast<int>(Loaded().Lock()->forms.size());
}

void SetEndAction(std::function<void()> action) {
    Loaded().Lock()->endAction = std::move(action);
}

void End() {
    std::vector<std::shared_ptr<Form>> forms;
    std::function<void()> action;
    {
        const auto loaded = Loaded().Lock();
        // Leaves the shared list empty before the first Abandon.
        forms.swap(loaded->forms);
        action = loaded->endAction;
    }
    for (const auto& form : forms)
        form->Abandon();
    forms.clear();
    // With an action set, End returns to its caller if the action does.
    if (!action) std::exit(0);
    action();
}

}  // namespace vl::forms
