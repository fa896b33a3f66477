// libs: vl_com vl_win
// Speak through the speech manager down to the test engine's Speak: words joined, looked up in
// the pronunciation lists, substituted and handed on. Reported per word; the cost per word must
// stay flat as the words grow (1,000 to 10,000) and as the entries grow (10 to 1,000), since each
// word is looked up through an index rather than against every entry.
//
// The components are the build's own: qlSpeechControlBase, qlSpeechControl and the test engine,
// found beside this program in the build tree and registered into a machine of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "tests/speech_test_engine/test_engine.h"

namespace {

using namespace vl;
using com::Bstr;
using com::ComPtr;

std::filesystem::path BuildTree() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::u16string DataFile(std::u16string_view name) {
    return win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
}

void Write(std::u16string_view name, const std::string& content) {
    win::files::WriteAll(DataFile(name), content);
}

std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// A speech manager set up as the main program sets it up, with `entries` personal
// pronunciations ("word0" to "word<entries-1>") and a shipped list with a context entry.
struct Speaker {
    ComPtr<IqlSpeechManager> manager;
    ComPtr<IqlSpeech> speech;

    explicit Speaker(int entries) {
        std::string prons = "[UserPronunciations]\r\n";
        for (int i = 0; i < entries; ++i)
            prons += "word" + std::to_string(i) + "=spoken " + std::to_string(i) + "\r\n";
        Write(u"userprons.ini", prons);
        com::CoCreate(u"QlSpeechControl.qlSpeechManager", manager);
        speech = manager.As<IqlSpeech>();
        speech->Initialise();
        ComPtr<IqlConfigManager> config;
        manager->get_ConfigManager(config.put());
        config->put_SafeVoicesFile(Bstr(DataFile(u"safevoices.ini")).get());
        config->put_VoiceMap(Bstr(DataFile(u"voicemap.ini")).get());
        config->put_ConfigurationFile(Bstr(DataFile(u"config.ini")).get());
        config->put_SubFile(Bstr(DataFile(u"sub.ini")).get());
        com::Variant voices;
        manager.As<IqlVoiceManager>()->get_Voices(&voices);
        ComPtr<IqlPronunciationManager> pronunciations;
        manager->get_Pronunciations(pronunciations.put());
        pronunciations->AddPronunciationFile(Bstr(DataFile(u"userprons.ini")).get(), nullptr);
        ComPtr<IqlPronunciations> shipped;
        pronunciations->AddPronunciationFile(Bstr(DataFile(u"pron.ini")).get(), shipped.put());
        shipped->SetActiveSection(Bstr(u"[Details]").get());
        // A voice without bookmarks: the engine records the words and fires nothing.
        manager.As<IqlVoiceManager>()->put_Voice(Bstr(u"Test Bob").get());
    }
    ~Speaker() { speech->Uninitialise(); }
};

// Words as a page gives them: each with its trailing blank, some punctuated, half of them with
// a personal pronunciation when there are 1,000 entries.
com::Variant Words(int count) {
    com::SafeArray array = com::SafeArray::Vector(VT_DISPATCH, ULONG(count));
    for (int i = 0; i < count; ++i) {
        ComPtr<IqlWord> word;
        com::CoCreate(CLSID_qlWord, word);
        const std::string text =
            (i % 7 == 0 ? "(word" : "word") + std::to_string(i % 2000) + (i % 5 == 0 ? ", " : " ");
        word->put_Word(Bstr(U16(text)).get());
        array.Put(LONG(i), com::Variant(static_cast<IDispatch*>(word.get())));
    }
    return com::Variant(std::move(array));
}

// One speaker per number of entries, ended before the machine and the apartment are.
std::map<int, std::unique_ptr<Speaker>>& Speakers() {
    static std::map<int, std::unique_ptr<Speaker>> speakers;
    return speakers;
}

void BM_SpeakThroughTheSpeechManager(benchmark::State& state) {
    const int words = int(state.range(0));
    const int entries = int(state.range(1));
    auto& speaker = Speakers()[entries];
    if (!speaker) speaker = std::make_unique<Speaker>(entries);
    const com::Variant request = Words(words);
    ComPtr<IqlSpeechSettings> settings;
    com::CoCreate(u"QlSpeechControlBase.qlSpeechSettings", settings);
    ComPtr<ITestEngineControl> control;
    com::CoCreate(CLSID_TestEngineControl, control);

    LONG session = 0;
    for (auto _ : state) {
        const HRESULT hr = speaker->speech->Speak(request, ++session, settings.get());
        if (FAILED(hr)) state.SkipWithError("Speak failed");
        state.PauseTiming();
        control->Reset();  // the engine's record of the words
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * words);
    state.counters["per_word"] =
        benchmark::Counter(double(state.iterations() * words),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpeakThroughTheSpeechManager)
    ->ArgNames({"words", "entries"})
    ->ArgsProduct({{1000, 10000}, {10, 1000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    win::ScopedMachineRoot machine;
    com::ScopedApartment apartment;
    const auto tree = BuildTree();
    for (const char* module : {"speech/qlSpeechControlBase/qlSpeechControlBase.so",
                               "speech/qlSpeechControl/qlSpeechControl.so",
                               "tests/speech_test_engine/qlTestEngine.so"}) {
        if (FAILED(com::RegisterServer(tree / module))) {
            std::fprintf(stderr, "cannot register %s (build it first)\n", module);
            return 1;
        }
    }
    Write(u"safevoices.ini", "Test Alice, 1, 1, 50, 100, 50\r\nTest Bob, 2, 0, 50, 100, 50\r\n");
    Write(u"voicemap.ini", "Test Alice=Alice\r\n");
    Write(u"config.ini",
          "pronchars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n");
    Write(u"lang.ini", "[locale]\r\nlocale=en\r\n");
    Write(u"sub.ini", "&= and \r\n");
    Write(u"pron.ini", "[Details]\r\nread;div;the=red;div;the\r\nword1=first\r\n");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Speakers().clear();
    return 0;
}
