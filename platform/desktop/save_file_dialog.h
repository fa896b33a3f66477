// The common save-file dialog. On the model desktop nobody types: every dialog shown is recorded
// (owner, filter, initial folder, default extension) and answered with the next answer a test
// queued, a file name or a cancel; with none queued the dialog is cancelled. A name without an
// extension gets the default extension, as the dialog adds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::desktop {

struct SaveFileDialogRequest {
    std::uintptr_t owner = 0;
    std::u16string filterName;        // "Mp3 Files (*.mp3)"
    std::u16string filterPattern;     // "*.mp3"
    std::u16string initialFolder;     // a Windows path
    std::u16string defaultExtension;  // without the dot: "mp3"
    bool promptToOverwrite = true;
};

// The chosen file (a Windows path), or nullopt when the user cancelled.
std::optional<std::u16string> ShowSaveFileDialog(const SaveFileDialogRequest& request);

namespace model {
// The next dialog's answer: a file name (a relative one is taken in the initial folder), or
// nullopt to cancel.
void QueueSaveFileAnswer(std::optional<std::u16string> answer);
std::vector<SaveFileDialogRequest> ShownSaveFileDialogs();
void ResetSaveFileDialogs();
}  // namespace model

}  // namespace vl::desktop
