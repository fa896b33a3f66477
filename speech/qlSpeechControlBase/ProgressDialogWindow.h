// The process's one MP3 progress dialog, which every qlProgressDialog object shares: the active
// flag and what the window shows are kept here, and the window runs modally on a thread of its
// own, so that the caller (the speech-server plug-in's worker) goes on downloading meanwhile.
//
//     auto& dialog = ProgressDialogWindow::Instance();
//     dialog.Show();             // returns at once; the window appears on its own thread
//     dialog.SetText(u"Downloading the mp3 from the server. Please wait...\r\n");
//     dialog.SetProgress(45);    // the bar at 45 and "45%", both shown from now on
//     dialog.Close();            // the window is gone and its thread ended on return
//
// What a caller may rely on:
//   - Any thread but the dialog's own may call. Show returns before the window exists. Calls
//     made before it exists are not lost: the window shows the latest text and progress when it
//     appears, and a Close made before then ends the dialog before it is seen.
//   - Once the window is up, SetProgress and SetText return when the window shows the change
//     (the work runs on the dialog thread, as a message sent across threads does).
//   - SetProgress changes nothing unless the dialog is active (from Show to Close).
//   - The user may end the window (Cancel, Esc, the close box). Nothing is reported; the dialog
//     stays active until Close, and updates meanwhile change nothing that anyone sees.
//   - Show while an earlier window is up closes that one first: one dialog at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"
#include "speech/qlSpeechControlBase/ProgressDialogForm.h"

namespace vl::speech {

class ProgressDialogWindow {
public:
    static ProgressDialogWindow& Instance();

    void Show();
    void SetProgress(long percent);
    // The text as the ANSI code page has it: what that cannot hold arrives as "?".
    void SetText(std::u16string_view text);
    void Close();

    bool active();

    // For tests: waits until the window is up (false: the deadline passed first), and runs
    // `work` with the form on the dialog thread (false: no window is up).
    bool WaitForWindow(win::Deadline deadline);
    bool WithForm(const std::function<void(ProgressDialogForm&)>& work);

private:
    // One window from Show to its end, its fields guarded by mutex_. A dialog thread touches its
    // own record only, so a window still ending never disturbs the one after it. The thread is
    // joined (EndDialog) before the record can go.
    struct Dialog {
        bool closing = false;                // the window ends when it sees this
        win::ThreadId windowThread = 0;      // while the window is up
        ProgressDialogForm* form = nullptr;  // the same; used on windowThread alone
        std::thread thread;
    };

    void RunDialog(const std::shared_ptr<Dialog>& dialog);
    // Takes the current window down and waits for its thread; the lock is let go meanwhile.
    void EndDialog(std::unique_lock<std::mutex>& lock);
    // Brings the window up to date with the view, or unloads it when closing. Dialog thread.
    void SyncWindow(Dialog& dialog);
    // Has the current dialog's thread run SyncWindow and waits for it (nothing when no window
    // is up).
    void UpdateWindow();

    std::mutex mutex_;
    std::condition_variable windowChanged_;
    bool active_ = false;
    ProgressView view_;
    std::shared_ptr<Dialog> dialog_;
};

}  // namespace vl::speech
