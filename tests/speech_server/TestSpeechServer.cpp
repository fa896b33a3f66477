/*
 * Answers voice list, speech, bookmark XML and MP3 requests, with a fault chosen for each route. A
 * speech request goes from Handle to MakeSpeech, which has the words synthesised into a recording
 * sink, encodes the samples and turns the bookmark positions into times. Handle keeps the result
 * under a running number and puts that number in the media addresses it replies with, so a later
 * media request finds the same speech again. Replies that can carry a transport fault go out
 * through Reply. The handlers share voices, faults, bit rate, speeches and trickle counts under
 * mutex_, which is not held during synthesis or encoding.
 */
#include "tests/speech_server/TestSpeechServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_encoder.h"
#include "platform/audio/virtual_sink.h"
#include "platform/base/text.h"
#include "platform/synth/speech_service.h"
#include "platform/win/clock.h"

namespace vl::testing {
namespace {

constexpr std::string_view kVoiceListPath = "/SpeechNAServer/user.html";
constexpr std::string_view kSpeechPath = "/SpeechNAServer/index.html";
constexpr std::string_view kMediaFolder = "/speech/";
constexpr std::string_view kBookmark = "<bookmark mark=\"";

// Keeps every sample it plays: the spoken audio of one request.
class RecordingSink final : public audio::VirtualSink {
public:
    using VirtualSink::VirtualSink;
    // Read by MakeSpeech without a lock, but only after the channel has gone idle and been let go.
    std::vector<std::int16_t> samples;

protected:
    void Output(std::span<const std::int16_t> played) override {
        samples.insert(samples.end(), played.begin(), played.end());
    }
};

// Gives -1 for a character that is no hex digit; FormDecode relies on that to leave a broken
// escape as it stands.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The fields of a form, values raw.
std::vector<std::pair<std::string, std::string>> FormFields(std::string_view form) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!form.empty()) {
        const auto end = std::min(form.find('&'), form.size());
        const std::string_view field = form.substr(0, end);
        // Only the first "=" separates key from value, so the "=" inside a raw bookmark stays in
        // the text field's value. A field without "=" gets an empty value.
        const auto equals = std::min(field.find('='), field.size());
        fields.emplace_back(std::string(field.substr(0, equals)),
                            std::string(field.substr(std::min(equals + 1, field.size()))));
        // The prefix is capped at the size because the last field has no "&" after it, and
        // removing more than is left would be undefined.
        form.remove_prefix(std::min(end + 1, form.size()));
    }
    return fields;
}

// The first field of that name wins. A missing field and an empty one both give an empty string.
std::string Field(const std::vector<std::pair<std::string, std::string>>& fields,
                  std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

struct MarkedWord {
    long session = 0;
    long word = -1;  // -1: no bookmark before it
    std::string text;
};

// The text field: bookmarks written raw, each followed by its escaped word; or words joined
// by "+".
std::vector<MarkedWord> WordsOf(std::string_view text) {
    std::vector<MarkedWord> words;
    // The start of the text alone decides which of the two forms it is read as. In the plain form
    // the words get number -1, so MakeSpeech sets no marks for them.
    if (!text.starts_with(kBookmark)) {
        while (!text.empty()) {
            // Splitting comes before decoding, so an escaped plus stays inside its word: "a%2Bb+c"
            // gives "a+b" and "c".
            const auto end = std::min(text.find('+'), text.size());
            words.push_back({0, -1, TestSpeechServer::FormDecode(text.substr(0, end))});
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        return words;
    }
    while (text.starts_with(kBookmark)) {
        text.remove_prefix(kBookmark.size());
        const auto close = text.find("\"/>");
        // A bookmark that is never closed ends the reading; the words found before it are kept.
        if (close == std::string_view::npos) break;
        const std::string mark(text.substr(0, close));
        text.remove_prefix(close + 3);
        const auto next = std::min(text.find(kBookmark), text.size());
        const auto colon = mark.find(':');
        // For the mark "007:3" the session is 7 and the word 3, as atol stops at the colon. A mark
        // without a colon counts as word 0. The word's text runs up to the next bookmark or the
        // end.
        words.push_back({std::atol(mark.c_str()),
                         colon == std::string::npos ? 0 : std::atol(mark.c_str() + colon + 1),
                         TestSpeechServer::FormDecode(text.substr(0, next))});
        text.remove_prefix(next);
    }
    return words;
}

constexpr const char* kXmlStart = "<?xml version=\"1.0\"?>\n<Bookmarks>\n";

// The session is padded to at least three digits: session 7, word 12 gives "007:12". The time is
// text so that MalformedXml can pass one that is no number, and the numbers are long long so that
// XmlWithForeignMarks can go past 32 bits.
std::string BookmarkLine(long long session, long long word, std::string_view time) {
    char mark[64];
    std::snprintf(mark, sizeof mark, "%03lld:%lld", session, word);
    return "<Bookmark mark=\"" + std::string(mark) + "\" time=\"" + std::string(time) + "\"/>\n";
}

// The second element without its time, the third with one that is no number, the last cut off
// inside its mark: the others can be read.
std::string MalformedXml(const std::vector<TestSpeechServer::Mark>& marks) {
    std::string xml = kXmlStart;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto& mark = marks[i];
        // Tested before the other cases, so the last mark is cut off whatever its place. It takes
        // four marks to see all three defects: with two, the first is whole and the second cut
        // off. Without marks only the opening lines are returned.
        if (i + 1 == marks.size()) return xml + "<Bookmark mark=\"" + std::to_string(mark.session);
        if (i == 1)
            xml += "<Bookmark mark=\"" + std::to_string(mark.session) + ":1\"/>\n";
        else
            xml +=
                BookmarkLine(mark.session, mark.word, i == 2 ? "soon" : std::to_string(mark.time));
    }
    return xml;
}

// Each mark followed, at its own time, by marks that are not the request's.
std::string XmlWithForeignMarks(const TestSpeechServer::Speech& speech) {
    const long long words = static_cast<long long>(speech.words.size());
    std::string xml = kXmlStart;
    for (const auto& mark : speech.marks) {
        const std::string time = std::to_string(mark.time);
        xml += BookmarkLine(mark.session, mark.word, time);
        xml += BookmarkLine(mark.session + 1, mark.word, time);
        // Marks are only made for word numbers from 0 up, so adding the word count passes the end
        // of a request numbered from 0: with 5 words, word 2 becomes 7.
        xml += BookmarkLine(mark.session, words + mark.word, time);
        xml += BookmarkLine(mark.session, -1, time);
        // Cut down to 32 bits, this number equals the real word, so a client that narrows before
        // checking would take the mark for its own. The next line does the same with the session.
        xml += BookmarkLine(mark.session, (1LL << 32) + mark.word, time);
        xml += BookmarkLine((1LL << 32) + mark.session, mark.word, time);
    }
    return xml + "</Bookmarks>\n";
}

}  // namespace

std::string TestSpeechServer::FormDecode(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            // An escape needs two hex digits after the "%"; otherwise the "%" is copied as it is,
            // so "50%" stays "50%". "%C3" becomes the single byte 12 * 16 + 3 = 195, and several
            // such bytes may make up one UTF-8 character.
            out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
                   HexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::unique_ptr<TestSpeechServer> TestSpeechServer::Start(std::string* error) {
    std::unique_ptr<TestSpeechServer> server(new TestSpeechServer);
    // The handler holds a plain pointer to the server. It stays valid when the unique_ptr is
    // handed to the caller, because the object itself does not move, and the destructor ends http_
    // before the members go.
    server->http_ = HttpServer::Start(
        OwnLoopbackAddress(), 80,
        [s = server.get()](const HttpExchange& in, HttpReply& out) { s->Handle(in, out); }, error,
        {.peers = HttpPeers::OwnUser, .hosts = HttpHosts::ThisServer, .limits = {}});
    if (!server->http_) return nullptr;
    return server;
}

TestSpeechServer::~TestSpeechServer() {
    {
        // The flag is set under the lock so that a trickle between testing it and starting to wait
        // cannot miss the notification. It must be set before http_ is reset, as Repeat and
        // Trickle look at it to end while their client is still reading.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    http_.reset();  // every handler has ended before the members go
}

bool TestSpeechServer::WaitForTrickles(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return trickles_ >= count; });
}

void TestSpeechServer::Repeat(HttpReply& out, const std::string& body) {
    // Pieces of at least 64 KiB, so that a client that reads fast meets its limits soon.
    std::string piece = body.empty() ? std::string(1, ' ') : body;
    // Doubling an empty string would never end, hence the blank for an empty body. A body of 100
    // bytes is doubled ten times, to 102,400.
    while (piece.size() < 64 * 1024)
        piece += piece;
    // The lock is taken only between writes, so a slow client does not hold up the other handlers.
    while (out.Write(piece)) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
    }
}

std::uint64_t TestSpeechServer::TrickledBytes() const {
    std::lock_guard lock(mutex_);
    return trickled_;
}

void TestSpeechServer::Trickle(HttpReply& out, const std::string& body) {
    int mine = 0;
    {
        std::lock_guard lock(mutex_);
        // The running count doubles as this trickle's own number. Once a later trickle has raised
        // it, this one goes on sending but no longer counts its bytes, so trickled_ belongs to the
        // latest alone.
        mine = ++trickles_;
        trickled_ = 0;
    }
    changed_.notify_all();
    const std::string bytes = body.empty() ? std::string(1, ' ') : body;
    // The index wraps round, so the body starts again after its last byte. A byte is counted only
    // after Deliver has returned true.
    for (std::size_t i = 0; out.Deliver(std::string_view(&bytes[i % bytes.size()], 1)); ++i) {
        std::unique_lock lock(mutex_);
        if (mine == trickles_) ++trickled_;
        // The next byte when the layer clock has moved on by a second, or never once the server
        // stops.
        win::WaitUntil(changed_, lock, win::DeadlineAfter(win::Millis(1000)),
                       [&] { return stopping_; });
        if (stopping_) return;
    }
}

void TestSpeechServer::SetVoices(std::vector<Voice> voices) {
    std::lock_guard lock(mutex_);
    voices_ = std::move(voices);
}

// MakeSpeech reads the rate just before it encodes, so a change leaves the speeches already kept
// as they are.
void TestSpeechServer::SetBitRate(int kilobitsPerSecond) {
    std::lock_guard lock(mutex_);
    bitRate_ = kilobitsPerSecond;
}

int TestSpeechServer::WordsPerMinute(long speed) {
    // Speed 100 gives 350 words a minute; speed 20 would give 70 and is raised to 80; speed 200
    // would give 700 and is lowered to 450. The division drops any fraction.
    return int(std::clamp(speed * 175 / 50, 80L, 450L));
}

void TestSpeechServer::SetFault(Route route, Fault fault) {
    std::lock_guard lock(mutex_);
    // The old entry goes first, so a route has at most one fault and setting Fault::None clears
    // it.
    std::erase_if(faults_, [&](const auto& entry) { return entry.first == route; });
    faults_.emplace_back(route, fault);
}

TestSpeechServer::Fault TestSpeechServer::FaultOf(Route route) const {
    // Takes mutex_, which is not recursive, so callers must not hold it. Handle and Reply
    // therefore close their locked blocks before they get here.
    std::lock_guard lock(mutex_);
    for (const auto& [r, fault] : faults_)
        if (r == route) return fault;
    return Fault::None;
}

std::vector<TestSpeechServer::Speech> TestSpeechServer::Speeches() const {
    std::lock_guard lock(mutex_);
    return {speeches_.begin(), speeches_.end()};
}

void TestSpeechServer::Reply(Route route, HttpReply& out, const std::string& body,
                             const std::vector<std::string>& headers) {
    const std::string half = body.substr(0, body.size() / 2);
    // The head is written by hand for the faults that leave out the length or send a body that
    // does not match it.
    const auto head = [&](bool withLength) {
        std::string text = "HTTP/1.1 200 OK\r\n";
        for (const auto& line : headers)
            text += line + "\r\n";
        if (withLength) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return text + "Connection: close\r\n\r\n";
    };
    switch (FaultOf(route)) {
        case Fault::SlowFirstBytes:
            out.Stall();
            out.Send(200, body, headers);
            return;
        case Fault::StallMidBody:
            // When the write fails the handler returns at once instead of stalling.
            if (!out.Write(head(true) + half)) return;
            out.Stall();
            out.Write(body.substr(half.size()));
            return;
        case Fault::TruncatedBody:
            out.Write(head(true) + half);
            return;
        case Fault::NoContentLength:
            out.Write(head(false) + body);
            return;
        case Fault::Status500:
            out.Send(500, "Internal error");
            return;
        case Fault::Status408:
            out.Send(408, "Too slow");
            return;
        case Fault::Endless:
            if (out.Write(head(false))) Repeat(out, body);
            return;
        case Fault::OversizedLength:
            // The length is 2^40, more than 32 bits can hold. The caller's extra headers are not
            // sent in this case.
            if (out.Write("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n"))
                Repeat(out, body);
            return;
        case Fault::Trickle:
            if (out.Write(head(false))) Trickle(out, body);
            return;
        // Faults of content, such as MalformedXml or MissingMp3Address, also end here: Handle has
        // already shaped the body, which is then sent whole.
        default:
            out.Send(200, body, headers);
            return;
    }
}

void TestSpeechServer::Handle(const HttpExchange& in, HttpReply& out) {
    if (in.target == kVoiceListPath) {
        std::string list;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < voices_.size(); ++i) {
                if (i > 0) list += '&';
                // Names and descriptions go in unescaped, so they must be form-encoded already.
                // The default voices give
                // "voiceName0=Kate&voiceDesc0=British+English&voiceName1=Tom+US&voiceDesc1=American".
                list += "voiceName" + std::to_string(i) + "=" + voices_[i].name + "&voiceDesc" +
                        std::to_string(i) + "=" + voices_[i].description;
            }
        }
        Reply(Route::VoiceList, out, list);
        return;
    }
    if (in.target == kSpeechPath) {
        const Fault fault = FaultOf(Route::Speech);
        const char* canned = fault == Fault::BusyReply         ? "xml=busy&mp3=busy"
                             : fault == Fault::ErrorReply      ? "xml=error&mp3=error"
                             : fault == Fault::VoiceErrorReply ? "voiceName0=error&voiceDesc0=error"
                                                               : nullptr;
        // Answered before MakeSpeech runs, so a canned reply keeps no speech and uses up no
        // number.
        if (canned) {
            out.Send(200, canned);
            return;
        }
        Speech speech;
        if (!MakeSpeech(in.body, speech)) {
            out.Send(200, "xml=error&mp3=error");
            return;
        }
        std::size_t number;
        {
            std::lock_guard lock(mutex_);
            // A speech keeps its number for good, even as older ones leave the deque. With 16 kept
            // and none dropped, the new one is number 16; the oldest then goes, dropped_ becomes
            // 1, and number 16 is found at index 15.
            number = dropped_ + speeches_.size();
            speeches_.push_back(std::move(speech));
            if (speeches_.size() > kSpeechesKept) {
                speeches_.pop_front();
                ++dropped_;
            }
        }
        const std::string media =
            "http://" + http_->address() + std::string(kMediaFolder) + std::to_string(number);
        if (fault == Fault::MissingMp3Address)
            Reply(Route::Speech, out, "xml=" + media + ".xml");
        else
            Reply(Route::Speech, out, "xml=" + media + ".xml&mp3=" + media + ".mp3");
        return;
    }
    if (in.target.starts_with(kMediaFolder)) {
        const std::string name = in.target.substr(kMediaFolder.size());
        // Reading stops at the dot, so "12.mp3" gives 12.
        const std::size_t number = std::strtoul(name.c_str(), nullptr, 10);
        Speech speech;
        {
            std::lock_guard lock(mutex_);
            // After 20 speeches dropped_ is 4: numbers 4 to 19 are found, while 3 and 20 get a
            // 404.
            if (number < dropped_ || number - dropped_ >= speeches_.size()) {
                out.Send(404, "no such speech");
                return;
            }
            // Copied so that the reply can be built and sent without the lock, even if another
            // request pushes this speech out of the deque meanwhile.
            speech = speeches_[number - dropped_];
        }
        // The XML is served to GET and the MP3 to POST; any other pairing falls through to the 404
        // at the end.
        if (name.ends_with(".xml") && in.method == "GET") {
            std::string xml = kXmlStart;
            for (const auto& mark : speech.marks)
                xml += BookmarkLine(mark.session, mark.word, std::to_string(mark.time));
            xml += "</Bookmarks>\n";
            const Fault fault = FaultOf(Route::BookmarkXml);
            if (fault == Fault::MalformedXml) xml = MalformedXml(speech.marks);
            if (fault == Fault::ForeignMarks) xml = XmlWithForeignMarks(speech);
            Reply(Route::BookmarkXml, out, xml, {"Content-Type: text/xml"});
            return;
        }
        if (name.ends_with(".mp3") && in.method == "POST") {
            Reply(Route::Mp3, out, speech.mp3, {"Content-Type: audio/mpeg"});
            return;
        }
    }
    out.Send(404, "not found");
}

// Returns false when the synthesiser is not available, no channel opens, the speaking is not over
// in time or the encoding fails. The speech may then be half filled, and Handle answers with an
// error without keeping it.
bool TestSpeechServer::MakeSpeech(const std::string& form, Speech& speech) {
    const auto fields = FormFields(form);
    speech.voice = FormDecode(Field(fields, "voiceName"));
    speech.speed = Field(fields, "speedValue");
    speech.site = FormDecode(Field(fields, "VL"));
    const auto words = WordsOf(Field(fields, "text"));

    auto& service = synth::SpeechService::Instance();
    if (!service.Available()) return false;
    auto sink = std::make_shared<RecordingSink>(service.SampleRate());
    auto channel = service.OpenChannel(sink);
    if (!channel) return false;

    synth::Segment segment;
    segment.prosody.rate = WordsPerMinute(std::atol(speech.speed.c_str()));
    std::vector<std::size_t> marked;  // which words carry a bookmark, by mark tag
    for (const auto& word : words) {
        // The blank goes in before the mark is placed, so that the mark falls on the word's first
        // letter. For "Hello" and "big" the marks are at 0 and 6. A word that already ends in a
        // blank gets no second one.
        if (!segment.text.empty() && segment.text.back() != u' ') segment.text += u' ';
        if (word.word >= 0) {
            // The tag is the index into marked, not the word's number, since words without a
            // bookmark get no entry there.
            segment.marks.push_back({segment.text.size(), std::int64_t(marked.size())});
            marked.push_back(speech.words.size());
        }
        segment.text += text::FromUtf8(word.text);
        speech.words.push_back(word.text);
    }
    std::mutex marksMutex;
    std::vector<std::pair<std::int64_t, audio::SampleCount>> reached;
    synth::Request request{.voice = "en", .variant = "", .segments = {segment}};
    synth::Listener listener{.onMark =
                                 [&](const synth::MarkEvent& e) {
                                     // The loop that reads the marks takes the same lock.
                                     std::lock_guard lock(marksMutex);
                                     reached.emplace_back(e.tag, e.position);
                                 },
                             .onDone = nullptr};
    channel->Speak(std::move(request), std::move(listener));
    if (!channel->WaitUntilIdle(win::DeadlineAfter(win::Millis(30'000)))) return false;
    channel.reset();

    int bitRate = 0;
    {
        // The rate is copied out so that the encoding runs without the server's lock.
        std::lock_guard lock(mutex_);
        bitRate = bitRate_;
    }
    const auto encoded = audio::EncodeMp3(sink->samples, service.SampleRate(), bitRate);
    if (!encoded) return false;
    speech.mp3 = encoded->bytes;
    speech.sampleRate = encoded->sampleRate;
    const auto decoded = audio::DecodeMp3(encoded->bytes);
    // An MP3 that cannot be decoded gives 0 here but does not fail the request.
    speech.decodedSamples = decoded ? long(decoded->samples.size()) : 0;
    std::lock_guard lock(marksMutex);
    for (const auto& [tag, position] : reached) {
        // The tag leads through marked to the word's place in the request, which gives back the
        // session and word number the client sent.
        const auto& word = words[marked[std::size_t(tag)]];
        // Times count from the start of the MP3, so the encoder's lead-in is added to the
        // position. A sum of 33,075 samples at 22,050 a second gives 1,500 ms; multiplying before
        // dividing keeps the milliseconds.
        speech.marks.push_back({long((position + encoded->leadIn) * 1000 / encoded->sampleRate),
                                word.session, word.word});
    }
    return true;
}

}  // namespace vl::testing
