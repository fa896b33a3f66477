// The toolbar's dictionary window against a loopback dictionary: the address with its encoded
// values, the localised title and button, Close and the window's reuse, the keys it keeps.
#include "services/Dictionary/clsDictionaryClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/testing/http_server.h"
#include "platform/win/message_queue.h"
#include "services/Dictionary/frmDictionaryForm.h"

namespace {

namespace com = vl::com;
namespace dc = vl::dictionary;
// The key code of a letter key is its capital's character code, 78 here, the same number the form
// compares with.
constexpr int kKeyN = 'N';
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// Each test gets its own loopback server, which answers every request with the same small page,
// and its own program folder. The dictionary window is a process-wide static, so the tests reach
// it through DictionaryWindow() and not through the fixture.
class DictionaryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown calls forms::End, so the end action is an empty one for as long as the test
        // runs.
        vl::forms::SetEndAction([] {});
        std::string error;
        // Port 0 lets the system pick a free port; Base() takes the real one from authority().
        server_ = HttpServer::Start(
            "127.0.0.1", 0,
            [](const HttpExchange&, HttpReply& out) {
                out.Send(200, "<html><body><h3>Definition</h3><p>of the word</p></body></html>");
            },
            &error);
        ASSERT_NE(server_, nullptr) << error;
        std::filesystem::create_directories(program_);
        // LocaleText finds its file in this folder, so a test chooses the localised texts by
        // writing the file or leaving it out.
        setenv("VOCALINE_PROGRAM_FOLDER", program_.c_str(), 1);
    }
    void TearDown() override {
        // The forms end first, while the server still exists: it is a member and is destroyed only
        // after TearDown has returned.
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
        unsetenv("VOCALINE_PROGRAM_FOLDER");
        std::filesystem::remove_all(program_);
    }
    std::u16string Base() const {
        return vl::text::FromUtf8("http://" + server_->authority() + "/dict/lookup.aspx");
    }
    // Runs the message loop until the browser is idle. The ten-second deadline turns a page that
    // never arrives into a failed assertion instead of a hanging test.
    bool Settle() {
        return vl::win::PumpUntil([] { return !dc::DictionaryWindow().WebBrowser1->Busy(); },
                                  vl::win::DeadlineAfterMs(10'000));
    }

    // Declared first and so destroyed last: the COM apartment outlasts the other members.
    com::ScopedApartment apartment_;
    std::unique_ptr<HttpServer> server_;
    // The test's name is part of the path, so two tests of this fixture never share a folder.
    const std::filesystem::path program_ =
        std::filesystem::temp_directory_path() /
        ("dictionary-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(DictionaryWindow, TheAddressCarriesTheWordAndLocaleAsValues) {
    // Left raw, the "&" would end the word early, the "#" would cut off the rest as a fragment,
    // and the locale's "&x=1" would add a parameter.
    EXPECT_EQ(dc::LookupAddress(u"http://d.test/l", u"a b&c#d", 0, u"en-GB&x=1"),
              u"http://d.test/l?word=a%20b%26c%23d&CustomerId=0&locale=en-GB%26x%3D1");
    // The accented letter is one UTF-16 unit but two bytes in UTF-8, so it becomes two escapes,
    // %C3%A9.
    EXPECT_EQ(dc::LookupAddress(u"http://d.test/l", u"caf\u00e9", 12345, u"fr"),
              u"http://d.test/l?word=caf%C3%A9&CustomerId=12345&locale=fr");
}

TEST_F(DictionaryWindow, ALookUpShowsThePageInTheTitledWindowAndCloseOnlyHides) {
    // Binary mode keeps the "\r\n" line ends exactly as written on every platform.
    std::ofstream(program_ / "VL6LocaleSettings.ini", std::ios::binary)
        << "[WindowTitles]\r\n2=Woerterbuch\r\n[Locale]\r\nClose=&Schliessen\r\n";
    dc::DoLookup(Base(), u"a b&c#d", 0, u"de");
    auto& window = dc::DictionaryWindow();
    EXPECT_EQ(window.Caption(), u"Woerterbuch        ");
    EXPECT_EQ(window.btnClose->Caption(), u"&Schliessen");
    EXPECT_TRUE(window.Visible());
    EXPECT_TRUE(window.Topmost());
    // Navigation goes on after DoLookup has returned, so the server's list and the document are
    // examined only once the browser has settled.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(server_->Exchanges().size(), 1u);
    EXPECT_EQ(server_->Exchanges()[0].target,
              "/dict/lookup.aspx?word=a%20b%26c%23d&CustomerId=0&locale=de");
    EXPECT_EQ(window.WebBrowser1->Document()->body()->innerText().value_or(u""),
              u"Definition\r\nof the word");
    std::filesystem::create_directories(DICTIONARY_REVIEW_DIR);
    EXPECT_TRUE(vl::forms::SaveAsPng(
        window, std::filesystem::path(DICTIONARY_REVIEW_DIR) / "dictionary.png"));

    // The handle is kept to show below that the second look-up reuses this window and does not
    // create another.
    const auto hwnd = window.hWnd();
    vl::forms::drive::Press(*window.btnClose);
    EXPECT_FALSE(window.Visible());
    EXPECT_TRUE(window.IsLoaded()) << "hidden, not unloaded";

    // Puts the window in the corner, so that a Left() other than 0 afterwards can only come from a
    // new centring.
    window.Move(0, 0);
    dc::DoLookup(Base(), u"second", 7, u"de");
    EXPECT_EQ(window.hWnd(), hwnd) << "the same window";
    EXPECT_TRUE(window.Visible());
    EXPECT_NE(window.Left(), 0) << "centred again";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server_->Exchanges().at(1).target,
              "/dict/lookup.aspx?word=second&CustomerId=7&locale=de");
}

// No localisation file is written here, so both texts fall back to LocaleText's default; the title
// still gets its trailing blanks.
TEST_F(DictionaryWindow, WithoutLocalisationTheTextsAreX) {
    dc::DoLookup(Base(), u"w", 1, u"en");
    EXPECT_EQ(dc::DictionaryWindow().Caption(), u"X        ");
    EXPECT_EQ(dc::DictionaryWindow().btnClose->Caption(), u"X");
}

// The form previews keys before the control with the focus does. Form_KeyDown sets the code to 0
// for Ctrl+N, so the browser's handler never sees that N, while a plain one passes through
// unchanged.
TEST_F(DictionaryWindow, CtrlNIsKeptFromThePageAndAPlainNReachesIt) {
    dc::DoLookup(Base(), u"w", 1, u"en");
    auto& browser = *dc::DictionaryWindow().WebBrowser1;
    std::vector<int> reached;
    browser.KeyDown = [&](int& keyCode, int) {
        if (keyCode == kKeyN) reached.push_back(keyCode);
    };
    // The simulated keys go to the control that has the focus, so the browser must have it before
    // the first press.
    browser.SetFocus();
    vl::forms::drive::PressKey(kKeyN, vl::forms::kCtrlMask);
    vl::forms::drive::PressKey(kKeyN);
    EXPECT_EQ(reached.size(), 1u) << "only the plain N";
}

TEST_F(DictionaryWindow, TheComponentRegistersAndAnswersLateBinding) {
    // Registration comes first, because the creation below finds the class by its ProgID.
    ASSERT_EQ(com::RegisterServer(DICTIONARY_MODULE), S_OK);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(com::CoCreate(u"Dictionary.clsDictionaryClass", object), S_OK);
    DISPID id = 0;
    ASSERT_EQ(com::GetDispId(object.get(), u"DoLookup", id), S_OK);
    EXPECT_EQ(id, 0x60030000);
    // The values are passed plainly although the method takes pointers, so this also covers the
    // conversion a late-bound call needs.
    ASSERT_EQ(com::CallMethod(object.get(), id,
                              {com::Variant(Base()), com::Variant(u"late"), com::Variant(LONG(3)),
                               com::Variant(u"en")}),
              S_OK);
    // The module's own window, seen through the loaded forms.
    const auto window = vl::forms::FindForm(u"frmDictionaryForm");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Visible());
}

}  // namespace
