#include "platform/audio/alsa_sink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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
// A card that fails beyond mending (pulled out) is closed, and the sink plays on at the clock's
// pace into nothing, as it does when it has no card to begin with. Each sound that starts so
// looks for the card again (alsa_sink.h says what the debugger output is told).
class AlsaSink final : public Sink {
public:
    using Opened = Result<std::unique_ptr<AlsaCard>, AlsaCard::Refusal>;

    // `first`: the card as the sink's maker found it.
    AlsaSink(std::string name, Opened first, int sampleRate)
        : Sink(sampleRate), name_(std::move(name)) {
        Take(std::move(first));
        thread_ = std::thread([this] { Run(); });
    }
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
    // What the card was last found to be, so that the debugger output hears of each change once.
    enum class Seen {
        There,
        Missing,  // did not open from the start: not said (a machine without a card is no news)
        Lost,
        Busy,
    };

    SampleCount SamplesIn(Nanos time) const {
        return static_cast<SampleCount>(time.count()) * static_cast<SampleCount>(SampleRate()) /
               1'000'000'000ull;
    }
    Nanos TimeOf(SampleCount samples) const {
        const auto rate = static_cast<SampleCount>(SampleRate());
        return Nanos((samples * 1'000'000'000ull + rate - 1) / rate);
    }

    void Say(const std::string& news) const {
        win::OutputDebugString(
            text::FromUtf8("Audio: the sound card (ALSA output \"" + name_ + "\") " + news + "\n"));
    }

    // The card was found so: the debugger output hears of it when that is news.
    void Found(Seen now, AlsaCard::Fault fault) {
        if (now == seen_ || (now == Seen::Missing && seen_ != Seen::There)) return;
        seen_ = now;
        switch (now) {
            case Seen::There:
                return Say("is there now: the speech is heard from here on.");
            case Seen::Lost:
                return Say(std::string("was lost: ") + snd_strerror(fault) +
                           ". The speech goes on unheard, at its own pace.");
            case Seen::Busy:
                return Say(std::string("is busy: ") + snd_strerror(fault) +
                           ". The speech plays unheard, at its own pace, until it is free.");
            case Seen::Missing:
                return;
        }
    }

    // What an open of the card answered: the card is used from here on, or the sink goes on
    // without it.
    void Take(Opened opened) {
        if (opened) {
            card_ = std::move(*opened);
            ahead_ = card_->setup().ahead;
            look_ = std::min<Nanos>(kLookEvery, TimeOf(card_->setup().buffer) / 2);
            inCard_ = 0;
            lost_.reset();
            return Found(Seen::There, 0);
        }
        if (lost_) return Found(Seen::Lost, *std::exchange(lost_, std::nullopt));
        Found(opened.error().Busy() ? Seen::Busy : Seen::Missing, opened.error().fault);
    }

    // Opens the card again, without waiting: one still away costs no more than a failed open.
    void LookForCard() { Take(AlsaCard::Open(name_, SampleRate(), kLatencyMicros)); }

    // The card is gone: from here on the clock alone plays the queue, from where it stands. It is
    // looked for again at once (a card unplugged and plugged in again while the sink held it
    // answers as lost to the old handle only), and the loss is said if it is still away.
    void Lose(AlsaCard::Fault fault) {
        card_.reset();
        inCard_ = 0;
        look_ = kLookEvery;
        lost_ = fault;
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
        bool sought = false;   // the card was looked for since the sink last played
        win::TimePoint anchor;
        SampleCount playedAtAnchor = 0;
        std::unique_lock lock(mutex_);
        while (!quit_) {
            const std::uint64_t seen = changes_;
            lock.unlock();
            // A loss just found: the card is looked for again at once.
            if (!card_ && lost_) {
                LookForCard();
                sought = true;
            }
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
                    // A sound starts. Without the card (none yet, lost or busy) it looks for it
                    // first, and then takes the clock's reference afresh.
                    if (!card_ && !sought) {
                        LookForCard();
                        sought = true;
                        lock.lock();
                        continue;
                    }
                    sought = false;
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
                sought = false;
            }
            lock.lock();
            win::WaitUntil(cv_, lock, wake, [&] { return quit_ || changes_ != seen; });
        }
    }

    // The sink's thread alone uses these once it runs.
    const std::string name_;
    std::unique_ptr<AlsaCard> card_;  // null while it has none
    SampleCount ahead_ = 0;
    Nanos look_ = kLookEvery;
    SampleCount inCard_ = 0;               // given to the card, not yet counted played
    std::optional<AlsaCard::Fault> lost_;  // a loss not yet said
    Seen seen_ = Seen::There;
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

Result<std::unique_ptr<Sink>, std::string> OpenAlsa(const std::string& pcmName, int sampleRate,
                                                    WhenAbsent whenAbsent) {
    auto card = AlsaCard::Open(pcmName, sampleRate, kLatencyMicros);
    if (!card && !card.error().Busy() && whenAbsent == WhenAbsent::Refuse)
        return Failure(card.error().message);
    return std::make_unique<AlsaSink>(pcmName, std::move(card), sampleRate);
}

}  // namespace vl::audio
