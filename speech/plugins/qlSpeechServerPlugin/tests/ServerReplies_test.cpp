/*
 * Checks how the plug-in reads what the speech server sends: the voice list, the speech reply with
 * its two media addresses, the bookmark XML, and the filter that keeps the marks of one request.
 * The functions are called directly on literal strings, with no server involved, and the tests
 * share no state. Most work from a table whose `why` text is printed when a row fails, so a broken
 * row names itself.
 */
#include <gtest/gtest.h>

#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace {

using namespace vl::speech;
using Names = std::vector<std::string>;

TEST(ServerReplies, VoiceListNamesInOrderWithBlanksForPlus) {
    struct Case {
        const char* why;
        std::string reply;
        Names names;
    };
    // A name has to be followed by its own description for the list to go on: in the fifth row
    // "Kate" is read and "Tom" is lost. Only a name that runs to the end of the reply may lack
    // one, as "Tom+B" does. The parser does not tell an error reply from a voice; "error" comes
    // back as a name.
    const std::vector<Case> cases = {
        {"two voices",
         "voiceName0=Kate&voiceDesc0=British+English&voiceName1=Tom+US&voiceDesc1=American",
         {"Kate", "Tom US"}},
        {"the server's error reply reads as a voice",
         "voiceName0=error&voiceDesc0=error",
         {"error"}},
        {"nothing", "", {}},
        {"no pair at all", "<html>Service unavailable</html>", {}},
        {"a name without its description ends the list",
         "voiceName0=Kate&voiceName1=Tom",
         {"Kate"}},
        {"a last name without a description",
         "voiceName0=Kate&voiceDesc0=x&voiceName1=Tom+B",
         {"Kate", "Tom B"}},
        {"an empty name", "voiceName0=&voiceDesc0=x", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVoiceList(c.reply), c.names) << c.why;
}

TEST(ServerReplies, SpeechReplyErrorsAndAddresses) {
    EXPECT_EQ(CheckSpeechReply("xml=error&mp3=error"), kServerError);
    EXPECT_EQ(CheckSpeechReply("xml=busy&mp3=busy"), kServerBusy);
    EXPECT_EQ(CheckSpeechReply("voiceName0=error&voiceDesc0=error"), kServerVoiceError);
    // One trailing blank makes this an ordinary reply: the error texts must match the whole reply,
    // not just its start.
    EXPECT_EQ(CheckSpeechReply("xml=busy&mp3=busy "), S_OK);

    struct Case {
        const char* why;
        std::string reply;
        HRESULT result;
        std::string xmlHost{}, xmlPath{}, mp3Host{}, mp3Path{};
    };
    const std::vector<Case> cases = {
        {"both addresses", "xml=http://h1/x/1.xml&mp3=http://h2/m/1.mp3?k=v", S_OK, "h1",
         "/x/1.xml", "h2", "/m/1.mp3?k=v"},
        {"a host that occurs earlier in its part", "xml=http://x/a.xml&mp3=http://m/p/m.mp3", S_OK,
         "x", "/a.xml", "m", "/p/m.mp3"},
        {"a port stays part of the host", "xml=http://h:81/a&mp3=http://h:81/b", S_OK, "h:81", "/a",
         "h:81", "/b"},
        {"no mp3 part", "xml=http://h/a.xml", kInvalidResponse},
        {"an mp3 part that is not http", "xml=http://h/a&mp3=ftp://h/b", kInvalidResponse},
        {"an xml address without a path", "xml=http://h&mp3=http://h/b", kInvalidResponse},
        {"an mp3 address without a path", "xml=http://h/a&mp3=http://h", kInvalidResponse},
        {"an empty host", "xml=http:///a&mp3=http://h/b", kInvalidResponse},
        {"an xml part without any slash", "xml=none&mp3=http://h/b", kInvalidResponse},
    };
    for (const auto& c : cases) {
        MediaAddresses addresses;
        EXPECT_EQ(SplitSpeechReply(c.reply, addresses), c.result) << c.why;
        // What a failed split leaves in `addresses` is not laid down here.
        if (c.result != S_OK) continue;
        EXPECT_EQ(addresses.xml.host, c.xmlHost) << c.why;
        EXPECT_EQ(addresses.xml.path, c.xmlPath) << c.why;
        EXPECT_EQ(addresses.mp3.host, c.mp3Host) << c.why;
        EXPECT_EQ(addresses.mp3.path, c.mp3Path) << c.why;
    }
}

TEST(ServerReplies, BookmarksInDocumentOrderAndWhatCannotBeReadPassedOver) {
    struct Case {
        const char* why;
        std::string xml;
        std::vector<long> flat;  // time, session, word of each bookmark read
        std::size_t unreadable = 0;
    };
    // A marker at position 0 is neither read nor counted as unreadable, which is why the later
    // rows begin with a blank. In the row with broken elements, 2:1 has no time, 2:2 has "soon"
    // and 2:4 never ends: three unreadable, and 2:0 and 2:3 still come through.
    const std::vector<Case> cases = {
        {"none", "<Bookmarks></Bookmarks>", {}},
        {"one", "<B><Bookmark mark=\"007:0\" time=\"120\"/></B>", {120, 7, 0}},
        {"many",
         "<?xml version=\"1.0\"?><Bookmarks>\n<Bookmark mark=\"3:0\" time=\"0\"/>\n"
         "<Bookmark mark=\"3:1\" time=\"400\"/>\n<Bookmark mark=\"3:2\" time=\"900\"/>"
         "</Bookmarks>",
         {0, 3, 0, 400, 3, 1, 900, 3, 2}},
        {"the marker as the very first characters", "<Bookmark mark=\"1:0\" time=\"5\"/>", {}},
        {"a negative session", " <Bookmark mark=\"-05:2\" time=\"7\"/>", {7, -5, 2}},
        {"a mark that never ends", " <Bookmark mark=\"1:0", {}, 1},
        {"no time", " <Bookmark mark=\"1:0\"/>", {}, 1},
        {"a time that never ends", " <Bookmark mark=\"1:0\" time=\"12", {}, 1},
        {"a mark without a colon", " <Bookmark mark=\"10\" time=\"1\"/>", {}, 1},
        {"a time that is not a number", " <Bookmark mark=\"1:0\" time=\"soon\"/>", {}, 1},
        {"a word that is not a number", " <Bookmark mark=\"1:x\" time=\"1\"/>", {}, 1},
        {"a value beyond a long", " <Bookmark mark=\"1:99999999999999999999\" time=\"1\"/>", {}, 1},
        {"the good elements around broken ones are read",
         " <Bookmark mark=\"2:0\" time=\"10\"/><Bookmark mark=\"2:1\"/>"
         "<Bookmark mark=\"2:2\" time=\"soon\"/><Bookmark mark=\"2:3\" time=\"40\"/>"
         "<Bookmark mark=\"2:4\" time=\"5",
         {10, 2, 0, 40, 2, 3},
         3},
        {"a time is never taken from the next element",
         " <Bookmark mark=\"2:0\"/><Bookmark mark=\"2:1\" time=\"20\"/>",
         {20, 2, 1},
         1},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so the parser must write the count itself, even when
        // it is zero.
        std::size_t unreadable = 99;
        std::vector<long> flat;
        for (const auto& b : ParseBookmarks(c.xml, &unreadable))
            flat.insert(flat.end(), {b.time, b.session, b.word});
        EXPECT_EQ(flat, c.flat) << c.why;
        EXPECT_EQ(unreadable, c.unreadable) << c.why;
    }
}

TEST(ServerReplies, OnlyTheRequestsOwnMarksStay) {
    // Session 7, three words.
    std::vector<Bookmark> bookmarks = {
        {0, 7, 0},           {5, 8, 1},            // another session
        {10, 7, 1},          {12, 7, 3},           // a word beyond the request
        {14, 7, -1},                               // not a word
        {16, 7, 4294967298}, {18, 4294967303, 2},  // 32 bits of these would read 7:2 and 7:2
        {20, 7, 2},
    };
    // The list is filtered in place and the removed marks are returned, both in their old order.
    // With three words the valid indexes are 0 to 2, so word 3 goes. Each time is used once above,
    // so the times alone tell which marks went where.
    const auto foreign = RemoveForeignMarks(bookmarks, 7, 3);
    std::vector<long> kept, dropped;
    for (const auto& b : bookmarks)
        kept.push_back(b.time);
    for (const auto& b : foreign)
        dropped.push_back(b.time);
    EXPECT_EQ(kept, (std::vector<long>{0, 10, 20}));
    EXPECT_EQ(dropped, (std::vector<long>{5, 12, 14, 16, 18}));
}

}  // namespace
