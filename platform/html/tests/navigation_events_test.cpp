/*
 * Follows one watcher from subscription to past the end of its browser: the event source found
 * through the frame window reports navigations and takes the watcher's veto, and the test's own
 * pointer to it still answers once the browser is destroyed.
 */
#include "platform/html/browser/navigation_events.h"

#include <gtest/gtest.h>

#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/element.h"

namespace {

namespace html = vl::html;

TEST(NavigationEvents, AWatcherSeesCancelsAndOutlivesTheBrowser) {
    vl::desktop::model::Program ie(u"iexplore.exe");
    auto browser =
        std::make_unique<html::model::Browser>(ie, u"Start", vl::win::RECT{0, 0, 640, 480});
    browser->navigate(u"http://start.test/", "<p>Start</p>");
    const auto events = html::BrowserOfFrame(browser->windows().frame);
    ASSERT_EQ(events, browser->events());
    // The document window belongs to the same browser, yet the lookup answers null for it.
    EXPECT_EQ(html::BrowserOfFrame(browser->documentWindow()), nullptr);

    // The handlers capture these by reference, so both must live until the quit has been reported.
    std::vector<std::u16string> seen;
    int quits = 0;
    const long cookie = events->Advise({.BeforeNavigate2 =
                                            [&](std::u16string_view url, bool& cancel) {
                                                seen.emplace_back(url);
                                                cancel = url.ends_with(u"blocked");
                                            },
                                        .NewWindow2 = {},
                                        .OnQuit = [&] { ++quits; }});
    EXPECT_TRUE(browser->userNavigate(u"http://start.test/next", "<p>Next</p>"));
    EXPECT_FALSE(browser->userNavigate(u"http://start.test/blocked", "<p>Blocked</p>"));
    // The start page is absent because it was loaded before Advise.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"http://start.test/next",
                                                 u"http://start.test/blocked"}));
    // The cancelled navigation left the last allowed page in place.
    EXPECT_EQ(events->document()->body()->outerText(), u"Next");

    // Nobody supplies a window: the browser opens its own.
    bool cancelled = true;
    // Starting from true proves that the call itself clears the flag.
    EXPECT_EQ(browser->openNewWindow(u"http://start.test/popup", cancelled), nullptr);
    EXPECT_FALSE(cancelled);

    browser.reset();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(events->quit());
    EXPECT_EQ(events->document(), nullptr);
    // A cookie can still be handed back after the quit.
    events->Unadvise(cookie);
}

}  // namespace
