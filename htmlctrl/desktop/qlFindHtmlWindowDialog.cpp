/*
 * Shows a modal list of found windows and returns the one chosen, with queued answers able to
 * stand in for the person. doModal creates the form, loads it, shows it, and then reads the result
 * that onOk or the Cancel handler left behind. Loading refreshes the search, fills the list,
 * records it and schedules one answer for the modal loop to run. The waiting answers and the
 * recorded lists live in one process-wide model under a mutex, so an answer has to be queued
 * before its dialog loads.
 */
#include "htmlctrl/desktop/qlFindHtmlWindowDialog.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "platform/forms/driving.h"
#include "platform/win/message_queue.h"

namespace vl::htmlctrl {
namespace {

struct DialogModel {
    std::mutex mutex;
    std::deque<model::FindWindowAnswer> answers;
    std::vector<std::vector<std::u16string>> shown;
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe.
DialogModel& Dialogs() {
    static DialogModel dialogs;
    return dialogs;
}

// The resource's dialog units in twips: in its font (8 points) a horizontal unit is 1.5 pixels
// and a vertical one 1.625 pixels at 96 dots per inch, 15 twips a pixel.
constexpr int DluX(int units) {
    // Multiplying before dividing keeps the half twip until the end: 155 units give 6975 / 2 =
    // 3487.
    return units * 45 / 2;
}
constexpr int DluY(int units) {
    // 1.625 pixels of 15 twips are 195/8 twips, so 41 units give 7995 / 8 = 999, rounded down.
    return units * 195 / 8;
}
// The frame around the client area: the borders and the caption bar.
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 420;

}  // namespace

win::HWND qlFindHtmlWindowDialog::doModal(const qlWindowFinderClass& finder) {
    auto dialog = forms::New<qlFindHtmlWindowDialog>();
    // Set before Load because Form_Load searches through it. The finder is borrowed, so it must
    // outlive the dialog.
    dialog->m_finder = &finder;
    dialog->Load();
    dialog->Show(forms::kModal);
    const win::HWND result = dialog->m_result;
    dialog->Unload();  // when something else than its buttons hid it
    return result;
}

void qlFindHtmlWindowDialog::Design() {
    Caption(kCaption);
    BorderStyle(forms::kBorderFixedDialog);
    StartUpPosition(forms::kStartCenterScreen);
    ShowInTaskbar(false);
    Width(DluX(262) + kFrameWidth);
    Height(DluY(60) + kFrameHeight);
    auto& list = Add<forms::ListBox>(u"lstWindows", {0, 0, DluX(262), DluY(41)});
    list.Click = [this] { m_selected = lstWindows->ListIndex(); };
    list.DblClick = [this] {
        // Reads the row again, so the result does not depend on a Click having arrived first.
        m_selected = lstWindows->ListIndex();
        onOk();
    };
    auto& ok = Add<forms::CommandButton>(u"cmdOK", {DluX(155), DluY(45), DluX(50), DluY(14)});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] { onOk(); };
    auto& cancel =
        Add<forms::CommandButton>(u"cmdCancel", {DluX(212), DluY(45), DluX(50), DluY(14)});
    cancel.Caption(u"Cancel");
    cancel.Cancel(true);
    cancel.Click = [this] {
        m_result = 0;
        Unload();
    };
}

void qlFindHtmlWindowDialog::Form_Load() {
    // Cleared on load, so a dialog that ends without a valid choice gives 0.
    m_selected = -1;
    m_result = 0;
    std::vector<std::u16string> titles;
    if (m_finder) {
        // The search must precede foundTitles. List rows later serve as indexes into foundWindows,
        // so the list has to keep the finder's order.
        m_finder->searchWindows();
        titles = m_finder->foundTitles();
    }
    lstWindows->Clear();
    for (const auto& title : titles)
        lstWindows->AddItem(title);

    auto& dialogs = Dialogs();
    std::optional<model::FindWindowAnswer> answer;
    {
        // Held just long enough to record the list and take an answer, and released before
        // anything is posted or timed.
        std::lock_guard lock(dialogs.mutex);
        dialogs.shown.push_back(titles);
        if (!dialogs.answers.empty()) {
            answer = std::move(dialogs.answers.front());
            dialogs.answers.pop_front();
        }
    }
    // The answer acts once the dialog is up: its messages run only in the modal loop.
    const std::weak_ptr<Form> weak = weak_from_this();
    // The weak reference keeps a pending answer from prolonging the form's life; if the form is
    // gone or unloaded by then, the answer does nothing.
    const auto act = [weak, answer] {
        const auto form = std::static_pointer_cast<qlFindHtmlWindowDialog>(weak.lock());
        if (!form || !form->IsLoaded()) return;
        if (!answer) {
            form->cmdCancel->Value(true);
            return;
        }
        form->answer(*answer);
    };
    if (!answer || answer->after <= win::Millis(0)) {
        win::PostClosure(win::CurrentThreadId(), act);
        return;
    }
    // The callback is built before SetTimer returns the timer's id, so both share a slot that is
    // filled in afterwards.
    auto timer = std::make_shared<win::UINT_PTR>(0);
    *timer = win::SetTimer(0, 0, std::uint32_t(answer->after.count()),
                           [timer, act](win::HWND, win::UINT_PTR, std::uint32_t) {
                               // A Windows timer repeats until killed, so it is stopped first and
                               // the answer acts once.
                               win::KillTimer(0, *timer);
                               act();
                           });
}

void qlFindHtmlWindowDialog::onOk() {
    m_result = 0;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (m_finder && m_selected >= 0 && std::size_t(m_selected) < m_finder->foundWindows().size())
        m_result = m_finder->foundWindows()[std::size_t(m_selected)];
    Unload();
}

void qlFindHtmlWindowDialog::answer(const model::FindWindowAnswer& answer) {
    namespace drive = forms::drive;
    auto& list = *lstWindows;
    int row = -1;
    // The loop runs on after a match, so with duplicate titles the last row wins: A, B, A with A
    // selected gives row 2. Without a match row stays -1 and nothing is picked.
    for (int i = 0; answer.select && i < list.ListCount(); ++i)
        if (list.List(i) == *answer.select) row = i;
    if (row >= 0) drive::Pick(list, row);
    using Then = model::FindWindowAnswer::Then;
    switch (answer.then) {
        case Then::Ok:
            drive::Press(*cmdOK);
            break;
        case Then::Cancel:
            drive::Press(*cmdCancel);
            break;
        case Then::DoubleClick: {
            const int height = list.RowHeight();
            // Aims at the middle of the row: row 2 at height 16 gives y = 32 + 8 = 40. With no row
            // found, the point falls in row 0.
            drive::DoubleClickAt(list, {4, std::max(row, 0) * height + height / 2});
            break;
        }
        case Then::CloseBox:
            drive::Close(*this);
            break;
    }
}

void model::QueueFindWindowAnswer(FindWindowAnswer answer) {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.push_back(std::move(answer));
}

std::vector<std::vector<std::u16string>> model::ShownFindWindowDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    // The return value is copied while the lock is still held, so the caller gets a snapshot.
    return dialogs.shown;
}

void model::ResetFindWindowDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.clear();
    dialogs.shown.clear();
}

}  // namespace vl::htmlctrl
