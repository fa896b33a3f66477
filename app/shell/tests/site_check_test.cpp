// The site check over small site-list, reading-rule and fallback files: which pages get which
// site's options, the voices that come and go with them, the frames of a window, the secure-page
// fallback and the online PDF reader; with the URL finder and tray doubles and a recording voice
// manager.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "app/shell/tests/site_fixture.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/desktop/message_box.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"

namespace vl::app::testing {
namespace {

using namespace std::chrono_literals;
using text::FromUtf8;
using text::ToUtf8;

// Runs the site check on a loaded main form against small files written to the data folder, with
// the page and its frames fed through the URL finder double's script. Results are read back from
// program.state, SiteStatus.ini, the doubles' call records and the recording voice manager. Site
// ids tie the files together: the id at the end of a site-list line picks the rule sections and
// turns up again in the PDF reader's address. The check keeps its last host, last address and
// voices between pages, so the long table test depends on the order of its rows, while the other
// tests build their own short sequences.
constexpr const char* kSiteFinder = "LINKSCOUT.LinkscoutCtrl.1";
constexpr const char* kSiteTray = "VL4TRAY.Vl4trayCtrl.1";
constexpr const char* kSiteNotice = "VLPopup.clsPUM";
// Written to Config.ini as SiteListKey and used by Site() to scramble hosts, so both sides must
// use the same text. Site() wraps its index at 8, the length of this key; a key of another length
// needs that number changed too.
constexpr char kSiteKey[] = "ABCDEFGH";
// At 200 or above, so the fake manager reports it as a speech-server voice. It is installed but
// has no line in fallback.ini, which makes it the voice for the secure-page rows that expect the
// default, 201.
constexpr LONG kServerVoice = 205;

// A voice with a fixed id and type. The manager makes a new one for each request, so two lookups
// of one id give different objects and only the id identifies a voice.
class FakeVoice final : public com::Object<com::Dual<IqlVoice>> {
public:
    FakeVoice(LONG id, std::u16string type) : id_(id), type_(std::move(type)) {}
    // The comma operator stores the value first and then yields S_OK; the two flag getters below
    // do the same.
    HRESULT get_Id(LONG* id) override { return *id = id_, S_OK; }
    HRESULT get_Name(BSTR* name) override { return com::Bstr(u"Voice").CopyTo(name); }
    HRESULT get_VoiceType(BSTR* type) override { return com::Bstr(type_).CopyTo(type); }
    HRESULT get_SupportsEvents(VARIANT_BOOL* v) override { return *v = VARIANT_TRUE, S_OK; }
    HRESULT get_SupportsSavingToMp3(VARIANT_BOOL* v) override { return *v = VARIANT_FALSE, S_OK; }

private:
    LONG id_;
    std::u16string type_;
};

// The voice manager: the installed voices (ids from 200 up are speech-server voices) and a
// record of the voice and speed chosen.
class FakeVoices final : public com::Object<com::Dual<IqlVoiceManager>> {
public:
    // Read again at each get_Voices call, so a test can uninstall a voice midway: one table row
    // erases 201 to see what a secure page does without it. 7 is voice.test's voice, 8 a reading
    // rule's, and 207 the one whose fallback is -1.
    std::vector<LONG> installed{1, 3, 7, 8, 201, kServerVoice, 207};
    // Only put_VoiceById and put_Speed add to this. Setting the voice by name, the volume or the
    // pitch succeeds unrecorded, so the exact lists compared below say nothing about those calls.
    std::vector<std::string> calls;

    // Builds a fresh array of voice objects from the installed ids, then moves it into a Variant
    // and detaches that, which hands the array to the caller to free.
    HRESULT get_Voices(VARIANT* out) override {
        com::SafeArray list = com::SafeArray::Vector(VT_DISPATCH, ULONG(installed.size()));
        for (std::size_t i = 0; i < installed.size(); ++i)
            list.Put(LONG(i), com::Variant(Voice(installed[i]).get()));
        return com::Variant(std::move(list)).Detach(out);
    }
    HRESULT put_Voice(BSTR) override { return S_OK; }
    HRESULT put_Speed(LONG speed) override {
        calls.push_back("Speed " + std::to_string(speed));
        return S_OK;
    }
    HRESULT put_Volume(LONG) override { return S_OK; }
    HRESULT put_Pitch(LONG) override { return S_OK; }
    HRESULT put_VoiceById(LONG id) override {
        calls.push_back("VoiceById " + std::to_string(id));
        return S_OK;
    }
    // Looking a voice up by name fails here. The lookup by id below succeeds for any id, installed
    // or not, so whether a voice is installed shows only in get_Voices.
    HRESULT VoiceDetails(BSTR, IqlVoice**) override { return E_NOTIMPL; }
    HRESULT VoiceDetailsById(LONG id, IqlVoice** voice) override {
        *voice = Voice(id).Detach();
        return S_OK;
    }

private:
    // The type follows from the id alone: 201 gives qlSpeechServer, 8 gives qlTest. The
    // secure-page fallback is exercised with ids on the server side of this limit.
    static com::ComPtr<IqlVoice> Voice(LONG id) {
        return com::Make<FakeVoice>(id, id >= 200 ? u"qlSpeechServer" : u"qlTest");
    }
};

class SiteCheck : public SiteFormTest {
protected:
    // The base set-up comes first because it makes the form and creates the data folder that
    // Write() needs. The site files follow, and the voice manager and the voice state last.
    void SetUp() override {
        SiteFormTest::SetUp();
        Write(u"Config.ini", std::string("[config]\r\nSiteListKey=") + kSiteKey + "\r\n");
        // Host, voice, pronunciations, rules, PDFs, subdomains, frames, id.
        Write(u"Sites.ini", Site("news.test", "0,0,0,0,0,0,000011") +
                                Site("voice.test", "7,0,0,0,0,0,000012") +
                                Site("rules.test", "0,0,1,0,0,0,000013") +
                                Site("frames.test", "0,0,0,0,0,1,000014") +
                                Site("plain.test", "0,0,0,0,0,0,000015") +
                                Site("same.test", "1,0,0,0,0,0,000016"));
        Write(u"gran.ini",
              "[13-Include]\r\nI1=rules.test/read\r\nV1=8\r\nI2=rules.test/\r\n"
              "[13-Exclude]\r\nE1=/private\r\n");
        // Voice 207 is to be replaced by nothing, which switches speech off on a secure page.
        // Voice 205 has no line here, and the check then tries 201.
        Write(u"fallback.ini", "[FallbackVoices]\r\n207=-1\r\n");
        auto& m = program.state.modMain;
        auto& f = program.state.frmMainAct;
        f.m_oVoices = voices;
        // The voice in use and the user's own voice are separate numbers. They start equal, and a
        // site voice moves only the first, so that the second can be restored later.
        m.glngVoiceID = m.glngUserVoiceID = 1;
        m.gblnSpeechEnabled = true;
        // Ticked, sites may choose voices; one table row unticks it and the next ticks it again.
        form->chkUse->Value(forms::CheckBox::kChecked);
        // Slider position 5 reaches the voice manager as speed 50, which is what the voice test
        // further down expects in its record.
        form->sldSpeed->Value(5);
        // These two strings are the question and the caption that the PDF test looks for in the
        // message box.
        f.strings[10] = u"Open it online?";
        f.strings[11] = u"PDF";
    }
    // A site-list line, its host scrambled with the key as the list stores it.
    static std::string Site(std::string host, const std::string& options) {
        // Adds a key character to each host character, starting with the second one of the key: in
        // news.test the n (110) takes B (66) and becomes 176, and the eighth character, s (115),
        // wraps round to A (65) and becomes 180. The sums for these hosts stay below 256, so each
        // fits one byte. The options after the comma stay readable.
        for (std::size_t i = 0; i < host.size(); ++i)
            host[i] = static_cast<char>(static_cast<unsigned char>(host[i]) +
                                        static_cast<unsigned char>(kSiteKey[(i + 1) % 8]));
        return host + "," + options + "\r\n";
    }
    // The URL finder shows this page with these frames.
    static void Show(const std::string& url, const std::vector<std::string>& frames) {
        // Frames are numbered from 0, so two frames give getNumUrls=2 with getUrlN[0] and
        // getUrlN[1]; a page without frames answers a count of 0.
        std::string script = "getUrl=" + url + "\ngetNumUrls=" + std::to_string(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            script += "\ngetUrlN[" + std::to_string(i) + "]=" + frames[i];
        Script(kSiteFinder, script + "\n");
    }
    // The empty default comes back when the key is absent, so "" in a row means that no page was
    // recorded.
    std::u16string SiteStatus() const {
        return win::profile::GetStringW(program.state.modMain.gstrDataFolder + u"\\SiteStatus.ini",
                                        u"CurrentSite", u"Site", u"", 255);
    }
    // Matches the start of a recorded call. Callers include the opening bracket where names
    // overlap: "getUrl(" counts the address query but not the getUrlN calls for the frames.
    static std::size_t Count(const std::vector<std::string>& calls, std::string_view start) {
        return static_cast<std::size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const auto& c) { return c.starts_with(start); }));
    }

    // The fixture keeps its own reference after giving the manager to the form, so a test can read
    // the calls or change the installed voices while the check uses the same object.
    com::ComPtr<FakeVoices> voices = com::Make<FakeVoices>();
};

// Walks one browser session through a table of pages. Inserting, removing or moving a row changes
// what later rows start from: the remembered host, the last address, the voice in use and the
// user's voice all carry over.
TEST_F(SiteCheck, PagesGetTheirSitesOptionsInTurn) {
    auto& m = program.state.modMain;
    // Each row checks one page after the rows before it (the check keeps state between pages).
    struct Row {
        // Shown by SCOPED_TRACE with a failure, which is how a failing row is told from the
        // others.
        const char* why;
        std::string url{};
        std::vector<std::string> frames{};
        // Runs before the page is shown. What it changes stays changed for the following rows
        // until another row sets it back, as with chkUse and gblnPeerSpeaking.
        std::function<void()> before{};  // presets
        // ValidateSite's result shows that a rule excluded the page. ValidBrowserURL still reports
        // such a page as readable, so only a direct row can expect False for it.
        bool direct = false;             // ValidateSite on the page instead of ValidBrowserURL
        bool result = true;
        // An optional separates expecting false, 0 or "" from not caring: a row that names
        // listRead = false demands that the list stayed unread.
        std::optional<bool> listRead{};  // the site list was consulted
        // True asks for exactly one show call in the row; a second one would fail it just as none
        // would.
        std::optional<bool> trayShown{};
        // Holds the last id set, not necessarily one for this page. The mixed.test row still
        // expects 16, left by same.test two rows up, because its own check fails before choosing a
        // site.
        std::optional<std::int32_t> siteID{};
        std::optional<std::int32_t> voice{};  // glngVoiceID after the row
        // Not the same as a changed glngVoiceID: after the rule's voice speaks this is true while
        // the voice in use is still 1.
        std::optional<bool> siteVoice{};
        std::optional<bool> speech{};
        // The voice that took over on a secure page, "-1" when speech was switched off instead,
        // and "" once a listed plain page has undone it.
        std::optional<std::string> mark{};
        std::optional<std::string> status{};  // SiteStatus.ini's page after the row, "" for none
        // Only hosts found to be unlisted land here. That is why the host.test row still expects
        // elsewhere.test, although many listed pages came in between.
        std::optional<std::string> lastHost{};
        std::optional<std::string> lastURL{};
        std::optional<bool> notice{};  // the secure-page notice was raised
    };
    // Designated initializers leave each unnamed field at its default, so a row lists only what it
    // changes or checks; the names must follow the order of the fields in Row.
    const Row rows[] = {
        {.why = "an unlisted page is readable, changes no voice and is not recorded",
         .url = "http://other.test/a.html",
         .listRead = true,
         .trayShown = true,
         .siteID = 0,
         .voice = 1,
         .status = "",
         .lastHost = "other.test"},
        {.why = "a later page of a remembered unlisted host does not consult the list",
         .url = "http://other.test/b.html",
         .listRead = false,
         .status = ""},
        {.why = "an address without // and / is its own host",
         .url = "loose.test",
         .lastHost = "loose.test",
         .lastURL = "loose.test"},
        {.why = "an empty address is readable and leaves the last address",
         .url = "",
         .listRead = false,
         .trayShown = true,
         .lastURL = "loose.test"},
        {.why = "a listed site without a voice keeps the user's",
         .url = "http://news.test/x",
         .siteID = 11,
         .voice = 1,
         .siteVoice = false,
         .status = "http://news.test/x"},
        {.why = "the same address again is not checked and shows nothing new",
         .url = "http://news.test/x",
         .listRead = false,
         .trayShown = false,
         .status = ""},
        {.why = "a site voice replaces the user's",
         .url = "http://voice.test/",
         .siteID = 12,
         .voice = 7,
         .siteVoice = true},
        {.why = "an unlisted page keeps the site voice",
         .url = "http://elsewhere.test/",
         .voice = 7,
         .siteVoice = true},
        {.why = "the next listed plain page gives the user's voice back",
         .url = "http://news.test/y",
         .voice = 1,
         .siteVoice = false},
        {.why = "with sites not allowed to choose voices the user's stays",
         .url = "http://voice.test/2",
         .before = [this] { form->chkUse->Value(forms::CheckBox::kUnchecked); },
         .siteID = 12,
         .voice = 1,
         .siteVoice = false},
        {.why = "a site voice equal to the user's causes no switch",
         .url = "http://same.test/",
         .before = [this] { form->chkUse->Value(forms::CheckBox::kChecked); },
         .siteID = 16,
         .voice = 1,
         .siteVoice = false},
        {.why = "rules that exclude the page make ValidateSite False",
         .url = "http://rules.test/private/1",
         .direct = true,
         .result = false,
         .siteID = 13},
        {.why = "while an add-on speaks, excluded pages pass",
         .url = "http://rules.test/private/2",
         .before = [&m] { m.gblnPeerSpeaking = true; },
         .direct = true,
         .result = true},
        {.why = "an excluded page is still readable through ValidBrowserURL",
         .url = "http://rules.test/private/3",
         .before = [&m] { m.gblnPeerSpeaking = false; },
         .trayShown = true},
        {.why = "a rule's voice speaks without stopping anything; the voice in use stays recorded",
         .url = "http://rules.test/read/1",
         .voice = 1,
         .siteVoice = true},
        {.why = "https with a server voice and no fallback entry: voice 201",
         .url = "https://news.test/s",
         .before = [&m] { m.glngVoiceID = m.glngUserVoiceID = kServerVoice; },
         .voice = 201,
         .speech = true,
         .mark = "201",
         .notice = true},
        {.why = "the next listed plain page restores the server voice",
         .url = "http://news.test/plain",
         .voice = kServerVoice},
        {.why = "without voice 201 installed speech goes off and the mark is -1",
         .url = "https://news.test/s2",
         .before = [this] { std::erase(voices->installed, 201); },
         .voice = kServerVoice,
         .speech = false,
         .mark = "-1",
         .notice = true},
        {.why = "the next listed plain page switches speech on and clears the mark",
         .url = "http://news.test/again",
         .speech = true,
         .mark = ""},
        {.why = "a fallback of -1 switches speech off",
         .url = "https://news.test/s3",
         .before = [&m] { m.glngVoiceID = m.glngUserVoiceID = 207; },
         .speech = false,
         .mark = "-1"},
        {.why = "a listed frame with DoFrames brings its site's options",
         .url = "http://host.test/",
         .frames = {"http://a.test/1", "http://frames.test/f", "http://b.test/2"},
         .before = [&m] { m.glngVoiceID = m.glngUserVoiceID = 1; },
         .siteID = 14,
         .speech = true,
         .lastHost = "elsewhere.test"},
        {.why = "every frame listed, no DoFrames: the last listed frame's site",
         .url = "http://host2.test/",
         .frames = {"http://news.test/1", "http://voice.test/2", "http://plain.test/3"},
         .siteID = 15},
        {.why = "the page's own listed address wins over its frames",
         .url = "http://same.test/own",
         .frames = {"http://news.test/1", "http://plain.test/3"},
         .siteID = 16},
        {.why = "one listed frame without DoFrames: the check fails, the host is remembered",
         .url = "http://mixed.test/",
         .frames = {"http://news.test/q", "http://x.test/", "http://y.test/"},
         .siteID = 16,
         .status = "http://mixed.test/",
         .lastHost = "mixed.test"},
        {.why = "a listed page whose frames fail is not remembered as unlisted",
         .url = "http://plain.test/framed",
         .frames = {"http://x.test/", "http://y.test/"},
         .lastHost = "mixed.test"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Presets come before the page is shown and before the records are cleared, so anything
        // they set off is not counted as the row's own.
        if (row.before) row.before();
        Show(row.url, row.frames);
        // With std::nullopt as the value the key itself is removed. Otherwise the address of an
        // earlier row would still be there, and a row expecting "" could not tell that the check
        // wrote nothing.
        win::profile::WriteStringW(m.gstrDataFolder + u"\\SiteStatus.ini", u"CurrentSite",
                                   std::nullopt, u"");
        // The doubles add their calls to files, so these are deleted to make the counts below
        // cover one row. Only the records go; the script that Show() has just set must stay for
        // the check to read.
        std::filesystem::remove(DoublesFolder() / (std::string(kSiteTray) + ".calls"));
        std::filesystem::remove(DoublesFolder() / (std::string(kSiteNotice) + ".calls"));
        std::filesystem::remove(DoublesFolder() / (std::string(kSiteFinder) + ".calls"));
        m.gobjSites = nullptr;  // a site list made during the row was consulted
        const std::u16string url = FromUtf8(row.url);
        // A direct row passes the whole address as the host too, and the check still finds the
        // site. The finder is not asked at all on this path, hence the expected count of 0 for it.
        const bool result = row.direct ? modMain::ValidateSite(program, url, url)
                                       : modMain::ValidBrowserURL(program, 0);
        EXPECT_EQ(result, row.result);
        // The window is read once for its address and its frames: a browser that does not
        // answer holds the check up for one wait, not two.
        EXPECT_EQ(Count(Calls(kSiteFinder), "getUrl("), row.direct ? 0u : 1u);
        // An expectation left out of the row is not checked.
        const auto expect = [](const auto& wanted, const auto& actual, const char* what) {
            if (wanted) {
                EXPECT_EQ(actual, *wanted) << what;
            }
        };
        expect(row.listRead, m.gobjSites != nullptr, "site list read");
        expect(row.trayShown, Count(Calls(kSiteTray), "show(") == 1, "tray icon shown");
        expect(row.siteID, m.glngSiteID, "site id");
        expect(row.voice, m.glngVoiceID, "voice");
        expect(row.siteVoice, m.gblnSiteVoiceInUse, "site voice in use");
        expect(row.speech, m.gblnSpeechEnabled, "speech enabled");
        expect(row.mark, ToUtf8(m.gstrFallbackMark), "fallback mark");
        expect(row.status, ToUtf8(SiteStatus()), "SiteStatus.ini");
        expect(row.lastHost, ToUtf8(m.gstrLastHost), "last host");
        expect(row.lastURL, ToUtf8(m.gstrLastURL), "last address");
        expect(row.notice, Count(Calls(kSiteNotice), "Message(You are entering a secure site") == 1,
               "secure-page notice");
    }
    // Covers the whole table: even the rows whose check fails or whose speech goes off do so
    // without logging an error.
    EXPECT_TRUE(logged.empty()) << ToUtf8(logged.empty() ? u"" : logged[0]);
}

// Compares the two sources of a voice. A site's own voice becomes the voice in use, while a rule's
// voice goes to the voice manager and leaves glngVoiceID alone.
TEST_F(SiteCheck, VoiceSwitchesStopReadingOnlyForTheSitesOwnVoice) {
    auto& m = program.state.modMain;
    Show("http://voice.test/", {});
    modMain::ValidBrowserURL(program, 0);
    // The whole list is compared, so the order matters and a repeated switch would fail: first the
    // voice, then the speed from the slider.
    EXPECT_EQ(voices->calls, (std::vector<std::string>{"VoiceById 7", "Speed 50"}));
    voices->calls.clear();
    // A rule's voice is chosen, but the voice in use stays recorded as it was.
    EXPECT_TRUE(modMain::CheckGranRules(program, 13, u"http://rules.test/read/x"));
    EXPECT_EQ(voices->calls, (std::vector<std::string>{"VoiceById 8", "Speed 50"}));
    EXPECT_EQ(m.glngVoiceID, 7);
    // No include rule of site 13 covers this host, so the answer is False even though no exclude
    // rule names it.
    EXPECT_FALSE(modMain::CheckGranRules(program, 13, u"http://elsewhere.test/"));
}

// An error inside the check must not leave a half-read list behind or make a page unreadable:
// ValidateSite reports False, while ValidBrowserURL still answers True.
TEST_F(SiteCheck, ErrorsAreLoggedAndTheSiteListIsMadeAgain) {
    auto& m = program.state.modMain;
    // A site id that is not a number.
    Write(u"Sites.ini", Site("bad.test", "0,0,0,0,0,0,abc"));
    EXPECT_FALSE(modMain::ValidateSite(program, u"bad.test", u"http://bad.test/"));
    EXPECT_FALSE(m.gobjSites) << "released, so the next check reads the list again";
    EXPECT_EQ(logged.size(), 1u);
    // ValidBrowserURL goes on: the page is readable all the same.
    Show("http://bad.test/", {});
    EXPECT_TRUE(modMain::ValidBrowserURL(program, 0));
    // Without a voice manager a site voice is simply not recorded.
    Write(u"Sites.ini", Site("voice.test", "7,0,0,0,0,0,000012"));
    program.state.frmMainAct.m_oVoices = nullptr;
    // The site is accepted although its voice 7 cannot be set; the flag and the voice in use then
    // stay as they were, at false and 1.
    EXPECT_TRUE(modMain::ValidateSite(program, u"voice.test", u"http://voice.test/"));
    EXPECT_FALSE(m.gblnSiteVoiceInUse);
    EXPECT_EQ(m.glngVoiceID, 1);
}

// The first check remembers fresh.test as unlisted, and a remembered host is passed without
// consulting the list. ForgetSiteList therefore has to clear that memory as well as the list, or
// the new line would go unnoticed.
TEST_F(SiteCheck, AnUpdatedSiteListIsReadAfresh) {
    auto& m = program.state.modMain;
    EXPECT_TRUE(modMain::ValidateSite(program, u"fresh.test", u"http://fresh.test/"));
    EXPECT_EQ(m.gstrLastHost, u"fresh.test");
    Write(u"Sites.ini", Site("fresh.test", "0,0,0,0,0,0,000042"));
    modMain::ForgetSiteList(program);
    EXPECT_TRUE(modMain::ValidateSite(program, u"fresh.test", u"http://fresh.test/"));
    // The list's 000042 is read as a decimal number, so the leading zeros do not count.
    EXPECT_EQ(m.glngSiteID, 42);
}

// Checks three addresses of the same listed site that differ only in scheme and letter case. All
// three queue a yes, so the single opening at the end comes from the one address that was asked
// about.
TEST_F(SiteCheck, TheOnlinePdfReaderIsOfferedForLowerCasePdfAddressesOfPlainPages) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    m.gblnWindows8 = m.gblnOnlinePDF = true;
    f.mstrPDFViewerURL = u"http://viewer.test/v";
    f.mstrPDFProxyURL = u"http://proxy.test/p";
    f.Locale = u"en";
    ASSERT_EQ(
        win::registry::WriteString(win::registry::HKEY_CLASSES_ROOT, modMain::kBrowserCommandKey,
                                   u"", u"\"C:\\Browser\\browse.exe\" \"%1\""),
        ERROR_SUCCESS);
    struct Case {
        const char* url;
        bool asked;
    };
    for (const Case c :
         {Case{"http://news.test/doc.PDF", false}, Case{"https://news.test/doc.pdf", false},
          Case{"http://news.test/doc.pdf", true}}) {
        SCOPED_TRACE(c.url);
        // Cleared for each address, so that the count below belongs to this one alone.
        desktop::model::ResetMessageBoxes();
        desktop::model::QueueMessageBoxAnswer(desktop::kYes);
        const std::u16string url = FromUtf8(c.url);
        modMain::ValidateSite(program, url, url);
        const auto boxes = desktop::model::ShownMessageBoxes();
        // ASSERT rather than EXPECT, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        EXPECT_EQ(boxes[0].text, u"Open it online?");
        EXPECT_EQ(boxes[0].caption, u"PDF");
        EXPECT_EQ(boxes[0].style, desktop::kYesNo | desktop::kQuestion | desktop::kSystemModal);
    }
    const auto opened = win::model::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].parameters,
              u"http://viewer.test/v?file=http://proxy.test/p?url=http%3A%2F%2Fnews%2Etest%2Fdoc%"
              u"2Epdf&locale=en&reformat=1&Referrer=VL&SiteID=11");
}

// While the message box is open, timers still run, so the check can be entered again from inside
// itself. gblnOnlinePDFAsking marks that a question is waiting, and the nested checks then pass
// without opening another.
TEST_F(SiteCheck, NoSecondPdfQuestionOpensWhileOneWaitsForTheUser) {
    auto& m = program.state.modMain;
    m.gblnWindows8 = m.gblnOnlinePDF = true;
    const std::u16string url = u"http://news.test/doc.pdf";
    // Another check of the page every half second (the hover reader's, say) while the user
    // takes two seconds to answer.
    int checks = 0;
    const auto timer = win::SetTimer(0, 0, 500, [&](auto...) {
        ++checks;
        modMain::ValidateSite(program, url, url);
    });
    // With the answer due after 2000 ms and the timer at 500 ms, ticks fall at 500, 1000 and 1500.
    // The test asks for at least 3 and leaves open whether the one at 2000 still gets in.
    desktop::model::QueueMessageBoxAnswer(desktop::kNo, 2000ms);
    modMain::ValidateSite(program, url, url);
    // The callback refers to locals of this test, so the timer must end before they go out of
    // scope.
    win::KillTimer(0, timer);
    EXPECT_GE(checks, 3);
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u);
    // Cleared once the user has answered; if it stayed set, no later PDF page would be offered.
    EXPECT_FALSE(m.gblnOnlinePDFAsking);
}

}  // namespace
}  // namespace vl::app::testing
