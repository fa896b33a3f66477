// A page unit read aloud by the real speech service: the SAPI 5 plug-in on the virtual audio
// device speaks the HTML control double's unit, and each word event reaches highlightWord.
#include <gtest/gtest.h>

#include "app/mainform/frmMainAct.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/RunScenarioConfig.h"

namespace vl::app::testing {
namespace {

class SpeechEndToEnd : public ProgramTest {};

TEST_F(SpeechEndToEnd, APageUnitIsSpokenAndEachWordHighlightedInTurn) {
    std::string error;
    ASSERT_TRUE(run::SetUpMachine(run::DefaultMachineSetup(), &error)) << error;
    Script("VL4WebReader.VLctrl.1",
           "getSpeechTextArraySize=3\ngetOrigTextArraySize=3\n"
           "getSpeechTextArrayEntry[0]=Read\ngetSpeechTextArrayEntry[1]=this\n"
           "getSpeechTextArrayEntry[2]=page\n");
    modMain::SetDataFolder(program);
    // The dialog on the real clock: the engine speaks in real time, and a virtual clock that
    // jumps from one focus tick to the next would pass the wait's bound long before a loaded
    // machine had spoken three words.
    auto form = DialogFormOnTheClockInUse();
    form->InitSpeechEngine();
    ASSERT_TRUE(program.state.frmMainAct.m_oSpeech)
        << (logged.empty() ? "" : text::ToUtf8(logged[0]));
    auto& m = program.state.modMain;
    ASSERT_TRUE(m.gblnVoiceSupportsEvents) << "the start-up voice reports its words";
    m.gblnHighlight = true;

    form->access_AccessibilityText(u"", u"", 3, 1, 1);
    ASSERT_TRUE(m.gblnSpeaking) << (logged.empty() ? "" : text::ToUtf8(logged[0]));
    const auto deadline = win::DeadlineAfter(win::Millis(30'000));
    while (m.gblnSpeaking && win::WaitMessage(deadline))
        win::DoEvents();
    EXPECT_FALSE(m.gblnSpeaking) << "the end of text arrived";

    std::vector<std::string> highlights;
    for (const auto& call : Calls("VL4WebReader.VLctrl.1"))
        if (call.starts_with("highlightWord(")) highlights.push_back(call);
    // The fourth word is the empty one the control answers past its last word: it is reported
    // too, so the text reader window sees the last word of a page unit.
    EXPECT_EQ(highlights,
              (std::vector<std::string>{"highlightWord(-2)", "highlightWord(0)", "highlightWord(1)",
                                        "highlightWord(2)", "highlightWord(3)"}));
    program.state.frmMainAct.m_oSpeech->Uninitialise();
    PassTimeAtOnce();  // over the unload's waits
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
