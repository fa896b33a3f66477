#include "htmlctrl/desktop/qlFindHtmlWindowDialog.h"

#include <deque>
#include <mutex>

#include "htmlctrl/desktop/qlWindowFinderClass.h"

namespace vl::htmlctrl {
namespace {

struct DialogModel {
    std::mutex mutex;
    std::deque<model::FindWindowAnswer> answers;
    std::vector<std::vector<std::u16string>> shown;
};

DialogModel& Dialogs() {
    static DialogModel dialogs;
    return dialogs;
}

}  // namespace

win::HWND qlFindHtmlWindowDialog::doModal() {
    m_open = true;
    m_selected = -1;
    m_result = 0;
    onInitDialog();
    model::FindWindowAnswer answer;
    {
        auto& dialogs = Dialogs();
        std::lock_guard lock(dialogs.mutex);
        dialogs.shown.push_back(m_list);
        if (!dialogs.answers.empty()) {
            answer = std::move(dialogs.answers.front());
            dialogs.answers.pop_front();
        }
    }
    if (answer) answer(*this);
    if (m_open) onCancel();
    return m_result;
}

void qlFindHtmlWindowDialog::onInitDialog() {
    m_finder.searchWindows();
    m_list = m_finder.foundTitles();
}

void qlFindHtmlWindowDialog::onSelChange(long index) {
    m_selected = index;
}

void qlFindHtmlWindowDialog::onDoubleClick(long index) {
    m_selected = index;
    onOk();
}

void qlFindHtmlWindowDialog::onOk() {
    const auto& windows = m_finder.foundWindows();
    m_result = m_selected >= 0 && std::size_t(m_selected) < windows.size()
                   ? windows[std::size_t(m_selected)]
                   : 0;
    m_open = false;
}

void qlFindHtmlWindowDialog::onCancel() {
    m_result = 0;
    m_open = false;
}

void model::QueueFindWindowAnswer(FindWindowAnswer answer) {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.push_back(std::move(answer));
}

std::vector<std::vector<std::u16string>> model::ShownFindWindowDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    return dialogs.shown;
}

void model::ResetFindWindowDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.clear();
    dialogs.shown.clear();
}

}  // namespace vl::htmlctrl
