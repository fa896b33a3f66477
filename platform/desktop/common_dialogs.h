// The common dialogs: save a file, choose a colour, choose a font, browse for a folder. Each is
// modal (modal_box.h): it disables its owner and pumps the calling thread's messages until it
// ends.
//
// On the model desktop nobody types: every dialog shown is recorded (its request) and ends with
// the next answer a test or the run scenario queued for that kind of dialog, at once or after a
// time on the layer's clock; an answer of nullopt, or none queued, cancels it. A dialog whose
// loop takes WM_QUIT is cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::desktop {

// Saving a file. A chosen name without an extension gets the default extension, as the dialog
// adds it; a relative name is taken in the initial folder.
struct SaveFileDialogRequest {
    std::uintptr_t owner = 0;         // a window handle
    std::u16string filterName;        // "Mp3 Files (*.mp3)"
    std::u16string filterPattern;     // "*.mp3"
    std::u16string initialFolder;     // a Windows path
    std::u16string defaultExtension;  // without the dot: "mp3"
    bool promptToOverwrite = true;
};
// The chosen file (a Windows path), or nullopt when the user cancelled.
std::optional<std::u16string> ShowSaveFileDialog(const SaveFileDialogRequest& request);

// Choosing a colour: colours are 32-bit colour numbers (red in the low byte).
struct ColorDialogRequest {
    win::HWND owner = 0;
    std::uint32_t initialColour = 0;
    std::uint32_t flags = 0;  // kept as given
};
std::optional<std::uint32_t> ShowColorDialog(const ColorDialogRequest& request);

// Choosing a font. Without CF_EFFECTS the dialog offers no underline or strikethrough, and the
// choice comes back without them.
constexpr std::uint32_t CF_SCREENFONTS = 0x00000001;
constexpr std::uint32_t CF_EFFECTS = 0x00000100;
struct FontChoice {
    std::u16string name{};
    double size = 0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};
struct FontDialogRequest {
    win::HWND owner = 0;
    FontChoice initial{};
    std::uint32_t flags = CF_SCREENFONTS;
};
std::optional<FontChoice> ShowFontDialog(const FontDialogRequest& request);

// Browsing for a folder.
struct FolderDialogRequest {
    win::HWND owner = 0;
    std::u16string title{};  // the text above the tree
    std::u16string root{};   // a Windows path; empty: the desktop
};
std::optional<std::u16string> ShowFolderDialog(const FolderDialogRequest& request);

namespace model {
// The next dialog of that kind ends with `answer` (nullopt: cancelled), once `after` has passed.
void QueueSaveFileAnswer(std::optional<std::u16string> answer, win::Millis after = {});
void QueueColorAnswer(std::optional<std::uint32_t> answer, win::Millis after = {});
void QueueFontAnswer(std::optional<FontChoice> answer, win::Millis after = {});
void QueueFolderAnswer(std::optional<std::u16string> answer, win::Millis after = {});

// The answers queued for that kind and not yet taken by a dialog.
std::size_t SaveFileAnswersLeft();
std::size_t FontAnswersLeft();

std::vector<SaveFileDialogRequest> ShownSaveFileDialogs();
std::vector<ColorDialogRequest> ShownColorDialogs();
std::vector<FontDialogRequest> ShownFontDialogs();
std::vector<FolderDialogRequest> ShownFolderDialogs();

// Forgets the dialogs shown and the answers queued, of every kind.
void ResetCommonDialogs();
inline void ResetSaveFileDialogs() {
    ResetCommonDialogs();
}
}  // namespace model

}  // namespace vl::desktop
