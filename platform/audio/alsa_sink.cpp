#include "platform/audio/alsa_sink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/alsa_card.h"
#include "platform/base/text.h"
#include "platform/win/debug_output.h"

namespace vl::audio {
namespace {

using Nanos = std::chrono::nanoseconds;

// The card's buffer: short, so that a stop or pause is heard to take effect quickly. The card is
// handed audio this far ahead of the layer clock, so that it never runs dry while the clock keeps
// up with it.
constexpr unsigned kLatencyMicros = 50'000;
// The clock is looked at at least this often while playing, so Played() is never staler; more
// often when the card's buffer is shorter than two looks, so that it never runs dry between them.
constexpr auto kLookEvery = std::chrono::milliseconds(10);

// Hands queued audio to the card as the layer clock reaches it (and the card's `ahead` beyond),
// and counts it played only when the clock has reached it and the card has played it (what it was
// given less what it still holds), so notifications follow what is heard. Pausing and stopping
// drop the card's buffer: a pause keeps the unheard samples queued, a stop drops them. At the end
// of the queue the card is drained, so that it stops at the last sample.
//
// A card that fails beyond mending (pulled out) is closed, the loss is told once on the debugger
// output, and the sink plays on at the clock's pace into nothing, as the null device does: what
// waits for the played clock (word and end events) still comes.
class AlsaSink final : public Sink {
public:
    AlsaSink(std::unique_ptr<AlsaCard> card, int sampleRate)
        : Sink(sampleRate),
          card_(std::move(card)),
          name_(card_->name()),
          ahead_(card_->setup().ahead),
          look_(std::min<Nanos>(kLookEvery, TimeOf(card_->setup().buffer) / 2)),
          thread_([this] { Run(); }) {}
    ~AlsaSink() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    std::string DeviceName() const override { return "alsa"; }

protected:
    void Changed() override {
        {
            std::lock_guard lock(mutex_);
            ++changes_;
        }
        cv_.notify_all();
    }

private:
    SampleCount SamplesIn(Nanos time) const {
        return static_cast<SampleCount>(time.count()) * static_cast<SampleCount>(SampleRate()) /
               1'000'000'000ull;
    }
    Nanos TimeOf(SampleCount samples) const {
        const auto rate = static_cast<SampleCount>(SampleRate());
        return Nanos((samples * 1'000'000'000ull + rate - 1) / rate);
    }

    // The card is gone: from here on the clock alone plays the queue, from where it stands.
    void Lose(AlsaCard::Fault fault) {
        card_.reset();
        inCard_ = 0;
        win::OutputDebugString(text::FromUtf8("Audio: the sound card (ALSA output \"" + name_ +
                                              "\") was lost: " + snd_strerror(fault) +
                                              ". The speech goes on unheard, at its own pace.\n"));
    }

    void Drop() {
        inCard_ = 0;
        if (!card_) return;
        if (auto dropped = card_->Drop(); !dropped) Lose(dropped.error());
    }

    // Hands the card what is queued up to `until` (a position on the played clock).
    void Hand(SampleCount until) {
        const SampleCount given = Played() + inCard_;
        if (until <= given) return;
        const auto samples = CopyQueued(inCard_, until - given);
        if (samples.empty()) return;
        const auto taken = card_->Give(samples);
        if (!taken) return Lose(taken.error());
        inCard_ += *taken;
    }

    // Moves the clock over what the card has played of what it was given, up to `due`.
    void CountHeard(SampleCount due, std::uint64_t stops) {
        const auto held = card_->Held();
        if (!held) return Lose(held.error());
        const SampleCount unheard = std::min(*held, inCard_);
        const SampleCount played = Played();
        const SampleCount heard = std::min(inCard_ - unheard, due > played ? due - played : 0);
        if (heard > 0) inCard_ -= PlayQueued(heard, stops);
        // The queue's last samples are all in the card and end within a look: the card plays
        // them out and stops there, rather than running dry past them.
        if (unheard > 0 && unheard <= SamplesIn(look_) && inCard_ == Queued()) {
            if (auto drained = card_->Drain(); !drained) Lose(drained.error());
        }
    }

    // One look while playing: the card takes and plays what the clock reaches; without a card the
    // clock alone plays it. False when the card was lost during the look.
    bool Play(SampleCount due, std::uint64_t stops) {
        if (!card_) {
            const SampleCount played = Played();
            if (due > played) PlayQueued(due - played, stops);
            return true;
        }
        Hand(due + ahead_);
        if (card_) CountHeard(due, stops);
        return card_ != nullptr;
    }

    void Run() {
        std::uint64_t stops = StopCount();
        std::uint64_t pauses = PauseCount();
        bool wasPaused = false;
        bool playing = false;  // false: the clock's reference is taken afresh
        win::TimePoint anchor;
        SampleCount playedAtAnchor = 0;
        std::unique_lock lock(mutex_);
        while (!quit_) {
            const std::uint64_t seen = changes_;
            lock.unlock();
            // A pause that comes and goes between the reads would leave the clock reading after
            // the resume against a reference from before the pause: read again instead.
            const std::uint64_t pausesNow = PauseCount();
            const bool paused = IsPaused();
            const win::TimePoint now = win::Now();
            if (PauseCount() != pausesNow) {
                lock.lock();
                continue;
            }
            if (StopCount() != stops || (paused && !wasPaused)) {
                stops = StopCount();
                Drop();
                playing = false;
            }
            wasPaused = paused;
            if (pausesNow != pauses) playing = false;
            pauses = pausesNow;
            win::Deadline wake;
            if (!paused && Queued() > 0) {
                if (!playing) {
                    playing = true;
                    anchor = now;
                    playedAtAnchor = Played();
                }
                const SampleCount due = playedAtAnchor + SamplesIn(now - anchor);
                if (!Play(due, stops)) {
                    // Lost during the look: the clock plays on from where the card had got to.
                    playing = false;
                    lock.lock();
                    continue;
                }
                if (Queued() == 0) {
                    // Ran dry: the next audio starts playing when it arrives, not in the past.
                    playing = false;
                } else {
                    // Wake when the next notification or the end of the queue is due, and at
                    // least every look so that Played() stays fresh. A card behind the clock
                    // still holds what is due: it is looked at again a look later, not at once.
                    const SampleCount played = Played();
                    const SampleCount target =
                        std::max(std::min(NextNotification(), End()), played + 1);
                    const win::TimePoint dueAt = anchor + TimeOf(target - playedAtAnchor);
                    wake = dueAt > now ? std::min(dueAt, now + look_) : now + look_;
                }
            } else {
                playing = false;
            }
            lock.lock();
            win::WaitUntil(cv_, lock, wake, [&] { return quit_ || changes_ != seen; });
        }
    }

    std::unique_ptr<AlsaCard> card_;  // null once lost
    const std::string name_;
    const SampleCount ahead_;
    const Nanos look_;
    SampleCount inCard_ = 0;  // given to the card, not yet counted played
    std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t changes_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

bool AlsaAvailable() {
    // Opened without waiting: a card another program holds is not this machine's output now.
    return AlsaCard::Opens("default");
}

Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate) {
    auto card = AlsaCard::Open(pcmName, sampleRate, kLatencyMicros);
    if (!card) return Failure(card.error());
    return std::make_unique<AlsaSink>(std::move(*card), sampleRate);
}

}  // namespace vl::audio
