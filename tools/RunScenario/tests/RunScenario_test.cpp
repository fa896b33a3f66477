// The run scenario end to end on a fresh machine: set up, then the shipped text read aloud into a
// WAV file through the speech manager and the SAPI 5 engine plug-in, each word with its place in
// the file, or through the speech-server engine plug-in against the test speech server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/gdi/fonts.h"
#include "platform/win/machine.h"
#include "tools/RunScenario/PageReading.h"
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

TEST(RunScenario, ThePageModeReadsTheFirstParagraphThroughTheHtmlControl) {
    std::string error;
    auto setup = DefaultMachineSetup();
    setup.components.push_back(VL_RUN_HTMLCTRL_MODULE);
    ASSERT_TRUE(SetUpMachine(setup, &error)) << error;
    PageReadingOptions options;
    options.page = std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / kShippedPage;
    options.picture = vl::win::Machine::Root() / "page.png";
    options.speech.dataFolder = DataFolder();
    options.speech.voice = u"American English";
    options.speech.audio = AudioOutput::WavFile(vl::win::Machine::Root() / "page.wav");
    std::u16string unit, selection;
    std::vector<long> events;
    std::vector<std::string> words;
    options.onUnit = [&](const std::u16string& text) { unit = text; };
    options.onWord = [&](const WordEvent& e, const std::u16string& word) {
        events.push_back(e.word);
        if (e.word >= 0) words.push_back(vl::text::ToUtf8(word));
    };
    options.onSelection = [&](const std::u16string& text) { selection = text; };
    ASSERT_TRUE(ReadPage(options, &error)) << error;

    EXPECT_EQ(vl::text::ToUtf8(unit),
              "Vocaline reads the sentence under the pointer and highlights each word as it is "
              "heard. ");
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.front(), "Vocaline ");
    EXPECT_EQ(words.back(), "heard. ");
    std::vector<long> expected{-2};
    for (long i = 0; i < 15; ++i)
        expected.push_back(i);
    expected.push_back(-1);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(vl::text::ToUtf8(selection), "heard. ") << "the last word stays highlighted";
    EXPECT_TRUE(std::filesystem::file_size(options.picture) > 0);
}

}  // namespace
