// The run scenario end to end on a fresh machine: set up, then the shipped text read aloud into a
// WAV file through the speech manager and the SAPI 5 engine plug-in, each word with its place in
// the file, or through the speech-server engine plug-in against the test speech server; and the
// page mode, vlrun in a process of its own, reading through the HTML highlight control.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/gdi/fonts.h"
#include "platform/sapi/tokens.h"
#include "platform/synth/speech_service.h"
#include "platform/testing/program_process.h"
#include "platform/win/machine.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/ReadingScreen.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechServerSetup.h"

namespace {

using namespace vl::run;

std::u16string ShippedText() {
    std::ifstream in(std::string(VOCALINE_SOURCE_DATA_DIR) + "/" + kShippedText);
    std::stringstream text;
    text << in.rdbuf();
    return vl::text::FromUtf8(text.str());
}

TEST(RunScenario, AFreshMachineReadsTheShippedTextAloudIntoAWavFile) {
    std::string error;
    ASSERT_TRUE(SetUpMachine(DefaultMachineSetup(), &error)) << error;
    const auto wavPath = vl::win::Machine::Root() / "run.wav";

    ReadAloudOptions options;
    options.dataFolder = DataFolder();
    options.voice = u"American English";
    options.words = SplitWords(ShippedText());
    options.audio = AudioOutput::WavFile(wavPath);
    ASSERT_GE(options.words.size(), 20u);
    std::mutex mutex;
    std::vector<long> events;
    std::vector<double> seconds;
    options.onEvent = [&](const WordEvent& e) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(e.session, options.session);
        events.push_back(e.word);
        seconds.push_back(e.seconds);
    };
    ReadAloudResult result;
    ASSERT_TRUE(ReadAloud(options, result, &error)) << error;
    EXPECT_NE(std::find(result.voices.begin(), result.voices.end(), u"American English"),
              result.voices.end());

    // Every word, in order, between the start and the end.
    std::vector<long> expected{-2};
    for (long i = 0; i < static_cast<long>(options.words.size()); ++i)
        expected.push_back(i);
    expected.push_back(-1);
    EXPECT_EQ(events, expected);

    // Real speech of a plausible length: a third to a whole second per word.
    const auto wav = vl::audio::ReadWav(wavPath);
    ASSERT_TRUE(wav.has_value());
    const double fileSeconds = double(wav->samples.size()) / wav->sampleRate;
    EXPECT_GT(fileSeconds, options.words.size() / 3.0);
    EXPECT_LT(fileSeconds, options.words.size() * 1.0);
    double energy = 0;
    for (auto s : wav->samples)
        energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / wav->samples.size()), 500.0);

    // Each word comes at its place in the file, never before the one before it, and the end with
    // the end of the audio: the file is written faster than it would play, the places stay true.
    // (The synthesiser speaks a few short words together with the next one, as "it is spoken":
    // those share its place.)
    ASSERT_EQ(seconds.size(), expected.size());
    EXPECT_LT(seconds.front(), 0.5);  // the start, at the first word
    std::set<double> places;
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        EXPECT_GE(seconds[i], seconds[i - 1]) << "event " << events[i];
        places.insert(seconds[i]);
    }
    EXPECT_GT(places.size(), seconds.size() * 3 / 4);
    EXPECT_NEAR(seconds.back(), fileSeconds, 0.02);
    EXPECT_GT(seconds[seconds.size() / 2], fileSeconds / 4);
}

// Every voice of this machine's synthesiser is offered, each under one name of its own: the two
// English voices by the names voicemap.ini gives them, the others by their tokens' descriptions.
// A voice the synthesiser has and the shipped safevoices.ini lacks fails here.
TEST(RunScenario, EveryVoiceOfTheSynthesiserIsOfferedByItsName) {
    std::string error;
    ASSERT_TRUE(SetUpMachine(DefaultMachineSetup(), &error)) << error;
    std::vector<std::u16string> voices;
    ASSERT_TRUE(ListVoices(DataFolder(), voices, &error)) << error;
    const std::set<std::u16string> offered(voices.begin(), voices.end());
    EXPECT_EQ(offered.size(), voices.size()) << "a name offered twice";

    const auto tokens = vl::sapi::EnumerateTokens();
    std::size_t speaking = 0;  // mbrola's voices need data of another synthesiser
    for (const auto& v : vl::synth::SpeechService::Instance().Voices())
        speaking += v.identifier.rfind("mb/", 0) != 0;
    EXPECT_EQ(tokens.size(), speaking);
    for (const auto& token : tokens) {
        std::u16string shown = token.description;
        if (shown == u"eSpeak English (America)") shown = u"American English";
        if (shown == u"eSpeak English (Great Britain)") shown = u"British English";
        EXPECT_TRUE(offered.contains(shown)) << vl::text::ToUtf8(shown) << " is not offered";
    }
    for (const char16_t* name : {u"German", u"Russian", u"Japanese", u"Arabic",
                                 u"English (Scotland)", u"Norwegian Bokm\u00E5l"})
        EXPECT_TRUE(offered.contains(name)) << vl::text::ToUtf8(name);
}

}  // namespace

namespace {

TEST(RunScenario, TheTestSpeechServerSpeaksThroughTheSpeechServerEngine) {
    std::string error;
    ASSERT_TRUE(SetUpMachine(DefaultMachineSetup(), &error)) << error;
    auto server = vl::run::StartTestSpeechServer(&error);
    if (!server) GTEST_SKIP() << error;
    const auto wavPath = vl::win::Machine::Root() / "server.wav";

    ReadAloudOptions options;
    options.dataFolder = DataFolder();
    options.voice = vl::run::kSpeechServerVoice;
    options.words = {u"Read", u"by", u"the", u"server."};
    options.audio = AudioOutput::WavFile(wavPath);
    std::mutex mutex;
    std::vector<long> events;
    options.onEvent = [&](const WordEvent& e) {
        std::lock_guard lock(mutex);
        events.push_back(e.word);
    };
    ReadAloudResult result;
    ASSERT_TRUE(ReadAloud(options, result, &error)) << error;
    EXPECT_NE(std::find(result.voices.begin(), result.voices.end(), u"Streaming Kate"),
              result.voices.end());
    EXPECT_EQ(events, (std::vector<long>{-2, 0, 1, 2, 3, -1}));
    const auto wav = vl::audio::ReadWav(wavPath);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->sampleRate, server->Speeches().at(0).sampleRate);
    EXPECT_GT(wav->samples.size(), std::size_t(wav->sampleRate / 2));
}

// The screen the run scenario saves: the shipped text set in lines that fit the browser's page,
// painted, and the picture written.
TEST(RunScenario, TheTextIsShownInTheBrowserAndTheScreenSavedAsAPicture) {
    const std::vector<std::u16string> words = SplitWords(ShippedText());
    const vl::gdi::Font font{u"Times New Roman", -16};
    const std::vector<std::u16string> lines = WrapWords(words, font, 300);
    ASSERT_GT(lines.size(), 1u);
    std::u16string joined;
    for (const auto& line : lines) {
        EXPECT_LE(vl::gdi::GetTextExtentPoint(font, line).cx, 300) << vl::text::ToUtf8(line);
        joined += (joined.empty() ? u"" : u" ") + line;
    }
    EXPECT_EQ(SplitWords(joined), words) << "every word once, in order";

    const ReadingScreen screen(words);
    const auto path = vl::win::Machine::Root() / "screen.png";
    ASSERT_TRUE(screen.Save(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace

namespace {

using namespace vl::run;

// The word of a line vlrun prints for a word event ("    0.14 s     1  home"); nothing for the
// other lines.
std::optional<std::string> WordOfEventLine(const std::string& line) {
    std::istringstream fields(line);
    double seconds = 0;
    std::string unit;
    long index = 0;
    std::string word;
    if (fields >> seconds >> unit >> index >> word && unit == "s") return word;
    return std::nullopt;
}

// `scripts/run page` as the user runs it: vlrun's page mode in a process of its own, on a fresh
// machine root. The control is set up as the main program sets it up, so the shipped html.ini's
// abbreviations keep the sentence whole.
TEST(RunScenario, ThePageModeReadsTheFirstSentenceThroughTheHtmlControl) {
    const auto root = vl::win::Machine::Root();
    const auto page = root / "abbreviation.html";
    std::ofstream(page) << "<html><head><title>Home</title></head><body>"
                           "<p>Then Mr. Smith walked home. It rained.</p></body></html>";
    vl::testing::ProgramProcess vlrun(
        VL_RUN_PROGRAM, {"--page", page.string(), "--wav", (root / "page.wav").string(), "--screen",
                         (root / "page.png").string()});
    vlrun.ReadUntil([](const std::vector<std::string>&) { return false; }, 60'000);  // its end
    const int status = vlrun.Wait();
    const auto& lines = vlrun.lines();
    std::string printed;
    for (const auto& line : lines)
        printed += line + "\n";
    const auto wasPrinted = [&](std::string_view line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_EQ(status, 0) << printed;
    EXPECT_TRUE(wasPrinted(
        "Reading from the first text the window shows: \"Then Mr. Smith walked home. \""))
        << printed;
    // Each word as its event arrives, in order, between the start and the end.
    std::vector<std::string> words;
    for (const auto& line : lines) {
        if (line.find("[speech") != std::string::npos) {
            words.push_back(line.substr(line.find('[')));
            continue;
        }
        if (auto word = WordOfEventLine(line)) words.push_back(*word);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"[speech started]", "Then", "Mr.", "Smith", "walked",
                                               "home.", "[speech ended]"}))
        << printed;
    EXPECT_TRUE(wasPrinted("The page's selection at the end: \"home. \""))
        << "the last word stays highlighted\n"
        << printed;
    EXPECT_GT(std::filesystem::file_size(root / "page.png"), 0u);
    EXPECT_GT(std::filesystem::file_size(root / "page.wav"), 0u);
}

// A first text read by its name (a link's or an abbreviation's title) is the unit the page mode
// speaks, as the main program's hover reader speaks it: the name's words, the element
// highlighted. Outputs named without a folder go into the working folder.
TEST(RunScenario, ThePageModeSpeaksAUnitReadByItsNameIntoFilesOfTheWorkingFolder) {
    const auto root = vl::win::Machine::Root();
    const std::filesystem::path pages = VL_RUN_TEST_PAGES;
    std::ofstream(root / "go-home.html")
        << "<p><a href=\"x\" title=\"Go home\">Home</a> and more text.</p>\n";
    const struct {
        const char* what;
        std::filesystem::path page;
        std::string unit;
        std::vector<std::string> words;
    } cases[] = {
        {"a titled link", root / "go-home.html", "Go home", {"Go", "home"}},
        {"a titled link in a block",
         pages / "named-link.html",
         "Some other title",
         {"Some", "other", "title"}},
        {"a titled abbreviation",
         pages / "named-abbr.html",
         "World Health Organization",
         {"World", "Health", "Organization"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = root / "working";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        vl::testing::ProgramProcess vlrun(
            "/bin/sh", {"-c",
                        "cd \"$0\" && exec \"$1\" --page \"$2\" --wav page.wav --screen "
                        "page.png 2>&1",
                        folder.string(), VL_RUN_PROGRAM, c.page.string()});
        vlrun.ReadUntil([](const std::vector<std::string>&) { return false; }, 60'000);
        const int status = vlrun.Wait();
        std::string printed;
        std::vector<std::string> words;
        for (const auto& line : vlrun.lines()) {
            printed += line + "\n";
            if (auto word = WordOfEventLine(line)) words.push_back(*word);
        }
        ASSERT_EQ(status, 0) << printed;
        EXPECT_NE(printed.find("Reading from the first text the window shows: \"" + c.unit + "\""),
                  std::string::npos)
            << printed;
        EXPECT_EQ(words, c.words) << printed;
        const auto wav = vl::audio::ReadWav(folder / "page.wav");
        ASSERT_TRUE(wav.has_value()) << printed;
        EXPECT_GT(wav->samples.size(), std::size_t(wav->sampleRate / 4)) << "speech, not silence";
        EXPECT_GT(std::filesystem::file_size(folder / "page.png"), 0u);
    }
}

// The speech scenario's --wav named without a folder is a file of the working folder.
TEST(RunScenario, TheSpeechScenarioWritesASpeechFileNamedWithoutAFolderIntoTheWorkingFolder) {
    const auto folder = vl::win::Machine::Root() / "working";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "words.txt") << "Two words.\n";
    vl::testing::ProgramProcess vlrun(
        "/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" --text words.txt --wav speech.wav 2>&1",
                    folder.string(), VL_RUN_PROGRAM});
    vlrun.ReadUntil([](const std::vector<std::string>&) { return false; }, 60'000);
    const int status = vlrun.Wait();
    std::string printed;
    for (const auto& line : vlrun.lines())
        printed += line + "\n";
    ASSERT_EQ(status, 0) << printed;
    const auto wav = vl::audio::ReadWav(folder / "speech.wav");
    ASSERT_TRUE(wav.has_value()) << printed;
    EXPECT_GT(wav->samples.size(), std::size_t(wav->sampleRate / 4)) << "speech, not silence";
}

// A page mode run that can speak nothing of what the user sees fails, saying why (status 1);
// arguments it cannot take (a voice that is not installed, named with those that are; a folder
// as the page; an argument it does not know; one file for two roles) are refused with status 2,
// before anything is spoken or written.
TEST(RunScenario, ThePageModeFailsWhenItCanSpeakNothingAndRefusesWhatItCannotTake) {
    const auto root = vl::win::Machine::Root();
    std::string below;
    for (int i = 0; i < 80; ++i)
        below += "<br>";
    const auto page = root / "case.html";
    const struct {
        const char* what;
        std::string html;
        std::vector<std::string> arguments;
        std::string said;
        int status;
    } cases[] = {
        {"text only below the window",
         below + "<p>Far down.</p>",
         {},
         "shows no readable text in the window",
         1},
        {"no readable text at all",
         "<p>-- ... --</p>",
         {},
         "shows no readable text in the window",
         1},
        {"an unknown voice",
         "<p>Read me.</p>",
         {"--voice", "Nope"},
         "no voice is called \"Nope\"; the installed voices: ",
         2},
        {"a folder as the page",
         "<p>Read me.</p>",
         {"--page", root.string()},
         "--page takes a file; " + root.string() + " is a folder",
         2},
        {"an unknown argument", "<p>Read me.</p>", {"--pages"}, "usage: vlrun", 2},
        {"the speech named as the page, by another spelling",
         "<p>Read me.</p>",
         {"--wav", (root / "." / "case.html").string()},
         "--page and --wav name one file",
         2},
        {"the speech and the screen named as one file",
         "<p>Read me.</p>",
         {"--screen", (root / "case.wav").string()},
         "--wav and --screen name one file",
         2},
    };
    for (const auto& c : cases) {
        std::ofstream(page) << "<html><body>" << c.html << "</body></html>";
        const auto wav = root / "case.wav";
        std::filesystem::remove(wav);
        // What it says goes to standard error, read here with its output.
        std::vector<std::string> arguments{"-c",           "exec \"$0\" \"$@\" 2>&1",
                                           VL_RUN_PROGRAM, "--page",
                                           page.string(),  "--wav",
                                           wav.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        vl::testing::ProgramProcess vlrun("/bin/sh", arguments);
        vlrun.ReadUntil([](const std::vector<std::string>&) { return false; }, 60'000);
        EXPECT_EQ(vlrun.Wait(), c.status) << c.what;
        std::string printed;
        for (const auto& line : vlrun.lines())
            printed += line + "\n";
        EXPECT_NE(printed.find(c.said), std::string::npos) << c.what << "\n" << printed;
        if (c.status == 2) {
            EXPECT_FALSE(std::filesystem::exists(wav)) << c.what << ": refused before speaking";
            std::stringstream kept;
            kept << std::ifstream(page).rdbuf();
            EXPECT_EQ(kept.str(), "<html><body>" + c.html + "</body></html>") << c.what;
        }
        if (c.arguments.size() == 2 && c.arguments[0] == "--voice") {
            EXPECT_NE(printed.find("\"American English\""), std::string::npos) << printed;
        }
    }
}

}  // namespace
