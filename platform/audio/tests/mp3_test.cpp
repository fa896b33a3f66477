/*
 * Encodes a tone to MP3 and decodes it again, to check the rate, the delay the encoder reports and
 * that decoding in pieces gives the same samples as decoding at once. The encoder adds samples
 * ahead of the sound, so the tests compare where the tone starts and not the samples themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_encoder.h"

namespace {

using namespace vl::audio;

// Silence, then a loud tone from `onset` on.
std::vector<std::int16_t> ToneFrom(std::size_t onset, std::size_t length, int rate) {
    std::vector<std::int16_t> samples(length, 0);
    for (std::size_t i = onset; i < length; ++i)
        samples[i] =
            static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    return samples;
}

// The first sample of the loudest stretch: where the tone is heard.
std::size_t Onset(const std::vector<std::int16_t>& samples) {
    // Half the tone's peak of 12000, so faint coding noise before the tone does not count. Answers
    // the size when nothing is that loud.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 6000) return i;
    return samples.size();
}

TEST(Mp3, EncodedAudioDecodesAtItsRateWithTheLeadInTheEncoderTold) {
    for (const int rate : {22050, 16000, 44100}) {
        const auto input = ToneFrom(rate / 2, std::size_t(rate) * 2, rate);
        const auto encoded = EncodeMp3(input, rate);
        ASSERT_TRUE(encoded) << rate;
        EXPECT_EQ(encoded->sampleRate, rate);
        const auto decoded = DecodeMp3(encoded->bytes);
        ASSERT_TRUE(decoded) << rate;
        EXPECT_EQ(decoded->sampleRate, rate);
        EXPECT_GE(decoded->samples.size(), input.size() + std::size_t(encoded->leadIn));
        // The tone is heard where the lead-in says, within a millisecond or two.
        const long heard = long(Onset(decoded->samples));
        // Both onsets are measured with the same threshold, so the few samples the sine needs to
        // reach it cancel out.
        const long expected = long(Onset(input)) + encoded->leadIn;
        EXPECT_NEAR(heard, expected, rate / 500) << rate;
    }
}

TEST(Mp3, FedPieceByPieceTheDecoderMakesTheSameSamples) {
    const auto input = ToneFrom(100, 22050, 22050);
    const auto encoded = EncodeMp3(input, 22050);
    ASSERT_TRUE(encoded);
    const auto whole = DecodeMp3(encoded->bytes);
    ASSERT_TRUE(whole);
    Mp3Decoder decoder;
    std::vector<std::int16_t> pieces;
    // Pieces of 37 bytes cut across frames, so Decode must also succeed when no whole frame has
    // come yet; it adds to what pieces already holds.
    for (std::size_t at = 0; at < encoded->bytes.size(); at += 37) {
        decoder.Feed(std::string_view(encoded->bytes).substr(at, 37));
        ASSERT_TRUE(decoder.Decode(pieces));
    }
    EXPECT_EQ(decoder.SampleRate(), 22050);
    EXPECT_EQ(pieces, whole->samples);
}

TEST(Mp3, BytesThatAreNoMp3DecodeToNothing) {
    EXPECT_FALSE(DecodeMp3(""));
    EXPECT_FALSE(DecodeMp3(std::string(5000, 'x')));
    std::string noise;
    for (int i = 0; i < 5000; ++i)
        noise += char(i * 7919 % 251);
    // Either outcome passes, but a result must have a usable rate.
    const auto decoded = DecodeMp3(noise);
    if (decoded) {
        EXPECT_GT(decoded->sampleRate, 0);
    }
}

}  // namespace
