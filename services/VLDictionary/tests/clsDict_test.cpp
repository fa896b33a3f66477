// The selection menu's definition window against a loopback dictionary: the address from
// Dictionary.ini, the shared word, FormShown and OKClicked, and a host that releases the object
// in its OKClicked handler.
#include "services/VLDictionary/clsDict.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/testing/http_server.h"
#include "platform/vb/error.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "services/VLDictionary/frmDictDefs.h"

namespace {

namespace com = vl::com;
namespace vd = vl::vldictionary;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// Plays the host: counts OKClicked, records each handle FormShown brings, and runs onOK inside the
// event, so a test can act while the object is still firing.
class Sink final : public com::Object<com::Dispinterface<__clsDict, Sink>> {
public:
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<Sink>;
        // Events arrive by number, so 1 and 2 have to be the ids clsDictObject fires with.
        static const com::DispatchTable table{M::Method(u"OKClicked", 1, &Sink::OKClicked),
                                              M::Method(u"FormShown", 2, &Sink::FormShown)};
        return table;
    }
    HRESULT OKClicked() {
        ++okClicked;
        if (onOK) onOK();
        return S_OK;
    }
    HRESULT FormShown(LONG* hwnd) {
        // Copied at once: the pointer leads to a local variable of EnableForm.
        shown.push_back(*hwnd);
        return S_OK;
    }
    int okClicked = 0;
    std::vector<LONG> shown;
    std::function<void()> onOK;
};

// Gives each test a loopback dictionary server and a data folder. The definition window and the
// shared word outlive a test, so a test sets what it relies on, and TearDown ends the forms.
class Definitions : public ::testing::Test {
protected:
    void SetUp() override {
        vl::forms::SetEndAction([] {});
        std::string error;
        server_ = HttpServer::Start(
            "127.0.0.1", 0,
            [](const HttpExchange&, HttpReply& out) {
                out.Send(200, "<html><body><p>cat: a small furry animal</p></body></html>");
            },
            &error);
        ASSERT_NE(server_, nullptr) << error;
        folder_ = vl::win::Machine::SpecialFolderPath(vl::win::SpecialFolder::Documents);
    }
    void TearDown() override {
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
    }
    com::ComPtr<_clsDict> Make() {
        com::ComPtr<_clsDict> dict;
        EXPECT_EQ(vd::CreateClsDict(IID__clsDict, dict.put_void()), S_OK);
        EXPECT_EQ(dict->put_DataPath(com::Bstr(folder_).get()), S_OK);
        return dict;
    }
    // Connects the way a host does, through the container and the event interface's point. The
    // cookie is dropped because no test unadvises.
    com::ComPtr<Sink> Listen(_clsDict* dict) {
        auto sink = com::Make<Sink>();
        com::ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(dict->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
        com::ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(IID___clsDict, point.put()), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(sink.get(), &cookie), S_OK);
        return sink;
    }
    void PutDictionaryIni(const std::string& text) {
        ASSERT_EQ(vl::win::files::WriteAll(vl::win::JoinPath(folder_, u"Dictionary.ini"), text),
                  ERROR_SUCCESS);
    }
    std::string Base() const { return "http://" + server_->authority() + "/define?w="; }
    // Loading the form starts the navigation, so the request and the page can be checked only
    // after messages have been pumped until the browser is idle; false after ten seconds without
    // that.
    bool Settle() {
        return vl::win::PumpUntil([] { return !vd::DefsWindow().wbDict->Busy(); },
                                  vl::win::DeadlineAfterMs(10'000));
    }
    // blank starts as 0 and a failed call does not reach the line that sets it, so a failure reads
    // as false; hr tells the two apart.
    static bool Blank(_clsDict* dict, HRESULT& hr) {
        VARIANT_BOOL blank = 0;
        hr = dict->isUrlBlank(&blank);
        return blank == VARIANT_TRUE;
    }

    // First member, so it is destroyed last, after the server; the tests' COM pointers are locals
    // and go before it.
    com::ScopedApartment apartment_;
    std::unique_ptr<HttpServer> server_;
    std::u16string folder_;
};

TEST_F(Definitions, IsUrlBlankLooksAtTheLastLineOnly) {
    const auto dict = Make();
    struct Case {
        const char* file;
        bool blank;
    };
    // The closing line break ends a line and does not begin another: an address followed by two
    // breaks gives the address and then an empty line, so blank, while a single break leaves the
    // address last. An empty file has no lines and counts as blank; an empty first line does not
    // matter.
    for (const Case& c :
         {Case{"http://dict.test/?w=\r\n\r\n", true}, Case{"http://dict.test/?w=\r\n", false},
          Case{"", true}, Case{"\r\nhttp://dict.test/?w=", false}}) {
        PutDictionaryIni(c.file);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Blank(dict.get(), hr), c.blank) << c.file;
        EXPECT_EQ(hr, S_OK);
    }
    ASSERT_EQ(vl::win::files::DeleteFile(vl::win::JoinPath(folder_, u"Dictionary.ini")),
              ERROR_SUCCESS);
    HRESULT hr = S_OK;
    Blank(dict.get(), hr);
    EXPECT_EQ(hr, vl::vb::HResultOf(53)) << "a missing file fails the call";
    VARIANT ignored;
    // The same error by another path: Form_Load reads the file while the window loads.
    EXPECT_EQ(dict->EnableForm(&ignored), vl::vb::HResultOf(53));
}

TEST_F(Definitions, TheWindowShowsTheSharedWordsPageAndTellsTheHost) {
    // The last line wins: a request at the loopback server shows that the first address was passed
    // over.
    PutDictionaryIni("http://old.test/?w=\r\n" + Base() + "\r\n");
    const auto first = Make();
    const auto second = Make();
    ASSERT_EQ(first->put_DefWord(com::Bstr(u"one").get()), S_OK);
    // The second object's word replaces the first's, and its space, & and # would break the query
    // if sent as they are.
    ASSERT_EQ(second->put_DefWord(com::Bstr(u"a b&c#d").get()), S_OK);
    const auto sink = Listen(first.get());
    VARIANT result;
    ASSERT_EQ(first->EnableForm(&result), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    auto& window = vd::DefsWindow();
    EXPECT_EQ(window.Caption(), u"Dictionary Definition : a b&c#d") << "the later word wins";
    EXPECT_EQ(sink->shown, std::vector<LONG>{LONG(window.hWnd())});
    VARIANT_BOOL visible = 0;
    ASSERT_EQ(first->get_IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_TRUE(window.Topmost());
    EXPECT_TRUE(window.Visible());

    ASSERT_TRUE(Settle());
    const auto requests = server_->Exchanges();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/define?w=a%20b%26c%23d") << "the word is one value";
    EXPECT_EQ(window.wbDict->Document()->body()->innerText().value_or(u""),
              u"cat: a small furry animal");
    std::filesystem::create_directories(VLDICTIONARY_REVIEW_DIR);
    EXPECT_TRUE(vl::forms::SaveAsPng(
        window, std::filesystem::path(VLDICTIONARY_REVIEW_DIR) / "definition.png"));

    // The close box only unloads, so Form_Unload's event is the one; the OK button raises another.
    vl::forms::drive::Close(window);
    EXPECT_EQ(sink->okClicked, 1) << "the close box";
    ASSERT_EQ(first->get_IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

TEST_F(Definitions, OKWithAHostThatReleasesTheObjectOnTheFirstEvent) {
    PutDictionaryIni(Base() + "\r\n");
    auto dict = Make();
    ASSERT_EQ(dict->put_DefWord(com::Bstr(u"cat").get()), S_OK);
    const auto sink = Listen(dict.get());
    sink->onOK = [&] { dict.reset(); };  // as the main program does
    VARIANT ignored;
    ASSERT_EQ(dict->EnableForm(&ignored), S_OK);
    ASSERT_TRUE(Settle());
    // Click unloads first: that event reaches the sink, which drops the last outside reference,
    // and the destructor disconnects as Closed ends. The button's own event then finds no
    // listener, so the count stays at 1.
    vl::forms::drive::Press(*vd::DefsWindow().cmdOK);
    EXPECT_FALSE(dict);
    EXPECT_EQ(sink->okClicked, 1) << "the second close event finds no object";
    EXPECT_FALSE(vd::DefsWindow().IsLoaded());

    // A host that keeps its object hears both close events.
    auto kept = Make();
    const auto keptSink = Listen(kept.get());
    // The window was unloaded above, so this loads it again, with the word "cat" still in the
    // shared record.
    ASSERT_EQ(kept->EnableForm(&ignored), S_OK);
    EXPECT_EQ(keptSink->shown.size(), 1u);
    ASSERT_TRUE(Settle());
    vl::forms::drive::Press(*vd::DefsWindow().cmdOK);
    EXPECT_EQ(keptSink->okClicked, 2);
}

TEST_F(Definitions, TheComponentRegistersAndAnswersLateBinding) {
    // One empty line, so the last line is empty and isUrlBlank must answer True.
    PutDictionaryIni("\r\n");
    ASSERT_EQ(com::RegisterServer(VLDICTIONARY_MODULE), S_OK);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(com::CoCreate(u"VLDictionary.clsDict", object), S_OK);
    DISPID id = 0;
    ASSERT_EQ(com::GetDispId(object.get(), u"DataPath", id), S_OK);
    EXPECT_EQ(id, 0x60030004);
    ASSERT_EQ(com::PutProperty(object.get(), id, com::Variant(std::u16string_view(folder_))), S_OK);
    ASSERT_EQ(com::GetDispId(object.get(), u"isUrlBlank", id), S_OK);
    com::Variant blank;
    ASSERT_EQ(com::CallMethod(object.get(), id, {}, &blank), S_OK);
    EXPECT_EQ(blank.boolVal, VARIANT_TRUE);
}

}  // namespace
