// A main form whose speech manager is the real speech service, speaking through the recording
// test engine, with the HTML highlight control's double as the page reader.
#pragma once

#include <string>
#include <vector>

#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/forms/form.h"
#include "platform/win/files.h"
#include "tests/speech_test_engine/test_engine.h"

namespace vl::app::testing {

inline constexpr const char* kHtmlDouble = "VL4WebReader.VLctrl.1";

// The speech service and its test engine in the test's machine, and the data files that speech
// reads in the program's data folder (engine A speaks Alice and Bob, engine B Carol). Without a
// start-up voice, settings.ini is left to the load to seed.
inline void InstallSpeechService(Program& program, std::string startVoice = "Test Alice") {
    ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_BASE_MODULE), S_OK);
    ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_MODULE), S_OK);
    ASSERT_EQ(com::RegisterServer(QL_TEST_ENGINE_MODULE), S_OK);
    modMain::SetDataFolder(program);
    const std::u16string folder = program.state.modMain.gstrDataFolder;
    ASSERT_EQ(win::files::CreateFolders(folder), ERROR_SUCCESS);
    auto write = [&](std::u16string_view name, const std::string& content) {
        ASSERT_EQ(win::files::WriteAll(folder + u"\\" + std::u16string(name), content),
                  ERROR_SUCCESS);
    };
    write(u"safevoices.ini",
          "Test Alice, 1, 1, 10, 90, 5\r\nTest Bob, 2, 0, 20, 80, 6\r\nTest Carol, 3, 1, 30, 70, "
          "7\r\n");
    write(u"voicemap.ini", "");
    write(u"config.ini", "[config]\r\npronchars=abcdefghijklmnopqrstuvwxyz\r\n");
    write(u"sub.ini", "");
    write(u"userprons.ini", "[UserPronunciations]\r\n");
    write(u"pron.ini", "[Details]\r\n");
    if (!startVoice.empty())
        write(u"settings.ini", "[DefaultSettings]\r\nVoice=" + startVoice + "\r\n");
}

class SpeechTest : public ProgramTest {
protected:
    void SetUp() override {
        InstallSpeechService(program);
        ASSERT_EQ(com::CoCreate(CLSID_TestEngineControl, engine), S_OK);
        engine->Reset();
    }
    void TearDown() override {
        if (form_) form_->Unload();
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Uninitialise();
    }

    // The options dialog loaded and the speech manager set up on it.
    frmMainAct& Form() {
        if (!form_) {
            form_ = DialogForm();
            form_->InitSpeechEngine();
        }
        return *form_;
    }

    // What the engines recorded, and their Speak calls only.
    std::vector<std::u16string> EngineCalls() {
        com::Variant calls;
        EXPECT_EQ(engine->get_Calls(&calls), S_OK);
        return com::SafeArray::CopyOf(calls.parray)
            .ToStrings()
            .value_or(std::vector<std::u16string>{});
    }
    std::vector<std::string> Spoken() {
        std::vector<std::string> speaks;
        for (const auto& call : EngineCalls())
            if (call.find(u".Speak ") != std::u16string::npos) speaks.push_back(text::ToUtf8(call));
        return speaks;
    }
    // The HTML control double's calls of one member, with their arguments.
    static std::vector<std::string> HtmlCalls(std::string_view member) {
        std::vector<std::string> found;
        for (const auto& call : Calls(kHtmlDouble))
            if (call.starts_with(std::string(member) + "(")) found.push_back(call);
        return found;
    }
    // Delivers the word events that wait in the form's queue.
    static void DeliverEvents() { forms::DoEvents(); }

    com::ComPtr<ITestEngineControl> engine;
    std::shared_ptr<frmMainAct> form_;
};

}  // namespace vl::app::testing
