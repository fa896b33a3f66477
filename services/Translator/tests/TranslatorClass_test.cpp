// The translator against a loopback translation service: the request, the language boxes, the
// window's title and captions, the Translate button's save, registration and late binding.
#include "services/Translator/TranslatorClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/variant.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/testing/http_server.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "services/Translator/TranslationProcs.h"
#include "services/Translator/TranslatorObject.h"

namespace {

namespace tr = vl::translator;
namespace f = vl::forms;
namespace desk = vl::desktop;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// PutSettings writes this key to Config.ini and the first test passes it to TranslationUrl, so
// both must use this one constant for the addresses to agree.
constexpr std::string_view kServiceKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqr";

// Gives each test its own loopback server, program folder and translator. A test first writes its
// settings, and captions if it needs them, then calls the translator and checks the window, the
// recorded message boxes and the requests the server received.
class Translator : public ::testing::Test {
protected:
    void SetUp() override {
        // The translator reads its settings through the Config component, so that must be
        // registered before the first look-up. translator_ itself already exists here, being made
        // with the fixture.
        ASSERT_EQ(vl::com::RegisterServer(CONFIG_MODULE), S_OK);
        // f::End() in TearDown runs this empty action; it is taken away again only after that
        // call.
        f::SetEndAction([] {});
        // The recorded boxes are shared by the whole process, so those of an earlier test must be
        // cleared before any are counted.
        desk::model::ResetMessageBoxes();
        const auto appData = vl::win::Machine::SpecialFolderPath(vl::win::SpecialFolder::AppData);
        data_ = appData + u"\\Quillon Systems\\Vocaline\\6.0";
        std::string error;
        // Port 0 lets the system pick a free port, which is why the address is read back from
        // authority() below. The same page answers whatever is asked; the tests look at the
        // recorded requests instead.
        server_ = HttpServer::Start(
            "127.0.0.1", 0,
            [](const HttpExchange&, HttpReply& out) {
                out.Send(200,
                         "<html><body><h2>Traduction</h2><p>bonjour le monde</p></body></html>");
            },
            &error);
        ASSERT_NE(server_, nullptr) << error;
        // The address already has a query, so what the translator appends has to begin with "&".
        base_ = vl::text::FromUtf8("http://" + server_->authority() + "/translate.aspx?id=1");
        // The test's name in the path keeps tests that run side by side from sharing a
        // localisation file.
        program_ = std::filesystem::temp_directory_path() /
                   ("translator-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(program_);
        // Form_Load looks for VL6LocaleSettings.ini in the program folder, so the variable must be
        // set before a test makes the window.
        setenv("VOCALINE_PROGRAM_FOLDER", program_.c_str(), 1);
    }
    void TearDown() override {
        // The translator goes first, while the forms runtime, the server and the program folder
        // still exist.
        translator_.reset();
        f::End();
        f::SetEndAction(nullptr);
        unsetenv("VOCALINE_PROGRAM_FOLDER");
        std::filesystem::remove_all(program_);
    }
    // The data folder's settings: the shipped settings.ini with the two languages, Config.ini
    // with the lists and the request key.
    void PutSettings(const std::string& from, const std::string& to, const std::string& fromList,
                     const std::string& toList) {
        // Folders are made one level at a time, parent before child.
        ASSERT_EQ(vl::win::files::CreateFolder(
                      vl::win::Machine::SpecialFolderPath(vl::win::SpecialFolder::AppData) +
                      u"\\Quillon Systems"),
                  ERROR_SUCCESS);
        ASSERT_EQ(vl::win::files::CreateFolder(
                      vl::win::Machine::SpecialFolderPath(vl::win::SpecialFolder::AppData) +
                      u"\\Quillon Systems\\Vocaline"),
                  ERROR_SUCCESS);
        ASSERT_EQ(vl::win::files::CreateFolder(data_), ERROR_SUCCESS);
        std::ifstream in(std::string(VOCALINE_SOURCE_DATA_DIR) + "/settings.ini", std::ios::binary);
        std::ostringstream shipped;
        shipped << in.rdbuf();
        // The shipped file is written whole, so this must come before the Set calls, whose values
        // it would otherwise wipe out.
        ASSERT_EQ(vl::win::files::WriteAll(File(u"settings.ini"), shipped.str()), ERROR_SUCCESS);
        Set(u"settings.ini", u"DefaultSettings", u"TranslateFrom", from);
        Set(u"settings.ini", u"DefaultSettings", u"TranslateTo", to);
        Set(u"Config.ini", u"config", u"TranslateFromVoiceList", fromList);
        Set(u"Config.ini", u"config", u"TranslateToVoiceList", toList);
        Set(u"Config.ini", u"config", u"TranslateKey", std::string(kServiceKey));
    }
    void Set(std::u16string_view file, std::u16string_view section, std::u16string_view key,
             const std::string& value) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
        // as failed but runs on.
        ASSERT_TRUE(
            vl::win::profile::WriteStringW(File(file), section, key, vl::text::FromUtf8(value)));
    }
    std::string Read(std::u16string_view file, std::string_view key) {
        // The "?" keeps a missing key apart from one that is present but empty.
        return vl::win::profile::ReadValue(File(file), "DefaultSettings", key).value_or("?");
    }
    std::u16string File(std::u16string_view name) const { return vl::win::JoinPath(data_, name); }
    // Must be called before the window is made, because the captions are read once, in Form_Load.
    void Locale(const std::string& text) {
        std::ofstream(program_ / "VL6LocaleSettings.ini", std::ios::binary) << text;
    }
    // The page loads while this thread handles its messages, so the wait has to pump them. It
    // gives false if the browser is still busy after ten seconds.
    bool Settle(tr::frmTranslator& window) {
        return vl::win::PumpUntil([&] { return !window.WebBrowser1->Busy(); },
                                  vl::win::DeadlineAfterMs(10'000));
    }
    std::vector<std::u16string> Items(f::ListControl& list) {
        std::vector<std::u16string> items;
        for (int i = 0; i < list.ListCount(); ++i)
            items.push_back(list.List(i));
        return items;
    }

    // Declared first so that it is destroyed last: the translator holds COM pointers, which have
    // to be released while the apartment still exists. For the same reason translator_ stands at
    // the end.
    vl::com::ScopedApartment apartment_;
    std::u16string data_, base_;
    std::filesystem::path program_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<tr::TranslatorClass> translator_ = std::make_unique<tr::TranslatorClass>();
};

TEST_F(Translator, ALookUpRequestsTheTranslationAndShowsItsPageInTheWindow) {
    PutSettings("English", "French", "English,French,German", "English,French,German");
    Locale(
        "[Locale]\r\nTranslate=Uebersetzen\r\nLanguagePreferences=Sprachen\r\nTranslateTo="
        "Nach:\r\nTranslateFrom=Von:\r\nTranslator=Uebersetzer\r\n");
    // The blank, "&" and "#" would each break the address if sent as they are: "&" would start a
    // new parameter and "#" would cut the rest off as a fragment.
    translator_->doLookup(u"a b&c#d", base_);
    ASSERT_TRUE(desk::model::ShownMessageBoxes().empty())
        << vl::text::ToUtf8(desk::model::ShownMessageBoxes()[0].text);
    auto& window = translator_->Window();
    ASSERT_TRUE(Settle(window));
    const auto requests = server_->Exchanges();
    ASSERT_EQ(requests.size(), 1u);
    // The key part is the day's number and "0" in the test key's shift (read from Config.ini).
    const auto today = vl::win::LocalNow();
    // With an empty baseUrl the function returns just the appended parameters, which are then
    // joined to the path and query that the server saw.
    const auto expected = tr::TranslationUrl({.text = u"a b&c#d",
                                              .fg = u"000000",
                                              .bg = u"FFFFFF",
                                              .dest = u"French",
                                              .source = u"English",
                                              .baseUrl = u""},
                                             tr::DayNumber(today.year, today.month, today.day),
                                             vl::text::FromUtf8(std::string(kServiceKey)));
    EXPECT_EQ(requests[0].target, "/translate.aspx?id=1" + vl::text::ToUtf8(expected));
    EXPECT_NE(requests[0].target.find("&value=a+b%26c%23d"), std::string::npos)
        << "the whole text is one value";
    EXPECT_TRUE(translator_->IsTransShowing());
    EXPECT_TRUE(window.Topmost());
    EXPECT_EQ(window.Caption(), u"Uebersetzer    ");
    EXPECT_EQ(window.btnTrans->Caption(), u"Uebersetzen");
    EXPECT_EQ(window.fraLang->Caption(), u"Sprachen");
    EXPECT_EQ(window.Text1->Text(), u"Nach:");
    EXPECT_EQ(window.lblFrom->Caption(), u"Von:");
    EXPECT_EQ(Items(*window.cmbFrom),
              (std::vector<std::u16string>{u"English", u"French", u"German"}));
    EXPECT_EQ(Items(*window.cmbToo), (std::vector<std::u16string>{u"French", u"German"}))
        << "the source language is no target";
    EXPECT_EQ(window.cmbFrom->Text(), u"English");
    EXPECT_EQ(window.cmbToo->Text(), u"French");
    // With a window already there, asking for the handle must return that one and not make
    // another.
    EXPECT_EQ(translator_->GetWindowHwnd(), window.hWnd());

    const auto page = window.WebBrowser1->Document();
    ASSERT_NE(page, nullptr);
    // innerText puts a line break between the heading and the paragraph, hence the "\r\n".
    EXPECT_EQ(page->body()->innerText().value_or(u""), u"Traduction\r\nbonjour le monde");
    std::filesystem::create_directories(TRANSLATOR_REVIEW_DIR);
    EXPECT_TRUE(
        f::SaveAsPng(window, std::filesystem::path(TRANSLATOR_REVIEW_DIR) / "translator.png"));
}

TEST_F(Translator, TheLanguageBoxesFollowTheSourceChosen) {
    // The target list spells the languages differently from the source list, and the empty target
    // setting checks two things: the request falls back to Spanish while the box stays empty.
    PutSettings("English", "", "English,French,German", "Anglais,Francais,Allemand");
    translator_->doLookup(u"word", base_);
    auto& window = translator_->Window();
    ASSERT_TRUE(Settle(window));
    EXPECT_NE(server_->Exchanges().at(0).target.find("&dest=Spanish&"), std::string::npos)
        << "no target language: Spanish";
    EXPECT_EQ(window.cmbToo->Text(), u"");

    // Replaces the options directly, without a look-up, so that French is the kept target and both
    // lists spell the languages alike.
    window.SetTranslationOptions(u"English,French,German", u"English,French,German", u"word",
                                 u"English", u"French");
    f::drive::Pick(*window.cmbFrom, 1);  // the current target
    EXPECT_EQ(window.cmbFrom->Text(), u"French");
    EXPECT_EQ(Items(*window.cmbToo), (std::vector<std::u16string>{u"English", u"German"}));
    EXPECT_EQ(window.cmbToo->Text(), u"English") << "the first remaining language";
    // German is chosen now, so the targets are English and French, and the kept French is on the
    // list again.
    f::drive::Pick(*window.cmbFrom, 2);
    EXPECT_EQ(window.cmbToo->Text(), u"French") << "the kept target again";
}

TEST_F(Translator, AShortTargetListShowsItsErrorAndNoWindow) {
    // Three sources against two targets: the third pass of the loop in SetTranslationOptions finds
    // no partner for German and raises error 9.
    PutSettings("English", "French", "English,French,German", "English,French");
    translator_->doLookup(u"word", base_);
    const auto boxes = desk::model::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Subscript out of range");
    EXPECT_FALSE(translator_->IsTransShowing());
    // The error comes before the request, so the server must have seen nothing.
    EXPECT_TRUE(server_->Exchanges().empty());
}

TEST_F(Translator, WithTheShippedConfigIniItSaysOnceThatNoKeyIsSetAndSendsNothing) {
    PutSettings("English", "French", "English,French", "English,French");
    // This replaces the Config.ini that PutSettings has just written, key and lists included, so
    // overwriting has to be allowed.
    ASSERT_EQ(
        vl::win::files::CopyFile(
            vl::win::FromHostPath(std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / "Config.ini"),
            File(u"Config.ini"), /*failIfExists=*/false),
        ERROR_SUCCESS);
    translator_->doLookup(u"word", base_);
    const auto boxes = desk::model::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, tr::kNoRequestKey);
    EXPECT_FALSE(translator_->IsTransShowing());
    EXPECT_TRUE(server_->Exchanges().empty());
}

TEST_F(Translator, TranslateSavesTheTwoLanguagesAndKeepsWhatOthersSavedMeanwhile) {
    PutSettings("English", "French", "English,French,German", "English,French,German");
    translator_->doLookup(u"hello", base_);
    auto& window = translator_->Window();
    ASSERT_TRUE(Settle(window));
    // Another writer (the options dialog) saves two options after the look-up.
    Set(u"settings.ini", u"DefaultSettings", u"Speed", "73");
    // These values are written behind the translator's back; a save that wrote out a complete
    // older copy of the settings would lose them.
    Set(u"settings.ini", u"DefaultSettings", u"BackCol", "255");

    // English is the source and so missing from this box, which makes French index 0 and German
    // index 1.
    f::drive::Pick(*window.cmbToo, 1);  // German
    f::drive::Press(*window.btnTrans);
    ASSERT_TRUE(Settle(window));
    EXPECT_TRUE(desk::model::ShownMessageBoxes().empty());
    EXPECT_EQ(Read(u"settings.ini", "TranslateFrom"), "English");
    EXPECT_EQ(Read(u"settings.ini", "TranslateTo"), "German");
    EXPECT_EQ(Read(u"settings.ini", "Speed"), "73");
    EXPECT_EQ(Read(u"settings.ini", "BackCol"), "255");
    const auto requests = server_->Exchanges();
    // One request comes from the look-up and one from the button; the second must carry the new
    // target and the text stored by the first.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].target.find("&dest=German&"), std::string::npos);
    EXPECT_NE(requests[1].target.find("&value=hello"), std::string::npos);
}

TEST_F(Translator, SettingsThatCannotBeWrittenShowAMessageAndTheWindowStays) {
    PutSettings("English", "French", "English,French,German", "English,French,German");
    translator_->doLookup(u"hello", base_);
    auto& window = translator_->Window();
    ASSERT_TRUE(Settle(window));
    // A folder where settings.ini was: it can be neither read nor replaced.
    ASSERT_EQ(vl::win::files::DeleteFile(File(u"settings.ini")), ERROR_SUCCESS);
    // The folder takes the file's name, so the save made by the button press fails while the
    // window is already showing.
    ASSERT_EQ(vl::win::files::CreateFolder(File(u"settings.ini")), ERROR_SUCCESS);
    f::drive::Press(*window.btnTrans);
    EXPECT_EQ(desk::model::ShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(translator_->IsTransShowing());
}

TEST_F(Translator, AMissingLocalisationFileLeavesTheTitleFourBlanks) {
    PutSettings("English", "French", "English,French", "English,French");
    // Asked before anything has made a window, this must answer false.
    EXPECT_FALSE(translator_->IsTransShowing());
    EXPECT_NE(translator_->GetWindowHwnd(), 0) << "asking makes the window, hidden";
    auto& window = translator_->Window();
    // No localisation file was written in this test, so the captions come back empty and only the
    // title's added blanks remain.
    EXPECT_EQ(window.Caption(), u"    ");
    EXPECT_EQ(window.btnTrans->Caption(), u"");
    EXPECT_EQ(window.WebBrowser1->LocationURL(), u"about:blank");
    // The window reference is not used after this, since the next look-up makes the window anew.
    f::drive::Close(window);
    translator_->doLookup(u"again", base_);
    EXPECT_TRUE(translator_->IsTransShowing()) << "closed, then made again";
}

TEST_F(Translator, TheComponentRegistersAndAnswersLateBinding) {
    PutSettings("English", "French", "English,French", "English,French");
    // The class is created by its name below, which works only once the component's module is
    // registered.
    ASSERT_EQ(vl::com::RegisterServer(TRANSLATOR_MODULE), S_OK);
    vl::com::ComPtr<IDispatch> object;
    ASSERT_EQ(vl::com::CoCreate(u"Translator.TranslatorClass", object), S_OK);
    vl::com::ComPtr<IUnknown> older;
    // Callers built against the earlier interface identifier must still reach the same object.
    EXPECT_EQ(object->QueryInterface(IID__TranslatorClass_Earlier, older.put_void()), S_OK);
    vl::com::ComPtr<IUnknown> events;
    // The events interface is one the object calls, not one it implements; listeners attach
    // through the connection point, so asking the object for it must fail.
    EXPECT_EQ(object->QueryInterface(IID___TranslatorClass, events.put_void()), E_NOINTERFACE);

    DISPID id = 0;
    ASSERT_EQ(vl::com::GetDispId(object.get(), u"getDayOfYear", id), S_OK);
    // The number is fixed here because a caller that has stored the id would reach a different
    // member if it moved.
    EXPECT_EQ(id, 0x60030004);
    vl::com::Variant day;
    ASSERT_EQ(vl::com::CallMethod(object.get(), id, {}, &day), S_OK);
    // The length is three on whatever day the test runs, thanks to the padding: "000" up to "365".
    EXPECT_EQ(vl::com::View(day.bstrVal).size(), 3u);
    ASSERT_EQ(vl::com::GetDispId(object.get(), u"IsTransShowing", id), S_OK);
    vl::com::Variant showing;
    ASSERT_EQ(vl::com::CallMethod(object.get(), id, {}, &showing), S_OK);
    EXPECT_EQ(showing.boolVal, VARIANT_FALSE);
    object.reset();
}

}  // namespace
