// The URL finder on a model desktop: the window classes it knows, a page's frames in document
// order, a PDF view inside a browser, a hung browser, the bounds of a walk of many frames, and
// the frame list describing each call.
#include <gtest/gtest.h>

#include "aids/Linkscout/CLinkscoutCtrl.h"
#include "aids/Linkscout/UrlFinder.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/shell_windows.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/browser/model_browser.h"
#include "platform/win/clock.h"
#include "platform/win/window_messages.h"

namespace linkscout_test {
namespace {

namespace com = vl::com;
namespace dm = vl::desktop::model;
namespace ls = vl::linkscout;

// A page with four frames and a plug-in: one frame shows "about:blank", one shows no page, and
// one's address carries blanks that the finder trims.
constexpr char kFramedPage[] =
    "<body><p>News</p><iframe src='a.html'></iframe><iframe src='about:blank'></iframe>"
    "<object data='movie.swf'></object><iframe src=' b.html '></iframe>"
    "<iframe src='missing.html'></iframe></body>";
const vl::html::model::Site kFrames{
    {u"a.html", "<p>A</p>"}, {u"about:blank", ""}, {u" b.html ", "<p>B</p>"}};

class UrlFinder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ls::CreateLinkscoutCtrl(IID_IDispatch, control.put_void()), S_OK);
    }

    std::u16string GetUrl(vl::win::HWND hwnd) {
        com::Variant url;
        EXPECT_EQ(com::CallMethod(control.get(), DISPID_Linkscout_getUrl,
                                  {com::Variant(LONG(hwnd))}, &url),
                  S_OK);
        return url.ToString();
    }
    long NumUrls() {
        com::Variant count;
        EXPECT_EQ(com::CallMethod(control.get(), DISPID_Linkscout_getNumUrls, {}, &count), S_OK);
        return count.lVal;
    }
    std::u16string UrlN(long n) {
        com::Variant url;
        EXPECT_EQ(
            com::CallMethod(control.get(), DISPID_Linkscout_getUrlN, {com::Variant(LONG(n))}, &url),
            S_OK);
        return url.ToString();
    }
    std::vector<std::u16string> Frames() {
        std::vector<std::u16string> frames;
        for (long n = 0; n < NumUrls(); ++n)
            frames.push_back(UrlN(n));
        return frames;
    }

    com::ScopedApartment apartment{com::ApartmentKind::SingleThreaded};
    com::ComPtr<IDispatch> control;
    dm::Program ie{u"iexplore.exe"};
};

TEST_F(UrlFinder, KnowsTheDocumentWindowInAnyCaseAndAPdfViewInsideABrowser) {
    EXPECT_EQ(ls::KindOfClass(u"Internet Explorer_Server"), ls::WindowKind::DocumentWindow);
    EXPECT_EQ(ls::KindOfClass(u"INTERNET EXPLORER_SERVER"), ls::WindowKind::DocumentWindow);
    EXPECT_EQ(ls::KindOfClass(u"AVL_AVView"), ls::WindowKind::PdfView);
    EXPECT_EQ(ls::KindOfClass(u"avl_avview"), ls::WindowKind::PdfView);
    EXPECT_EQ(ls::KindOfClass(u"Internet Explorer_TridentCmboBx"), ls::WindowKind::Other);
    EXPECT_EQ(ls::KindOfClass(u"IEFrame"), ls::WindowKind::Other);

    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    const auto page = news.navigate(u"http://news.test/", kFramedPage, kFrames);
    EXPECT_EQ(GetUrl(news.documentWindow()), u"http://news.test/");
    EXPECT_EQ(Frames(), (std::vector<std::u16string>{u"a.html", u"b.html"}));
    EXPECT_EQ(UrlN(-1), u"");
    EXPECT_EQ(UrlN(2), u"");

    // The browser is among the shell's open windows, with the address it shows.
    const vl::desktop::ShellWindows shell;
    const auto last = shell.Item(shell.Count() - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->hwnd, news.windows().frame);
    EXPECT_EQ(last->LocationURL, u"http://news.test/");
    EXPECT_EQ(last->LocationName, u"News");

    // Another program's document window whose class is written in capitals, answering with the
    // same page.
    dm::Program other(u"other.exe");
    const auto upper = other.CreateWindow({.className = u"INTERNET EXPLORER_SERVER"});
    other.Answer(
        upper, vl::win::RegisterWindowMessage(vl::html::kGetObjectMessage),
        [tree = page->tree()](auto...) { return vl::html::detail::LresultFromDocument(tree); });
    EXPECT_EQ(GetUrl(upper), u"http://news.test/");
    EXPECT_EQ(NumUrls(), 2);

    // A PDF shown inside a browser: the browser's address, and no frames from the page before.
    const auto pdf =
        dm::BuildInternetExplorer(ie, u"Guide", {0, 0, 800, 600}, dm::BrowserContent::PdfDocument);
    dm::SetShellWindowLocation(pdf.frame, [] { return std::u16string(u"http://docs.test/g.pdf"); });
    EXPECT_EQ(GetUrl(pdf.document), u"http://docs.test/g.pdf");
    EXPECT_EQ(NumUrls(), 0) << "the list describes this call";

    // A PDF view in the PDF viewer's own window, other classes, no window at all.
    dm::Program reader(u"AcroRd32.exe");
    const auto viewer = dm::BuildPdfViewer(reader, u"Guide.pdf", {0, 0, 400, 400});
    GetUrl(news.documentWindow());
    for (const vl::win::HWND hwnd : {viewer.view, news.windows().frame, pdf.view, vl::win::HWND(0),
                                     vl::win::HWND(0x7FFFFFFE)}) {
        EXPECT_EQ(GetUrl(hwnd), u"") << hwnd;
        EXPECT_EQ(NumUrls(), 0) << hwnd;
    }
}

TEST_F(UrlFinder, AFrameThatFailsIsSkippedAndTheOthersStillRead) {
    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    news.navigate(u"http://news.test/", kFramedPage, kFrames);
    // The first frame's page cannot give its body; the enumeration goes on.
    {
        vl::html::ScopedFault fault(vl::html::Op::DocumentBody, 1, vl::html::FaultMode::Throw);
        EXPECT_EQ(GetUrl(news.documentWindow()), u"http://news.test/");
        EXPECT_TRUE(vl::html::Faults::Fired());
    }
    EXPECT_EQ(Frames(), std::vector<std::u16string>{u"b.html"});
}

TEST_F(UrlFinder, AHungBrowserGivesNothingWithinItsSecond) {
    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    news.navigate(u"http://news.test/", kFramedPage, kFrames);
    GetUrl(news.documentWindow());
    ASSERT_EQ(NumUrls(), 2);

    // The browser stops pumping; the finder's wait is all that moves the clock.
    ie.Hang();
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    const auto before = vl::win::TickCount();
    EXPECT_EQ(GetUrl(news.documentWindow()), u"");
    EXPECT_LE(vl::win::TickCount() - before, 1000u);
    EXPECT_EQ(NumUrls(), 0);
    ie.Resume();
}

TEST_F(UrlFinder, TheFramesWalkEndsAfterItsTurnsAndAtItsDeadline) {
    // A frame, more plug-ins than one walk looks at, then another frame: the walk never reaches
    // the second, whatever the page holds after its turns.
    std::string markup = "<body><iframe src='a.html'></iframe>";
    for (std::size_t i = 0; i < ls::kMaxObjectsWalked; ++i)
        markup += "<object data='movie.swf'></object>";
    markup += "<iframe src='b.html'></iframe></body>";
    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    const auto page = news.navigate(u"http://news.test/", markup,
                                    {{u"a.html", "<p>A</p>"}, {u"b.html", "<p>B</p>"}});
    vl::html::Faults::ResetCounts();
    EXPECT_EQ(GetUrl(news.documentWindow()), u"http://news.test/");
    EXPECT_EQ(Frames(), std::vector<std::u16string>{u"a.html"});
    EXPECT_EQ(vl::html::Faults::Calls(vl::html::Op::EmbeddedObjectsNext),
              long(ls::kMaxObjectsWalked));

    // The walk shares the window's second with the document's answer: once it is up, no frame
    // is looked at.
    vl::win::ScopedVirtualClock clock;
    const auto until = vl::win::DeadlineAfterMs(1000);
    clock->Advance(std::chrono::milliseconds(999));
    EXPECT_EQ(ls::FrameUrls(*page, until), std::vector<std::u16string>{u"a.html"});
    clock->Advance(std::chrono::milliseconds(1));
    vl::html::Faults::ResetCounts();
    EXPECT_EQ(ls::FrameUrls(*page, until), std::vector<std::u16string>{});
    EXPECT_EQ(vl::html::Faults::Calls(vl::html::Op::EmbeddedObjectsNext), 0);
}

TEST_F(UrlFinder, PropertiesAreKeptAndChangeNoResult) {
    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    news.navigate(u"http://news.test/", kFramedPage, kFrames);
    ASSERT_EQ(com::PutProperty(control.get(), DISPID_Linkscout_error, com::Variant::Bool(-1)),
              S_OK);
    ASSERT_EQ(com::PutProperty(control.get(), DISPID_Linkscout_adthreshold, com::Variant(LONG(0))),
              S_OK);
    EXPECT_EQ(GetUrl(news.documentWindow()), u"http://news.test/");
    EXPECT_EQ(NumUrls(), 2);
    com::Variant error, threshold, ns;
    ASSERT_EQ(com::GetProperty(control.get(), DISPID_Linkscout_error, error), S_OK);
    EXPECT_EQ(error.vt, VT_BOOL);
    EXPECT_EQ(error.boolVal, VARIANT_FALSE) << "every getUrl clears it";
    ASSERT_EQ(com::GetProperty(control.get(), DISPID_Linkscout_adthreshold, threshold), S_OK);
    EXPECT_EQ(threshold.lVal, 0);
    ASSERT_EQ(com::CallMethod(control.get(), DISPID_Linkscout_getNSurl,
                              {com::Variant(LONG(news.documentWindow()))}, &ns),
              S_OK);
    EXPECT_EQ(ns.ToString(), u"");
}

TEST_F(UrlFinder, AddressesKeepCharactersOutsideTheAnsiCodePage) {
    vl::html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    news.navigate(u"http://\u043d\u043e\u0432\u043e\u0441\u0442\u0438.test/\u00e9", "<p>x</p>");
    EXPECT_EQ(GetUrl(news.documentWindow()),
              u"http://\u043d\u043e\u0432\u043e\u0441\u0442\u0438.test/\u00e9");
}

TEST_F(UrlFinder, CreatedByItsProgIdForTheHostingForm) {
    ASSERT_EQ(com::RegisterServer(LINKSCOUT_MODULE), S_OK);
    com::ComPtr<IDispatch> hosted;
    ASSERT_EQ(com::CoCreate(ls::kProgId, hosted), S_OK);
    DISPID id = 0;
    ASSERT_EQ(com::GetDispId(hosted.get(), u"getUrlN", id), S_OK);
    EXPECT_EQ(id, DISPID_Linkscout_getUrlN);
    com::Variant threshold;
    ASSERT_EQ(com::GetProperty(hosted.get(), DISPID_Linkscout_adthreshold, threshold), S_OK);
    EXPECT_EQ(threshold.lVal, 32);
}

}  // namespace
}  // namespace linkscout_test
