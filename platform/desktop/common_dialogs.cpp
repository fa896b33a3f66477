/*
 * Plays the four common dialogs from queued answers instead of a user's input. A Dialog object per
 * kind holds the requests shown and the answers waiting, both under one mutex. A Show function
 * passes its request to Run, which records it, takes the oldest answer and runs a modal box until
 * that answer's time has passed; the Show functions for files, fonts and folders then adjust what
 * came back. The functions in model fill, inspect and clear the same objects, so an answer must be
 * queued before its dialog opens.
 */
#include "platform/desktop/common_dialogs.h"

#include <deque>
#include <mutex>

#include "platform/desktop/modal_box.h"

namespace vl::desktop {
namespace {

// One kind of dialog: the requests shown and the answers queued.
template <typename Request, typename Answer>
class Dialog {
public:
    // Answers are taken in the order queued. A nullopt is an entry too: it cancels one dialog and
    // counts in Left until then.
    void Queue(std::optional<Answer> answer, win::Millis after) {
        std::lock_guard lock(mutex_);
        answers_.push_back({std::move(answer), after});
    }
    std::size_t Left() const {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }
    // Returns a copy, so the caller can read it without the lock while other dialogs are recorded.
    std::vector<Request> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        shown_.clear();
        answers_.clear();
    }

    std::optional<Answer> Run(const Request& request, win::HWND owner, std::u16string title) {
        Scripted script;  // none queued: cancelled at once
        {
            // The lock ends with this block, before the modal loop: code run from that loop may
            // queue answers or open another dialog of this kind, which would need the same mutex.
            std::lock_guard lock(mutex_);
            shown_.push_back(request);
            if (!answers_.empty()) {
                script = std::move(answers_.front());
                answers_.pop_front();
            }
        }
        const auto result =
            detail::RunModalBox({.owner = owner, .title = std::move(title)}, script.after);
        // The answer has already left the queue, so a dialog ended in another way uses it up and
        // the next one gets the answer after it.
        if (result.end != detail::ModalEnd::Scripted) return std::nullopt;
        return script.answer;
    }

private:
    struct Scripted {
        std::optional<Answer> answer;
        win::Millis after{0};
    };
    mutable std::mutex mutex_;
    std::vector<Request> shown_;
    std::deque<Scripted> answers_;
};

// The dialogs of the process (never destroyed: threads may outlive static destruction).
auto& SaveDialogs() {
    static auto* d = new Dialog<SaveFileDialogRequest, std::u16string>;
    return *d;
}
auto& ColorDialogs() {
    static auto* d = new Dialog<ColorDialogRequest, std::uint32_t>;
    return *d;
}
auto& FontDialogs() {
    static auto* d = new Dialog<FontDialogRequest, FontChoice>;
    return *d;
}
auto& FolderDialogs() {
    static auto* d = new Dialog<FolderDialogRequest, std::u16string>;
    return *d;
}

// A leading slash or backslash, or a colon as second character, is enough; "C:song" therefore
// counts as absolute.
bool IsAbsolute(std::u16string_view path) {
    return path.starts_with(u"\\") || path.starts_with(u"/") ||
           (path.size() >= 2 && path[1] == u':');
}

}  // namespace

std::optional<std::u16string> ShowSaveFileDialog(const SaveFileDialogRequest& request) {
    auto answer = SaveDialogs().Run(request, win::HWND(request.owner), u"Save As");
    // An empty name counts as a cancel.
    if (!answer || answer->empty()) return std::nullopt;
    std::u16string path = *answer;
    if (!IsAbsolute(path) && !request.initialFolder.empty()) {
        std::u16string folder = request.initialFolder;
        if (folder.back() != u'\\') folder += u'\\';
        path = folder + path;
    }
    // Only the last component is searched for a dot, so one in a folder name does not count:
    // "C:\my.music\song" with "mp3" becomes "C:\my.music\song.mp3". Without a separator, npos + 1
    // wraps to 0 and the whole path is the name.
    const auto name = path.substr(path.find_last_of(u"\\/") + 1);
    if (!request.defaultExtension.empty() && name.find(u'.') == std::u16string::npos)
        path += u"." + request.defaultExtension;
    return path;
}

std::optional<std::uint32_t> ShowColorDialog(const ColorDialogRequest& request) {
    // Colour 0 is a real choice, distinct from nullopt, so the answer passes through unchanged.
    return ColorDialogs().Run(request, request.owner, u"Color");
}

std::optional<FontChoice> ShowFontDialog(const FontDialogRequest& request) {
    auto choice = FontDialogs().Run(request, request.owner, u"Font");
    if (choice && !(request.flags & CF_EFFECTS)) choice->underline = choice->strikethrough = false;
    return choice;
}

std::optional<std::u16string> ShowFolderDialog(const FolderDialogRequest& request) {
    auto folder = FolderDialogs().Run(request, request.owner, u"Browse For Folder");
    if (folder && folder->empty()) return std::nullopt;
    return folder;
}

namespace model {

void QueueSaveFileAnswer(std::optional<std::u16string> answer, win::Millis after) {
    SaveDialogs().Queue(std::move(answer), after);
}
void QueueColorAnswer(std::optional<std::uint32_t> answer, win::Millis after) {
    ColorDialogs().Queue(answer, after);
}
void QueueFontAnswer(std::optional<FontChoice> answer, win::Millis after) {
    FontDialogs().Queue(std::move(answer), after);
}
void QueueFolderAnswer(std::optional<std::u16string> answer, win::Millis after) {
    FolderDialogs().Queue(std::move(answer), after);
}

std::size_t SaveFileAnswersLeft() {
    return SaveDialogs().Left();
}
std::size_t FontAnswersLeft() {
    return FontDialogs().Left();
}

std::vector<SaveFileDialogRequest> ShownSaveFileDialogs() {
    return SaveDialogs().Shown();
}
std::vector<ColorDialogRequest> ShownColorDialogs() {
    return ColorDialogs().Shown();
}
std::vector<FontDialogRequest> ShownFontDialogs() {
    return FontDialogs().Shown();
}
std::vector<FolderDialogRequest> ShownFolderDialogs() {
    return FolderDialogs().Shown();
}

void ResetCommonDialogs() {
    SaveDialogs().Reset();
    ColorDialogs().Reset();
    FontDialogs().Reset();
    FolderDialogs().Reset();
}

}  // namespace model
}  // namespace vl::desktop
