#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/loaded_forms.h"
#include "platform/win/message_queue.h"

namespace vl::forms {

namespace {

struct LoadedForms {
    std::mutex mutex;
    std::vector<std::shared_ptr<Form>> forms;
    std::function<void()> endAction;
};

LoadedForms& Loaded() {
    static auto* loaded = new LoadedForms;  // never destroyed: forms may outlive static teardown
    return *loaded;
}

}  // namespace

void detail::AddLoadedForm(std::shared_ptr<Form> form) {
    std::lock_guard lock(Loaded().mutex);
    Loaded().forms.push_back(std::move(form));
}

void detail::RemoveLoadedForm(const Form* form) {
    std::shared_ptr<Form> last;  // released after the lock: it may terminate the form
    {
        std::lock_guard lock(Loaded().mutex);
        auto& forms = Loaded().forms;
        auto it = std::find_if(forms.begin(), forms.end(),
                               [&](const auto& f) { return f.get() == form; });
        if (it == forms.end()) return;
        last = std::move(*it);
        forms.erase(it);
    }
}

int& detail::ModalLoopsOfThisThread() {
    thread_local int loops = 0;
    return loops;
}

std::vector<std::shared_ptr<Form>> Forms() {
    std::lock_guard lock(Loaded().mutex);
    return Loaded().forms;
}

std::shared_ptr<Form> FindForm(std::u16string_view name) {
    std::lock_guard lock(Loaded().mutex);
    for (const auto& form : Loaded().forms)
        if (text::EqualsNoCase(form->Name(), name)) return form;
    return nullptr;
}

int DoEvents() {
    win::DoEvents();
    std::lock_guard lock(Loaded().mutex);
    return static_cast<int>(Loaded().forms.size());
}

void SetEndAction(std::function<void()> action) {
    std::lock_guard lock(Loaded().mutex);
    Loaded().endAction = std::move(action);
}

void End() {
    std::vector<std::shared_ptr<Form>> forms;
    std::function<void()> action;
    {
        std::lock_guard lock(Loaded().mutex);
        forms.swap(Loaded().forms);
        action = Loaded().endAction;
    }
    for (const auto& form : forms)
        form->Abandon();
    forms.clear();
    if (!action) std::exit(0);
    action();
}

}  // namespace vl::forms
