#include "platform/audio/alsa_card.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace vl::audio {
namespace {

// ALSA writes what fails to standard error before it answers; the answer is what is reported. A
// machine without a card would otherwise print a screenful for each look at the default output.
void Silent(const char*, int, const char*, int, const char*, ...) {}
void QuietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(Silent); });
}

// The start threshold as the sink needs it: snd_pcm_set_params makes it the whole buffer, which a
// sound shorter than the buffer never reaches.
int SetStartThreshold(snd_pcm_t* pcm, SampleCount threshold) {
    snd_pcm_sw_params_t* params = nullptr;
    snd_pcm_sw_params_alloca(&params);
    int rc = snd_pcm_sw_params_current(pcm, params);
    if (rc == 0)
        rc = snd_pcm_sw_params_set_start_threshold(pcm, params,
                                                   static_cast<snd_pcm_uframes_t>(threshold));
    if (rc == 0) rc = snd_pcm_sw_params(pcm, params);
    return rc;
}

// Opens `name` for playback without waiting: a blocking open of a hardware output that another
// opener holds waits until it is let go, and for ever when the holder is this process.
int OpenWithoutWaiting(snd_pcm_t** pcm, const std::string& name) {
    QuietLibrary();
    return snd_pcm_open(pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
}

}  // namespace

bool AlsaCard::Refusal::Busy() const {
    return fault == -EBUSY || fault == -EAGAIN;
}

bool AlsaCard::Opens(const std::string& name) {
    snd_pcm_t* pcm = nullptr;
    if (OpenWithoutWaiting(&pcm, name) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

Result<std::unique_ptr<AlsaCard>, AlsaCard::Refusal> AlsaCard::Open(const std::string& name,
                                                                    int sampleRate,
                                                                    unsigned latencyMicros) {
    snd_pcm_t* pcm = nullptr;
    int rc = OpenWithoutWaiting(&pcm, name);
    // Then blocking, so that Drain waits for the card to play out; every other call takes only
    // what the card has room for, and so never waits.
    if (rc == 0) rc = snd_pcm_nonblock(pcm, 0);
    if (rc == 0)
        rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(sampleRate), 1, latencyMicros);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (rc == 0) rc = snd_pcm_get_params(pcm, &buffer, &period);
    const auto asked = static_cast<SampleCount>(sampleRate) * latencyMicros / 1'000'000u;
    const Setup setup{
        .buffer = buffer, .period = period, .ahead = std::min<SampleCount>(asked, buffer)};
    if (rc == 0 && setup.ahead == 0) rc = -EINVAL;
    if (rc == 0) rc = SetStartThreshold(pcm, setup.ahead);
    if (rc < 0) {
        if (pcm) snd_pcm_close(pcm);
        return Failure(Refusal{rc, "ALSA output \"" + name + "\": " + snd_strerror(rc)});
    }
    return std::unique_ptr<AlsaCard>(new AlsaCard(pcm, name, setup));
}

AlsaCard::~AlsaCard() {
    snd_pcm_close(pcm_);
}

Result<AlsaCard::Ready, AlsaCard::Fault> AlsaCard::Mend(long error) {
    if (error == -ESTRPIPE) {
        // snd_pcm_recover would wait, a second at a time and with no end, for a card still waking
        // from a suspend: it is asked again on the next call instead.
        const int resumed = snd_pcm_resume(pcm_);
        if (resumed == 0 || resumed == -EAGAIN) return Ready{};
        const int prepared = snd_pcm_prepare(pcm_);
        if (prepared < 0) return Failure(prepared);
        return Ready{};
    }
    const int rc = snd_pcm_recover(pcm_, static_cast<int>(error), 1);
    if (rc < 0) return Failure(rc);
    return Ready{};
}

Result<SampleCount, AlsaCard::Fault> AlsaCard::Give(std::span<const std::int16_t> samples) {
    snd_pcm_sframes_t room = snd_pcm_avail(pcm_);
    if (room < 0) {
        if (auto mended = Mend(room); !mended) return Failure(mended.error());
        room = snd_pcm_avail(pcm_);
        if (room < 0) return SampleCount{0};  // still waking: asked again on the next call
    }
    const auto count = std::min<SampleCount>(samples.size(), static_cast<SampleCount>(room));
    if (count == 0) return SampleCount{0};
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), count);
    if (written < 0) {
        // Ran dry or was suspended between the two calls: what it refused is given again next time.
        if (auto mended = Mend(written); !mended) return Failure(mended.error());
        return SampleCount{0};
    }
    if (written > 0 && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
        // Less than the start threshold: a sound shorter than it, or the rest of one.
        const int started = snd_pcm_start(pcm_);
        if (started < 0) {
            if (auto mended = Mend(started); !mended) return Failure(mended.error());
        }
    }
    return static_cast<SampleCount>(written);
}

Result<SampleCount, AlsaCard::Fault> AlsaCard::Held() {
    snd_pcm_sframes_t delay = 0;
    const int rc = snd_pcm_delay(pcm_, &delay);
    if (rc < 0) {
        // An underrun: it played all it held.
        if (auto mended = Mend(rc); !mended) return Failure(mended.error());
        return SampleCount{0};
    }
    return static_cast<SampleCount>(std::max<snd_pcm_sframes_t>(delay, 0));
}

Result<AlsaCard::Ready, AlsaCard::Fault> AlsaCard::Drain() {
    // Whatever the drain answers (a card that had run dry, say), preparing it says whether it is
    // still there.
    snd_pcm_drain(pcm_);
    const int rc = snd_pcm_prepare(pcm_);
    if (rc < 0) return Failure(rc);
    return Ready{};
}

Result<AlsaCard::Ready, AlsaCard::Fault> AlsaCard::Drop() {
    snd_pcm_drop(pcm_);
    const int rc = snd_pcm_prepare(pcm_);
    if (rc < 0) return Failure(rc);
    return Ready{};
}

}  // namespace vl::audio
