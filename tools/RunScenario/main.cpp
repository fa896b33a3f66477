// vlrun: the run scenario. On the machine root it is given ($VOCALINE_ROOT) it sets up what a fresh
// machine needs, then has the speech manager read a shipped text aloud into a WAV file, printing
// each word as its event arrives.
//
//   vlrun [--text FILE] [--wav FILE] [--voice NAME]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/win/machine.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/RunScenarioConfig.h"

namespace {

namespace fs = std::filesystem;
using vl::text::ToUtf8;

struct Arguments {
    fs::path text = fs::path(VOCALINE_SOURCE_DATA_DIR) / vl::run::kShippedText;
    fs::path wav;
    std::string voice = "American English";
};

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--text")
            args.text = argv[i + 1];
        else if (option == "--wav")
            args.wav = argv[i + 1];
        else if (option == "--voice")
            args.voice = argv[i + 1];
        else
            return false;
    }
    return argc % 2 == 1;
}

int Fail(const std::string& what) {
    std::cerr << "vlrun: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args))
        return Fail("usage: vlrun [--text FILE] [--wav FILE] [--voice NAME]");
    if (args.wav.empty()) args.wav = vl::win::Machine::RuntimeFolder() / "speech.wav";
    std::ifstream in(args.text, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return Fail("cannot read " + args.text.string());

    std::string error;
    if (!vl::run::SetUpMachine(vl::run::DefaultMachineSetup(), &error)) return Fail(error);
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
    vl::run::ReadAloudResult result;
    if (!vl::run::ReadAloud(options, result, &error)) return Fail(error);

    const auto wav = vl::audio::ReadWav(args.wav);
    if (!wav || wav->sampleRate <= 0) return Fail("the WAV file cannot be read");
    std::printf("Wrote %s: %.1f seconds of speech\n", args.wav.string().c_str(),
                double(wav->samples.size()) / wav->sampleRate);
    return 0;
}
