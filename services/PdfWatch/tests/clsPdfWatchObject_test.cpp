/*
 * Tests the component from outside, through COM: the module is registered, the object is created
 * by its program name, and calls go through its own interface or through IDispatch. An event log
 * attached to the object collects what it raises during a download from a local server. The second
 * test checks members that need neither a server nor events.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "interfaces/PdfWatch.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/testing/http_server.h"
#include "platform/win/registry.h"

namespace {

namespace com = vl::com;

class PdfWatchComponent : public ::testing::Test {
protected:
    // Registration comes first, because CoCreate finds the class by the program name that
    // registration enters.
    void SetUp() override {
        ::setenv("VOCALINE_PROGRAM_FOLDER", PDF_PROGRAM_FOLDER, 1);
        ASSERT_EQ(com::RegisterServer(PDFWATCH_MODULE), S_OK);
        ASSERT_EQ(com::CoCreate(u"PdfWatch.clsPdfWatch", watch_), S_OK);
    }
    void TearDown() override { ::unsetenv("VOCALINE_PROGRAM_FOLDER"); }
    // Declared before watch_, since members are destroyed in reverse order: the object is released
    // while its apartment still exists.
    com::ScopedApartment apartment_{com::ApartmentKind::SingleThreaded};
    com::ComPtr<_clsPdfWatch> watch_;
};

TEST_F(PdfWatchComponent, RaisesPdfNavAroundAFirefoxDownload) {
    auto server = vl::testing::HttpServer::Start(
        "127.0.0.1", 0, [](const auto&, auto& out) { out.Send(200, "%PDF-1.4"); });
    ASSERT_NE(server, nullptr);
    // Attached before LoadPDF is called, because an event raised earlier would be missing from the
    // log.
    vl::testing::DispatchEventLog log(watch_.get(), IID___clsPdfWatch);
    ASSERT_TRUE(log.advised());
    // By late binding, as the main program sets it up.
    com::ComPtr<IDispatch> late;
    ASSERT_EQ(watch_->QueryInterface(IID_IDispatch, late.put_void()), S_OK);
    // Late binding works by number: each name is first turned into its DISPID, which the put or
    // call then uses.
    DISPID siteId = 0, loadPdf = 0;
    ASSERT_EQ(com::GetDispId(late.get(), u"SiteID", siteId), S_OK);
    ASSERT_EQ(com::PutProperty(late.get(), siteId, com::Variant(LONG(7))), S_OK);
    ASSERT_EQ(com::GetDispId(late.get(), u"LoadPDF", loadPdf), S_OK);
    const std::u16string url = vl::text::FromUtf8("http://" + server->authority() + "/x.pdf");
    ASSERT_EQ(com::CallMethod(late.get(), loadPdf, {com::Variant(url)}), S_OK);
    // A fatal check, because the lines below index both events.
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.ids(),
              (std::vector<DISPID>{DISPID_clsPdfWatch_PDFNav, DISPID_clsPdfWatch_PDFNav}));
    // Both events carry the same DISPID, so the text alone tells them apart: "On,No" before the
    // download, then "Off," and the saved name, whose "7-" comes from SiteID.
    EXPECT_EQ(com::View(log.events[0].args[0].bstrVal), u"On,No");
    EXPECT_EQ(com::View(log.events[1].args[0].bstrVal), u"Off,7-x.pdf");
}

TEST_F(PdfWatchComponent, SmallMembersAnswerAsDefined) {
    com::Bstr host;
    // The scheme and everything from the first slash after the host are dropped.
    ASSERT_EQ(watch_->CleanMSIEUrl(com::Bstr(u"http://www.site.test/a/b.pdf").get(), host.put()),
              S_OK);
    EXPECT_EQ(host.view(), u"www.site.test");
    namespace reg = vl::win::registry;
    ASSERT_EQ(reg::WriteString(reg::HKEY_CURRENT_USER, u"Software\\T", u"s", u"text"), 0);
    // The expected "-1" is the first two bytes, FF FF, as a signed 16-bit number. All four bytes
    // read in little-endian order would give 131071.
    ASSERT_EQ(reg::SetValue(reg::Key::Create(reg::HKEY_CURRENT_USER, u"Software\\T").handle(), u"b",
                            {reg::REG_BINARY, {0xFF, 0xFF, 0x01, 0x00}}),
              0);
    ASSERT_EQ(reg::SetValue(reg::Key::Create(reg::HKEY_CURRENT_USER, u"Software\\T").handle(),
                            u"long", {reg::REG_BINARY, {1, 2, 3, 4, 5}}),
              0);
    LONG hkcu = LONG(reg::HKEY_CURRENT_USER);
    const struct {
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {{u"s", u"text"}, {u"b", u"-1"}, {u"long", u""}, {u"missing", u""}};
    // A binary value of five bytes and a missing value both succeed with empty text, so a caller
    // can't tell them apart by the HRESULT.
    for (const auto& c : cases) {
        com::Bstr path(u"Software\\T"), name(c.name);
        BSTR pathIn = path.get(), nameIn = name.get();
        com::Variant value;
        ASSERT_EQ(watch_->GetString(&hkcu, &pathIn, &nameIn, &value), S_OK);
        EXPECT_EQ(com::View(value.bstrVal), c.expected) << vl::text::ToUtf8(c.name);
    }
    // Starts as true so that the false checked below must have been written by the call.
    VARIANT_BOOL valid = VARIANT_TRUE;
    com::Bstr a(u"x"), b(u"y");
    BSTR aIn = a.get(), bIn = b.get();
    EXPECT_EQ(watch_->ValidateEmbedded(&aIn, &bIn, &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
}

}  // namespace
