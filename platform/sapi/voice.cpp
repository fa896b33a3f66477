/*
 * Turns each Speak call into one request for the synthesis channel and turns the channel's
 * callbacks back into numbered stream events. Speak parses the text into segments, gives each
 * bookmark a tag and hands over listeners that end in Report. Report filters by purge and
 * interest, queues the event if asked, then notifies. mutex_ guards the token, interests, queue,
 * stream numbers and pause count, and is released before any wait on the channel or call of the
 * callback.
 */
#include "platform/sapi/voice.h"

#include "platform/sapi/prosody.h"
#include "platform/sapi/speech_xml.h"

namespace vl::sapi {
namespace {

// Mark tags of a request: the bookmarks' indexes, and this one for the start of the stream.
constexpr std::int64_t kStartTag = -1;

std::mutex gSinkMakerMutex;
SinkMaker gSinkMaker;

}  // namespace

void SetSinkMaker(SinkMaker maker) {
    std::lock_guard lock(gSinkMakerMutex);
    gSinkMaker = std::move(maker);
}

std::unique_ptr<Voice> Voice::Create(std::string* error) {
    // Copied under the lock and called outside it, so a maker may itself call SetSinkMaker without
    // deadlock.
    SinkMaker maker;
    {
        std::lock_guard lock(gSinkMakerMutex);
        maker = gSinkMaker;
    }
    auto& service = synth::SpeechService::Instance();
    // An unavailable service has no sample rate to give the maker, so that case goes on to
    // OpenChannel, which fills `error`.
    if (maker && service.Available()) return Create(maker(service.SampleRate()), error);
    auto channel = service.OpenChannel({}, error);
    if (!channel) return nullptr;
    return std::unique_ptr<Voice>(new Voice(std::move(channel)));
}

std::unique_ptr<Voice> Voice::Create(std::shared_ptr<audio::Sink> sink, std::string* error) {
    auto& service = synth::SpeechService::Instance();
    auto channel = service.OpenChannel(std::move(sink));
    if (!channel) {
        // This OpenChannel overload gives no reason for a refusal, so the message is chosen here.
        if (error)
            *error = service.Available() ? "the sink does not play at the synthesiser's rate"
                                         : service.Error();
        return nullptr;
    }
    return std::unique_ptr<Voice>(new Voice(std::move(channel)));
}

Voice::Voice(std::unique_ptr<synth::Channel> channel) : channel_(std::move(channel)) {
    auto tokens = EnumerateTokens();
    if (!tokens.empty()) token_ = std::move(tokens.front());
}

Voice::~Voice() = default;

HRESULT Voice::Speak(std::optional<std::u16string_view> text, std::uint32_t flags,
                     std::uint64_t* streamNumber) {
    if ((flags & SPF_IS_XML) && (flags & SPF_IS_NOT_XML)) return E_INVALIDARG;
    if (!text && !(flags & SPF_PURGEBEFORESPEAK)) return E_INVALIDARG;
    // Runs before mutex_ is taken below, because Purge locks it itself.
    if (flags & SPF_PURGEBEFORESPEAK) Purge();
    if (!text) return S_OK;

    const bool xml = (flags & SPF_IS_XML) || (!(flags & SPF_IS_NOT_XML) && LooksLikeXml(*text));
    // Shared with the mark listener, which outlives this call when speech is asynchronous. Tags
    // count across segments: with two bookmarks in the first segment and one in the second, they
    // are 0, 1 and 2.
    auto bookmarks = std::make_shared<std::vector<std::u16string>>();
    synth::Request request;
    for (auto& parsed : ParseSpeechText(*text, xml)) {
        synth::Segment segment{std::move(parsed.text), {}, ToSynthProsody(parsed.prosody)};
        for (auto& b : parsed.bookmarks) {
            segment.marks.push_back({b.offset, static_cast<std::int64_t>(bookmarks->size())});
            bookmarks->push_back(std::move(b.mark));
        }
        request.segments.push_back(std::move(segment));
    }
    // The start mark needs a segment to sit in, even when parsing yields none.
    if (request.segments.empty()) request.segments.emplace_back();
    auto& first = request.segments.front().marks;
    // Goes in front so that it stays ahead of a bookmark also at offset 0: MarkMapper keeps list
    // order for equal offsets.
    first.insert(first.begin(), {0, kStartTag});

    std::uint64_t stream = 0;
    {
        // Held across the channel's Speak, so stream numbers follow the channel's order and Report
        // cannot handle an event of this stream before lastStream_ is set.
        std::lock_guard lock(mutex_);
        if (token_.voiceName.empty()) return E_FAIL;
        request.voice = token_.voiceName;
        // Stored only once the channel accepts: if stream 5 is refused, the next Speak tries 5
        // again.
        stream = lastStream_ + 1;
        synth::Listener listener{
            [this, stream, bookmarks](const synth::MarkEvent& e) {
                if (e.tag == kStartTag)
                    Report(stream, {SPEI_START_INPUT_STREAM, stream, e.position, {}});
                else
                    Report(stream, {SPEI_TTS_BOOKMARK, stream, e.position,
                                    (*bookmarks)[static_cast<std::size_t>(e.tag)]});
            },
            [this, stream](synth::RequestId) {
                // onDone carries no position, so the played clock is read when the listener runs.
                Report(stream, {SPEI_END_INPUT_STREAM, stream, channel_->Sink().Played(), {}});
            }};
        if (channel_->Speak(std::move(request), std::move(listener)) == 0) return E_FAIL;
        lastStream_ = stream;
    }
    if (streamNumber) *streamNumber = stream;
    // Must stay outside the lock: the wait ends only after the events are delivered, and Report
    // needs mutex_ for that.
    if (!(flags & SPF_ASYNC)) channel_->WaitUntilIdle(std::nullopt);
    return S_OK;
}

void Voice::Purge() {
    {
        std::lock_guard lock(mutex_);
        // Set before Stop, so an event already on its way is dropped by Report instead of entering
        // the cleared queue. With lastStream_ at 3, streams 1 to 3 fall silent and 4 is reported.
        purgedThrough_ = lastStream_;
        queue_.clear();
    }
    // Not under the lock: Stop waits for an event being reported, whose callback may call us.
    channel_->Stop();
    std::lock_guard lock(mutex_);
    if (pauseCount_ > 0) channel_->Pause();  // Stop ended the channel's pause, not ours
}

void Voice::Pause() {
    std::lock_guard lock(mutex_);
    // Only the step from 0 to 1 reaches the channel; Pause, Pause, Resume leaves the count at 1
    // and the output held.
    if (pauseCount_++ == 0) channel_->Pause();
}

void Voice::Resume() {
    std::lock_guard lock(mutex_);
    // A Resume without a matching Pause is ignored, so the count never goes below zero.
    if (pauseCount_ > 0 && --pauseCount_ == 0) channel_->Resume();
}

void Voice::SetVoice(const VoiceToken& token) {
    std::lock_guard lock(mutex_);
    token_ = token;
}

VoiceToken Voice::GetVoice() const {
    std::lock_guard lock(mutex_);
    return token_;
}

HRESULT Voice::SetInterest(std::uint64_t eventInterest, std::uint64_t queuedInterest) {
    // Refuses any queued bit missing from the event interest, before either field changes: queued
    // 0b001 with events 0b110 leaves 0b001.
    if (queuedInterest & ~eventInterest) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    eventInterest_ = eventInterest;
    queuedInterest_ = queuedInterest;
    return S_OK;
}

void Voice::SetNotifyCallback(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(callback);
}

std::vector<Event> Voice::GetEvents(std::size_t count) {
    std::lock_guard lock(mutex_);
    // A count larger than the queue takes everything; an empty queue gives an empty result.
    const auto n = std::min(count, queue_.size());
    std::vector<Event> events(std::make_move_iterator(queue_.begin()),
                              std::make_move_iterator(queue_.begin() + n));
    queue_.erase(queue_.begin(), queue_.begin() + n);
    return events;
}

void Voice::Report(std::uint64_t stream, Event event) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t bit = SPFEI(event.id);
        if (stream <= purgedThrough_ || !(eventInterest_ & bit)) return;
        if (queuedInterest_ & bit) queue_.push_back(std::move(event));
        // Copied so that the callback runs unlocked and may call GetEvents or replace itself. The
        // event is queued first, so the callback can already fetch it.
        notify = notify_;
    }
    if (notify) notify();
}

bool Voice::WaitUntilDone(win::Deadline deadline) {
    return channel_->WaitUntilIdle(deadline);
}

bool Voice::WaitForAudio(win::Deadline deadline) {
    return channel_->WaitForAudio(deadline);
}

audio::Sink& Voice::Sink() {
    return channel_->Sink();
}

}  // namespace vl::sapi
