// The ALSA device through outputs each test defines in an ALSA configuration of its own, so that
// the sound card's path runs on a machine without a sound card: a file output over nothing, which
// takes audio as fast as it is given, and the tests' own sound card (tests/peers/test_card), which
// plays in real time on the layer clock as a card does, keeps the period and buffer it is told,
// can be pulled out mid-stream and plugged in again, and can admit one opener at a time.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/alsa_sink.h"
#include "platform/audio/devices.h"
#include "platform/audio/play_sound.h"
#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/testing/advance_until.h"
#include "platform/testing/child_process.h"
#include "platform/win/debug_output.h"
#include "platform/win/machine.h"

namespace alsa_test {
namespace {

using namespace vl::audio;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::int16_t> Ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(i * 37 - 9000);
    return s;
}

// An output that writes what the card is given, as raw 16-bit samples, into FILE.
std::string FileOutput(const std::string& name, const fs::path& file) {
    return "pcm." + name + " {\n    type file\n    slave.pcm { type null }\n    file \"" +
           file.string() + "\"\n    format \"raw\"\n}\n";
}

// The tests' sound card as the default output, recording what it takes into `file`; `settings`
// are its own lines ("period_frames 1024", "lost_after 2000").
std::string TestCardOutput(const fs::path& file, const std::string& settings) {
    return "pcm_type.vltestcard { lib \"" VL_TEST_CARD_PLUGIN
           "\" }\n"
           "pcm.default {\n    type vltestcard\n    record \"" +
           file.string() + "\"\n" + settings + "\n}\n";
}

// ALSA reads the configuration ALSA_CONFIG_PATH names, and nothing else, from now on.
void UseAlsaConfiguration(const std::string& text) {
    static int made = 0;
    const fs::path path = vl::win::Machine::Root() / ("asound-" + std::to_string(++made) + ".conf");
    std::ofstream(path) << text;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

std::vector<std::int16_t> RawSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The pieces of debugger output, as text.
std::vector<std::string> Told(const vl::win::DebugOutputCapture& debug) {
    std::vector<std::string> told;
    for (const auto& piece : debug.pieces())
        told.push_back(vl::text::ToUtf8(piece));
    return told;
}

// What the sink tells of ALSA's default output.
std::string News(const std::string& news) {
    return "Audio: the sound card (ALSA output \"default\") " + news + "\n";
}
const std::string kLost =
    News("was lost: No such device. The speech goes on unheard, at its own pace.");
const std::string kBusy = News(
    "is busy: Device or resource busy. The speech plays unheard, at its own pace, until it is "
    "free.");
const std::string kThereNow = News("is there now: the speech is heard from here on.");

// VOCALINE_AUDIO_DEVICE for the scope: unset, the device in use is the default one (the sound
// card). The test main's choice comes back afterwards.
class DeviceChoice {
public:
    explicit DeviceChoice(std::optional<std::string> name) {
        if (const char* was = std::getenv(kName)) was_ = was;
        if (name)
            setenv(kName, name->c_str(), 1);
        else
            unsetenv(kName);
    }
    ~DeviceChoice() {
        if (was_)
            setenv(kName, was_->c_str(), 1);
        else
            unsetenv(kName);
    }
    DeviceChoice(const DeviceChoice&) = delete;
    DeviceChoice& operator=(const DeviceChoice&) = delete;

private:
    static constexpr const char* kName = "VOCALINE_AUDIO_DEVICE";
    std::optional<std::string> was_;
};

void MakeFile(const fs::path& file) {
    std::ofstream{file};
}

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

TEST(AlsaDevice, PlaysAtTheSpeechsRateAndTheOutputGetsExactlyWhatPlayed) {
    const fs::path raw = vl::win::Machine::Root() / "played.raw";
    UseAlsaConfiguration(FileOutput("default", raw));
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    const auto start = vl::win::Now();
    auto opened = OpenDevice("alsa", 8000);
    ASSERT_TRUE(opened) << opened.error();
    auto sink = std::move(*opened);
    EXPECT_EQ(sink->DeviceName(), "alsa");

    // At each notification: when it fired, and how much the output had been given by then.
    struct Seen {
        vl::win::TimePoint at;
        std::uintmax_t bytes = 0;
    };
    const std::vector<SampleCount> positions = {2000, 5000, 8000};
    std::vector<Seen> seen(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        sink->NotifyAt(positions[i], [&, i] { seen[i] = {vl::win::Now(), SizeOf(raw)}; });
    const auto audio = Ramp(8000);  // one second
    sink->Write(audio);
    ASSERT_TRUE(sink->WaitPlayed(8000, std::nullopt));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Heard no sooner than the speech's own rate brings it, and before the next one is due.
        const auto due = std::chrono::milliseconds(positions[i] / 8);
        EXPECT_GE(seen[i].at - start, due) << positions[i];
        EXPECT_LT(seen[i].at - start, due + 100ms) << positions[i];
        // The output is handed audio as the clock reaches it, at most a buffer (50 ms, 400
        // samples) and a look of the clock (10 ms) ahead, never all of it at once.
        EXPECT_LE(seen[i].bytes, 2 * (positions[i] + 400 + 80)) << positions[i];
    }
    sink.reset();  // the output is closed: the file holds all it was given
    EXPECT_EQ(RawSamples(raw), audio);
}

TEST(AlsaDevice, IsTheDefaultWhereTheConfigurationGivesAnOutputAndRefusesUnknownOnes) {
    const fs::path raw = vl::win::Machine::Root() / "named.raw";
    struct Case {
        const char* what;
        std::string configuration;
        bool available;
    };
    const Case cases[] = {
        {"a default output", FileOutput("default", raw), true},
        {"only a named output", FileOutput("vltest", raw), false},
        {"no output", "", false},
    };
    for (const Case& c : cases) {
        UseAlsaConfiguration(c.configuration);
        EXPECT_EQ(AlsaAvailable(), c.available) << c.what;
        bool listed = false;
        for (const auto& device : ListDevices())
            listed = listed || device.name == "alsa";
        EXPECT_EQ(listed, c.available) << c.what;
        const auto opened = OpenDevice("alsa", 16000);
        EXPECT_EQ(opened.has_value(), c.available) << c.what;
        if (!opened) {
            EXPECT_NE(opened.error().find("\"default\""), std::string::npos) << c.what;
        }
    }
    // An output by its name.
    UseAlsaConfiguration(FileOutput("vltest", raw));
    EXPECT_TRUE(OpenDevice("alsa:vltest", 16000)) << "alsa:vltest";
    const auto unknown = OpenDevice("alsa:nonesuch", 16000);
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("\"nonesuch\""), std::string::npos) << unknown.error();
}

// The last software setup the tests' card was given (the lines of its `setup` file).
struct CardSetup {
    std::size_t buffer = 0;
    std::size_t startThreshold = 0;
};
CardSetup LastSetup(const fs::path& file) {
    std::ifstream lines(file);
    std::string line, last;
    while (std::getline(lines, line))
        last = line;
    CardSetup setup;
    std::sscanf(last.c_str(), "buffer %zu start_threshold %zu", &setup.buffer,
                &setup.startThreshold);
    return setup;
}

// When a sink's played clock reached a position, once it has (NotifyAt records it).
class Arrival {
public:
    Arrival(Sink& sink, SampleCount position) : seen_(std::make_shared<Seen>()) {
        sink.NotifyAt(position, [seen = seen_] {
            const auto now = vl::win::Now();
            std::lock_guard lock(seen->mutex);
            seen->at = now;
        });
    }
    std::optional<vl::win::TimePoint> at() const {
        std::lock_guard lock(seen_->mutex);
        return seen_->at;
    }

private:
    struct Seen {
        std::mutex mutex;
        std::optional<vl::win::TimePoint> at;
    };
    std::shared_ptr<Seen> seen_;  // shared with a notification that may outlive the wait
};

// Waits while the sink's looks move the auto-advancing clock, until `arrival` has come: answers
// when it came, or nothing when three seconds passed on the clock first.
std::optional<vl::win::TimePoint> Await(vl::win::VirtualClock& clock, const Arrival& arrival) {
    const auto giveUp = clock.Now() + 3s;
    clock.AwaitBlockedWaits(
        [&](const auto&) { return arrival.at().has_value() || clock.Now() >= giveUp; },
        vl::testing::kWaitsSettleWithin);
    return arrival.at();
}

// Waits until the sink's thread waits for nothing but a change (its queue played or paused), so
// that the clock stands until the test acts.
bool Idle(vl::win::VirtualClock& clock) {
    return clock.AwaitBlockedWaits(
        [](const auto& waits) {
            return !waits.empty() && std::all_of(waits.begin(), waits.end(), [](const auto& wait) {
                return wait.current && !wait.until;
            });
        },
        vl::testing::kWaitsSettleWithin);
}

// `came` lies `due` milliseconds after `start`, or up to `slack` more.
::testing::AssertionResult CameWithin(std::optional<vl::win::TimePoint> came,
                                      vl::win::TimePoint start, double due, double slack) {
    if (!came) return ::testing::AssertionFailure() << "never came (due after " << due << " ms)";
    const double at = std::chrono::duration<double, std::milli>(*came - start).count();
    if (at >= due && at <= due + slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "came after " << at << " ms, due after " << due << " ms (+" << slack << ")";
}

// A real card starts only once it holds its start threshold (or is told to start), and chooses its
// own period and buffer. Whatever it chose, every sound starts and is heard at the speech's rate:
// a long one, and one shorter than the card's buffer after the last ran out, after a pause, after
// a stop and after an underrun (the clock jumping past all the card held, as a sink thread held
// up by a loaded machine finds it).
TEST(AlsaDevice, EverySoundStartsAndPlaysInTimeWhateverBufferTheCardChose) {
    struct Card {
        const char* what;
        std::string settings;
    };
    const Card cards[] = {
        {"a card that takes the buffer asked for (50 ms)", ""},
        {"a card that insists on a long buffer (4 periods of 1024, 512 ms)",
         "period_frames 1024\nperiods 4"},
        {"a card whose buffer is shorter than the sink's look (2 periods of 32, 8 ms)",
         "period_frames 32\nperiods 2"},
    };
    // At 8000 Hz a sample is 1/8 ms; the clock is looked at every 10 ms at least.
    constexpr double kLook = 10;
    for (const Card& card : cards) {
        const fs::path setup = vl::win::Machine::Root() / "setup.txt";
        fs::remove(setup);
        UseAlsaConfiguration(TestCardOutput(vl::win::Machine::Root() / "card.raw",
                                            card.settings + "\nsetup \"" + setup.string() + "\""));
        vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
        auto opened = OpenDevice("alsa", 8000);
        ASSERT_TRUE(opened) << card.what << ": " << opened.error();
        Sink& sink = **opened;
        // The card's start threshold is what the sink hands it at once (50 ms, 400 samples, within
        // its buffer), so that a fresh start has that much ahead of it. The sink also starts a
        // card given less, which would hide from every sound a threshold left at the whole buffer.
        const CardSetup given = LastSetup(setup);
        ASSERT_GT(given.buffer, 0u) << card.what << ": the card was given no setup";
        EXPECT_EQ(given.startThreshold, std::min<std::size_t>(400, given.buffer)) << card.what;
        // When `arrival` came, the sink idle again since. What is to be seen on the clock is
        // asked for before the audio is written: the sink plays at once, as fast as the clock
        // lets it.
        const auto came = [&](const Arrival& arrival) {
            const auto reached = Await(*clock, arrival);
            if (reached) {
                EXPECT_TRUE(Idle(*clock)) << card.what;
            }
            return reached;
        };
        ASSERT_TRUE(Idle(*clock)) << card.what;

        // A long sound: each position heard when the speech's rate brings it.
        const Arrival second(sink, 1000);
        const Arrival end(sink, 4000);
        auto start = clock->Now();
        sink.Write(Ramp(4000));
        ASSERT_TRUE(CameWithin(came(second), start, 125, kLook)) << card.what << ", 1 s in";
        ASSERT_TRUE(CameWithin(came(end), start, 500, kLook)) << card.what << ", at the end";

        // After it ran out: 100 samples, 12.5 ms.
        const Arrival short1(sink, 4100);
        start = clock->Now();
        sink.Write(Ramp(100));
        ASSERT_TRUE(CameWithin(came(short1), start, 12.5, kLook)) << card.what << ", after the end";

        // Paused 25 ms before the end, then resumed.
        sink.NotifyAt(4900, [&] { sink.Pause(); });
        const Arrival paused(sink, 4900);
        const Arrival short2(sink, 5100);
        sink.Write(Ramp(1000));
        ASSERT_TRUE(came(paused)) << card.what;
        EXPECT_EQ(sink.Played(), 4900u) << card.what;
        start = clock->Now();
        sink.Resume();
        ASSERT_TRUE(CameWithin(came(short2), start, 25, kLook)) << card.what << ", after a pause";

        // Stopped in the middle of a sound, then 100 samples.
        const Arrival stopping(sink, 6000);
        sink.NotifyAt(6000, [&] { sink.Stop(); });
        sink.Write(Ramp(4000));
        ASSERT_TRUE(came(stopping)) << card.what;
        const Arrival short3(sink, 6100);
        start = clock->Now();
        sink.Write(Ramp(100));
        ASSERT_TRUE(CameWithin(came(short3), start, 12.5, kLook)) << card.what << ", after a stop";

        // The clock jumps 200 ms in the middle of a 1000-sample sound: the card ran dry long
        // before. What it held counts as heard, and the rest (less than 500 samples, 62.5 ms)
        // follows at once.
        std::optional<vl::win::TimePoint> jumped;  // set before short4 comes
        sink.NotifyAt(6600, [&] {
            clock->Advance(200ms);
            jumped = vl::win::Now();
        });
        const Arrival short4(sink, 7100);
        sink.Write(Ramp(1000));
        const auto reached = came(short4);
        ASSERT_TRUE(jumped) << card.what;
        ASSERT_TRUE(CameWithin(reached, *jumped, 0, 62.5 + kLook))
            << card.what << ", after an underrun";
    }
}

// The card away when a sound starts: pulled out (a USB headset) in the middle of the sound
// before, or not there yet when the sink was made (a program started before the headset was
// plugged in). The speech plays on at its rate into nothing, so that every notification still
// comes when it is due; each sound that starts looks for the card again, and once it is plugged
// in (again) the next sound is heard on it, whole. The debugger output says the loss and the
// return once each, and nothing while the card stays away.
TEST(AlsaDevice, ACardAwayIsHeardAgainFromTheSoundAfterItIsBackAndEachChangeIsToldOnce) {
    struct Away {
        const char* what;
        bool pluggedAtStart;
        std::string settings;
        std::size_t heardOfFirst;  // samples of the first sound the card took
        std::vector<std::string> toldOfFirst;
    };
    const Away cases[] = {
        {"pulled out two thousand samples into the first sound",
         true,
         "lost_after 2000",
         2000,
         {kLost}},
        {"not there when the sink was made", false, "", 0, {}},
    };
    for (const Away& away : cases) {
        // A card pulled out stays gone in this process until plugged in: each case has its own.
        const auto name = vl::win::Machine::Root() / (std::to_string(&away - cases) + "-card");
        const fs::path raw = name.string() + ".raw";
        const fs::path plug = name.string() + ".plugged";
        if (away.pluggedAtStart) MakeFile(plug);
        UseAlsaConfiguration(TestCardOutput(raw, away.settings + "\ncard \"" + name.string() +
                                                     "\"\nplugged \"" + plug.string() + "\""));
        const DeviceChoice theDefault(std::nullopt);
        vl::win::DebugOutputCapture debug;
        vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
        auto opened = OpenDevice("", 8000);
        ASSERT_TRUE(opened) << away.what << ": " << opened.error();
        auto sink = std::move(*opened);
        EXPECT_EQ(sink->DeviceName(), "alsa") << away.what;

        const auto audio = Ramp(8000);  // one second
        const SampleCount positions[] = {1000, 4000, 8000};
        std::vector<Arrival> arrivals;
        for (const SampleCount position : positions)
            arrivals.emplace_back(*sink, position);
        ASSERT_TRUE(Idle(*clock)) << away.what;
        const auto start = clock->Now();
        sink->Write(audio);
        for (std::size_t i = 0; i < arrivals.size(); ++i)
            EXPECT_TRUE(CameWithin(Await(*clock, arrivals[i]), start, positions[i] / 8.0, 10))
                << away.what << ", " << positions[i];
        ASSERT_TRUE(Idle(*clock)) << away.what;
        EXPECT_FALSE(fs::exists(plug)) << away.what << ": the card is away";
        EXPECT_EQ(Told(debug), away.toldOfFirst) << away.what;

        // Still away: the next sound looks for it in vain, and says nothing of it.
        const Arrival stillAway(*sink, 8800);
        auto next = clock->Now();
        sink->Write(Ramp(800));
        EXPECT_TRUE(CameWithin(Await(*clock, stillAway), next, 100, 10))
            << away.what << ", a sound while the card is away";
        ASSERT_TRUE(Idle(*clock)) << away.what;
        EXPECT_EQ(Told(debug), away.toldOfFirst) << away.what;

        // Plugged in: the next sound is heard on the card, from its first sample to its last.
        MakeFile(plug);
        const auto back = Ramp(1600);
        const Arrival heard(*sink, 8800 + 1600);
        next = clock->Now();
        sink->Write(back);
        EXPECT_TRUE(CameWithin(Await(*clock, heard), next, 200, 10))
            << away.what << ", a sound once the card is back";
        ASSERT_TRUE(Idle(*clock)) << away.what;
        sink.reset();
        auto expected = std::vector<std::int16_t>(audio.begin(), audio.begin() + away.heardOfFirst);
        expected.insert(expected.end(), back.begin(), back.end());
        EXPECT_EQ(RawSamples(raw), expected) << away.what;
        auto told = away.toldOfFirst;
        told.push_back(kThereNow);
        EXPECT_EQ(Told(debug), told) << away.what;
    }
}

// An output that admits one opener at a time (a hardware output, here the tests' card made so),
// held by another opener: an earlier sink of this process, or this process while another opens
// it. The second opener's open does not wait for the holder (a blocking open would, for ever when
// the holder is its own process): it answers at once, with a sink that plays at the speech's rate
// into nothing and says once that the card is busy. Once the holder lets go, the next sound is
// heard on the card.
//
// The second opener's part, in this process or another: `held` tells it that the card is held;
// it says on `busyPlayed` that it has played a sound while the card was held (so it did not wait
// for the holder), and waits on `released` until the card is free. Answers 0, or what failed.
enum OpenerFault {
    kOpenerFine,
    kOpenerNotTold,
    kOpenerOpenFailed,
    kOpenerNotTheCard,
    kOpenerBusySoundOffPace,
    kOpenerBusyNotToldOnce,
    kOpenerNotReleased,
    kOpenerFreeSoundOffPace,
    kOpenerReturnNotToldOnce,
};
const char* const kOpenerFaults[] = {
    "",
    "never told that the card is held",
    "the open failed",
    "the sink is not the sound card's",
    "a sound while the card was held did not play at the speech's rate",
    "that the card is busy was not said, once",
    "never told that the card is free",
    "a sound once the card was free did not play at the speech's rate",
    "that the card is there now was not said, once",
};

int OpenWhileHeld(vl::testing::PipeSignal& held, vl::testing::PipeSignal& busyPlayed,
                  vl::testing::PipeSignal& released) {
    if (held.WaitFor(60'000) != 1) return kOpenerNotTold;
    vl::win::DebugOutputCapture debug;
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    auto opened = OpenDevice("alsa", 8000);
    if (!opened) return kOpenerOpenFailed;
    auto sink = std::move(*opened);
    if (sink->DeviceName() != "alsa") return kOpenerNotTheCard;
    const Arrival whileHeld(*sink, 800);
    auto start = clock->Now();
    sink->Write(Ramp(800));
    if (!CameWithin(Await(*clock, whileHeld), start, 100, 10)) return kOpenerBusySoundOffPace;
    if (!Idle(*clock) || Told(debug) != std::vector{kBusy}) return kOpenerBusyNotToldOnce;
    busyPlayed.Notify();
    if (released.WaitFor(60'000) != 1) return kOpenerNotReleased;
    const Arrival whenFree(*sink, 1600);
    start = clock->Now();
    sink->Write(Ramp(800));
    if (!CameWithin(Await(*clock, whenFree), start, 100, 10)) return kOpenerFreeSoundOffPace;
    if (!Idle(*clock) || Told(debug) != std::vector{kBusy, kThereNow})
        return kOpenerReturnNotToldOnce;
    return kOpenerFine;
}

TEST(AlsaDevice, ABusyOutputIsNotWaitedForAndIsHeardOnceFree) {
    enum class Opener { ThisProcess, AnotherProcess };
    const struct {
        const char* what;
        Opener opener;
    } cases[] = {
        {"held by an earlier sink of the process that opens it", Opener::ThisProcess},
        {"held by another process than the one that opens it", Opener::AnotherProcess},
    };
    for (const auto& c : cases) {
        const auto name = vl::win::Machine::Root() / (std::to_string(&c - cases) + "-card");
        const fs::path raw = name.string() + ".raw";
        UseAlsaConfiguration(TestCardOutput(raw, "exclusive \"" + name.string() + ".lock\""));
        const DeviceChoice theCard("alsa");
        vl::testing::PipeSignal held, busyPlayed, released;
        // The other process is started before this one's sink has a thread (child_process.h).
        std::optional<vl::testing::ChildProcess> other;
        std::future<int> inThisProcess;
        if (c.opener == Opener::AnotherProcess)
            other.emplace([&] { return OpenWhileHeld(held, busyPlayed, released); });
        else
            inThisProcess = std::async(std::launch::async,
                                       [&] { return OpenWhileHeld(held, busyPlayed, released); });

        auto holder = OpenDevice("alsa", 8000);
        ASSERT_TRUE(holder) << c.what << ": " << holder.error();
        held.Notify();
        // However long a loaded machine takes: an open that waited for the holder never played.
        EXPECT_EQ(busyPlayed.WaitFor(60'000), 1) << c.what << ": the open waited for the holder";
        holder->reset();
        released.Notify();
        const int fault = other ? other->Wait(60'000) : inThisProcess.get();
        ASSERT_GE(fault, 0) << c.what << ": the opener ended with " << fault;
        ASSERT_LT(fault, int(std::size(kOpenerFaults))) << c.what << ": " << fault;
        EXPECT_EQ(fault, kOpenerFine) << c.what << ": " << kOpenerFaults[fault];
        // The card took the sound played once it was free, and nothing of the one before.
        EXPECT_EQ(RawSamples(raw), Ramp(800)) << c.what;
    }
}

// A sound played (the platform's sound player) on an output that admits one opener at a time
// lets it go once it has been heard to its end: another program that then opens the output,
// waiting for it as a program may, gets it.
TEST(AlsaDevice, APlayedSoundLetsTheCardGoOnceHeardToItsEnd) {
    const fs::path raw = vl::win::Machine::Root() / "card.raw";
    UseAlsaConfiguration(TestCardOutput(
        raw, "exclusive \"" + (vl::win::Machine::Root() / "card.lock").string() + "\""));
    const fs::path sound = vl::win::Machine::Root() / "sound.wav";
    const auto samples = Ramp(1600);
    {
        auto wav = WavWriter::Create(sound, 8000);
        ASSERT_TRUE(wav && wav->Append(samples));
    }
    const DeviceChoice theDefault(std::nullopt);
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    ASSERT_TRUE(PlaySoundFile(sound));
    auto another = std::async(std::launch::async, [] {
        snd_pcm_t* pcm = nullptr;
        const int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
        if (rc == 0) snd_pcm_close(pcm);
        return rc;
    });
    // However long a loaded machine takes; a player that kept the card is stopped then, so that
    // the other program's open ends.
    if (another.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the card was still held long after the sound ended";
        StopSound();
    }
    EXPECT_EQ(another.get(), 0);
    EXPECT_EQ(RawSamples(raw), samples) << "the sound was heard whole before the card was let go";
}

}  // namespace
}  // namespace alsa_test
