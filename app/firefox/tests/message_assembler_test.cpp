// The extension's messages rebuilt from reads cut and joined anywhere, by the marks of the
// protocol alone; parts that stop coming are dropped on their bound, stray fragments where the
// next message begins.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/firefox/MessageAssembler.h"
#include "platform/base/text.h"

// A namespace of its own: the tests of one library share unity batches.
namespace message_assembler_test {

using namespace std::chrono_literals;
using vl::app::firefox::MessageAssembler;
using Messages = std::vector<std::u16string>;

const vl::win::TimePoint kStart{std::chrono::hours(1)};

// A text as the extension sends it: "[", its UTF-8 bytes as hexadecimal tokens, "]".
std::u16string Encoded(std::string_view utf8, char16_t open = u'[', char16_t close = u']') {
    std::string tokens;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        char token[4];
        std::snprintf(token, sizeof token, "%s%02X", i == 0 ? "" : " ",
                      unsigned(static_cast<unsigned char>(utf8[i])));
        tokens += token;
    }
    return open + vl::text::FromUtf8(tokens) + close;
}

std::u16string Joined(const Messages& messages) {
    std::u16string all;
    for (const auto& m : messages)
        all += m;
    return all;
}

std::string Printed(const Messages& messages) {
    std::string out;
    for (const auto& m : messages)
        out += "<" + vl::text::ToUtf8(m) + ">";
    return out;
}

// The messages of `reads`, taken one after the other.
Messages Assembled(const std::vector<std::u16string>& reads) {
    MessageAssembler assembler;
    Messages out;
    for (const auto& read : reads)
        for (auto& m : assembler.Take(read, kStart))
            out.push_back(std::move(m));
    return out;
}

// Encoded messages of every kind the program reads, and openings and closings of any character.
const Messages kEncoded{
    Encoded("~HStart<bookmark mark=\"0\"/>Caf\xc3\xa9 <bookmark mark=\"1\"/>au lait. "
            "<bookmark mark=\"2\"/>~end~"),
    Encoded("http://page.example/a?b=1"),
    Encoded("~HStop"),
    Encoded("two words"),
    u"[]",                               // no tokens: the empty text
    u"[41]",                             // one token
    u"[4 41 c3 A9]",                     // one-digit and lower-case tokens
    Encoded("digits open", u'0', u'1'),  // opening and closing characters that are digits
    Encoded("\xe2\x80\x99 quote", u'~', u'~'),
    Encoded("next", u'{', u'}'),
};

TEST(MessageAssembler, EncodedMessagesSurviveEveryCutOfTheStream) {
    const std::u16string stream = Joined(kEncoded);
    EXPECT_EQ(Assembled({stream}), kEncoded) << "all in one read";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        const Messages got = Assembled({stream.substr(0, cut), stream.substr(cut)});
        ASSERT_EQ(got, kEncoded) << "cut after " << cut << ": " << Printed(got);
    }
    std::vector<std::u16string> characters;
    for (const char16_t c : stream)
        characters.emplace_back(1, c);
    EXPECT_EQ(Assembled(characters), kEncoded) << "a character a read";
}

TEST(MessageAssembler, NavigationNoticesEndWhereTheirReadEndsOrTheNextMessageBegins) {
    const std::u16string speech =
        Encoded("~HStart<bookmark mark=\"0\"/>Hi <bookmark mark=\"1\"/>~end~");
    const std::u16string stop = Encoded("~HStop");
    const std::u16string nav = u"0nav:https://example.org/next;";
    struct Case {
        const char* why;
        std::vector<std::u16string> reads;
        Messages messages;
    };
    const Case cases[] = {
        {"a notice alone", {nav}, {nav}},
        {"a notice then a speech text", {nav + speech}, {nav, speech}},
        {"a speech text then a notice", {speech + nav}, {speech, nav}},
        {"a notice then a stop", {nav + stop}, {nav, stop}},
        {"\"0nav\" inside an address starts nothing",
         {u"0nav:https://x.example/v10navy/a;" + stop},
         {u"0nav:https://x.example/v10navy/a;", stop}},
        // A page's address may hold anything a notice begins with: one read cannot be told from
        // two notices, and the page must not make a notice of its own.
        {"\"0nav\", a character and a scheme inside an address start nothing",
         {u"0nav:https://a.test/?next=0nav:https://b.test/;" + stop},
         {u"0nav:https://a.test/?next=0nav:https://b.test/;", stop}},
        {"two notices in one read are one",
         {nav + u"0nav:about:blank;"},
         {nav + u"0nav:about:blank;"}},
        // A blank with no token after it closes the notice, even after two digits.
        {"a notice closed by a blank after \"%20b\", then a message",
         {u"0nav0https://a.test/%20b ", u"[0]"},
         {u"0nav0https://a.test/%20b ", u"[0]"}},
        {"the same with a message of tokens in the same read",
         {u"0nav0https://a.test/%20b " + stop},
         {u"0nav0https://a.test/%20b ", stop}},
        {"an address ending in two digits, closed by a blank",
         {u"0nav:https://a.test/2024/12 "},
         {u"0nav:https://a.test/2024/12 "}},
        {"a blank in an address is not taken for a message",
         {u"0nav:file:///My Page.html;" + stop},
         {u"0nav:file:///My Page.html;", stop}},
        {"\"0nav\" cut short waits for its address",
         {u"0na", u"v:https://a.example/;"},
         {u"0nav:https://a.example/;"}},
        {"a digit that opens an encoded message is no notice", {u"0", u"48 69]"}, {u"048 69]"}},
        // A notice without an address is the reader's to judge; the message after it is whole.
        {"a bare \"0nav\" in a send of its own", {u"0nav", speech}, {u"0nav", speech}},
        {"a bare \"0nav\" and a speech text in one send", {u"0nav" + speech}, {u"0nav", speech}},
        {"a bare \"0nav\" and a notice in one send", {u"0nav" + nav}, {u"0nav", nav}},
        {"notices in reads of their own, then a text", {nav, nav, stop}, {nav, nav, stop}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assembled(c.reads), c.messages) << c.why << ": " << Printed(Assembled(c.reads));
}

// A long notice comes in many reads. While a read's limit leaves more of it waiting it is held,
// one message however many reads it takes; where its data pauses, what came is raised, and the
// next read, which begins no message, is its rest: dropped up to where a message begins, and
// counted with the notice for the bound.
TEST(MessageAssembler, ALongNoticeIsHeldOverItsReadsAndItsRestAfterAPauseDropped) {
    using Ends = MessageAssembler::DataEnds;
    constexpr std::size_t kRead = 64 * 1024;
    const std::u16string notice = u"0nav:https://a.test/" + std::u16string(5 * kRead, u'a') + u";";
    const std::u16string speech =
        Encoded("~HStart<bookmark mark=\"0\"/>Hi <bookmark mark=\"1\"/>~end~");
    {
        MessageAssembler a;
        Messages got;
        for (std::size_t at = 0; at < notice.size(); at += kRead) {
            const Ends ends = at + kRead < notice.size() ? Ends::Later : Ends::Here;
            for (auto& m :
                 a.Take(std::u16string_view(notice).substr(at, kRead), kStart, nullptr, ends))
                got.push_back(std::move(m));
        }
        EXPECT_EQ(got, Messages{notice}) << "over cut reads";
    }
    struct Case {
        const char* why;
        std::vector<std::u16string> pieces;  // after the first part of the notice, raised
        Messages messages;
        std::size_t rest;
    };
    const std::u16string first = notice.substr(0, kRead), rest = notice.substr(kRead);
    const Case cases[] = {
        {"its rest, then a text", {rest, speech}, {speech}, rest.size()},
        {"its rest and a text in one read", {rest + speech}, {speech}, rest.size()},
        {"its rest over two pauses",
         {rest.substr(0, 9), rest.substr(9), speech},
         {speech},
         rest.size()},
        {"a text's first characters, then the rest of it",
         {speech.substr(0, 2), speech.substr(2)},
         {speech},
         0},
        {"the next notice", {notice}, {notice}, 0},
    };
    for (const Case& c : cases) {
        MessageAssembler a;
        ASSERT_EQ(a.Take(first, kStart), Messages{first}) << c.why;
        Messages got;
        std::size_t dropped = 0;
        for (const auto& piece : c.pieces) {
            std::optional<MessageAssembler::Dropped> d;
            for (auto& m : a.Take(piece, kStart, &d))
                got.push_back(std::move(m));
            if (d) dropped += d->noticeRest;
        }
        EXPECT_EQ(got, c.messages) << c.why << ": " << Printed(got);
        EXPECT_EQ(dropped, c.rest) << c.why;
        EXPECT_FALSE(a.PastLimit()) << c.why;
    }

    // The bound counts the notice whole: held over its reads, or raised and followed by its rest.
    const std::u16string longest(MessageAssembler::kMessageLimit, u'a');
    MessageAssembler held;
    EXPECT_TRUE(held.Take(u"0nav:" + longest, kStart, nullptr, Ends::Later).empty());
    EXPECT_TRUE(held.PastLimit());
    MessageAssembler paused;
    EXPECT_EQ(paused.Take(u"0nav:" + longest.substr(10), kStart).size(), 1u);
    EXPECT_FALSE(paused.PastLimit());
    EXPECT_TRUE(paused.Take(longest.substr(0, 6), kStart, nullptr, Ends::Later).empty());
    EXPECT_TRUE(paused.PastLimit());
}

TEST(MessageAssembler, APartThatIsNotFinishedInTimeIsDroppedAndTheNextMessageReadWhole) {
    const std::u16string speech =
        Encoded("~HStart<bookmark mark=\"0\"/>Hi <bookmark mark=\"1\"/>~end~");
    const std::u16string stop = Encoded("~HStop");
    MessageAssembler a;
    EXPECT_FALSE(a.ExpiresAt());
    EXPECT_TRUE(a.Take(speech.substr(0, 20), kStart).empty());
    EXPECT_EQ(a.ExpiresAt(), kStart + MessageAssembler::kIncompleteLimit);
    // The bound runs from the first character: a part that trickles in gains no time.
    EXPECT_TRUE(a.Take(speech.substr(20, 20), kStart + 4s).empty());
    EXPECT_EQ(a.ExpiresAt(), kStart + MessageAssembler::kIncompleteLimit);
    EXPECT_FALSE(a.Expire(kStart + MessageAssembler::kIncompleteLimit - 1ms));
    const auto dropped = a.Expire(kStart + MessageAssembler::kIncompleteLimit);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->characters, 40u);
    EXPECT_FALSE(a.ExpiresAt());
    // After the drop any character opens the next message, a digit too.
    const std::u16string digits = Encoded("~HStop", u'7', u'7');
    EXPECT_EQ(a.Take(digits + stop, kStart + 20s), (Messages{digits, stop}));

    // Complete messages before a held part: the held part's time starts with its own read.
    EXPECT_TRUE(a.Take(speech.substr(0, 9), kStart + 30s).empty());
    EXPECT_EQ(a.Take(speech.substr(9) + stop.substr(0, 3), kStart + 34s), Messages{speech});
    EXPECT_EQ(a.ExpiresAt(), kStart + 34s + MessageAssembler::kIncompleteLimit);
    EXPECT_EQ(a.Take(stop.substr(3), kStart + 35s), Messages{stop});

    // The connection's end drops what is held, and the next connection starts afresh.
    EXPECT_TRUE(a.Take(speech.substr(0, 9), kStart + 50s).empty());
    ASSERT_TRUE(a.End());
    EXPECT_FALSE(a.End());
    EXPECT_EQ(a.Take(stop, kStart + 51s), Messages{stop});
}

// A stray fragment (a message the extension never finished) is dropped where the next message
// plainly begins: the whole message after it is read, in whatever reads they come.
TEST(MessageAssembler, AStrayFragmentDoesNotSwallowTheWholeMessageAfterIt) {
    const std::u16string stop = Encoded("~HStop");
    const std::u16string speech = Encoded("~HStart<bookmark mark=\"0\"/>Hi ~end~");
    struct Case {
        const char* why;
        std::vector<std::u16string> reads;
        Messages messages;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"a fragment ending in a token", {u"[41 4", stop}, {stop}, 5},
        {"a fragment ending in a blank", {u"[41 ", speech + stop}, {speech, stop}, 4},
        {"in one read", {u"[7E 48" + stop}, {stop}, 6},
        {"a lone opening character", {u"[", Encoded("AB")}, {Encoded("AB")}, 1},
        {"a lone opening character in the same read", {u"[" + stop}, {stop}, 1},
    };
    for (const Case& c : cases) {
        MessageAssembler a;
        Messages got;
        std::size_t dropped = 0;
        for (const auto& read : c.reads) {
            std::optional<MessageAssembler::Dropped> d;
            for (auto& m : a.Take(read, kStart, &d))
                got.push_back(std::move(m));
            if (d) dropped += d->characters;
        }
        EXPECT_EQ(got, c.messages) << c.why << ": " << Printed(got);
        EXPECT_EQ(dropped, c.dropped) << c.why;
    }
}

TEST(MessageAssembler, HeldCharactersCountWhatAMessageNotYetWholeHolds) {
    MessageAssembler a;
    // "[41 41 41 ..." never closed.
    std::u16string body(3001, u' ');
    body[0] = u'[';
    for (std::size_t i = 1; i + 1 < body.size(); i += 3) {
        body[i] = u'4';
        body[i + 1] = u'1';
    }
    EXPECT_TRUE(a.Take(body, kStart).empty());
    EXPECT_EQ(a.Held(), body.size());
    EXPECT_EQ(a.Take(u"41]" + Encoded("~HStop"), kStart).size(), 2u);
    EXPECT_EQ(a.Held(), 0u);
}

}  // namespace message_assembler_test
