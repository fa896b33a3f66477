#include "speech/qlSpeechControlBase/ProgressDialogWindow.h"

#include "platform/base/check.h"
#include "platform/base/text.h"
#include "platform/vb/error.h"
#include "platform/win/debug_output.h"
#include "platform/win/message_queue.h"

namespace vl::speech {

ProgressDialogWindow& ProgressDialogWindow::Instance() {
    // Never destroyed: a dialog thread may still run while the process ends.
    static auto* window = new ProgressDialogWindow;
    return *window;
}

void ProgressDialogWindow::Show() {
    std::unique_lock lock(mutex_);
    EndDialog(lock);
    active_ = true;
    view_ = {};
    auto dialog = std::make_shared<Dialog>();
    dialog->thread = std::thread([this, dialog] { RunDialog(dialog); });
    dialog_ = std::move(dialog);
}

void ProgressDialogWindow::SetProgress(long percent) {
    {
        std::lock_guard lock(mutex_);
        if (!active_) return;
        view_.percent = percent;
    }
    UpdateWindow();
}

void ProgressDialogWindow::SetText(std::u16string_view text) {
    {
        std::lock_guard lock(mutex_);
        view_.message = text::FromAnsi(text::ToAnsi(text));
    }
    UpdateWindow();
}

void ProgressDialogWindow::Close() {
    std::unique_lock lock(mutex_);
    active_ = false;
    EndDialog(lock);
}

bool ProgressDialogWindow::active() {
    std::lock_guard lock(mutex_);
    return active_;
}

bool ProgressDialogWindow::WaitForWindow(win::Deadline deadline) {
    std::unique_lock lock(mutex_);
    return win::WaitUntil(windowChanged_, lock, deadline, [&] { return dialog_ && dialog_->form; });
}

bool ProgressDialogWindow::WithForm(const std::function<void(ProgressDialogForm&)>& work) {
    std::shared_ptr<Dialog> dialog;
    win::ThreadId window = 0;
    {
        std::lock_guard lock(mutex_);
        dialog = dialog_;
        window = dialog ? dialog->windowThread : 0;
    }
    bool ran = false;
    if (window) {
        win::InvokeOnThread(window, [&] {
            ProgressDialogForm* form = nullptr;
            {
                std::lock_guard lock(mutex_);
                form = dialog->form;
            }
            if (!form || !form->IsLoaded()) return;
            work(*form);
            ran = true;
        });
    }
    return ran;
}

void ProgressDialogWindow::RunDialog(const std::shared_ptr<Dialog>& dialog) {
    const auto leave = [&] {
        {
            std::lock_guard lock(mutex_);
            dialog->windowThread = 0;
            dialog->form = nullptr;
        }
        windowChanged_.notify_all();
    };
    try {
        win::EnsureMessageQueue();
        auto form = forms::New<ProgressDialogForm>();
        form->Load();
        ProgressView view;
        bool closing = false;
        {
            std::lock_guard lock(mutex_);
            closing = dialog->closing;
            if (!closing) {
                dialog->windowThread = win::CurrentThreadId();
                dialog->form = form.get();
                view = view_;
            }
        }
        if (closing) {
            // Closed before the window was up: it ends unseen.
            form->Unload();
            return;
        }
        windowChanged_.notify_all();
        form->Present(view);
        // Pumps until the form goes: the user's Cancel or close box, or Close (SyncWindow).
        form->Show(forms::kModal);
        leave();
        form->Unload();
    } catch (...) {
        // The dialog only shows how a save goes: the save goes on without it.
        const vb::ErrorInfo error = vb::CurrentErrorInfo();
        win::OutputDebugString(u"The MP3 progress dialog failed: " + error.description + u"\n");
        leave();
    }
}

void ProgressDialogWindow::EndDialog(std::unique_lock<std::mutex>& lock) {
    const std::shared_ptr<Dialog> dialog = std::exchange(dialog_, nullptr);
    if (!dialog) return;
    VL_CHECK(dialog->thread.get_id() != std::this_thread::get_id(),
             "the dialog cannot end itself from its own thread");
    // A window not up yet sees the flag when it comes, and ends unseen.
    dialog->closing = true;
    const win::ThreadId window = dialog->windowThread;
    lock.unlock();
    // Posted, not sent: the form ends from its modal loop, never inside a call it is making.
    if (window) win::PostClosure(window, [this, dialog] { SyncWindow(*dialog); });
    dialog->thread.join();
    lock.lock();
}

void ProgressDialogWindow::SyncWindow(Dialog& dialog) {
    ProgressDialogForm* form = nullptr;
    ProgressView view;
    bool closing = false;
    {
        std::lock_guard lock(mutex_);
        form = dialog.form;
        view = view_;
        closing = dialog.closing;
    }
    // Gone already when the user ended it: nothing to show, and using it would load it again.
    if (!form || !form->IsLoaded()) return;
    if (closing)
        form->Unload();
    else
        form->Present(view);
}

void ProgressDialogWindow::UpdateWindow() {
    std::shared_ptr<Dialog> dialog;
    win::ThreadId window = 0;
    {
        std::lock_guard lock(mutex_);
        dialog = dialog_;
        window = dialog ? dialog->windowThread : 0;
    }
    // False when the window ended meanwhile: then there is nothing to update.
    if (window) win::InvokeOnThread(window, [this, dialog] { SyncWindow(*dialog); });
}

}  // namespace vl::speech
