// A sound card for tests: an ALSA output of its own, which ALSA loads where a configuration names
// its type. It plays what it is given in real time on the layer clock (so a test's virtual clock
// drives it), and does what a machine without a sound card cannot show:
//   - it starts only once it holds its start threshold, or when it is told to start;
//   - it answers how much it still holds (its delay), and runs dry (an underrun) when the writer
//     falls behind, stopping as a card does;
//   - it keeps the period and buffer sizes its configuration gives, as a card that insists on its
//     own; and
//   - after `lost_after` frames it is gone, as a USB headset pulled out: the write that would pass
//     that mark takes what fits and every call after it answers -ENODEV; nor does the card open
//     again in this process.
// What it takes it records, as raw samples, in the file `record` names (when it names one), from
// when it is set up to play: a file output over it would keep back its last buffer's worth from a
// card that is gone.
//
//     pcm_type.vltestcard { lib "/path/to/libasound_module_pcm_vltestcard.so" }
//     pcm.default {
//         type vltestcard
//         record "/path/to/card.raw"   # optional
//         period_frames 1024           # optional, with periods: the buffer it insists on
//         periods 4
//         lost_after 22050             # optional
//         card "headset"               # optional: the card that is gone once lost ("card")
//     }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/win/clock.h"

namespace {

using Frames = snd_pcm_uframes_t;
using Nanos = std::chrono::nanoseconds;

// The cards lost in this process, by name: a card pulled out does not come back.
std::mutex gGoneMutex;
std::set<std::string>& GoneCards() {
    static auto* gone = new std::set<std::string>;  // outlives static destruction
    return *gone;
}
bool IsGone(const std::string& card) {
    std::lock_guard lock(gGoneMutex);
    return GoneCards().count(card) > 0;
}

struct TestCard {
    snd_pcm_ioplug_t io{};
    std::string card = "card";
    std::string record;
    int recordFd = -1;
    Frames periodFrames = 0;  // 0: any
    unsigned periods = 0;     // 0: any
    std::optional<Frames> lostAfter;
    Frames taken = 0;    // since the card was opened, for lost_after
    Frames written = 0;  // since it was last prepared
    bool running = false;
    vl::win::TimePoint startedAt;
    Frames position = 0;  // played when last looked at or stopped; stays once the card is gone
    bool gone = false;
};

TestCard& Of(snd_pcm_ioplug_t* io) {
    return *static_cast<TestCard*>(io->private_data);
}

// What the card has played of what it was written since it was prepared.
Frames Played(const TestCard& card) {
    if (!card.running) return card.position;
    const auto elapsed = std::chrono::duration_cast<Nanos>(vl::win::Now() - card.startedAt);
    const Frames frames = static_cast<Frames>(elapsed.count()) * card.io.rate / 1'000'000'000ull;
    return std::min(frames, card.written);
}

// Played all it held: a card stops at an underrun (its stop threshold is its whole buffer).
bool RanDry(const TestCard& card) {
    return card.running && Played(card) >= card.written;
}

void Lose(TestCard& card) {
    card.gone = true;
    {
        std::lock_guard lock(gGoneMutex);
        GoneCards().insert(card.card);
    }
    snd_pcm_ioplug_set_state(&card.io, SND_PCM_STATE_DISCONNECTED);
}

int Start(snd_pcm_ioplug_t* io) {
    TestCard& card = Of(io);
    if (card.gone) return -ENODEV;
    card.running = true;
    card.startedAt = vl::win::Now();
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    TestCard& card = Of(io);
    card.position = Played(card);
    card.running = false;
    return 0;
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    TestCard& card = Of(io);
    if (card.gone) return static_cast<snd_pcm_sframes_t>(card.position);
    if (RanDry(card)) return -EPIPE;
    card.position = Played(card);
    return static_cast<snd_pcm_sframes_t>(card.position);
}

// Appends what the card took to its recording (16-bit mono: one area, a sample a step).
void Record(const TestCard& card, const snd_pcm_channel_area_t& area, Frames offset, Frames take) {
    if (card.recordFd < 0) return;
    const char* from = static_cast<const char*>(area.addr) + (area.first + offset * area.step) / 8;
    for (std::size_t bytes = take * 2; bytes > 0;) {
        const ssize_t n = ::write(card.recordFd, from, bytes);
        if (n <= 0) return;
        from += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, Frames offset,
                           Frames size) {
    TestCard& card = Of(io);
    if (card.gone) return -ENODEV;
    if (RanDry(card)) {
        snd_pcm_ioplug_set_state(io, SND_PCM_STATE_XRUN);
        return -EPIPE;
    }
    Frames take = size;
    if (card.lostAfter && card.taken + size > *card.lostAfter) {
        take = *card.lostAfter - card.taken;
        Lose(card);
        if (take == 0) return -ENODEV;
    }
    Record(card, areas[0], offset, take);
    card.taken += take;
    card.written += take;
    return static_cast<snd_pcm_sframes_t>(take);
}

int Delay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* delay) {
    TestCard& card = Of(io);
    if (card.gone) return -ENODEV;
    if (io->state == SND_PCM_STATE_XRUN) return -EPIPE;
    if (RanDry(card)) {
        snd_pcm_ioplug_set_state(io, SND_PCM_STATE_XRUN);
        return -EPIPE;
    }
    *delay = static_cast<snd_pcm_sframes_t>(card.written - Played(card));
    return 0;
}

// The recording starts when the card is set up to play, as a file output's does: a program that
// only opens the card to see that it is there leaves an earlier recording alone.
int HwParams(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*) {
    TestCard& card = Of(io);
    if (card.record.empty() || card.recordFd >= 0) return 0;
    card.recordFd = ::open(card.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return card.recordFd < 0 ? -errno : 0;
}

int Prepare(snd_pcm_ioplug_t* io) {
    TestCard& card = Of(io);
    if (card.gone) return -ENODEV;
    card.written = 0;
    card.running = false;
    card.position = 0;
    return 0;
}

// Plays what it holds to its end (starting if it had not), then stops.
int Drain(snd_pcm_ioplug_t* io) {
    TestCard& card = Of(io);
    if (card.gone) return -ENODEV;
    if (!card.running) Start(io);
    const auto rate = static_cast<std::uint64_t>(io->rate);
    vl::win::SleepUntil(card.startedAt +
                        Nanos((card.written * 1'000'000'000ull + rate - 1) / rate));
    card.position = card.written;
    card.running = false;
    return 0;
}

int Close(snd_pcm_ioplug_t* io) {
    TestCard* card = &Of(io);
    ::close(io->poll_fd);
    if (card->recordFd >= 0) ::close(card->recordFd);
    delete card;
    return 0;
}

// The callbacks it has; ALSA does the rest of a card's work itself.
const snd_pcm_ioplug_callback_t* Callbacks() {
    static const snd_pcm_ioplug_callback_t callbacks = [] {
        snd_pcm_ioplug_callback_t c{};
        c.start = Start;
        c.stop = Stop;
        c.pointer = Pointer;
        c.transfer = Transfer;
        c.close = Close;
        c.hw_params = HwParams;
        c.prepare = Prepare;
        c.drain = Drain;
        c.delay = Delay;
        return c;
    }();
    return &callbacks;
}

// 16-bit mono at a speech's rates; the period and buffer as configured, else within a card's usual
// range.
int Constrain(TestCard& card) {
    snd_pcm_ioplug_t* io = &card.io;
    const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned formats[] = {SND_PCM_FORMAT_S16_LE};
    constexpr unsigned kFrameBytes = 2;
    const unsigned periodMin = card.periodFrames ? card.periodFrames * kFrameBytes : 64;
    const unsigned periodMax = card.periodFrames ? card.periodFrames * kFrameBytes : 1u << 20;
    const unsigned periodsMin = card.periods ? card.periods : 2;
    const unsigned periodsMax = card.periods ? card.periods : 1024;
    int rc = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    if (rc == 0) rc = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    if (rc == 0) rc = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 1);
    if (rc == 0) rc = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 48000);
    if (rc == 0)
        rc = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, periodMin,
                                             periodMax);
    if (rc == 0)
        rc = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, periodsMin, periodsMax);
    return rc;
}

// Reads the card's own settings; anything else in its configuration is refused.
int Configure(TestCard& card, snd_config_t* conf) {
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0) continue;
        const std::string key = id;
        if (key == "comment" || key == "type" || key == "hint") continue;
        long number = 0;
        const char* text = nullptr;
        if (key == "card" && snd_config_get_string(entry, &text) == 0) {
            card.card = text;
        } else if (key == "record" && snd_config_get_string(entry, &text) == 0) {
            card.record = text;
        } else if (snd_config_get_integer(entry, &number) < 0 || number < 0) {
            SNDERR("vltestcard: %s wants a number of 0 or more", id);
            return -EINVAL;
        } else if (key == "period_frames") {
            card.periodFrames = static_cast<Frames>(number);
        } else if (key == "periods") {
            card.periods = static_cast<unsigned>(number);
        } else if (key == "lost_after") {
            card.lostAfter = static_cast<Frames>(number);
        } else {
            SNDERR("vltestcard: unknown setting %s", id);
            return -EINVAL;
        }
    }
    return 0;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(vltestcard) {
    (void)root;
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
    auto card = std::make_unique<TestCard>();
    if (const int rc = Configure(*card, conf); rc < 0) return rc;
    if (IsGone(card->card)) return -ENODEV;
    // Always ready to be written to: the card is never waited for through its descriptor.
    card->io.poll_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (card->io.poll_fd < 0) return -errno;
    card->io.poll_events = POLLOUT;
    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "Vocaline test sound card";
    card->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
    card->io.callback = Callbacks();
    card->io.private_data = card.get();
    if (const int rc = snd_pcm_ioplug_create(&card->io, name, stream, mode); rc < 0) {
        ::close(card->io.poll_fd);
        return rc;
    }
    TestCard* created = card.release();  // the output owns it from here: Close deletes it
    if (const int rc = Constrain(*created); rc < 0) {
        snd_pcm_ioplug_delete(&created->io);
        return rc;
    }
    *pcmp = created->io.pcm;
    return 0;
}
SND_PCM_PLUGIN_SYMBOL(vltestcard)

}  // extern "C"
