// modHook's speech cursors: two sets of three cursors that replace the system's arrow, I-beam and
// hand while a page is read, and the tray icon that follows them.
#include <cstddef>

#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/com/invoke.h"
#include "platform/gdi/cursor_files.h"
#include "platform/win/cursors.h"
#include "platform/win/last_error.h"

namespace vl::app::modHook {
namespace {

// The system cursors each set replaces, in the sets' order.
constexpr std::array<std::uint32_t, 3> kReplaced{win::OCR_NORMAL, win::OCR_IBEAM, win::OCR_HAND};

constexpr std::int16_t kBlockSpeechSet = 1;
constexpr std::int16_t kSpeechSet = 2;

// The tray icon of the program folder, shown; a tray that fails is left as it is.
void ShowTrayIcon(Program& program, std::u16string_view icon) {
    IDispatch* tray = program.state.frmMainAct.Vl4tray.get();
    if (!tray) return;
    vb::ResumeNext next;
    next([&] {
        Check(com::PutProperty(tray, DISPID_Vl4tray_icon,
                               com::Variant(App::Path() + std::u16string(icon))));
    });
    next([&] { Check(com::CallMethod(tray, DISPID_Vl4tray_show)); });
}

// Shows each cursor of `set` as its system cursor, a copy of it, since SetSystemCursor destroys
// what it is given and the set is kept for the next switch. A cursor that did not load gives the
// system's own back in its place.
void PutInCursors(const std::array<std::uint32_t, 3>& set,
                  const std::array<std::uint32_t, 3>& system) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::uint32_t cursor = set[i] != 0 ? set[i] : system[i];
        if (cursor != 0) win::SetSystemCursor(win::CopyIcon(cursor), kReplaced[i]);
    }
}

}  // namespace

void LoadSpeechCursors(Program& program) {
    auto& hook = program.state.modHook;
    for (std::size_t i = 0; i < kReplaced.size(); ++i)
        hook.savedSystemCursors[i] = win::CopyIcon(win::LoadCursor(kReplaced[i]));

    std::u16string failed;
    for (std::size_t i = 0; i < kCursorFiles.size(); ++i) {
        const std::u16string path = App::Path() + std::u16string(kCursorFiles[i]);
        auto& slot = i < 3 ? hook.speechCursors[i] : hook.blockSpeechCursors[i - 3];
        slot = gdi::LoadCursorFromFile(path);
        if (slot != 0) continue;
        const auto reason = win::FormatMessage(win::GetLastError());
        failed += u"The cursor file " + path + u" could not be loaded" +
                  (reason ? u": " + *reason : std::u16string()) + u"\r\n";
    }
    if (!failed.empty()) ShowMessage(program, failed);
}

void DestroySpeechCursors(Program& program) {
    auto& hook = program.state.modHook;
    for (auto* set : {&hook.savedSystemCursors, &hook.speechCursors, &hook.blockSpeechCursors})
        for (std::uint32_t& cursor : *set) {
            if (cursor != 0) win::DestroyCursor(cursor);
            cursor = 0;
        }
}

void ShowSpeechCursors(Program& program) {
    auto& hook = program.state.modHook;
    const bool blocked = program.state.modMain.gblnSpeechToggledOff;
    const std::int16_t set = blocked ? kBlockSpeechSet : kSpeechSet;
    if (hook.gintCursorSet == set) return;
    hook.gintCursorSet = set;
    PutInCursors(blocked ? hook.blockSpeechCursors : hook.speechCursors, hook.savedSystemCursors);
    ShowTrayIcon(program, u"\\tray-on.ico");
}

void RestoreCursors(Program& program) {
    ShowTrayIcon(program, u"\\tray-off.ico");
    auto& hook = program.state.modHook;
    if (hook.gintCursorSet == 0) return;
    hook.gintCursorSet = 0;
    PutInCursors(hook.savedSystemCursors, hook.savedSystemCursors);
    win::SetScreenMousePointer(win::kMousePointerDefault);
}

}  // namespace vl::app::modHook
