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
        if (c.result != S_OK) continue;
        EXPECT_EQ(addresses.xml.host, c.xmlHost) << c.why;
        EXPECT_EQ(addresses.xml.path, c.xmlPath) << c.why;
        EXPECT_EQ(addresses.mp3.host, c.mp3Host) << c.why;
        EXPECT_EQ(addresses.mp3.path, c.mp3Path) << c.why;
    }
}

TEST(ServerReplies, BookmarksInDocumentOrderAndMalformedDocumentsRefused) {
    struct Case {
        const char* why;
        std::string xml;
        HRESULT result;
        std::vector<long> flat{};  // time, session, word of each bookmark
    };
    const std::vector<Case> cases = {
        {"none", "<Bookmarks></Bookmarks>", S_OK, {}},
        {"one", "<B><Bookmark mark=\"007:0\" time=\"120\"/></B>", S_OK, {120, 7, 0}},
        {"many",
         "<?xml version=\"1.0\"?><Bookmarks>\n<Bookmark mark=\"3:0\" time=\"0\"/>\n"
         "<Bookmark mark=\"3:1\" time=\"400\"/>\n<Bookmark mark=\"3:2\" time=\"900\"/>"
         "</Bookmarks>",
         S_OK,
         {0, 3, 0, 400, 3, 1, 900, 3, 2}},
        {"the marker as the very first characters",
         "<Bookmark mark=\"1:0\" time=\"5\"/>",
         S_OK,
         {}},
        {"a negative session", " <Bookmark mark=\"-05:2\" time=\"7\"/>", S_OK, {7, -5, 2}},
        {"a mark that never ends", " <Bookmark mark=\"1:0", kInvalidResponse},
        {"no time", " <Bookmark mark=\"1:0\"/>", kInvalidResponse},
        {"a time that never ends", " <Bookmark mark=\"1:0\" time=\"12", kInvalidResponse},
        {"a mark without a colon", " <Bookmark mark=\"10\" time=\"1\"/>", kInvalidResponse},
        {"a time that is not a number", " <Bookmark mark=\"1:0\" time=\"soon\"/>",
         kInvalidResponse},
        {"a word that is not a number", " <Bookmark mark=\"1:x\" time=\"1\"/>", kInvalidResponse},
    };
    for (const auto& c : cases) {
        std::vector<Bookmark> bookmarks = {{1, 2, 3}};
        EXPECT_EQ(ParseBookmarks(c.xml, bookmarks), c.result) << c.why;
        if (c.result != S_OK) {
            EXPECT_EQ(bookmarks.size(), 1u) << c.why << ": left as it was";
            continue;
        }
        std::vector<long> flat;
        for (const auto& b : bookmarks)
            flat.insert(flat.end(), {b.time, b.session, b.word});
        EXPECT_EQ(flat, c.flat) << c.why;
    }
}

}  // namespace
