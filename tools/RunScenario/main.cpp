// vlrun: the run scenario. On the machine root it is given ($VOCALINE_ROOT) it sets up what a fresh
// machine needs, then has the speech manager read a shipped text aloud into a WAV file, printing
// each word as its event arrives.
//
//   vlrun [--text FILE] [--wav FILE] [--voice NAME] [--speech-server] [--screen FILE]
//
// --speech-server speaks through the speech-server engine against the test speech server, which
// vlrun starts on a loopback address of its own, port 80 (run as root). --screen shows the text in
// a browser window of the model desktop while it is read and saves the screen as a PNG file
// afterwards.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/win/machine.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/ReadingScreen.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechServerSetup.h"

namespace {

namespace fs = std::filesystem;
using vl::text::ToUtf8;

struct Arguments {
    fs::path text = fs::path(VOCALINE_SOURCE_DATA_DIR) / vl::run::kShippedText;
    fs::path wav;
    fs::path screen;
    std::string voice = "American English";
    bool speechServer = false;
    bool voiceGiven = false;
};

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--speech-server") {
            args.speechServer = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (option == "--text") {
            args.text = value;
        } else if (option == "--wav") {
            args.wav = value;
        } else if (option == "--screen") {
            args.screen = value;
        } else if (option == "--voice") {
            args.voice = value;
            args.voiceGiven = true;
        } else {
            return false;
        }
    }
    return true;
}

int Fail(const std::string& what) {
    std::cerr << "vlrun: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args))
        return Fail(
            "usage: vlrun [--text FILE] [--wav FILE] [--voice NAME] [--speech-server] "
            "[--screen FILE]");
    if (args.wav.empty()) args.wav = vl::win::Machine::RuntimeFolder() / "speech.wav";
    std::ifstream in(args.text, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return Fail("cannot read " + args.text.string());

    std::string error;
    if (!vl::run::SetUpMachine(vl::run::DefaultMachineSetup(), &error)) return Fail(error);
    std::unique_ptr<vl::testing::TestSpeechServer> server;
    if (args.speechServer) {
        server = vl::run::StartTestSpeechServer(&error);
        if (!server) return Fail(error);
        if (!args.voiceGiven) args.voice = ToUtf8(vl::run::kSpeechServerVoice);
        std::cout << "Test speech server: http://" << server->server() << "\n";
    }
    fs::create_directories(args.wav.parent_path());
    setenv("VOCALINE_AUDIO_DEVICE", ("wav:" + args.wav.string()).c_str(), 1);

    vl::run::ReadAloudOptions options;
    options.dataFolder = vl::run::DataFolder();
    options.voice = vl::text::FromUtf8(args.voice);
    options.words = vl::run::SplitWords(vl::text::FromUtf8(text.str()));
    std::mutex printing;
    options.onEvent = [&](long word, long) {
        std::lock_guard lock(printing);
        if (word == -2)
            std::cout << "[speech started]\n";
        else if (word == -1)
            std::cout << "[speech ended]\n";
        else if (word >= 0 && word < static_cast<long>(options.words.size()))
            std::cout << word << "\t" << ToUtf8(options.words[word]) << "\n";
        std::cout.flush();
    };

    std::cout << "Machine: " << vl::win::Machine::Root().string() << "\n";
    std::cout << "Reading " << args.text.string() << " (" << options.words.size()
              << " words) with the voice \"" << args.voice << "\" into " << args.wav.string()
              << "\n";
    options.onVoices = [](const std::vector<std::u16string>& voices) {
        std::cout << "Voices offered:";
        for (const auto& v : voices)
            std::cout << " \"" << ToUtf8(v) << "\"";
        std::cout << "\n";
    };
    std::unique_ptr<vl::run::ReadingScreen> screen;
    if (!args.screen.empty()) screen = std::make_unique<vl::run::ReadingScreen>(options.words);
    vl::run::ReadAloudResult result;
    if (!vl::run::ReadAloud(options, result, &error)) return Fail(error);
    if (screen) {
        if (!screen->Save(args.screen)) return Fail("cannot write " + args.screen.string());
        std::cout << "Saved the screen as " << args.screen.string() << "\n";
    }

    const auto wav = vl::audio::ReadWav(args.wav);
    if (!wav || wav->sampleRate <= 0) return Fail("the WAV file cannot be read");
    std::printf("Wrote %s: %.1f seconds of speech\n", args.wav.string().c_str(),
                double(wav->samples.size()) / wav->sampleRate);
    return 0;
}
