// EngineProbe as a real process on a machine where the ECI engine plug-in, the speech records and
// the ECI engine are registered, and the shipped configuration is C:\config.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/creation.h"
#include "platform/testing/program_process.h"
#include "platform/win/machine.h"

namespace {

namespace fs = std::filesystem;
using vl::testing::ProgramProcess;

const std::vector<std::string> kWordLines{" :      This",   " :      is",     " :      a",
                                          " :      test",   " :      sample", " :      of",
                                          " :      speech."};

// The lines of one request: its start, each word when `words`, its end.
std::vector<std::string> RequestLines(int session, bool words) {
    const std::string s = std::to_string(session);
    std::vector<std::string> lines{"-2, " + s};
    for (std::size_t i = 0; words && i < kWordLines.size(); ++i)
        lines.push_back(" " + std::to_string(i) + ", " + s + kWordLines[i]);
    lines.push_back("-1, " + s);
    return lines;
}

class EngineProbe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vl::com::RegisterServer(SPEECH_CONTROL_BASE_MODULE), S_OK);
        ASSERT_EQ(vl::com::RegisterServer(ECI_PLUGIN_MODULE), S_OK);
    }
    static void InstallEngine() { ASSERT_EQ(vl::com::RegisterServer(ECI_ENGINE_LIBRARY), S_OK); }
    // The shipped configuration as config.ini in `folder` (C:\ unless told), lang.ini beside it.
    static void InstallConfiguration(const fs::path& folder = vl::win::Machine::Root()) {
        const fs::path data = VOCALINE_SOURCE_DATA_DIR;
        fs::create_directories(folder);
        fs::copy_file(data / "Config.ini", folder / "config.ini");
        fs::copy_file(data / "lang.ini", folder / "lang.ini");
    }
    // Started and set up, its start-up lines forgotten.
    static ProgramProcess Start() {
        ProgramProcess probe(ENGINE_PROBE_PROGRAM, {});
        EXPECT_TRUE(probe.WaitForLine("Ready"));
        probe.ClearLines();
        return probe;
    }
};

TEST_F(EngineProbe, ShowsEveryWordEventWithItsWordAndTheRefusalToSaveAsMp3) {
    InstallEngine();
    InstallConfiguration();
    ProgramProcess probe(ENGINE_PROBE_PROGRAM, {});
    ASSERT_TRUE(probe.WaitForLine("Ready"));
    EXPECT_EQ(probe.Count("Rate  50"), 1);
    EXPECT_EQ(probe.Count("Volume  80"), 1);
    EXPECT_EQ(probe.Count("Pitch  50"), 1);
    probe.ClearLines();

    probe.Send("speak");
    ASSERT_TRUE(probe.WaitForLine("-1, 1", 30000));
    EXPECT_EQ(probe.lines(), RequestLines(1, true));
    const fs::path review = ENGINE_PROBE_REVIEW_DIR;
    fs::create_directories(review);
    probe.Send("png " + (review / "EngineProbe.png").string());
    ASSERT_TRUE(probe.WaitForLine("Saved " + (review / "EngineProbe.png").string()));
    probe.ClearLines();

    // Without bookmarks only the start and the end are reported.
    probe.Send("bookmarks disabled");
    probe.Send("speak");
    ASSERT_TRUE(probe.WaitForLine("-1, 2", 30000));
    EXPECT_EQ(probe.lines(), RequestLines(2, false));
    probe.ClearLines();

    probe.Send("mp3");
    ASSERT_TRUE(
        probe.WaitForLine("Message box \"Eci voices\": ECI voices do not support saving to Mp3."));
    EXPECT_EQ(probe.lines().size(), 1u);
    EXPECT_EQ(probe.Quit(), 0);
}

TEST_F(EngineProbe, PausePressedTwiceResumesTheSpeech) {
    InstallEngine();
    InstallConfiguration();
    // Played at the pace of speech, so that the pauses come while it speaks.
    setenv("VOCALINE_AUDIO_DEVICE", "null", 1);
    ProgramProcess probe = Start();
    setenv("VOCALINE_AUDIO_DEVICE", "virtual", 1);

    probe.Send("speak");
    ASSERT_TRUE(probe.WaitForLine(" 0, 1 :      This", 30000));
    probe.Send("pause");
    probe.Send("pause");
    ASSERT_TRUE(probe.WaitForLine("-1, 1", 30000));
    EXPECT_EQ(probe.lines(), RequestLines(1, true));
    EXPECT_EQ(probe.Quit(), 0);
}

// A command the probe cannot run names its bad argument and what is allowed, on standard error;
// the form stays as it was, and the probe goes on.
TEST_F(EngineProbe, ACommandItCannotRunNamesTheBadArgumentAndWhatIsAllowed) {
    InstallEngine();
    InstallConfiguration();
    // What it says on standard error, read with its output.
    ProgramProcess probe("/bin/sh", {"-c", "exec \"$0\" 2>&1", ENGINE_PROBE_PROGRAM});
    const std::string voice = probe.WaitForLineStartingWith("Voice: ");
    ASSERT_FALSE(voice.empty());
    ASSERT_TRUE(probe.WaitForLine("Ready"));
    probe.ClearLines();
    const struct {
        const char* command;
        std::string said;  // the start of the line
    } cases[] = {
        {"voice Nobody",
         "voice: no voice is called \"Nobody\"; the voices: " + voice.substr(7) + ", "},
        {"rate 500", "rate: takes a value, a whole number from 0 to 100, not \"500\""},
        {"volume -1", "volume: takes a value, a whole number from 0 to 100, not \"-1\""},
        {"pitch", "pitch: takes a value, a whole number from 0 to 100, not \"\""},
        {"bookmarks maybe",
         "bookmarks: no bookmarks setting is called \"maybe\"; the bookmarks "
         "settings: enabled or disabled"},
        {"wait -5", "wait: takes milliseconds, a whole number from 0 to 3600000, not \"-5\""},
        {"speak now", "speak: takes no argument, not \"now\""},
        {"fly",
         "unknown command: fly; the commands: png, quit, speak, stop, pause, mp3, "
         "bookmarks, voice, rate, volume, pitch, wait"},
        {"png /proc/nope/x.png", "png: cannot write /proc/nope/x.png"},
    };
    for (const auto& c : cases) {
        probe.Send(c.command);
        EXPECT_NE(probe.WaitForLineStartingWith(c.said), "") << c.command;
    }
    for (const auto& line : probe.lines())
        EXPECT_TRUE(line.find(": ") != std::string::npos && line.rfind("Rate", 0) != 0 &&
                    line.rfind("Volume", 0) != 0 && line.rfind("Pitch", 0) != 0)
            << "a refused command changed the form: " << line;
    probe.ClearLines();
    probe.Send("speak");
    ASSERT_TRUE(probe.WaitForLine("-1, 1", 30000)) << "the probe goes on";
    EXPECT_EQ(probe.lines(), RequestLines(1, true));
    EXPECT_EQ(probe.Quit(), 0);
}

TEST_F(EngineProbe, StartsOnlyWithAnEngineAndAConfiguration) {
    struct Case {
        const char* what;
        bool engine;
        bool configuration;
        bool configOption;  // the configuration in a folder of its own, named by --config
        int status;
    };
    const Case cases[] = {
        {"no configuration", true, false, false, 1},
        {"no engine", false, true, false, 1},
        {"another configuration", true, true, true, 0},
        {"another configuration that is missing", true, false, true, 1},
    };
    for (const Case& c : cases) {
        vl::win::ScopedMachineRoot root;
        SetUp();
        if (c.engine) InstallEngine();
        const fs::path folder = c.configOption ? root.path() / "elsewhere" : root.path();
        if (c.configuration) InstallConfiguration(folder);
        std::vector<std::string> arguments;
        if (c.configOption) arguments = {"--config", (folder / "config.ini").string()};
        ProgramProcess probe(ENGINE_PROBE_PROGRAM, arguments);
        EXPECT_EQ(probe.Quit(), c.status) << c.what;
    }
}

}  // namespace
