// vlrun: the run scenario. On the machine root it is given ($VOCALINE_ROOT) it sets up what a fresh
// machine needs, then has the speech manager read a shipped text aloud, printing each word as its
// event arrives with its place in the audio: into a WAV file (written faster than it plays, each
// word still at its exact place), or with --realtime at the pace of speech, through the sound card
// where there is one.
//
//   vlrun [--text FILE] [--voice NAME] [--wav FILE | --realtime] [--speech-server]
//         [--screen FILE]
//   vlrun --page FILE [--voice NAME] [--wav FILE | --realtime] [--screen FILE]
//   vlrun --voices
//   vlrun --serve-speech PID
//
// --serve-speech starts the test speech server as --speech-server does and tells the data folder
// of the machine root ($VOCALINE_ROOT, laid out already: scripts/run-vlspeak4's) of it, prints
// "Test speech server: http://ADDRESS" once it answers, and serves until the process PID has ended
// (the main program that scripts/run-vlspeak4 --speech-server runs beside it).
//
// --speech-server speaks through the speech-server engine against the test speech server, which
// vlrun starts on a loopback address of its own, port 80 (run as root). --screen shows the text in
// a browser window of the model desktop while it is read and saves the screen as a PNG file
// afterwards.
//
// --page reads a page instead (PageReading.h): the HTML highlight control, registered on the
// machine, starts from a point over the first text a browser window of the model desktop shows
// of the page, and each word is printed as its event arrives, once the control has highlighted
// it; --screen then saves the browser window with the last word highlighted. A page that shows no
// text, or of which no word was spoken, fails.
//
// A voice the speech manager does not offer is refused before anything is spoken, naming those it
// offers. --voices lists them, one a line, on the machine root as it is set up
// (scripts/run-vlspeak4's), without setting it up. Arguments refused (unknown ones, a --text or
// --page that is not a file to read, one file named for two roles, a voice not offered) end with
// status 2; a run that fails, with status 1.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/win/machine.h"
#include "platform/win/unique_fd.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/PageReading.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/ReadingScreen.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechServerSetup.h"

namespace {

namespace fs = std::filesystem;
using vl::text::ToUtf8;

constexpr const char* kUsage =
    "usage: vlrun [--text FILE] [--voice NAME] [--wav FILE | --realtime] [--speech-server] "
    "[--screen FILE]\n       vlrun --page FILE [--voice NAME] [--wav FILE | --realtime] "
    "[--screen FILE]\n       vlrun --voices\n       vlrun --serve-speech PID";

struct Arguments {
    fs::path text = fs::path(VOCALINE_SOURCE_DATA_DIR) / vl::run::kShippedText;
    fs::path wav;
    fs::path screen;
    fs::path page;
    std::string voice = "American English";
    bool realtime = false;
    bool speechServer = false;
    bool voiceGiven = false;
    bool listVoices = false;
    pid_t servedFor = 0;  // --serve-speech
};

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--realtime") {
            args.realtime = true;
            continue;
        }
        if (option == "--speech-server") {
            args.speechServer = true;
            continue;
        }
        if (option == "--voices") {
            args.listVoices = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (option == "--text") {
            args.text = value;
        } else if (option == "--wav") {
            args.wav = value;
        } else if (option == "--page") {
            args.page = value;
        } else if (option == "--screen") {
            args.screen = value;
        } else if (option == "--serve-speech") {
            const long pid = std::strtol(value, nullptr, 10);
            if (pid <= 0 || std::to_string(pid) != value) return false;
            args.servedFor = static_cast<pid_t>(pid);
            return i + 1 == argc && argc == 3;
        } else if (option == "--voice") {
            args.voice = value;
            args.voiceGiven = true;
        } else {
            return false;
        }
    }
    return !(args.realtime && !args.wav.empty()) && !(args.speechServer && !args.page.empty());
}

// The statuses: a run that failed, and arguments refused before anything ran.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

int Fail(const std::string& what, int status = kFailed) {
    std::cerr << "vlrun: " << what << "\n";
    return status;
}

// A file that --text or --page names can be read; else why not.
std::string Unreadable(const char* option, const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return std::string(option) + " takes a file; " + file.string() + " is a folder";
    if (!fs::is_regular_file(file, ec) || !std::ifstream(file))
        return std::string(option) + ": cannot read " + file.string();
    return {};
}

// Whether `a` and `b` name one file, however spelled: the same file when both are there, else
// the same place once the links of the folders that are there are resolved.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const auto placeOfA = fs::weakly_canonical(fs::absolute(a), ec);
    if (ec) return false;
    const auto placeOfB = fs::weakly_canonical(fs::absolute(b), ec);
    return !ec && placeOfA == placeOfB;
}

// Two roles given one file (the speech written over the page read, say); else empty.
std::string NamedTwice(const Arguments& args) {
    std::vector<std::pair<std::string, fs::path>> roles;
    if (args.page.empty())
        roles.emplace_back("--text", args.text);
    else
        roles.emplace_back("--page", args.page);
    if (!args.wav.empty()) roles.emplace_back("--wav", args.wav);
    if (!args.screen.empty()) roles.emplace_back("--screen", args.screen);
    for (std::size_t i = 0; i < roles.size(); ++i)
        for (std::size_t j = i + 1; j < roles.size(); ++j)
            if (SameFile(roles[i].second, roles[j].second))
                return roles[i].first + " and " + roles[j].first + " name one file, " +
                       roles[j].second.string() + "; each takes a file of its own";
    return {};
}

// A voice asked for by name that the speech manager does not offer is refused before anything is
// spoken or written, with those it offers: 0 when it offers it, else the status to end with.
int RefusedVoice(const Arguments& args) {
    if (!args.voiceGiven) return 0;
    std::string error;
    std::vector<std::u16string> voices;
    if (!vl::run::ListVoices(vl::run::DataFolder(), voices, &error)) return Fail(error);
    if (std::find(voices.begin(), voices.end(), vl::text::FromUtf8(args.voice)) != voices.end())
        return 0;
    std::string offered;
    for (const auto& voice : voices)
        offered += " \"" + ToUtf8(voice) + "\"";
    return Fail("no voice is called \"" + args.voice + "\"; the installed voices:" + offered,
                kUsageError);
}

// Makes the folder a file is written into when it is missing (a bare name is in the working
// folder): 0 when it is there, else the status the run ends with, having said why.
int MakeFolderOf(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    return ec ? Fail("cannot make the folder of " + file.string() + ": " + ec.message()) : 0;
}

void PrintWord(const vl::run::WordEvent& e, const std::u16string& word) {
    if (e.word == -2)
        std::printf("%8.2f s  [speech started]\n", e.seconds);
    else if (e.word == -1)
        std::printf("%8.2f s  [speech ended]\n", e.seconds);
    else if (e.word >= 0)
        std::printf("%8.2f s  %4ld  %s\n", e.seconds, e.word, ToUtf8(word).c_str());
    std::fflush(stdout);
}

int ReadPage(const Arguments& args) {
    std::string error;
    auto setup = vl::run::DefaultMachineSetup();
    setup.components.push_back(VL_RUN_HTMLCTRL_MODULE);
    if (!vl::run::SetUpMachine(setup, &error)) return Fail(error);
    if (const int refused = RefusedVoice(args)) return refused;
    if (!args.realtime) {
        if (const int failed = MakeFolderOf(args.wav)) return failed;
    }
    vl::run::PageReadingOptions options;
    options.page = args.page;
    options.picture =
        args.screen.empty() ? vl::win::Machine::RuntimeFolder() / "page.png" : args.screen;
    options.speech.dataFolder = vl::run::DataFolder();
    options.speech.voice = vl::text::FromUtf8(args.voice);
    options.speech.audio =
        args.realtime ? vl::run::AudioOutput::RealTime() : vl::run::AudioOutput::WavFile(args.wav);
    options.onUnit = [](const std::u16string& text) {
        std::cout << "Reading from the first text the window shows: \"" << ToUtf8(text) << "\"\n"
                  << "Each word is printed when its event arrives and the control has "
                     "highlighted it.\n";
        std::cout.flush();
    };
    options.onWord = PrintWord;
    options.onSelection = [](const std::u16string& text) {
        std::cout << "The page's selection at the end: \"" << ToUtf8(text) << "\"\n";
    };
    std::cout << "Machine: " << vl::win::Machine::Root().string() << "\n"
              << "Page " << args.page.string() << " with the voice \"" << args.voice << "\" "
              << (args.realtime ? std::string("in real time") : "into " + args.wav.string())
              << "\n";
    if (!vl::run::ReadPage(options, &error)) return Fail(error);
    std::cout << "Saved the browser window as " << options.picture.string() << "\n";
    return 0;
}

// The voices installed on the machine root as it is set up (scripts/run-vlspeak4 sets up the
// main program's), one a line, by the names that --voice and the program's settings take.
int ListVoices() {
    std::string error;
    std::vector<std::u16string> voices;
    if (!vl::run::ListVoices(vl::run::DataFolder(), voices, &error)) return Fail(error);
    for (const auto& voice : voices)
        std::cout << ToUtf8(voice) << "\n";
    return 0;
}

// The test speech server for a program beside it, until that program has ended.
int ServeSpeech(pid_t program) {
    const vl::win::UniqueFd watch(static_cast<int>(::syscall(SYS_pidfd_open, program, 0)));
    if (!watch) return Fail("no process " + std::to_string(program) + " to serve");
    std::string error;
    const auto server = vl::run::StartTestSpeechServer(&error);
    if (!server) return Fail(error);
    std::cout << "Test speech server: http://" << server->server() << std::endl;
    // The program's end makes its descriptor readable; the program's own deadlines bound it.
    pollfd ended{.fd = watch.get(), .events = POLLIN, .revents = 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) return Fail(kUsage, kUsageError);
    if (args.servedFor) return ServeSpeech(args.servedFor);
    const std::string unreadable =
        args.page.empty() ? Unreadable("--text", args.text) : Unreadable("--page", args.page);
    if (!unreadable.empty()) return Fail(unreadable, kUsageError);
    if (!args.realtime && args.wav.empty())
        args.wav = vl::win::Machine::RuntimeFolder() / "speech.wav";
    if (const std::string twice = NamedTwice(args); !twice.empty()) return Fail(twice, kUsageError);
    if (args.listVoices) return ListVoices();
    if (!args.page.empty()) return ReadPage(args);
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
    if (const int refused = RefusedVoice(args)) return refused;
    if (!args.realtime) {
        if (const int failed = MakeFolderOf(args.wav)) return failed;
    }

    vl::run::ReadAloudOptions options;
    options.dataFolder = vl::run::DataFolder();
    options.voice = vl::text::FromUtf8(args.voice);
    options.words = vl::run::SplitWords(vl::text::FromUtf8(text.str()));
    options.audio =
        args.realtime ? vl::run::AudioOutput::RealTime() : vl::run::AudioOutput::WavFile(args.wav);
    std::mutex printing;
    options.onEvent = [&](const vl::run::WordEvent& e) {
        std::lock_guard lock(printing);
        if (e.word == -2)
            std::printf("%8.2f s  [speech started]\n", e.seconds);
        else if (e.word == -1)
            std::printf("%8.2f s  [speech ended]\n", e.seconds);
        else if (e.word >= 0 && e.word < static_cast<long>(options.words.size()))
            std::printf("%8.2f s  %4ld  %s\n", e.seconds, e.word,
                        ToUtf8(options.words[e.word]).c_str());
        std::fflush(stdout);
    };

    std::cout << "Machine: " << vl::win::Machine::Root().string() << "\n";
    std::cout << "Reading " << args.text.string() << " (" << options.words.size()
              << " words) with the voice \"" << args.voice << "\" "
              << (args.realtime ? std::string("in real time") : "into " + args.wav.string())
              << "\nEach word is printed when its event arrives, with where it is in the audio.\n";
    options.onVoices = [](const std::vector<std::u16string>& voices) {
        std::cout << "Voices offered:";
        for (const auto& v : voices)
            std::cout << " \"" << ToUtf8(v) << "\"";
        std::cout << "\n";
        std::cout.flush();
    };
    std::unique_ptr<vl::run::ReadingScreen> screen;
    if (!args.screen.empty()) screen = std::make_unique<vl::run::ReadingScreen>(options.words);
    vl::run::ReadAloudResult result;
    if (!vl::run::ReadAloud(options, result, &error)) return Fail(error);
    if (screen) {
        if (!screen->Save(args.screen)) return Fail("cannot write " + args.screen.string());
        std::cout << "Saved the screen as " << args.screen.string() << "\n";
    }
    if (args.realtime) return 0;

    const auto wav = vl::audio::ReadWav(args.wav);
    if (!wav || wav->sampleRate <= 0) return Fail("the WAV file cannot be read");
    std::printf("Wrote %s: %.2f seconds of speech\n", args.wav.string().c_str(),
                double(wav->samples.size()) / wav->sampleRate);
    return 0;
}
