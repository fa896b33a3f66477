/*
 * Opens playback devices by name and checks the sink that comes back, or the refusal, and the
 * bytes that WAV devices leave on disk. Opens expected to succeed go through Opened, and
 * recordings are read back with ReadWav while the sink may still be open. The default device rests
 * on state of the whole process, the VOCALINE_AUDIO_DEVICE variable and the default device maker,
 * so a test that changes either puts it back at its end for the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/devices.h"
#include "platform/audio/null_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/audio/wav_sink.h"
#include "platform/win/machine.h"

namespace {

using namespace vl::audio;

// Neighbouring samples differ, so a dropped, repeated or shifted stretch shows in a comparison.
// The cast keeps the low 16 bits: sample 0 is -9000, and sample 2999 is 101963, which wraps to
// -29109. As 37 is odd, no value comes twice within 65536 samples.
std::vector<std::int16_t> Ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(i * 37 - 9000);
    return s;
}

// The device, or nullptr after reporting why it could not be opened.
std::unique_ptr<Sink> Opened(std::string_view name, int sampleRate) {
    auto opened = OpenDevice(name, sampleRate);
    if (!opened) {
        // ADD_FAILURE and not a fatal assertion, which can only be used in a function that returns
        // void.
        ADD_FAILURE() << "cannot open \"" << name << "\": " << opened.error();
        return nullptr;
    }
    return std::move(*opened);
}

TEST(Devices, ListsTheAlwaysPresentDevicesAndOpensEachByName) {
    const auto devices = ListDevices();
    for (const char* name : {"virtual", "null", "wav"}) {
        EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [&](const DeviceInfo& d) {
            return d.name == name;
        })) << name;
        auto sink = Opened(name, 22050);
        ASSERT_NE(sink, nullptr) << name;
        EXPECT_EQ(sink->DeviceName(), name);
        EXPECT_EQ(sink->SampleRate(), 22050);
    }
}

TEST(Devices, DefaultComesFromTheEnvironmentAndBadNamesAreRefused) {
    EXPECT_EQ(DefaultDeviceName(), "virtual");  // set by the test main
    EXPECT_EQ(Opened("", 16000)->DeviceName(), "virtual");
    // The variable is looked up at each open, so this changes the next one although a default was
    // opened just before.
    setenv("VOCALINE_AUDIO_DEVICE", "null", 1);
    EXPECT_EQ(Opened("", 16000)->DeviceName(), "null");
    setenv("VOCALINE_AUDIO_DEVICE", "virtual", 1);

    // An unknown name, a suffix on two devices that take none, and a file in a folder that does
    // not exist. Each refusal must carry a text, since Opened prints it.
    for (const char* bad : {"speaker", "virtual:x", "null:y", "wav:/no/such/folder/a.wav"}) {
        const auto refused = OpenDevice(bad, 22050);
        ASSERT_FALSE(refused) << bad;
        EXPECT_FALSE(refused.error().empty()) << bad;
    }
    EXPECT_FALSE(OpenDevice("virtual", 0));
}

TEST(Devices, TheDefaultDeviceIsTheMakersWhileOneIsSet) {
    std::vector<int> rates;
    // The maker holds rates by reference, so it must be cleared before this test's locals go.
    SetDefaultDeviceMaker([&](int rate) -> vl::Result<std::unique_ptr<Sink>, std::string> {
        rates.push_back(rate);
        if (rate == 8000) return vl::Failure(std::string("not at that rate"));
        return std::unique_ptr<Sink>(std::make_unique<NullSink>(rate));
    });
    EXPECT_EQ(Opened("", 16000)->DeviceName(), "null");  // the maker's, not the environment's
    EXPECT_EQ(Opened("virtual", 16000)->DeviceName(), "virtual");  // a device by name is itself
    const auto refused = OpenDevice("", 8000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "not at that rate");
    // The open of "virtual" by name never reached the maker, while the refused rate did.
    EXPECT_EQ(rates, (std::vector<int>{16000, 8000}));

    SetDefaultDeviceMaker(nullptr);
    EXPECT_EQ(Opened("", 16000)->DeviceName(), "virtual");
    // Still two: with the maker cleared, the last open went past it to the environment.
    EXPECT_EQ(rates.size(), 2u);
}

TEST(Devices, WavDeviceRecordsExactlyWhatPlays) {
    const auto path = vl::win::Machine::Root() / "out.wav";
    auto sink = Opened("wav:" + path.string(), 8000);
    ASSERT_NE(sink, nullptr);
    const auto audio = Ramp(3000);
    sink->Write(std::span(audio).first(1000));
    sink->Pause();
    sink->Write(std::span(audio).subspan(1000, 500));  // held back, then dropped
    // Stopping while paused discards samples 1000 to 1499. Without it, Resume would let them play
    // and they would be in the file.
    sink->Stop();
    sink->Resume();
    sink->Write(std::span(audio).subspan(1500));
    // 1000 samples before the pause and 1500 after the resume; the 500 dropped ones never count as
    // played.
    EXPECT_EQ(sink->Played(), 2500u);

    // Readable while the device is still open: the header is kept true after every write.
    auto wav = ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->sampleRate, 8000);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bitsPerSample, 16);
    std::vector<std::int16_t> expected(audio.begin(), audio.begin() + 1000);
    expected.insert(expected.end(), audio.begin() + 1500, audio.end());
    EXPECT_EQ(wav->samples, expected);
}

TEST(Devices, AWavDeviceThatRecordsNothingLeavesAnotherOnTheSameFileIntact) {
    // Two engines of one process open the device; only the second speaks.
    const auto path = vl::win::Machine::Root() / "shared.wav";
    auto silent = Opened("wav:" + path.string(), 8000);
    auto speaking = Opened("wav:" + path.string(), 8000);
    ASSERT_TRUE(silent && speaking);
    const auto audio = Ramp(500);
    speaking->Write(audio);
    // Closed after the other device has written, so a header the silent one still had waiting
    // would land on the recording now and spoil the comparison below.
    silent.reset();
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->samples, audio);
}

// A link at the file's name, put there by whoever may write in its folder, is replaced by the
// recording, never written through: the file it names keeps its bytes.
TEST(Devices, AWavDeviceReplacesALinkAtItsNameAndLeavesWhatItNamesAlone) {
    const auto own = vl::win::Machine::Root() / "notes.txt";
    const auto path = vl::win::Machine::Root() / "linked.wav";
    std::ofstream(own) << "the user's own";
    std::filesystem::create_symlink(own, path);
    auto sink = Opened("wav:" + path.string(), 8000);
    ASSERT_NE(sink, nullptr);
    const auto audio = Ramp(100);
    sink->Write(audio);
    std::stringstream kept;
    kept << std::ifstream(own).rdbuf();
    EXPECT_EQ(kept.str(), "the user's own");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    const auto wav = ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->samples, audio);
}

// With no path after the name, the recording goes to speech.wav in the runtime folder.
TEST(Devices, PlainWavDeviceWritesIntoTheMachineRuntimeFolder) {
    auto sink = Opened("wav", 8000);
    ASSERT_NE(sink, nullptr);
    const auto audio = Ramp(10);
    sink->Write(audio);
    auto wav = ReadWav(vl::win::Machine::RuntimeFolder() / "speech.wav");
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->samples, audio);
}

TEST(Devices, ReadWavRefusesFilesThatAreNotWholePcmWav) {
    const auto dir = vl::win::Machine::Root();
    // Writes the bytes as they are, zeros included, and answers the full path so the call can
    // stand inside ReadWav.
    const auto write = [&](const char* name, const std::string& bytes) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return dir / name;
    };
    EXPECT_FALSE(ReadWav(dir / "missing.wav"));
    EXPECT_FALSE(ReadWav(write("text.wav", "hello, not a wave file")));
    // A header that promises more data than the file holds.
    auto good = WavWriter::Create(dir / "good.wav", 8000);
    const auto audio = Ramp(100);
    good->Append(audio);
    good.reset();
    std::FILE* f = std::fopen((dir / "good.wav").c_str(), "rb");
    // A 44-byte header and 100 samples of two bytes each make 244 bytes.
    std::string bytes(244, '\0');
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    // The uncut copy must be accepted, so that the refusal below can only come from the cut.
    EXPECT_TRUE(ReadWav(write("whole.wav", bytes)));
    // 200 bytes leave 156 of audio under a header that still declares 200.
    EXPECT_FALSE(ReadWav(write("cut.wav", bytes.substr(0, 200))));
}

}  // namespace
