// A sound card for tests: an ALSA output of its own, which ALSA loads where a configuration names
// its type. It plays what it is given in real time on the layer clock (so a test's virtual clock
// drives it), and does what a machine without a sound card cannot show:
//   - it starts only once it holds its start threshold, or when it is told to start;
//   - it answers how much it still holds (its delay), and runs dry (an underrun) when the writer
//     falls behind, stopping as a card does;
//   - it keeps the period and buffer sizes its configuration gives, as a card that insists on its
//     own;
//   - after `lost_after` frames it is gone, as a USB headset pulled out: the write that would pass
//     that mark takes what fits and every call after it answers -ENODEV. It does not open again
//     in this process, unless it has a `plugged` file: it is there while that file is (pulling it
//     out removes the file, and making the file again plugs it back in, not to be pulled out again
//     in this process);
//   - with `exclusive`, it admits one opener at a time, in this process or another, as a hardware
//     output does: a second opener that asks not to wait is refused with -EBUSY, and one that
//     does not ask waits until the first has closed it.
// What it takes it records, as raw samples, at the end of the file `record` names (when it names
// one), from when it is set up to play: a file output over it would keep back its last buffer's
// worth from a card that is gone. The software setup it is given (its start threshold) it writes
// as a line to the file `setup` names, each time it is given one.
//
//     pcm_type.vltestcard { lib "/path/to/libasound_module_pcm_vltestcard.so" }
//     pcm.default {
//         type vltestcard
//         record "/path/to/card.raw"   # optional
//         setup "/path/to/setup.txt"   # optional: "buffer 4096 start_threshold 400" a line
//         period_frames 1024           # optional, with periods: the buffer it insists on
//         periods 4
//         lost_after 22050             # optional
//         card "headset"               # optional: the card that is gone once lost ("card")
//         plugged "/path/to/plugged"   # optional: the card is there while this file is
//         exclusive "/path/to/lock"    # optional: one opener at a time, by a lock on this file
//     }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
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
#include "platform/win/unique_fd.h"

namespace {

using Frames = snd_pcm_uframes_t;
using Nanos = std::chrono::nanoseconds;

// The cards pulled out in this process, by name.
std::mutex gPulledMutex;
std::set<std::string>& PulledCards() {
    static auto* pulled = new std::set<std::string>;  // outlives static destruction
    return *pulled;
}
bool WasPulled(const std::string& card) {
    std::lock_guard lock(gPulledMutex);
    return PulledCards().count(card) > 0;
}

struct TestCard {
    snd_pcm_ioplug_t io{};
    std::string card = "card";
    std::string record;
    int recordFd = -1;
    std::string setup;
    std::string plugged;
    std::string exclusive;
    vl::win::UniqueFd held;   // the lock on `exclusive` while it is open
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
        std::lock_guard lock(gPulledMutex);
        PulledCards().insert(card.card);
    }
    if (!card.plugged.empty()) ::unlink(card.plugged.c_str());
    snd_pcm_ioplug_set_state(&card.io, SND_PCM_STATE_DISCONNECTED);
}

// There to be opened: not pulled out, or plugged back in.
bool IsThere(const TestCard& card) {
    if (card.plugged.empty()) return !WasPulled(card.card);
    struct stat st {};
    return ::stat(card.plugged.c_str(), &st) == 0;
}

// Takes the card's one place for an opener, waiting for it unless `mode` asks not to.
int Hold(TestCard& card, int mode) {
    if (card.exclusive.empty()) return 0;
    card.held.reset(::open(card.exclusive.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!card.held) return -errno;
    const int how = LOCK_EX | ((mode & SND_PCM_NONBLOCK) ? LOCK_NB : 0);
    int rc = 0;
    while ((rc = ::flock(card.held.get(), how)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return 0;
    const int error = errno;
    card.held.reset();
    return error == EWOULDBLOCK ? -EBUSY : -error;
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

// The recording goes on when the card is set up to play: each opening adds what it took.
int HwParams(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*) {
    TestCard& card = Of(io);
    if (card.record.empty() || card.recordFd >= 0) return 0;
    card.recordFd = ::open(card.record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return card.recordFd < 0 ? -errno : 0;
}

int SwParams(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params) {
    const TestCard& card = Of(io);
    if (card.setup.empty()) return 0;
    snd_pcm_uframes_t threshold = 0;
    if (const int rc = snd_pcm_sw_params_get_start_threshold(params, &threshold); rc < 0) return rc;
    const std::string line = "buffer " + std::to_string(io->buffer_size) + " start_threshold " +
                             std::to_string(threshold) + "\n";
    vl::win::UniqueFd file(
        ::open(card.setup.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!file || ::write(file.get(), line.data(), line.size()) != ssize_t(line.size())) return -EIO;
    return 0;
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
        c.sw_params = SwParams;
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
        } else if (key == "setup" && snd_config_get_string(entry, &text) == 0) {
            card.setup = text;
        } else if (key == "plugged" && snd_config_get_string(entry, &text) == 0) {
            card.plugged = text;
        } else if (key == "exclusive" && snd_config_get_string(entry, &text) == 0) {
            card.exclusive = text;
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
    if (!IsThere(*card)) return -ENODEV;
    // Plugged back in: it stays.
    if (WasPulled(card->card)) card->lostAfter.reset();
    if (const int rc = Hold(*card, mode); rc < 0) return rc;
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
