#include "platform/desktop/save_file_dialog.h"

#include <deque>
#include <mutex>

namespace vl::desktop {
namespace {

struct SaveDialogState {
    std::mutex mutex;
    std::vector<SaveFileDialogRequest> shown;
    std::deque<std::optional<std::u16string>> answers;
};

SaveDialogState& Dialogs() {
    static SaveDialogState state;
    return state;
}

bool IsAbsolute(std::u16string_view path) {
    return path.starts_with(u"\\") || path.starts_with(u"/") ||
           (path.size() >= 2 && path[1] == u':');
}

}  // namespace

std::optional<std::u16string> ShowSaveFileDialog(const SaveFileDialogRequest& request) {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.shown.push_back(request);
    if (dialogs.answers.empty()) return std::nullopt;
    auto answer = std::move(dialogs.answers.front());
    dialogs.answers.pop_front();
    if (!answer || answer->empty()) return std::nullopt;
    std::u16string path = *answer;
    if (!IsAbsolute(path) && !request.initialFolder.empty()) {
        std::u16string folder = request.initialFolder;
        if (folder.back() != u'\\') folder += u'\\';
        path = folder + path;
    }
    const auto name = path.substr(path.find_last_of(u"\\/") + 1);
    if (!request.defaultExtension.empty() && name.find(u'.') == std::u16string::npos)
        path += u"." + request.defaultExtension;
    return path;
}

namespace model {

void QueueSaveFileAnswer(std::optional<std::u16string> answer) {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.push_back(std::move(answer));
}

std::vector<SaveFileDialogRequest> ShownSaveFileDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    return dialogs.shown;
}

void ResetSaveFileDialogs() {
    auto& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.shown.clear();
    dialogs.answers.clear();
}

}  // namespace model
}  // namespace vl::desktop
