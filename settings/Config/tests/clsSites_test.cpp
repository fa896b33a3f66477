/*
 * Checks how the host of a web address is looked up in the scrambled list of enabled sites, and
 * what the object reports about the site found. The fixture writes rows with List, makes a
 * clsSites with Object and asks through Lookup, which sets the address and then calls VerifyURL.
 * The folder and key have to be set before the first lookup, because that is when the list is
 * loaded and unscrambled. Later lookups on the same object reuse the loaded rows and replace the
 * voice and flags, while the identifier of the last site found is kept.
 */
#include "settings/Config/clsSites.h"

#include "platform/base/text.h"
#include "platform/vb/trap.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using vb::ErrorNumberOf;

// The key the tests hand in; the real one is a setting of the main program.
constexpr std::u16string_view kKey = u"Qk7mZp2w";

// The inverse of the unscrambling: what the list holds for a plain host name.
std::string Scramble(std::string_view plain, std::u16string_view key) {
    // The key is turned into ANSI bytes first, because the scrambling adds byte to byte.
    const std::string k = text::ToAnsi(key);
    std::string out(plain);
    // An empty key leaves the text as it is; without this return, the modulo below would divide by
    // zero.
    if (k.empty()) return out;
    // The key is used cyclically from its second letter: with the eight letters of kKey, character
    // 0 takes letter 1 and character 7 takes letter 0. Sums are cut back to one byte, so "a" (97)
    // plus "b" (98) gives byte 195.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = char(static_cast<unsigned char>(out[i]) +
                      static_cast<unsigned char>(k[(i + 1) % k.size()]));
    return out;
}

// The eight columns of a list line, in file order. They are text, not numbers or flags, so that a
// test can also write values that do not convert, such as "x".
struct Row {
    std::string site, voice, pron, gran, pdfs, sub, frames, id;
};

class Sites : public testing::DataFolderTest {
protected:
    // Writes the rows as comma-separated lines, with only the site name scrambled. Nothing is
    // quoted, so a value with a comma in it would shift the columns after it.
    void List(std::initializer_list<Row> rows, std::u16string_view key = kKey) {
        std::string bytes;
        for (const auto& r : rows)
            bytes += Scramble(r.site, key) + "," + r.voice + "," + r.pron + "," + r.gran + "," +
                     r.pdfs + "," + r.sub + "," + r.frames + "," + r.id + "\r\n";
        Put(u"Sites.ini", bytes);
    }
    // Nothing is read here: the list is loaded at the first lookup, so a test may still write or
    // replace Sites.ini after this call.
    clsSites Object(std::u16string_view key = kKey) {
        clsSites sites;
        sites.DataFolder(folder);
        sites.SetPass(key);
        return sites;
    }
    // The result depends on the address set last, so the two calls belong together. An error
    // raised by VerifyURL passes through to the test.
    static bool Lookup(clsSites& sites, std::u16string_view url) {
        sites.SetURL(url);
        return sites.VerifyURL();
    }
};

TEST_F(Sites, HostOfAnAddress) {
    // The host ends at the first slash after the scheme. A port or user name stays part of it, a
    // file address with three slashes has an empty host, and text without a scheme counts from its
    // start.
    struct Case {
        const char16_t *url, *host;
    } cases[] = {
        {u"http://www.Example.org:8080/path/page.html", u"www.Example.org:8080"},
        {u"https://user@host.test/", u"user@host.test"},
        {u"example.org/path", u"example.org"},
        {u"file:///C:/x.pdf", u""},
        {u"plainhost", u"plainhost"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsSites::CleanMSIEUrl(c.url), c.host) << text::ToUtf8(c.url);
}

TEST_F(Sites, UnscramblingPairsCharacterIWithKeyLetterIPlusOne) {
    EXPECT_EQ(clsSites::DecryptText(u"plain", u""), u"plain");
    // "c" less key letter 2, "c" less letter 1 (cyclically), "a" less letter 2 wraps below 0.
    EXPECT_EQ(clsSites::DecryptText(u"cca", u"ab"), u"\u0001\u0002\u00ff");
    // One character in gives one out, so 16 stay 16. Scrambled bytes can exceed 127 ("n" 110 plus
    // "k" 107 is 217), so they are decoded as ANSI and not as UTF-8.
    EXPECT_EQ(text::FromUtf8(text::AnsiToUtf8(Scramble("news.example.org", kKey))).size(), 16u);
    EXPECT_EQ(clsSites::DecryptText(text::FromAnsi(Scramble("news.example.org", kKey)), kKey),
              u"news.example.org");
}

TEST_F(Sites, LookupsOfHostsAgainstTheList) {
    // Only the first two rows cover subdomains. The spaces around " 1 " and "Mixed.Case", and the
    // capitals, must not matter to the result.
    List({{"example.org", "3", "1", "0", "0", "1", "1", "000011"},
          {"www.wide.test", "4", "0", "1", "1", " 1 ", "0", "000012"},
          {"narrow.test", "5", "1", "1", "0", "0", "0", "000013"},
          {"  Mixed.Case  ", "6", "0", "0", "1", "0", "0", "000014"}});
    struct Case {
        const char16_t* url;
        bool found;
        const char16_t* id;
        int voice;
    } cases[] = {
        {u"http://example.org/a", true, u"000011", 3},
        {u"http://EXAMPLE.ORG/a", true, u"000011", 3},
        {u"http://news.example.org/a", true, u"000011", 3},
        {u"http://a.b.example.org/", true, u"000011", 3},
        {u"http://www.example.org/", true, u"000011", 3},  // the listed site itself, with "www."
        // Only "www." itself is dropped: these hosts are other sites.
        {u"http://wwwxexample.org/", false, u"", 0},
        {u"http://www-example.org/", false, u"", 0},
        {u"http://www2example.org/", false, u"", 0},
        {u"http://www2.example.org/", true, u"000011", 3},  // a subdomain
        {u"http://badexample.org/", false, u"", 0},
        {u"http://www.other.wide.test/", true, u"000012", 4},  // the row's "www." is dropped
        {u"http://wide.test/", true, u"000012", 4},
        {u"http://www.wide.test/", true, u"000012", 4},
        {u"http://narrow.test/", true, u"000013", 5},
        {u"http://sub.narrow.test/", false, u"", 0},  // subdomains not covered
        {u"http://www.narrow.test/", false, u"", 0},
        {u"http://mixed.case/", true, u"000014", 6},
        {u"http://example.org:8080/", false, u"", 0},
    };
    for (const auto& c : cases) {
        // A new object for each case: the identifier of an earlier hit would otherwise remain, and
        // the misses could not expect an empty one.
        auto sites = Object();
        EXPECT_EQ(Lookup(sites, c.url), c.found) << text::ToUtf8(c.url);
        EXPECT_EQ(sites.GetID(), c.id) << text::ToUtf8(c.url);
        EXPECT_EQ(sites.SiteVoiceID(), c.voice) << text::ToUtf8(c.url);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Sites, ResultsOfTheLastLookup) {
    List({{"a.test", "7", "1", "1", "0", "0", "1", "000001"},
          {"b.test", "8", "0", "0", "1", "0", "0", "000002"}});
    auto sites = Object();
    ASSERT_TRUE(Lookup(sites, u"http://a.test/"));
    EXPECT_TRUE(sites.DoPronOnThisSite());
    EXPECT_TRUE(sites.DoGranOnThisSite());
    EXPECT_FALSE(sites.DoPDFOnThisSite());
    EXPECT_TRUE(sites.DoFramesOnThisSite());
    ASSERT_TRUE(Lookup(sites, u"http://b.test/"));
    EXPECT_FALSE(sites.DoPronOnThisSite());
    EXPECT_TRUE(sites.DoPDFOnThisSite());  // follows its own column
    EXPECT_FALSE(sites.DoFramesOnThisSite());
    EXPECT_FALSE(Lookup(sites, u"http://c.test/"));
    // A miss clears the voice and the flags that b.test had set.
    EXPECT_EQ(sites.SiteVoiceID(), 0);
    EXPECT_FALSE(sites.DoPDFOnThisSite() || sites.DoPronOnThisSite() || sites.DoGranOnThisSite() ||
                 sites.DoFramesOnThisSite());
    EXPECT_EQ(sites.GetID(), u"000002");            // kept from the last site found
    EXPECT_TRUE(Lookup(sites, u"http://a.test/"));  // no subdomain row: the exact search again
}

TEST_F(Sites, FlagsMayReadTrueOrFalse) {
    List({{"words.test", "2", "True", "false", "TRUE", " True ", "False", "000021"}});
    auto sites = Object();
    ASSERT_TRUE(Lookup(sites, u"http://news.words.test/"));  // DoSubDomains "True" covers them
    EXPECT_EQ(sites.GetID(), u"000021");
    EXPECT_TRUE(sites.DoPronOnThisSite());
    EXPECT_FALSE(sites.DoGranOnThisSite());
    EXPECT_TRUE(sites.DoPDFOnThisSite());
    EXPECT_FALSE(sites.DoFramesOnThisSite());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Sites, AnEmptyKeyTakesTheListAsPlainText) {
    List({{"plain.test", "1", "1", "1", "1", "0", "1", "000042"}}, u"");
    auto sites = Object(u"");
    EXPECT_TRUE(Lookup(sites, u"http://plain.test/"));
    EXPECT_EQ(sites.GetID(), u"000042");
}

TEST_F(Sites, TheHostIsOnlyEverAValueInTheSearch) {
    List({{"it's.test", "1", "1", "1", "1", "0", "1", "000001"},
          {"z.test", "2", "1", "1", "1", "0", "1", "000002"}});
    auto sites = Object();
    // An apostrophe in a host has to match literally. If it ended the value inside a search
    // expression, the next address would add a condition that matches other rows.
    EXPECT_TRUE(Lookup(sites, u"http://it's.test/"));
    EXPECT_FALSE(Lookup(sites, u"http://x' OR Site LIKE '*/"));
    EXPECT_FALSE(Lookup(sites, u"http://x'/"));
}

TEST_F(Sites, FieldsThatCannotBeFilledAreReportedAndStayEmpty) {
    // The short line fills three of eight fields, which leaves five boxes. The seven digits of
    // 1234567 do not fit the identifier and give the sixth. The ninth field of the last line is
    // ignored without a box.
    Put(u"Sites.ini", Scramble("short.test", kKey) + ",1,1\r\n" + Scramble("long.test", kKey) +
                          ",1,1,1,1,0,1,1234567\r\n" + Scramble("good.test", kKey) +
                          ",9,1,1,1,0,1,000009,extra\r\n");
    auto sites = Object();
    EXPECT_TRUE(Lookup(sites, u"http://good.test/"));
    EXPECT_EQ(sites.SiteVoiceID(), 9);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 6u);  // five missing fields, one too long
    EXPECT_EQ(boxes[0].text, u"Subscript out of range 9");
    EXPECT_EQ(boxes[0].caption, u"Config");
    EXPECT_EQ(boxes[5].text,
              u"Multiple-step operation generated errors. Check each status value. -2147217887");
    // A row whose fields stayed empty fails when it is the one found.
    EXPECT_EQ(ErrorNumberOf([&] { Lookup(sites, u"http://short.test/"); }), 94);
    EXPECT_EQ(ErrorNumberOf([&] { Lookup(sites, u"http://long.test/"); }), 94);
    // The 9 from good.test is gone: the failed lookup had already cleared it.
    EXPECT_EQ(sites.SiteVoiceID(), 0);
}

TEST_F(Sites, BadValuesOfTheSiteFoundFailToTheCaller) {
    // The values of a found row are copied in order: identifier, voice, then flags. A failure (13,
    // "Type mismatch") keeps what was copied before it, so bad.test still yields its identifier
    // and flag.test its voice 3.
    List({{"bad.test", "x", "1", "1", "1", "0", "1", "000001"},
          {"flag.test", "3", "x", "1", "1", "0", "1", "000002"}});
    auto sites = Object();
    EXPECT_EQ(ErrorNumberOf([&] { Lookup(sites, u"http://bad.test/"); }), 13);
    EXPECT_EQ(sites.GetID(), u"000001");  // copied before the failing value
    EXPECT_EQ(ErrorNumberOf([&] { Lookup(sites, u"http://flag.test/"); }), 13);
    EXPECT_EQ(sites.SiteVoiceID(), 3);
}

TEST_F(Sites, AMissingListListsNothing) {
    auto sites = Object();
    EXPECT_FALSE(Lookup(sites, u"http://a.test/"));
    // A missing file counts as a loaded, empty list. Writing it afterwards changes nothing for
    // this object; only a new one sees the row.
    List({{"a.test", "1", "1", "1", "1", "0", "1", "000001"}});
    EXPECT_FALSE(Lookup(sites, u"http://a.test/"));  // the list is loaded once per object
    auto fresh = Object();
    EXPECT_TRUE(Lookup(fresh, u"http://a.test/"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Sites, AListThatCannotBeReadIsReportedAndTriedAgain) {
    // A folder in the list's place cannot be read as a file: access is denied, as on the platform.
    ASSERT_EQ(win::files::CreateFolder(File(u"Sites.ini")), ERROR_SUCCESS);
    auto sites = Object();
    // Error 70 is "Permission denied". Besides showing the box, the lookup raises it to the
    // caller.
    EXPECT_EQ(ErrorNumberOf([&] { Lookup(sites, u"http://a.test/"); }), 70);
    ExpectOneBox(u"Config", u"Unable to process enabled sites.\r\nPlease contact support.",
                 desktop::kOkOnly);
    ASSERT_EQ(win::files::RemoveFolder(File(u"Sites.ini")), ERROR_SUCCESS);
    List({{"a.test", "1", "1", "1", "1", "0", "1", "000001"}});
    // Unlike a missing file, a failed read does not count as loaded, so the same object reads the
    // list now that a real file is there.
    EXPECT_TRUE(Lookup(sites, u"http://a.test/"));
}

}  // namespace
}  // namespace vl::config
