// The ALSA device through outputs each test defines in an ALSA configuration of its own (a file
// output over nothing, which takes audio as fast as it is given), so that the sound card's path
// runs on a machine without a sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/alsa_sink.h"
#include "platform/audio/devices.h"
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

}  // namespace
}  // namespace alsa_test
