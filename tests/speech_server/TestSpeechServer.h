// A speech server for the tests and the run scenario, on a loopback address of this process's
// own, port 80 (the port the plug-in fetches the media on; binding it needs root). It answers the
// protocol as a real server does: the voice list, the speech request (the words are spoken by
// this machine's synthesiser at the rate the speed asks for, encoded as MP3 at the server's bit
// rate, and the time of every bookmark noted), then the bookmark XML and the MP3 at the
// addresses the speech reply names. Each route can be told to misbehave.
//
// What it speaks is the user's: it answers only processes of the user it runs as (another local
// user's connection is reset as it is accepted, HttpServer's HttpPeers::OwnUser), and only
// requests that name it and come from no web page (a page the user has open that points its own
// name at the address, or posts a form to it, is refused: HttpHosts::ThisServer). It keeps the
// newest kSpeechesKept speeches, the oldest going first, so that a server that lives as long as a
// run holds a bounded amount of audio however much the run asks it to speak; its threads and the
// requests it holds are bounded as every HttpServer's are.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/http_server.h"

namespace vl::testing {

class TestSpeechServer {
public:
    enum class Route { VoiceList, Speech, BookmarkXml, Mp3 };
    enum class Fault {
        None,
        SlowFirstBytes,   // stalls before anything of the reply (until ReleaseStalls)
        StallMidBody,     // the head and half the body, a stall, then the rest
        TruncatedBody,    // the full Content-Length, half the body, then the connection closes
        NoContentLength,  // the body ends with the connection
        Status500,
        Status408,
        MissingMp3Address,  // speech: a reply without "&mp3=http://"
        BusyReply,          // speech: "xml=busy&mp3=busy"
        ErrorReply,         // speech: "xml=error&mp3=error"
        VoiceErrorReply,    // speech: "voiceName0=error&voiceDesc0=error"
        MalformedXml,       // bookmark XML: the second element without its time, the third
                            // with a time that is no number, the last one cut off in its mark
        ForeignMarks,       // bookmark XML: each mark followed by marks of another session, of
                            // word numbers the request does not have (n and above, -1, and
                            // 2^32 + the word) and of a session 2^32 above the request's
        Endless,            // the body, again and again, without a length, until the client goes
        OversizedLength,    // a Content-Length of 1 TiB, then the body again and again
        Trickle,            // no length, then the body one byte for every second of the layer
                            // clock (a test moves it), until the client goes
    };

    struct Voice {
        std::string name;  // as the server names it ("+" for blanks)
        std::string description;
    };

    struct Mark {
        long time;  // milliseconds from the start of the MP3
        long session;
        long word;
    };
    // What the server made of one speech request.
    struct Speech {
        std::string voice;               // the voiceName field, decoded
        std::string speed;               // the speedValue field
        std::string site;                // the VL field, decoded
        std::vector<std::string> words;  // decoded (UTF-8)
        std::vector<Mark> marks;
        std::string mp3;
        long sampleRate = 0;
        long decodedSamples = 0;  // what a decoder makes of the MP3
    };

    // The speeches kept, each with its MP3 and bookmark XML. The speech-server engine fetches a
    // speech's XML and MP3 as soon as its speech request is answered, one speech at a time, and
    // the tests look back over the few speeches of one reading or one saving: sixteen serve both
    // with room to spare. A run that goes on reading then keeps the audio of sixteen texts, not of
    // every text it has read (a minute of speech at the highest bit rate, 160 kbit/s, is 1.2 MB).
    static constexpr std::size_t kSpeechesKept = 16;

    // Listens on OwnLoopbackAddress() port 80; nullptr with `error` when it cannot.
    static std::unique_ptr<TestSpeechServer> Start(std::string* error = nullptr);
    ~TestSpeechServer();

    // The server as the configuration names it (port 80: the address alone).
    std::string server() const { return http_->authority(); }
    HttpServer& http() { return *http_; }

    void SetVoices(std::vector<Voice> voices);
    // The MP3's constant bit rate, kbit/s (32 unless told; at most 160 for the synthesiser's
    // 22,050 samples a second).
    void SetBitRate(int kilobitsPerSecond);
    // The words a minute a speed asks for: 175 at the speed 50, in proportion, within the
    // synthesiser's 80 to 450.
    static int WordsPerMinute(long speed);
    void SetFault(Route route, Fault fault);
    // The speeches kept, oldest first.
    std::vector<Speech> Speeches() const;
    // Every request body seen, and the head lines, in order (HttpServer::Exchanges).
    std::vector<HttpExchange> Requests() const { return http_->Exchanges(); }
    // Waits until `count` trickling replies in all have started (at most 60 s, as
    // HttpServer::WaitForStalls).
    bool WaitForTrickles(int count);
    // The bytes of the latest trickling reply that the client has received so far.
    std::uint64_t TrickledBytes() const;

    // application/x-www-form-urlencoded decoding of one value ("+" is a blank).
    static std::string FormDecode(std::string_view value);

private:
    TestSpeechServer() = default;
    void Handle(const HttpExchange& in, HttpReply& out);
    void Reply(Route route, HttpReply& out, const std::string& body,
               const std::vector<std::string>& headers = {});
    // The body again and again; false when the server stops.
    void Repeat(HttpReply& out, const std::string& body);
    void Trickle(HttpReply& out, const std::string& body);
    bool MakeSpeech(const std::string& form, Speech& speech);
    Fault FaultOf(Route route) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int trickles_ = 0;
    int bitRate_ = 32;
    std::uint64_t trickled_ = 0;  // by the latest trickle
    std::vector<Voice> voices_ = {{"Kate", "British+English"}, {"Tom+US", "American"}};
    std::vector<std::pair<Route, Fault>> faults_;
    std::deque<Speech> speeches_;  // the newest kSpeechesKept
    std::size_t dropped_ = 0;      // speeches that went before them: the first one's number
    std::unique_ptr<HttpServer> http_;
};

}  // namespace vl::testing
