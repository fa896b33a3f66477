// The toolbar's Dictionary, Translate and MP3 over a browser page of the model desktop with a
// selection: the real HTML highlight control finds the selection, and the real dictionary and
// translation windows fetch their pages from a loopback server, which sees the word as selected.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/Config.h"
#include "platform/base/text.h"
#include "platform/desktop/office_documents.h"
#include "platform/desktop/program.h"
#include "platform/desktop/shell_windows.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/text_range.h"
#include "platform/testing/http_server.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// The page's words, each a paragraph of its own, so that each can be selected alone.
constexpr const char* kPage =
    "<html><body><p>caf\xC3\xA9</p><p>e-mail</p><p>R&amp;D</p><p>plain</p></body></html>";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a query value: "%XX" is a byte, "+" a blank.
std::string Unescaped(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
            HexValue(value[i + 2]) >= 0) {
            bytes += char(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            bytes += value[i] == '+' ? ' ' : value[i];
        }
    }
    return bytes;
}

// The raw value of one parameter of a request's query, nullopt when it has none.
std::optional<std::string> QueryValue(const std::string& target, const std::string& name) {
    const auto query = target.find('?');
    if (query == std::string::npos) return std::nullopt;
    std::size_t at = query + 1;
    while (at <= target.size()) {
        const std::size_t end = std::min(target.find('&', at), target.size());
        const std::string pair = target.substr(at, end - at);
        if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

class LookupsOnAPage : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        std::string error;
        server_ = HttpServer::Start(
            "127.0.0.1", 0,
            [](const HttpExchange&, HttpReply& out) {
                out.Send(200, "<html><body><p>The answer</p></body></html>");
            },
            &error);
        ASSERT_NE(server_, nullptr) << error;
        for (const char* module : {VLHTMLCTRL_MODULE, DICTIONARY_MODULE, TRANSLATOR_MODULE})
            ASSERT_EQ(com::RegisterServer(module), S_OK) << module;
        RegisterSettings();

        auto& m = program.state.modMain;
        const std::string base = "http://" + server_->authority();
        Write(u"Config.ini", "[config]\r\nDictionaryURL=" + base + "/dict/lookup\r\nTranslateURL=" +
                                 base + "/translate?client=vl\r\nTranslateKey=k3y\r\n");
        std::filesystem::copy_file(std::filesystem::path(VLSPEAK4_DATA_DIR) / "html.ini",
                                   win::ToHostPath(m.gstrDataFolder + u"\\html.ini"));
        page_ = browser_.navigate(u"http://vocaline.test/words.html", kPage);
        ASSERT_TRUE(page_);

        Form().SetUpHtmlControl();  // the dialog's load stops before the control's set-up
        program.SetMainForm(form_);
        auto& f = program.state.frmMainAct;
        f.clsConfig = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
        ASSERT_EQ(f.clsConfig->put_DataFolder(com::Bstr(m.gstrDataFolder).get()), S_OK);
        com::Variant ignored;
        ASSERT_EQ(f.clsConfig->GetMisc(&ignored), S_OK);
        // The control asks the browser's thread for its page and waits for the answer; the
        // windows' fetches run on the layer clock too.
        (*clock_)->SetAutoAdvance(false);
        // The user brings the browser to the front; each command's own focus tick makes it the
        // target.
        ASSERT_TRUE(win::model::ActivateWindow(browser_.windows().frame));
    }
    void TearDown() override {
        (*clock_)->SetAutoAdvance(true);
        SpeechTest::TearDown();
        // The dictionary and translation windows outlive their objects: they go with the test.
        for (const auto& window : forms::Forms())
            window->Unload();
    }

    void Write(std::u16string_view name, const std::string& content) {
        ASSERT_EQ(win::files::WriteAll(
                      program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name), content),
                  ERROR_SUCCESS);
    }
    // The user selects the n-th paragraph's text.
    void Select(long n) {
        const auto range = page_->body()->asBody()->createTextRange();
        ASSERT_TRUE(range->moveToElementText(*page_->all()->tags(u"P")->item(n)));
        ASSERT_TRUE(range->select());
    }
    // The request whose path starts with `path`, once it has come (the windows fetch on threads
    // of their own); nullopt when none came within ten seconds.
    std::optional<HttpExchange> Request(const std::string& path) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            for (const auto& exchange : server_->Exchanges())
                if (exchange.target.starts_with(path) && !seen_.contains(exchange.raw)) {
                    seen_.insert(exchange.raw);
                    return exchange;
                }
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            win::DoEvents();
            std::this_thread::yield();
        }
    }

    std::unique_ptr<HttpServer> server_;
    desktop::model::Program ie_{u"iexplore.exe"};
    html::model::Browser browser_{ie_, u"Words", {100, 50, 900, 700}};
    std::shared_ptr<html::Document> page_;
    std::set<std::string> seen_;
};

TEST_F(LookupsOnAPage, EachCommandFindsThePagesSelectionAndTheServiceGetsItAsSelected) {
    program.state.modMain.glngSiteID = 7;
    program.state.frmMainAct.Locale = u"en-GB";
    const std::u16string words[] = {u"caf\u00e9", u"e-mail", u"R&D"};
    for (long n = 0; n < 3; ++n) {
        const std::u16string& word = words[n];
        SCOPED_TRACE(text::ToUtf8(word));
        Select(n);

        form_->VLToolbar_DictionaryLookup();
        const auto lookup = Request("/dict/lookup?");
        ASSERT_TRUE(lookup) << "the dictionary window asked for the word";
        EXPECT_EQ(text::FromUtf8(Unescaped(QueryValue(lookup->target, "word").value_or(""))), word)
            << lookup->target;
        EXPECT_EQ(QueryValue(lookup->target, "CustomerId"), "7");

        form_->VLToolbar_Translate();
        const auto translation = Request("/translate?");
        ASSERT_TRUE(translation) << "the translation window asked for the word";
        // The translator carries the text as ANSI codes.
        EXPECT_EQ(text::FromAnsi(Unescaped(QueryValue(translation->target, "value").value_or(""))),
                  word)
            << translation->target;

        EXPECT_EQ(form_->GetSelectionMP3(), word) << "MP3 saves the selection";
    }
}

TEST_F(LookupsOnAPage, TheDictionaryGetsAWordDocumentsSelectionOfTwoWordsWhole) {
    // Nothing selected on the page, and a Word document in the browser with two words selected:
    // the dictionary looks them up as they are.
    auto letter =
        std::make_shared<desktop::OfficeDocument>(desktop::OfficeDocument::Kind::WordDocument);
    letter->SetWordSelection(u"two words");
    letter->SetLocation(u"http://docs.test/letters");
    desktop::model::SetShellWindowDocument(browser_.windows().frame, letter);
    program.state.modMain.glngSelectionKind = 0;  // the selection hook was armed over Word

    form_->VLToolbar_DictionaryLookup();
    const auto lookup = Request("/dict/lookup?");
    ASSERT_TRUE(lookup);
    EXPECT_EQ(Unescaped(QueryValue(lookup->target, "word").value_or("")), "two words")
        << lookup->target;
    desktop::model::SetShellWindowDocument(browser_.windows().frame, nullptr);
}

}  // namespace
}  // namespace vl::app::testing
