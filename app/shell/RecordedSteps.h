// The load's and the unload's calls into the rest of the program, one small function each: the
// speech service set-up, the speech cursors and the system hooks, the hot key, the hover reader,
// the Firefox bridge, the pop-up notices and the data-file update. Each records its call in the
// program's RecordedSteps, where a test can see the order and make one fail with a run-time
// error, and then runs the real procedure.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vl::app {

class Program;

class RecordedSteps {
public:
    // Records the call; raises the error a test set for it.
    void Run(std::u16string_view name);
    // The next calls of `name` raise run-time error `number`.
    void Fail(std::u16string_view name, std::int32_t number) {
        failing_[std::u16string(name)] = number;
    }
    const std::vector<std::u16string>& calls() const { return calls_; }

private:
    std::vector<std::u16string> calls_;
    std::map<std::u16string, std::int32_t> failing_;
};

namespace recorded {

// The load.
void LoadSpeechCursors(Program& program);              // modHook.LoadSpeechCursors
void CreateFirefoxBridge(Program& program);            // modMain.CreateFirefoxBridge
void ResetPdfWakeup(Program& program);                 // access.g_fFiredPDFWakeup, g_lFiredPDFHwnd
void StartHoverReader(Program& program);               // access.Delay, ReadText, ReadOther, Start
void InstallFocusHook(Program& program);               // modHook.InstallFocusHook
void ShowHidePlayButton(Program& program, bool show);  // frmMainAct.ShowHidePlayButton

// The unload and the housekeeping tick.
void StopAll(Program& program);               // frmMainAct.access_StopAll
void QuitHoverReader(Program& program);       // access.Quit
void StopHotkey(Program& program);            // HotKey.StopHotkey
void RemoveMouseHook(Program& program);       // modMain.RemoveMouseHook
void DestroySpeechCursors(Program& program);  // modHook.DestroySpeechCursors
void Pause(Program& program, float seconds);  // frmMainAct.Pause
void RemoveFocusHook(Program& program);       // modHook.RemoveFocusHook

// The toolbar's Play and MP3 buttons, which the site check and the focus tick set.
void SetPlayButtonState(Program& program, bool stopButton);  // frmMainAct.SetPlayButtonState
void ShowHideMP3Button(Program& program, bool state);        // frmMainAct.ShowHideMP3Button

}  // namespace recorded
}  // namespace vl::app
